#include "text/unicode/BidiLevels.h"

#include "text/unicode/CharProperties.h"

namespace ZoText {

namespace {

constexpr uint32_t kMaxLevel = 15;
constexpr uint8_t N = 15; // no class in an action
constexpr uint8_t ON = kBidiON, L = kBidiL, R = kBidiR, AN = kBidiAN, EN = kBidiEN;

uint32_t Direction(uint32_t level) { return (level & 1) ? kBidiR : kBidiL; }

struct Cell
{
    uint8_t mNext;
    uint8_t mRun; // class for the pending run, or N
    uint8_t mSet; // class for the character, or N
    uint8_t mDefer;
};

// Weak types: states after AL, R, L (xa, xr, xl); after them followed by ON (ao, ro, lo); ET
// after R, L (rt, lt); EN or AN after AL (cn); AN, EN after R (ra, re) and after L (la, le);
// CS after cn (ac), after ra (rc); CS or ES after re (rs); CS after la (lc); CS or ES after
// le (ls); ET after re, le (ret, let).
enum WeakState : uint8_t
{
    kXA, kXR, kXL, kAO, kRO, kLO, kRT, kLT, kCN, kRA, kRE, kLA, kLE, kAC, kRC, kRS, kLC, kLS, kRET, kLET,
};

// Columns: ON L R AN EN AL NSM CS ES ET.
constexpr Cell kWeak[20][10] = {
    {{kAO, N, N, 0}, {kXL, N, N, 0}, {kXR, N, N, 0}, {kCN, N, N, 0}, {kCN, N, AN, 0}, {kXA, N, R, 0}, {kXA, N, R, 0}, {kAO, N, ON, 0}, {kAO, N, ON, 0}, {kAO, N, ON, 0}}, // xa
    {{kRO, N, N, 0}, {kXL, N, N, 0}, {kXR, N, N, 0}, {kRA, N, N, 0}, {kRE, N, EN, 0}, {kXA, N, R, 0}, {kXR, N, R, 0}, {kRO, N, ON, 0}, {kRO, N, ON, 0}, {kRT, N, N, 1}}, // xr
    {{kLO, N, N, 0}, {kXL, N, N, 0}, {kXR, N, N, 0}, {kLA, N, N, 0}, {kLE, N, L, 0}, {kXA, N, R, 0}, {kXL, N, L, 0}, {kLO, N, ON, 0}, {kLO, N, ON, 0}, {kLT, N, N, 1}}, // xl
    {{kAO, N, N, 0}, {kXL, N, N, 0}, {kXR, N, N, 0}, {kCN, N, N, 0}, {kCN, N, AN, 0}, {kXA, N, R, 0}, {kAO, N, ON, 0}, {kAO, N, ON, 0}, {kAO, N, ON, 0}, {kAO, N, ON, 0}}, // ao
    {{kRO, N, N, 0}, {kXL, N, N, 0}, {kXR, N, N, 0}, {kRA, N, N, 0}, {kRE, N, EN, 0}, {kXA, N, R, 0}, {kRO, N, ON, 0}, {kRO, N, ON, 0}, {kRO, N, ON, 0}, {kRT, N, N, 1}}, // ro
    {{kLO, N, N, 0}, {kXL, N, N, 0}, {kXR, N, N, 0}, {kLA, N, N, 0}, {kLE, N, L, 0}, {kXA, N, R, 0}, {kLO, N, ON, 0}, {kLO, N, ON, 0}, {kLO, N, ON, 0}, {kLT, N, N, 1}}, // lo
    {{kRO, ON, N, 0}, {kXL, ON, N, 0}, {kXR, ON, N, 0}, {kRA, ON, N, 0}, {kRE, EN, EN, 0}, {kXA, ON, R, 0}, {kRT, N, N, 1}, {kRO, ON, ON, 0}, {kRO, ON, ON, 0}, {kRT, N, N, 1}}, // rt
    {{kLO, ON, N, 0}, {kXL, ON, N, 0}, {kXR, ON, N, 0}, {kLA, ON, N, 0}, {kLE, L, L, 0}, {kXA, ON, R, 0}, {kLT, N, N, 1}, {kLO, ON, ON, 0}, {kLO, ON, ON, 0}, {kLT, N, N, 1}}, // lt
    {{kAO, N, N, 0}, {kXL, N, N, 0}, {kXR, N, N, 0}, {kCN, N, N, 0}, {kCN, N, AN, 0}, {kXA, N, R, 0}, {kCN, N, AN, 0}, {kAC, N, N, 1}, {kAO, N, ON, 0}, {kAO, N, ON, 0}}, // cn
    {{kRO, N, N, 0}, {kXL, N, N, 0}, {kXR, N, N, 0}, {kRA, N, N, 0}, {kRE, N, EN, 0}, {kXA, N, R, 0}, {kRA, N, AN, 0}, {kRC, N, N, 1}, {kRO, N, ON, 0}, {kRT, N, N, 1}}, // ra
    {{kRO, N, N, 0}, {kXL, N, N, 0}, {kXR, N, N, 0}, {kRA, N, N, 0}, {kRE, N, EN, 0}, {kXA, N, R, 0}, {kRE, N, EN, 0}, {kRS, N, N, 1}, {kRS, N, N, 1}, {kRET, N, EN, 0}}, // re
    {{kLO, N, N, 0}, {kXL, N, N, 0}, {kXR, N, N, 0}, {kLA, N, N, 0}, {kLE, N, L, 0}, {kXA, N, R, 0}, {kLA, N, AN, 0}, {kLC, N, N, 1}, {kLO, N, ON, 0}, {kLT, N, N, 1}}, // la
    {{kLO, N, N, 0}, {kXL, N, N, 0}, {kXR, N, N, 0}, {kLA, N, N, 0}, {kLE, N, L, 0}, {kXA, N, R, 0}, {kLE, N, L, 0}, {kLS, N, N, 1}, {kLS, N, N, 1}, {kLET, N, L, 0}}, // le
    {{kAO, ON, N, 0}, {kXL, ON, N, 0}, {kXR, ON, N, 0}, {kCN, AN, N, 0}, {kCN, AN, AN, 0}, {kXA, ON, R, 0}, {kAO, ON, ON, 0}, {kAO, ON, ON, 0}, {kAO, ON, ON, 0}, {kAO, ON, ON, 0}}, // ac
    {{kRO, ON, N, 0}, {kXL, ON, N, 0}, {kXR, ON, N, 0}, {kRA, AN, N, 0}, {kRE, ON, EN, 0}, {kXA, ON, R, 0}, {kRO, ON, ON, 0}, {kRO, ON, ON, 0}, {kRO, ON, ON, 0}, {kRT, ON, N, 1}}, // rc
    {{kRO, ON, N, 0}, {kXL, ON, N, 0}, {kXR, ON, N, 0}, {kRA, ON, N, 0}, {kRE, EN, EN, 0}, {kXA, ON, R, 0}, {kRO, ON, ON, 0}, {kRO, ON, ON, 0}, {kRO, ON, ON, 0}, {kRT, ON, N, 1}}, // rs
    {{kLO, ON, N, 0}, {kXL, ON, N, 0}, {kXR, ON, N, 0}, {kLA, AN, N, 0}, {kLE, ON, L, 0}, {kXA, ON, R, 0}, {kLO, ON, ON, 0}, {kLO, ON, ON, 0}, {kLO, ON, ON, 0}, {kLT, ON, N, 1}}, // lc
    {{kLO, ON, N, 0}, {kXL, ON, N, 0}, {kXR, ON, N, 0}, {kLA, ON, N, 0}, {kLE, L, L, 0}, {kXA, ON, R, 0}, {kLO, ON, ON, 0}, {kLO, ON, ON, 0}, {kLO, ON, ON, 0}, {kLT, ON, N, 1}}, // ls
    {{kRO, N, N, 0}, {kXL, N, N, 0}, {kXR, N, N, 0}, {kRA, N, N, 0}, {kRE, N, EN, 0}, {kXA, N, R, 0}, {kRET, N, EN, 0}, {kRO, N, ON, 0}, {kRO, N, ON, 0}, {kRET, N, EN, 0}}, // ret
    {{kLO, N, N, 0}, {kXL, N, N, 0}, {kXR, N, N, 0}, {kLA, N, N, 0}, {kLE, N, L, 0}, {kXA, N, R, 0}, {kLET, N, L, 0}, {kLO, N, ON, 0}, {kLO, N, ON, 0}, {kLET, N, L, 0}}, // let
};

// Neutral types: r after R, l after L, rn ON after R, ln ON after L, a AN after L, na ON after a.
enum NeutralState : uint8_t
{
    kNR, kNL, kNRN, kNLN, kNA, kNNA,
};
constexpr uint8_t E = 3; // the embedding direction of the running level

// Columns: ON L R AN EN.
constexpr Cell kNeutral[6][5] = {
    {{kNRN, N, N, 1}, {kNL, N, N, 0}, {kNR, N, N, 0}, {kNR, N, N, 0}, {kNR, N, N, 0}},       // r
    {{kNLN, N, N, 1}, {kNL, N, N, 0}, {kNR, N, N, 0}, {kNA, N, N, 0}, {kNL, N, L, 0}},       // l
    {{kNRN, N, N, 1}, {kNL, E, N, 0}, {kNR, R, N, 0}, {kNR, R, N, 0}, {kNR, R, N, 0}},       // rn
    {{kNLN, N, N, 1}, {kNL, L, N, 0}, {kNR, E, N, 0}, {kNA, E, N, 0}, {kNL, L, L, 0}},       // ln
    {{kNNA, N, N, 1}, {kNL, N, N, 0}, {kNR, N, N, 0}, {kNA, N, N, 0}, {kNL, N, L, 0}},       // a
    {{kNNA, N, N, 1}, {kNL, E, N, 0}, {kNR, R, N, 0}, {kNA, R, N, 0}, {kNL, E, N, 0}},       // na
};

void SetRun(CharInfo* chars, uint32_t end, uint32_t& pending, uint32_t cls)
{
    for (uint32_t k = end - pending; k < end; ++k)
        chars[k].SetBidiClass(cls);
    pending = 0;
}

} // namespace

namespace Bidi {

bool ClassifyBidi(const char16_t* text, CharInfo* chars, uint32_t count)
{
    bool rightToLeft = false;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t cls = GetBidiClass(text[i]);
        rightToLeft |= cls == kBidiR || cls == kBidiAL;
        if (cls == kBidiS || cls == kBidiWS || cls == kBidiB)
            cls = kBidiON;
        chars[i].SetBidiClass(cls);
    }
    return rightToLeft;
}

uint32_t ResolveExplicitLevels(uint32_t level, CharInfo* chars, uint32_t count, uint32_t override, int32_t nesting)
{
    const int32_t lastValid = nesting;
    uint32_t bound = count;
    uint32_t i = 0;
    for (; i < bound; ++i)
    {
        uint32_t cls = chars[i].BidiClass();
        if (cls == kBidiLRE || cls == kBidiLRO || cls == kBidiRLE || cls == kBidiRLO)
        {
            ++nesting;
            const bool leftToRight = cls == kBidiLRE || cls == kBidiLRO;
            const uint32_t raised = leftToRight ? ((level & 1) ? level + 1 : level + 2)
                                                : ((level & 1) ? level + 2 : level + 1);
            chars[i].SetBidiClass(kBidiBN);
            if (raised <= kMaxLevel)
            {
                chars[i].SetLevel(raised);
                const uint32_t inner = cls == kBidiLRO ? kBidiL : (cls == kBidiRLO ? kBidiR : 0);
                i += ResolveExplicitLevels(raised, chars + i + 1, count - i - 1, inner, nesting);
                --nesting;
                continue;
            }
            cls = kBidiBN; // too deep: the embedding is dropped
        }
        else if (cls == kBidiPDF)
        {
            cls = kBidiBN;
            chars[i].SetBidiClass(kBidiBN);
            if (nesting > 0)
            {
                if (lastValid < nesting)
                    --nesting; // closes an embedding that was dropped
                else
                    bound = i; // closes this call's embedding
            }
        }
        chars[i].SetLevel(level);
        if (cls != kBidiBN && override != 0)
            chars[i].SetBidiClass(override);
    }
    return bound < count ? bound + 1 : count;
}

uint32_t ResolveWeakTypes(uint32_t paragraphLevel, CharInfo* chars, uint32_t count)
{
    uint32_t state = (paragraphLevel & 1) ? kXR : kXL;
    uint32_t runLevel = paragraphLevel;
    uint32_t pending = 0;
    uint32_t settled = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        // The last character is the only one that sees the end, and it may resolve the run
        // waiting before it: what was decided before it stays whatever follows.
        if (i + 1 == count)
            settled = i - pending;
        uint32_t cls = chars[i].BidiClass();
        if (cls == kBidiBN)
        {
            chars[i].SetLevel(runLevel);
            if (i + 1 == count && runLevel != paragraphLevel)
            {
                cls = Direction(runLevel);
                chars[i].SetBidiClass(cls);
            }
            else if (i + 1 < count && chars[i + 1].Level() != runLevel && chars[i + 1].BidiClass() != kBidiBN)
            {
                const uint32_t nextLevel = chars[i + 1].Level();
                const uint32_t higher = nextLevel > runLevel ? nextLevel : runLevel;
                chars[i].SetLevel(higher);
                cls = Direction(higher);
                chars[i].SetBidiClass(cls);
                runLevel = nextLevel;
            }
            else
            {
                if (pending != 0)
                    ++pending;
                continue;
            }
        }
        if (cls > kBidiET)
            cls = kBidiON;
        const Cell& cell = kWeak[state][cls];
        if (cell.mRun != N)
            SetRun(chars, i, pending, cell.mRun);
        if (cell.mSet != N)
            chars[i].SetBidiClass(cell.mSet);
        if (cell.mDefer)
            ++pending;
        state = cell.mNext;
    }
    const Cell& last = kWeak[state][Direction(runLevel)];
    if (last.mRun != N)
        SetRun(chars, count, pending, last.mRun);
    return settled;
}

uint32_t ResolveNeutralTypes(uint32_t paragraphLevel, CharInfo* chars, uint32_t count, uint32_t settledInput)
{
    uint32_t state = (paragraphLevel & 1) ? kNR : kNL;
    uint32_t runLevel = paragraphLevel;
    uint32_t pending = 0;
    uint32_t settled = count;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (i == settledInput)
            settled = i - pending;
        uint32_t cls = chars[i].BidiClass();
        if (cls == kBidiBN)
        {
            if (pending != 0)
                ++pending;
            continue;
        }
        if (cls > kBidiEN)
            cls = kBidiON;
        const Cell& cell = kNeutral[state][cls];
        if (cell.mRun != N)
            SetRun(chars, i, pending, cell.mRun == E ? Direction(runLevel) : cell.mRun);
        if (cell.mSet != N)
            chars[i].SetBidiClass(cell.mSet);
        if (cell.mDefer)
            ++pending;
        state = cell.mNext;
        runLevel = chars[i].Level();
    }
    const Cell& last = kNeutral[state][Direction(runLevel)];
    if (last.mRun != N)
        SetRun(chars, count, pending, last.mRun == E ? Direction(runLevel) : last.mRun);
    return settled;
}

void ResolveImplicitLevels(CharInfo* chars, uint32_t count)
{
    // Raise by class: rows even, odd; columns L, R, AN, EN.
    static constexpr uint8_t kRaise[2][4] = {{0, 1, 2, 2}, {1, 0, 1, 1}};
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t cls = chars[i].BidiClass();
        if (cls == kBidiBN || cls < kBidiL || cls > kBidiEN)
            continue;
        uint32_t level = chars[i].Level();
        level += kRaise[level & 1][cls - kBidiL];
        if (level > kMaxLevel)
            level = kMaxLevel - 1 + (level & 1); // 14 or 15, keeping the direction
        chars[i].SetLevel(level);
    }
}

} // namespace Bidi

void ResolveBidiLevels(uint32_t paragraphLevel, const char16_t* text, CharInfo* chars, uint32_t count)
{
    ResolveBidiLevelsOfPrefix(paragraphLevel, text, chars, count, false);
}

uint32_t ResolveBidiLevelsOfPrefix(uint32_t paragraphLevel, const char16_t* text, CharInfo* chars, uint32_t count,
                                   bool rightToLeftAfter)
{
    if (!Bidi::ClassifyBidi(text, chars, count) && !rightToLeftAfter)
        return count;
    // The explicit levels look only back; the weak and neutral types wait for what follows
    // a run of characters they cannot decide yet.
    Bidi::ResolveExplicitLevels(paragraphLevel, chars, count, 0, 0);
    const uint32_t weak = Bidi::ResolveWeakTypes(paragraphLevel, chars, count);
    const uint32_t settled = Bidi::ResolveNeutralTypes(paragraphLevel, chars, count, weak);
    Bidi::ResolveImplicitLevels(chars, count);
    return settled;
}

} // namespace ZoText
