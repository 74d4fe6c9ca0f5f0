#include "Core/AxlKernel/io/Tampak.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace Zo::Compression {

uint32_t ReadBigEndian(const uint8_t* bytes, int width)
{
    if (width < 1 || width > 4)
        return 0;
    uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

void WriteBigEndian(uint8_t* bytes, uint32_t value, int width)
{
    if (width < 1 || width > 4)
        return;
    for (int i = width - 1; i >= 0; --i) {
        bytes[i] = uint8_t(value);
        value >>= 8;
    }
}

namespace {

constexpr uint32_t kMaxMatch = 1028;
constexpr uint32_t kMaxLiteralBlock = 112;
constexpr uint32_t kHashSize = 65536;

// Where compressed bytes go: counted only (dry run), or stored while they fit.
class cOutput
{
public:
    cOutput(uint8_t* data, uint32_t capacity) : mData(data), mCapacity(capacity) {}

    // Reserves n bytes; null in a dry run or when they do not fit (then mFailed is set).
    uint8_t* Take(uint64_t n)
    {
        uint64_t at = mSize;
        mSize += n;
        if (!mData)
            return nullptr;
        if (mSize > mCapacity) {
            mFailed = true;
            return nullptr;
        }
        return mData + at;
    }
    uint64_t Size() const { return mSize; }
    bool Failed() const { return mFailed; }

private:
    uint8_t* mData;
    uint64_t mCapacity;
    uint64_t mSize = 0;
    bool mFailed = false;
};

inline uint32_t Hash3(const uint8_t* p)
{
    return (((uint32_t(p[0]) << 8) | p[2]) ^ (uint32_t(p[1]) << 4)) & 0xFFFF;
}

// The number of equal bytes at a and b, up to limit; reads nothing at or past limit.
inline uint32_t MatchLength(const uint8_t* a, const uint8_t* b, uint32_t limit)
{
    uint32_t len = 0;
    while (len + 8 <= limit) {
        uint64_t x, y;
        std::memcpy(&x, a + len, 8);
        std::memcpy(&y, b + len, 8);
        if (const uint64_t diff = x ^ y) {
            if constexpr (std::endian::native == std::endian::little)
                return len + uint32_t(std::countr_zero(diff) / 8);
            else
                return len + uint32_t(std::countl_zero(diff) / 8);
        }
        len += 8;
    }
    while (len < limit && a[len] == b[len])
        ++len;
    return len;
}

// The first of the bytes equal to in[at] that lead up to at, looking back no more than limit
// bytes.
inline uint32_t RunStart(const uint8_t* in, uint32_t at, uint32_t limit)
{
    const uint32_t floor = at > limit ? at - limit : 0;
    const uint64_t same = 0x0101010101010101ull * in[at];
    uint32_t start = at;
    while (start >= floor + 8) {
        uint64_t word;
        std::memcpy(&word, in + start - 8, 8);
        if (word != same)
            break;
        start -= 8;
    }
    while (start > floor && in[start - 1] == in[at])
        --start;
    return start;
}

// Writes the pending literals in literal-only commands of 4 to 112 bytes while more than
// 3 remain; returns where the remaining 0-3 start.
const uint8_t* FlushLiteralBlocks(cOutput& out, const uint8_t* literals, uint32_t& count)
{
    while (count > 3) {
        uint32_t block = std::min(count & ~3u, kMaxLiteralBlock);
        if (uint8_t* p = out.Take(1 + block)) {
            p[0] = uint8_t(0xE0 + (block / 4 - 1));
            std::memcpy(p + 1, literals, block);
        }
        literals += block;
        count -= block;
    }
    return literals;
}

// Bounds on the work per position: the candidates taken from the 10-byte chain, then from
// the 3-byte chain. Ten bytes are enough to tell apart the positions of low-entropy input
// (text of few letters, repeated records), whose 3-byte chains run through the whole
// window; the first chain finds the long matches there and the second the short ones.
// The small window's chains are eight times shorter, so it affords more of them.
constexpr uint32_t kLongChainCandidates = 16;
constexpr uint32_t kRunTail = 5;  // bytes after a run in the 10 that locate run ends alike
constexpr uint32_t kLongChainGrowth = 8;        // more candidates after one that made the match longer
constexpr uint32_t kLongChainGrowthLimit = 64;  // times the walk is lengthened at one position
constexpr uint32_t kChainCandidates = 32;
constexpr uint32_t kChainCandidatesSmallWindow = 96;
constexpr uint32_t kLongHashBytes = 10;
constexpr uint32_t kMaxWindow = kTampakWindowMaskNormal + 1;

inline uint32_t HashLong(const uint8_t* p)
{
    uint64_t a;
    uint16_t b;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + 8, 2);
    return uint32_t(((a * 0x9E3779B97F4A7C15ull) ^ (uint64_t(b) * 0xC2B2AE3D27D4EB4Full)) >> 48);
}

// The match finder's tables, kept per thread from one call to the next. Entries are stamps:
// a call's positions are numbered from its own base upwards, so whatever earlier calls left
// is older than any position of this one and ends a chain like an empty entry; the tables
// are only cleared when the stamps would run out.
struct cWorkspace
{
    uint32_t head[kHashSize];
    uint32_t link[kMaxWindow];
    uint32_t longHead[kHashSize];
    uint32_t longLink[kMaxWindow];
    uint32_t nextBase;

    void Clear()
    {
        std::memset(head, 0, sizeof head);
        std::memset(longHead, 0, sizeof longHead);
        nextBase = 1;
    }
};

cWorkspace* ThreadWorkspace()
{
    thread_local std::unique_ptr<cWorkspace> workspace;
    if (!workspace) {
        workspace.reset(new (std::nothrow) cWorkspace);
        if (workspace)
            workspace->Clear();
    }
    return workspace.get();
}

// How far the search walks the two chains at each position.
struct cSearch
{
    uint32_t longCandidates;
    uint32_t candidates;
};

int64_t CompressBlock(const uint8_t* in, uint32_t n, uint8_t* dest, uint32_t capacity, uint32_t mask,
                      const cSearch& search)
{
    cWorkspace* ws = ThreadWorkspace();
    if (!ws)
        return -1;
    uint64_t end = uint64_t(ws->nextBase) + n + 1;
    if (end > 0xFFFFFFFFull) {
        ws->Clear();
        end = uint64_t(ws->nextBase) + n + 1;
    }
    const uint32_t base = ws->nextBase;   // the stamp of position 0
    ws->nextBase = uint32_t(std::min<uint64_t>(end, 0xFFFFFFFFull));   // at the limit, the next call clears
    uint32_t* const head = ws->head;
    uint32_t* const link = ws->link;
    uint32_t* const longHead = ws->longHead;
    uint32_t* const longLink = ws->longLink;

    cOutput out(dest, capacity);
    const int width = n >= 16777216u ? 4 : 3;
    if (uint8_t* p = out.Take(2 + width)) {
        p[0] = uint8_t(kTampakFlagAlways | (width == 4 ? kTampakFlagWideSizes : 0) |
                       (mask == kTampakWindowMaskSmall ? kTampakFlagSmallWindow : 0));
        p[1] = kTampakMagic;
        WriteBigEndian(p + 2, n, width);
    }

    const uint32_t chainCandidates = search.candidates;
    auto insert = [&](uint32_t pos) {
        const uint32_t h = Hash3(in + pos);
        link[pos & mask] = head[h];
        head[h] = base + pos;
        if (n - pos >= kLongHashBytes) {
            const uint32_t g = HashLong(in + pos);
            longLink[pos & mask] = longHead[g];
            longHead[g] = base + pos;
        }
    };

    uint32_t pos = 0;
    uint32_t literalStart = 0;
    int64_t r = int64_t(n) - 4; // bytes left - 4
    while (r >= 0) {
        if (out.Failed())
            return -1;
        const uint32_t maxLen = uint32_t(std::min<int64_t>(r, kMaxMatch));
        uint32_t bestLen = 2, bestCost = 2, bestOffset = 0;
        const uint32_t oldest = base + (pos > mask ? pos - mask : 0);   // as a stamp
        const uint8_t* cur = in + pos;
        // Prices a candidate; true when it is a match of the greatest length (search over).
        auto consider = [&](uint32_t cand) {
            const uint8_t* c = in + cand;
            if (c[bestLen] != cur[bestLen])
                return false;
            const uint32_t len = MatchLength(c, cur, maxLen);
            if (len <= bestLen)
                return false;
            const uint32_t off1 = pos - cand - 1;
            const uint32_t cost = (off1 < 1024 && len <= 10) ? 2 : (off1 < 16384 && len <= 67) ? 3 : 4;
            if (int32_t(len - cost) > int32_t(bestLen - bestCost)) {
                bestLen = len;
                bestCost = cost;
                bestOffset = off1;
                return len == kMaxMatch;
            }
            return false;
        };
        bool found = false;
        // Inside a run of one byte value, a candidate inside an older run matches only as far
        // as that run goes: the walk moves on to the position as far from the end of that run
        // as this one is from the end of its own, or, when the older run is shorter than that,
        // to its first byte (the most it offers), whose link leads on to the next older run.
        // Each older run counts as one candidate.
        uint32_t run = 0;
        if (n - pos >= kLongHashBytes && cur[kLongHashBytes - 1] == cur[0] && cur[1] == cur[0])
            run = MatchLength(cur, cur + 1, maxLen - 1) + 1;
        if (n - pos >= kLongHashBytes) {
            // While candidates keep making the match longer, the walk goes on a little
            // further each time (up to a hard limit).
            uint32_t budget = search.longCandidates;
            uint32_t walked = 0;
            for (uint32_t stamp = longHead[HashLong(cur)]; stamp >= oldest && budget && !found; --budget) {
                const uint32_t cand = stamp - base;
                const uint32_t before = bestLen;
                found = consider(cand);
                if (bestLen > before && ++walked < kLongChainGrowthLimit)
                    budget = std::max(budget, kLongChainGrowth + 1);
                stamp = longLink[cand & mask];
                if (run >= kLongHashBytes && !found) {
                    const uint32_t candRun = MatchLength(in + cand, cur, run);
                    if (candRun >= kLongHashBytes && candRun < run) {
                        const uint32_t start = RunStart(in, cand, run - candRun);
                        if (start < cand && base + start >= oldest) {
                            stamp = base + start;
                            budget += budget != UINT32_MAX; // one older run, one candidate
                        }
                    }
                }
            }
        }
        // Inside a run, the candidates worth most end their own run where this one ends and go
        // on alike: found through the chain of the 10 bytes that straddle the end of the run.
        if (run >= kLongHashBytes && !found && pos + run + kRunTail <= n && run > kRunTail) {
            const uint32_t lead = run - (kLongHashBytes - kRunTail);
            uint32_t budget = search.longCandidates;
            for (uint32_t stamp = longHead[HashLong(cur + lead)]; stamp >= oldest && budget && !found; --budget) {
                const uint32_t anchor = stamp - base;
                if (anchor >= lead && base + (anchor - lead) >= oldest)
                    found = consider(anchor - lead);
                stamp = longLink[anchor & mask];
            }
        }
        // A match of 10 bytes or more shares its first 10 with the current position: the
        // 3-byte chain has nothing longer to offer than the 10-byte chain had.
        uint32_t budget = bestLen >= kLongHashBytes ? 0 : chainCandidates;
        for (uint32_t stamp = head[Hash3(cur)]; stamp >= oldest && budget && !found; --budget) {
            found = consider(stamp - base);
            stamp = link[(stamp - base) & mask];
        }

        if (bestCost < bestLen && r >= 4) {
            uint32_t literalCount = pos - literalStart;
            const uint8_t* literals = FlushLiteralBlocks(out, in + literalStart, literalCount);
            const uint32_t lit = literalCount; // 0-3
            const uint32_t off1 = bestOffset;
            uint8_t* p = out.Take(bestCost + lit);
            if (p) {
                if (bestCost == 2) {
                    p[0] = uint8_t(((off1 >> 3) & 0x60) | ((bestLen - 3) << 2) | lit);
                    p[1] = uint8_t(off1);
                } else if (bestCost == 3) {
                    p[0] = uint8_t(0x80 | (bestLen - 4));
                    p[1] = uint8_t((lit << 6) | (off1 >> 8));
                    p[2] = uint8_t(off1);
                } else {
                    p[0] = uint8_t(0xC0 | ((off1 >> 12) & 0x10) | (((bestLen - 5) >> 6) & 0x0C) | lit);
                    p[1] = uint8_t(off1 >> 8);
                    p[2] = uint8_t(off1);
                    p[3] = uint8_t(bestLen - 5);
                }
                if (lit)
                    std::memcpy(p + bestCost, literals, lit);
            }
            for (uint32_t i = 0; i < bestLen; ++i)
                insert(pos + i);
            pos += bestLen;
            literalStart = pos;
            r -= bestLen;
        } else {
            insert(pos);
            ++pos;
            --r;
        }
    }

    uint32_t literalCount = n - literalStart;
    const uint8_t* literals = FlushLiteralBlocks(out, in + literalStart, literalCount);
    if (uint8_t* p = out.Take(1 + literalCount)) {
        p[0] = uint8_t(0xFC + literalCount);
        if (literalCount)
            std::memcpy(p + 1, literals, literalCount);
    }
    if (out.Failed())
        return -1;
    return int64_t(out.Size());
}

// Copies len bytes from off bytes back; the caller has checked both ranges.
inline void CopyMatch(uint8_t* op, uint32_t off, uint32_t len, const uint8_t* oend)
{
    const uint8_t* from = op - off;
    if (off >= 8 && uint64_t(oend - op) >= uint64_t(len) + 8) {
        // Whole 8-byte steps; overshoot lands inside the output and is written again later.
        uint8_t* end = op + len;
        while (op < end) {
            std::memcpy(op, from, 8);
            op += 8;
            from += 8;
        }
    } else if (off == 1) {
        std::memset(op, *from, len);
    } else {
        for (uint32_t i = 0; i < len; ++i)
            op[i] = from[i];
    }
}

inline void CopyLiterals(uint8_t* op, const uint8_t* ip, uint32_t n, const uint8_t* iend, const uint8_t* oend)
{
    if (iend - ip >= 4 && oend - op >= 4)
        std::memcpy(op, ip, 4); // n <= 3: one fixed-size move
    else
        std::memcpy(op, ip, n);
}

bool DecodeCommands(const uint8_t* ip, const uint8_t* iend, uint8_t* out, uint8_t* oend)
{
    uint8_t* op = out;
    for (;;) {
        if (ip >= iend)
            return false;
        const uint32_t b0 = ip[0];
        uint32_t lit, len, off;
        if (b0 < 0x80) {
            if (iend - ip < 2)
                return false;
            lit = b0 & 3;
            len = ((b0 >> 2) & 7) + 3;
            off = ((b0 & 0x60) << 3) + ip[1] + 1;
            ip += 2;
        } else if (b0 < 0xC0) {
            if (iend - ip < 3)
                return false;
            lit = ip[1] >> 6;
            len = (b0 & 0x3F) + 4;
            off = ((uint32_t(ip[1]) & 0x3F) << 8) + ip[2] + 1;
            ip += 3;
        } else if (b0 < 0xE0) {
            if (iend - ip < 4)
                return false;
            lit = b0 & 3;
            len = ((b0 & 0x0C) << 6) + ip[3] + 5;
            off = ((b0 & 0x10) << 12) + (uint32_t(ip[1]) << 8) + ip[2] + 1;
            ip += 4;
        } else {
            const bool end = b0 >= 0xFC;
            lit = end ? (b0 & 3) : ((b0 & 0x1F) + 1) * 4;
            ++ip;
            if (uint64_t(iend - ip) < lit || uint64_t(oend - op) < lit)
                return false;
            std::memcpy(op, ip, lit);
            ip += lit;
            op += lit;
            if (end)
                return op == oend;
            continue;
        }
        if (uint64_t(iend - ip) < lit || uint64_t(oend - op) < uint64_t(lit) + len)
            return false;
        CopyLiterals(op, ip, lit, iend, oend);
        ip += lit;
        op += lit;
        if (uint64_t(op - out) < off)
            return false;
        CopyMatch(op, off, len, oend);
        op += len;
    }
}

} // namespace

int64_t Tampak::Bound(uint32_t size)
{
    return int64_t(size) * 20 / 16 + 32;
}

bool Tampak::IsCompressed(const void* data, uint32_t size)
{
    if (!data || size < 2)
        return false;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    return ((uint32_t(p[0]) << 8 | p[1]) & 0x1FFF) == 0x10FB;
}

int64_t Tampak::Compress(const void* data, uint32_t size, void* destination, uint32_t capacity, uint32_t flags)
{
    if (!destination && (flags & kTampakCompressBound))
        return Bound(size);
    if (!data && size != 0)
        return -1;
    const uint32_t mask = (flags & kTampakCompressSmallWindow) ? kTampakWindowMaskSmall : kTampakWindowMaskNormal;
    const cSearch search{kLongChainCandidates,
                         mask == kTampakWindowMaskSmall ? kChainCandidatesSmallWindow : kChainCandidates};
    return CompressBlock(static_cast<const uint8_t*>(data), size, static_cast<uint8_t*>(destination),
                         destination ? capacity : 0, mask, search);
}

int64_t TampakCompressFullSearch(const void* data, uint32_t size, void* destination, uint32_t capacity,
                                 uint32_t flags)
{
    if (!data && size != 0)
        return -1;
    const uint32_t mask = (flags & kTampakCompressSmallWindow) ? kTampakWindowMaskSmall : kTampakWindowMaskNormal;
    const cSearch search{UINT32_MAX, UINT32_MAX};
    return CompressBlock(static_cast<const uint8_t*>(data), size, static_cast<uint8_t*>(destination),
                         destination ? capacity : 0, mask, search);
}

int64_t Tampak::Decompress(const void* data, uint32_t size, void* destination, uint32_t capacity, uint32_t)
{
    if (!IsCompressed(data, size))
        return -1;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    const int width = (in[0] & kTampakFlagWideSizes) ? 4 : 3;
    uint32_t at = 2;
    if (in[0] & kTampakFlagCompressedSize) // never passes the recognition test; kept for the layout
        at += width;
    if (size < at + width)
        return -1;
    const uint32_t outSize = ReadBigEndian(in + at, width);
    at += width;
    if (!destination)
        return outSize;
    if (capacity < outSize)
        return -1;
    uint8_t* out = static_cast<uint8_t*>(destination);
    if (!DecodeCommands(in + at, in + size, out, out + outSize))
        return -1;
    return outSize;
}

} // namespace Zo::Compression
