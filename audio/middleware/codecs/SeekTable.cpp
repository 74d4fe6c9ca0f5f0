#include "audio/middleware/codecs/SeekTable.h"

#include "Core/AxlKernel/io/ByteOrder.h"

#include <algorithm>

namespace tz::audio::codecs {

namespace {

int32_t LoadSigned(const uint8_t* p) { return int32_t(Zo::IO::LoadBig32(p)); }

// One compressed column: its running value and the run it is in.
struct Column
{
    int64_t mValue = 0;
    uint32_t mLeft = 0; // entries left in the run
    bool mRepeat = false;

    bool Next(const uint8_t*& cursor, const uint8_t* end, int64_t& out)
    {
        if (mLeft == 0) {
            int32_t r;
            if (!ReadSeekNumber(cursor, end, r))
                return false;
            mRepeat = r >= 0;
            mLeft = mRepeat ? uint32_t(r) + 1 : uint32_t(1 - int64_t(r));
            if (mRepeat) {
                int32_t delta;
                if (!ReadSeekNumber(cursor, end, delta))
                    return false;
                mValue = int32_t(uint32_t(mValue) + uint32_t(delta)); // 32-bit running sums
            }
        }
        if (!mRepeat) {
            int32_t delta;
            if (!ReadSeekNumber(cursor, end, delta))
                return false;
            mValue = int32_t(uint32_t(mValue) + uint32_t(delta));
        }
        --mLeft;
        out = mValue;
        return true;
    }
};

} // namespace

bool ReadSeekNumber(const uint8_t*& cursor, const uint8_t* end, int32_t& value)
{
    if (cursor >= end)
        return false;
    const uint8_t* p = cursor;
    const uint8_t a = p[0];
    size_t length;
    uint32_t m;
    if (a < 0xC0)
        length = 1;
    else if (a < 0xF0)
        length = 2;
    else if (a < 0xFC)
        length = 3;
    else if (a < 0xFF)
        length = 4;
    else
        length = 5;
    if (size_t(end - p) < length)
        return false;
    switch (length) {
    case 1:
        m = a >> 1;
        break;
    case 2:
        m = ((uint32_t(a & 0x3F) << 7) | (p[1] >> 1)) + 96;
        break;
    case 3:
        m = ((uint32_t(a & 0x0F) << 15) | (uint32_t(p[1]) << 7) | (p[2] >> 1)) + 6240;
        break;
    case 4:
        m = ((uint32_t(a & 0x03) << 23) | (uint32_t(p[1]) << 15) | (uint32_t(p[2]) << 7) | (p[3] >> 1)) + 399456;
        break;
    default:
        value = LoadSigned(p + 1);
        cursor = p + 5;
        return true;
    }
    value = (p[length - 1] & 1) ? -int32_t(m) - 1 : int32_t(m);
    cursor = p + length;
    return true;
}

size_t WriteSeekNumber(int32_t value, uint8_t* out)
{
    const bool negative = value < 0;
    const uint32_t m = negative ? uint32_t(-(int64_t(value) + 1)) : uint32_t(value);
    const uint32_t sign = negative ? 1 : 0;
    if (m < 96) {
        out[0] = uint8_t(m << 1 | sign);
        return 1;
    }
    if (m < 6240) {
        const uint32_t v = m - 96;
        out[0] = uint8_t(0xC0 | v >> 7);
        out[1] = uint8_t((v & 0x7F) << 1 | sign);
        return 2;
    }
    if (m < 6240 + 12 * (1u << 15)) {
        const uint32_t v = m - 6240;
        out[0] = uint8_t(0xF0 | v >> 15);
        out[1] = uint8_t(v >> 7);
        out[2] = uint8_t((v & 0x7F) << 1 | sign);
        return 3;
    }
    if (m < 399456 + 3 * (1u << 23)) {
        const uint32_t v = m - 399456;
        out[0] = uint8_t(0xFC | v >> 23);
        out[1] = uint8_t(v >> 15);
        out[2] = uint8_t(v >> 7);
        out[3] = uint8_t((v & 0x7F) << 1 | sign);
        return 4;
    }
    const uint32_t word = uint32_t(value);
    out[0] = 0xFF;
    out[1] = uint8_t(word >> 24);
    out[2] = uint8_t(word >> 16);
    out[3] = uint8_t(word >> 8);
    out[4] = uint8_t(word);
    return 5;
}

bool SeekLookup(const uint8_t* table, size_t bytes, int32_t target, int32_t sampleCount, SeekResult& out)
{
    out = SeekResult{};
    if (!table || bytes < 8 || table[0] != 0 || target < 0)
        return false;
    const uint8_t layout = table[1] >> 4;
    if (layout > 1)
        return false;
    const uint8_t hint = table[1] & 0x0F;
    const uint16_t preRoll = uint16_t(table[2] << 8 | table[3]);
    const uint32_t extraArea = uint32_t(LoadSigned(table + 4));
    const int64_t t = std::max<int64_t>(int64_t(target) - preRoll, 0);
    const uint8_t* cursor = table + 8;
    const uint8_t* end = table + bytes;
    Column columns[4];
    int64_t start = 0;
    uint64_t byteOffset = 0;
    uint64_t extraOffset = 0;
    for (;;) {
        int64_t v[4];
        if (layout == 0) {
            if (size_t(end - cursor) < 16)
                return false;
            for (int i = 0; i < 4; ++i)
                v[i] = LoadSigned(cursor + 4 * i);
            cursor += 16;
        } else {
            for (int i = 0; i < 4; ++i)
                if (!columns[i].Next(cursor, end, v[i]))
                    return false;
        }
        const int64_t entryBytes = v[0], extra = v[1], frames = v[2];
        const bool last = v[3] == 1;
        if (frames < 0 || entryBytes < 0 || extra < 0 || start > sampleCount)
            return false;
        if (frames == 0 && !last)
            return false;
        if ((start <= t && t < start + frames) || last) {
            if (extra != 0) {
                if (extraArea == 0 || extraArea + extraOffset + uint64_t(extra) > bytes)
                    return false;
                out.mpExtra = table + extraArea + extraOffset;
            }
            const int64_t g = std::min<int64_t>(preRoll, int64_t(target) - start);
            out.mEntryStart = int32_t(start);
            out.mByteOffset = byteOffset;
            out.mSkip = int32_t(std::max<int64_t>(int64_t(target) - g - start, 0));
            out.mPreRoll = preRoll;
            out.mCodecHint = hint;
            out.mLastEntry = last;
            return true;
        }
        start += frames;
        byteOffset += uint64_t(entryBytes);
        extraOffset += uint64_t(extra);
    }
}

} // namespace tz::audio::codecs
