#include "audio/middleware/codecs/SeekTable.h"

#include "Core/AxlKernel/io/ByteOrder.h"

#include <algorithm>

namespace tz::audio::codecs {

namespace {

int32_t LoadSigned(const uint8_t* p) { return int32_t(Zo::IO::LoadBig32(p)); }

constexpr size_t kLongestNumber = 5; // bytes of a coded number

// The number at p when its coding's bytes follow (always so when kLongestNumber bytes do):
// read without bounds checks, and inline so that the caller's cursor stays in a register
// (lengths of small deltas do not predict, and a walk is one long chain of them).
inline const uint8_t* DecodeNumber(const uint8_t* p, int32_t& value)
{
    const uint32_t a = p[0];
    uint32_t x;
    if (a < 0xC0) {
        value = int32_t(a >> 1) ^ -int32_t(a & 1); // the low bit set: -m - 1, which is ~m
        return p + 1;
    }
    if (a < 0xF0) {
        x = (a & 0x3F) << 8 | p[1];
        value = int32_t((x >> 1) + 96) ^ -int32_t(x & 1);
        return p + 2;
    }
    if (a < 0xFC) {
        x = (a & 0x0F) << 16 | uint32_t(p[1]) << 8 | p[2];
        value = int32_t((x >> 1) + 6240) ^ -int32_t(x & 1);
        return p + 3;
    }
    if (a < 0xFF) {
        x = (a & 0x03) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        value = int32_t((x >> 1) + 399456) ^ -int32_t(x & 1);
        return p + 4;
    }
    value = LoadSigned(p + 1);
    return p + 5;
}

// One number at cursor: unchecked when the longest coding fits before end.
inline bool NextNumber(const uint8_t*& cursor, const uint8_t* end, int32_t& value)
{
    if (size_t(end - cursor) >= kLongestNumber) {
        cursor = DecodeNumber(cursor, value);
        return true;
    }
    // Copies, so that the caller's cursor and value stay out of memory.
    const uint8_t* p = cursor;
    int32_t v = 0;
    if (!ReadSeekNumber(p, end, v))
        return false;
    cursor = p;
    value = v;
    return true;
}

// 32-bit running sums.
inline int32_t AddDelta(int32_t value, int32_t delta) { return int32_t(uint32_t(value) + uint32_t(delta)); }

// One compressed column: its running value and the run it is in.
struct Column
{
    int32_t mValue = 0;
    uint32_t mLeft = 0; // entries left in the run
    bool mRepeat = false;

    bool Next(const uint8_t*& cursor, const uint8_t* end, int32_t& out)
    {
        if (mLeft == 0) {
            int32_t r;
            if (!NextNumber(cursor, end, r))
                return false;
            mRepeat = r >= 0;
            mLeft = mRepeat ? uint32_t(r) + 1 : uint32_t(1 - int64_t(r));
            if (mRepeat) {
                int32_t delta;
                if (!NextNumber(cursor, end, delta))
                    return false;
                mValue = AddDelta(mValue, delta);
            }
        }
        if (!mRepeat) {
            int32_t delta;
            if (!NextNumber(cursor, end, delta))
                return false;
            mValue = AddDelta(mValue, delta);
        }
        --mLeft;
        out = mValue;
        return true;
    }
};

enum class Step { kNext, kFound, kUnusable };

// The walk over the entries up to the target.
struct Walk
{
    int64_t mTarget;  // less the pre-roll, at least 0
    int32_t mSampleCount;
    uint32_t mExtraArea;
    int64_t mStart = 0;
    uint64_t mByteOffset = 0;
    uint64_t mExtraOffset = 0;

    Step Visit(int64_t entryBytes, int64_t extra, int64_t frames, bool last)
    {
        if (frames < 0 || entryBytes < 0 || extra < 0 || mStart > mSampleCount)
            return Step::kUnusable;
        if (frames == 0 && !last)
            return Step::kUnusable;
        if ((mStart <= mTarget && mTarget < mStart + frames) || last)
            return Step::kFound;
        mStart += frames;
        mByteOffset += uint64_t(entryBytes);
        mExtraOffset += uint64_t(extra);
        return Step::kNext;
    }
};

// span compressed entries at p in which no column opens a run: a delta for each column whose
// bit is set in kLiteral, the others repeating their values. The walk and its state are
// copied in and out so that they stay in registers.
template <uint32_t kLiteral>
Step WalkSpan(Walk& outer, const uint8_t*& cursor, const uint8_t* end, uint32_t span, int32_t value[4])
{
    Walk walk = outer;
    int32_t v[4] = {value[0], value[1], value[2], value[3]};
    const uint8_t* p = cursor;
    Step step = Step::kNext;
    for (uint32_t n = 0; n < span; ++n) {
        if (size_t(end - p) >= 4 * kLongestNumber) {
            for (int c = 0; c < 4; ++c)
                if (kLiteral >> c & 1) {
                    int32_t delta;
                    p = DecodeNumber(p, delta);
                    v[c] = AddDelta(v[c], delta);
                }
        } else {
            bool read = true;
            for (int c = 0; c < 4; ++c)
                if (kLiteral >> c & 1) {
                    int32_t delta = 0;
                    read = read && NextNumber(p, end, delta);
                    v[c] = AddDelta(v[c], delta);
                }
            if (!read) {
                step = Step::kUnusable;
                break;
            }
        }
        step = walk.Visit(v[0], v[1], v[2], v[3] == 1);
        if (step != Step::kNext)
            break;
    }
    outer = walk;
    cursor = p;
    for (int c = 0; c < 4; ++c)
        value[c] = v[c];
    return step;
}

using WalkSpanFn = Step (*)(Walk&, const uint8_t*&, const uint8_t*, uint32_t, int32_t[4]);

constexpr WalkSpanFn kWalkSpans[16] = {
    WalkSpan<0>,  WalkSpan<1>,  WalkSpan<2>,  WalkSpan<3>,  WalkSpan<4>,  WalkSpan<5>,  WalkSpan<6>,  WalkSpan<7>,
    WalkSpan<8>,  WalkSpan<9>,  WalkSpan<10>, WalkSpan<11>, WalkSpan<12>, WalkSpan<13>, WalkSpan<14>, WalkSpan<15>,
};

} // namespace

bool ReadSeekNumber(const uint8_t*& cursor, const uint8_t* end, int32_t& value)
{
    if (cursor >= end)
        return false;
    const uint8_t a = cursor[0];
    const size_t length = a < 0xC0 ? 1 : a < 0xF0 ? 2 : a < 0xFC ? 3 : a < 0xFF ? 4 : 5;
    if (size_t(end - cursor) < length)
        return false;
    cursor = DecodeNumber(cursor, value); // reads the coding's bytes only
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
    const uint16_t preRoll = uint16_t(table[2] << 8 | table[3]);
    Walk walk{std::max<int64_t>(int64_t(target) - preRoll, 0), sampleCount, uint32_t(LoadSigned(table + 4))};
    const uint8_t* cursor = table + 8;
    const uint8_t* end = table + bytes;
    int32_t found[4] = {}; // the target's entry: bytes, extra, frames, last-entry flag
    Step step = Step::kNext;
    if (layout == 0) {
        while (step == Step::kNext) {
            if (size_t(end - cursor) < 16)
                return false;
            for (int i = 0; i < 4; ++i)
                found[i] = LoadSigned(cursor + 4 * i);
            cursor += 16;
            step = walk.Visit(found[0], found[1], found[2], found[3] == 1);
        }
    } else {
        Column columns[4];
        while (step == Step::kNext) {
            // An entry where a column may open a run.
            for (int i = 0; i < 4; ++i)
                if (!columns[i].Next(cursor, end, found[i]))
                    return false;
            step = walk.Visit(found[0], found[1], found[2], found[3] == 1);
            // Then the entries up to the next run of any column.
            const uint32_t span = std::min(std::min(columns[0].mLeft, columns[1].mLeft), std::min(columns[2].mLeft, columns[3].mLeft));
            if (step != Step::kNext || span == 0)
                continue;
            const uint32_t literal = uint32_t(!columns[0].mRepeat) | uint32_t(!columns[1].mRepeat) << 1 |
                                     uint32_t(!columns[2].mRepeat) << 2 | uint32_t(!columns[3].mRepeat) << 3;
            for (int i = 0; i < 4; ++i)
                found[i] = columns[i].mValue;
            step = kWalkSpans[literal](walk, cursor, end, span, found);
            for (int i = 0; i < 4; ++i) {
                columns[i].mValue = found[i];
                columns[i].mLeft -= span;
            }
        }
    }
    if (step != Step::kFound)
        return false;
    const int64_t start = walk.mStart;
    const int32_t extra = found[1];
    if (extra != 0) {
        if (walk.mExtraArea == 0 || walk.mExtraArea + walk.mExtraOffset + uint64_t(extra) > bytes)
            return false;
        out.mpExtra = table + walk.mExtraArea + walk.mExtraOffset;
    }
    const int64_t g = std::min<int64_t>(preRoll, int64_t(target) - start);
    out.mEntryStart = int32_t(start);
    out.mByteOffset = walk.mByteOffset;
    out.mSkip = int32_t(std::max<int64_t>(int64_t(target) - g - start, 0));
    out.mPreRoll = preRoll;
    out.mCodecHint = table[1] & 0x0F;
    out.mLastEntry = found[3] == 1;
    return true;
}

} // namespace tz::audio::codecs
