/*
 * Turns a FrameDescription into the bytes of one VP6 frame. EncodeFrame writes two partitions:
 * header fields, model updates, modes and vectors go through a boolean encoder, and the
 * coefficients through a second one or through a bit writer with Huffman codes. The encoder keeps
 * its own VP6Models, mode grid and vector grid and changes them in step with what it writes,
 * because later frames are coded against that state. A key frame therefore has to come first, and
 * the order of the writes is the format itself. The helpers below cover one syntax element each:
 * run counts, values, probability updates, vectors, modes.
 */
#include "sharing/vp6/tests/support/VP6TestEncoder.h"

#include "sharing/vp6/VP6Models.h"
#include "sharing/vp6/VP6Modes.h"
#include "sharing/vp6/VP6Tables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vp6test {

using namespace vp6;

// ---- boolean encoder ----

void cBoolEncoder::Carry()
{
    if (mLow < (uint64_t{1} << mBits))
        return;
    mLow -= uint64_t{1} << mBits;
    for (size_t i = mOut.size(); i-- > 0;)
    {
        if (mOut[i] != 0xFF)
        {
            ++mOut[i];
            return;
        }
        mOut[i] = 0;
    }
}

// Makes room for one more bit. At 40 pending bits the top byte leaves and 32 stay, so mLow keeps
// plenty of headroom in its 64 bits for the next addition. The mask removes the byte that has
// left.
void cBoolEncoder::Shift()
{
    mLow <<= 1;
    ++mBits;
    if (mBits >= 40)
    {
        mOut.push_back(static_cast<uint8_t>(mLow >> (mBits - 8)));
        mBits -= 8;
        mLow &= (uint64_t{1} << mBits) - 1;
    }
}

// Codes one bit with p / 256 as the probability of 0. The split lies between 1 and one less than
// the range, so both bits keep a share. With range 255 and p = 128 the split is 1 + (254 * 128 >>
// 8) = 128: a 0 keeps 128, a 1 leaves 127, which is doubled to 254.
void cBoolEncoder::Encode(uint32_t bit, uint32_t p)
{
    // Records that an odd probability was used directly after the range had reached 256 in
    // Encode128. EncodeFrame passes this on in mLazyState.
    if (mAtHalfState && (p & 1u))
        mLazyState = true;
    mAtHalfState = false;
    const uint32_t split = 1 + (((mRange - 1) * p) >> 8);
    if (bit)
    {
        mLow += split;
        mRange -= split;
        // Has to come before the shifts below, since the carry is tested against the present bit
        // count.
        Carry();
    }
    else
    {
        mRange = split;
    }
    while (mRange < 128)
    {
        mRange <<= 1;
        Shift();
    }
}

// Codes a bit at even odds with exactly one shift. Unlike Encode it can leave a range of 256: from
// 255 the split is 128, and a 0 doubles it.
void cBoolEncoder::Encode128(uint32_t bit)
{
    // Further calls keep a range of 256 whichever bit they code, so the flag stays set until the
    // next Encode clears it.
    if (mRange == 255 && !bit)
        mAtHalfState = true;
    const uint32_t split = (mRange + 1) >> 1;
    if (bit)
    {
        mLow += split;
        mRange = (mRange - split) * 2;
        Carry();
    }
    else
    {
        mRange = split * 2;
    }
    Shift();
}

void cBoolEncoder::EncodeBits(uint32_t value, uint32_t n)
{
    // Highest bit first; with n = 0 nothing is written.
    while (n-- > 0)
        Encode128((value >> n) & 1u);
}

// Works on copies, so the encoder's state is untouched. Zero bits fill the last byte: 35 pending
// bits get 5 more and leave as five bytes.
std::vector<uint8_t> cBoolEncoder::Finish()
{
    std::vector<uint8_t> out = mOut;
    uint64_t low = mLow;
    uint32_t bits = mBits;
    const uint32_t pad = (8 - bits % 8) % 8;
    low <<= pad;
    bits += pad;
    while (bits > 0)
    {
        bits -= 8;
        out.push_back(static_cast<uint8_t>(low >> bits));
    }
    return out;
}

// ---- bit writer ----

void cBitWriter::Write(uint32_t value, uint32_t n)
{
    // Highest bit first, and a byte leaves as soon as it is full, so mPending holds at most seven
    // bits between calls.
    for (uint32_t k = n; k-- > 0;)
    {
        mPending = (mPending << 1) | ((value >> k) & 1u);
        if (++mPendingBits == 8)
        {
            mOut.push_back(static_cast<uint8_t>(mPending));
            mPending = 0;
            mPendingBits = 0;
        }
    }
}

std::vector<uint8_t> cBitWriter::Finish()
{
    std::vector<uint8_t> out = mOut;
    // The pending bits move to the top of the last byte: 101 becomes 10100000. Full bytes get no
    // padding.
    if (mPendingBits > 0)
        out.push_back(static_cast<uint8_t>(mPending << (8 - mPendingBits)));
    return out;
}

// ---- Huffman codes ----

HuffCode CodesOf(const HuffTable& table)
{
    HuffCode codes;
    struct Walk
    {
        static void Visit(const HuffTable& t, HuffCode& c, uint8_t code, uint32_t bits, uint32_t length)
        {
            if (code & 1u)
            {
                c.mBits[code >> 1] = bits;
                c.mLength[code >> 1] = length;
                return;
            }
            for (uint32_t b = 0; b < 2; ++b)
                Visit(t, c, t.mNodes[code >> 1][b], (bits << 1) | b, length + 1);
        }
    };
    Walk::Visit(table, codes, 0, 0, 0);
    return codes;
}

namespace {

void WriteSymbol(cBitWriter& w, const HuffTable& table, uint32_t symbol)
{
    const HuffCode codes = CodesOf(table);
    w.Write(codes.mBits[symbol], codes.mLength[symbol]);
}

// Codes how many further blocks a run covers, in four classes: 0 to 1, 2 to 5, 6 to 9 and 10 to
// 73. 7 is written as 11, 0, 01. The limit of 73 is 10 plus the largest six-bit number, and the
// caller must stop counting there.
void WriteRunCount(cBitWriter& w, uint32_t n)
{
    if (n < 2)
        w.Write(n, 2);
    else if (n < 6)
    {
        w.Write(2, 2);
        w.Write(n - 2, 2);
    }
    else if (n < 10)
    {
        w.Write(3, 2);
        w.Write(0, 1);
        w.Write(n - 6, 2);
    }
    else
    {
        w.Write(3, 2);
        w.Write(1, 1);
        w.Write(n - 10, 6);
    }
}

// Finds the last category whose base is not above v, with 5 as the limit. It is meant for
// magnitudes from 5 up; smaller ones have symbols of their own.
uint32_t CategoryOf(uint32_t v)
{
    uint32_t category = 0;
    while (category < 5 && v >= kCategoryBase[category + 1])
        ++category;
    return category;
}

// Value symbol 1 to 10 of a magnitude.
uint32_t SymbolOf(uint32_t v)
{
    return v <= 4 ? v : 5 + CategoryOf(v);
}

// Writes the symbol, the extra bits if the magnitude is 5 or more, then the sign: -3 is symbol 3
// and a 1. The value must not be zero, because symbol 0 stands for zeros.
void WriteValueHuff(cBitWriter& w, const HuffTable& table, int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(std::abs(value));
    const uint32_t symbol = SymbolOf(v);
    WriteSymbol(w, table, symbol);
    if (symbol >= 5)
    {
        const uint32_t category = symbol - 5;
        w.Write(v - kCategoryBase[category], kCategoryBits[category]);
    }
    w.Write(value < 0 ? 1 : 0, 1);
}

// Walks the tree nodes 6 to 10 down to one of six categories, then sends the distance from the
// category's base, highest bit first, each bit with its own probability.
void EncodeCategory(cBoolEncoder& e, const uint8_t* x, uint32_t v)
{
    const uint32_t category = CategoryOf(v);
    if (category < 2)
    {
        e.Encode(0, x[6]);
        e.Encode(category, x[7]);
    }
    else if (category < 4)
    {
        e.Encode(1, x[6]);
        e.Encode(0, x[8]);
        e.Encode(category - 2, x[9]);
    }
    else
    {
        e.Encode(1, x[6]);
        e.Encode(1, x[8]);
        e.Encode(category - 4, x[10]);
    }
    const uint32_t extra = v - kCategoryBase[category];
    for (uint32_t k = 0; k < kCategoryBits[category]; ++k)
        e.Encode((extra >> (kCategoryBits[category] - 1 - k)) & 1u, kCategoryProb[category][k]);
}

// A value below the "one or more" node (the A0 decision already made).
void EncodeValueBool(cBoolEncoder& e, const uint8_t* A, int32_t value, uint32_t& type)
{
    const uint32_t v = static_cast<uint32_t>(std::abs(value));
    if (v == 1)
    {
        e.Encode(0, A[2]);
        type = 1;
    }
    else
    {
        e.Encode(1, A[2]);
        type = 2;
        if (v >= 5)
        {
            e.Encode(1, A[3]);
            EncodeCategory(e, A, v);
        }
        else
        {
            e.Encode(0, A[3]);
            if (v == 2)
                e.Encode(0, A[4]);
            else
            {
                e.Encode(1, A[4]);
                e.Encode(v == 4, A[5]);
            }
        }
    }
    e.Encode128(value < 0);
}

// The flag is written even without an update. Seven bits carry half the new probability, and 0
// stands for 1, so the stored value cannot become 0: 64 gives 128, 0 gives 1.
void EncodeUpdate(cBoolEncoder& e, uint32_t p, const std::map<uint32_t, uint32_t>& updates, uint32_t key, uint8_t& target)
{
    const auto it = updates.find(key);
    e.Encode(it != updates.end(), p);
    if (it != updates.end())
    {
        e.EncodeBits(it->second, 7);
        target = static_cast<uint8_t>(it->second == 0 ? 1 : 2 * it->second);
    }
}

bool AllZero(const int16_t* c, uint32_t from)
{
    for (uint32_t i = from; i < 64; ++i)
        if (c[i] != 0)
            return false;
    return true;
}

uint32_t ZerosFrom(const int16_t* c, uint32_t from)
{
    uint32_t n = 0;
    while (from + n < 64 && c[from + n] == 0)
        ++n;
    return n;
}

} // namespace

// ---- frames ----

cVP6Encoder::cVP6Encoder(const FormatData* format) : mpFormat(format ? format : &DefaultFormatData()) {}

// Writes the model changes of a frame and applies them to mModels in the same step, so that the
// modes and tokens that follow use the new values. Derived tables are rebuilt after their sources
// have changed.
void cVP6Encoder::EncodeModels(cBoolEncoder& e, const FrameDescription& f)
{
    VP6Models& m = mModels;
    if (!f.mKey)
    {
        for (int context = 0; context < 3; ++context)
        {
            e.Encode(f.mPreset[context] >= 0, 174);
            if (f.mPreset[context] >= 0)
            {
                e.EncodeBits(static_cast<uint32_t>(f.mPreset[context]), 4);
                std::memcpy(m.mMbStats[context], mpFormat->mPreset[f.mPreset[context]][context], sizeof(m.mMbStats[context]));
            }
            const auto& deltas = f.mCountDeltas[context];
            e.Encode(!deltas.empty(), 254);
            if (deltas.empty())
                continue;
            // Twenty counts form ten pairs, so key k is entry [k / 2][k % 2]. Once a context has
            // one delta, the other keys still cost a "no change" flag.
            for (uint32_t k = 0; k < 20; ++k)
            {
                const auto it = deltas.find(k);
                const int32_t delta = it == deltas.end() ? 0 : it->second;
                e.Encode(delta != 0, 205);
                if (delta == 0)
                    continue;
                e.Encode128(delta < 0);
                const int32_t magnitude = std::abs(delta);
                if (magnitude == 8 || magnitude == 4)
                {
                    e.Encode(0, 171);
                    e.Encode(magnitude == 4, 83);
                }
                else
                {
                    e.Encode(1, 171);
                    e.Encode(1, 199);
                    // Sent in units of 4, so 12 goes out as 3. The deltas in a description have to
                    // be multiples of 4, and seven bits reach 508.
                    e.EncodeBits(static_cast<uint32_t>(magnitude / 4), 7);
                }
                uint8_t& count = m.mMbStats[context][k / 2][k % 2];
                // Lets a test see that a count would have left 0 to 255 and was held at the limit.
                mClamped = mClamped || count + delta < 0 || count + delta > 255;
                count = static_cast<uint8_t>(std::clamp(count + delta, 0, 255));
            }
        }
        // EncodeMode reads the derived probabilities, so they have to follow the count changes
        // above.
        DeriveModeProbabilities(m);
        for (uint32_t c = 0; c < 2; ++c)
        {
            // Keys use 17 numbers per component: 0 long, 1 sign, 2 to 8 short tree, 9 to 16
            // magnitude bits. The stream runs through both components group by group, so its order
            // is not the key order.
            EncodeUpdate(e, kVectorUpdateProb[c][0], f.mVectorUpdates, c * 17 + 0, m.mVectorLong[c]);
            EncodeUpdate(e, kVectorUpdateProb[c][1], f.mVectorUpdates, c * 17 + 1, m.mVectorSign[c]);
        }
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t n = 0; n < 7; ++n)
                EncodeUpdate(e, kVectorUpdateProb[c][2 + n], f.mVectorUpdates, c * 17 + 2 + n, m.mVectorShort[c][n]);
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t b = 0; b < 8; ++b)
                EncodeUpdate(e, kVectorUpdateProb[c][9 + b], f.mVectorUpdates, c * 17 + 9 + b, m.mVectorBits[c][b]);
        mPreviousMode = 0;
    }
    else
    {
        ResetModeModels(m);
        // EncodeMode does not run for a key frame, so the mode grid is refilled here.
        std::fill(mModes.begin(), mModes.end(), uint8_t{1});
        std::memcpy(m.mReorder, kReorderDefault[mInterlaced ? 1 : 0], 64);
        VP6_BuildScanOrder(m);
    }

    uint8_t working[11];
    // Holds the latest value per node. In a key frame a node without an update takes it, across
    // planes and on into the AC models: if DC node 3 of plane 0 is set to 200 and nothing else is,
    // node 3 becomes 200 everywhere. An inter frame leaves such nodes as they are.
    std::fill(working, working + 11, uint8_t{128});
    for (uint32_t plane = 0; plane < 2; ++plane)
        for (uint32_t node = 0; node < 11; ++node)
        {
            const auto it = f.mDcUpdates.find(plane * 11 + node);
            if (it != f.mDcUpdates.end())
            {
                EncodeUpdate(e, kDcUpdateProb[plane][node], f.mDcUpdates, plane * 11 + node, m.mDc[plane][node]);
                working[node] = m.mDc[plane][node];
            }
            else
            {
                e.Encode(0, kDcUpdateProb[plane][node]);
                if (f.mKey)
                    m.mDc[plane][node] = working[node];
            }
        }
    if (f.mKey)
        std::memcpy(m.mRun, kRunDefault, sizeof(m.mRun));
    e.Encode(!f.mReorder.empty(), 128);
    if (!f.mReorder.empty())
    {
        // Position 0 is the DC and has no entry in the stream, so a key of 0 in the description
        // has no effect.
        for (uint32_t position = 1; position < 64; ++position)
        {
            const auto it = f.mReorder.find(position);
            e.Encode(it != f.mReorder.end(), kReorderUpdateProb[position]);
            if (it != f.mReorder.end())
            {
                e.EncodeBits(it->second, 4);
                m.mReorder[position] = static_cast<uint8_t>(it->second);
            }
        }
        VP6_BuildScanOrder(m);
    }
    for (uint32_t group = 0; group < 2; ++group)
        for (uint32_t item = 0; item < 14; ++item)
            EncodeUpdate(e, kRunUpdateProb[group][item], f.mRunUpdates, group * 14 + item, m.mRun[group][item]);
    for (uint32_t type = 0; type < 3; ++type)
        for (uint32_t plane = 0; plane < 2; ++plane)
            for (uint32_t band = 0; band < 6; ++band)
                for (uint32_t node = 0; node < 11; ++node)
                {
                    // The key follows the stream order type, plane, band, node, while mAc is
                    // indexed by plane first. Type 1, plane 0, band 2, node 3 is (2 * 6 + 2) * 11
                    // + 3 = 157.
                    const uint32_t key = ((type * 2 + plane) * 6 + band) * 11 + node;
                    uint8_t& p = m.mAc[plane][type][band][node];
                    const auto it = f.mAcUpdates.find(key);
                    const uint32_t updateProb = mpFormat->mAcUpdate[type][plane][band][node];
                    if (it != f.mAcUpdates.end())
                    {
                        EncodeUpdate(e, updateProb, f.mAcUpdates, key, p);
                        working[node] = p;
                    }
                    else
                    {
                        e.Encode(0, updateProb);
                        if (f.mKey)
                            p = working[node];
                    }
                }
    // The DC and AC probabilities are final from here on, so the tables derived from them can be
    // built.
    VP6_DeriveDcContextModels(m);
    if (f.mHuffman)
        VP6_BuildHuffModels(m);
    if (mInterlaced)
    {
        e.EncodeBits(f.mInterlaceProb, 8);
        m.mInterlaceProb = f.mInterlaceProb;
    }
}

// Codes the horizontal component, then the vertical one: a flag for magnitudes from 8 up, the
// magnitude, and a sign that is left out for zero, since the other side could not expect one.
void cVP6Encoder::EncodeVector(cBoolEncoder& e, MotionVector difference)
{
    const int32_t components[2] = {difference.mX, difference.mY};
    for (int c = 0; c < 2; ++c)
    {
        const uint32_t v = static_cast<uint32_t>(std::abs(components[c]));
        const bool isLong = v >= 8;
        e.Encode(isLong, mModels.mVectorLong[c]);
        if (isLong)
        {
            static const int kOrder[7] = {0, 1, 2, 7, 6, 5, 4};
            // The low three bits go first, then bits 7 down to 4. Bit 3 follows just for
            // magnitudes above 15; below that the four high bits are zero, and a long magnitude
            // must then have it set. 9 sends 1, 0, 0 and four zeros.
            const uint32_t coded = v <= 15 ? v - 8 : v;
            for (int k : kOrder)
                e.Encode((coded >> k) & 1u, mModels.mVectorBits[c][k]);
            if (v > 15)
                e.Encode((v >> 3) & 1u, mModels.mVectorBits[c][3]);
        }
        else
        {
            // A tree over 0 to 7 that ends with the lowest bit: 5 is 1 (at least 4), 0 (below 6),
            // 1, the last with s[5].
            const uint8_t* s = mModels.mVectorShort[c];
            e.Encode(v >= 4, s[0]);
            if (v >= 4)
            {
                e.Encode(v >= 6, s[4]);
                e.Encode(v & 1u, v >= 6 ? s[6] : s[5]);
            }
            else
            {
                e.Encode(v >= 2, s[1]);
                e.Encode(v & 1u, v >= 2 ? s[3] : s[2]);
            }
        }
        if (v != 0)
            e.Encode(components[c] < 0, mModels.mVectorSign[c]);
    }
}

// Codes a macroblock's mode and vectors, then stores both in the grids, where the neighbour search
// of later macroblocks finds them. The context comes from the search for reference 1, whatever
// mode is coded.
void cVP6Encoder::EncodeMode(cBoolEncoder& e, const MacroblockDescription& mb, int32_t at)
{
    mPreviousSearch = VP6_FindNearVectors(mModes.data(), mVectors.data(), at, mOffsets, 1);
    const uint32_t context = mPreviousSearch.mContext;
    const uint32_t t = mPreviousMode;
    const uint32_t mode = mb.mMode;
    // Repeating the previous mode costs one decision. mPreviousMode runs on across rows and goes
    // back to 0 at the start of an inter frame.
    e.Encode(mode == t, mModels.mSameMode[context][t]);
    if (mode != t)
    {
        const uint8_t* n = mModels.mModeTree[context][t];
        // First split of the tree: 0, 2, 3 and 4 on one side, the rest on the other. Mode 6 is
        // coded as 1, 1, 0, 1 at nodes 0, 2, 6 and 7.
        const bool upper = mode == 1 || mode == 7 || mode == 5 || mode == 6 || mode == 8 || mode == 9;
        e.Encode(upper, n[0]);
        if (!upper)
        {
            const bool nearer = mode == 3 || mode == 4;
            e.Encode(nearer, n[1]);
            if (!nearer)
                e.Encode(mode == 2, n[3]);
            else
                e.Encode(mode == 4, n[4]);
        }
        else
        {
            const bool golden = mode != 1 && mode != 7;
            e.Encode(golden, n[2]);
            if (!golden)
                e.Encode(mode == 7, n[5]);
            else
            {
                const bool searched = mode == 8 || mode == 9;
                e.Encode(searched, n[6]);
                if (!searched)
                    e.Encode(mode == 6, n[7]);
                else
                    e.Encode(mode == 9, n[8]);
            }
        }
    }
    mPreviousMode = mode;
    mModes[at] = static_cast<uint8_t>(mode);
    MotionVector v;
    auto add = [](MotionVector a, MotionVector b) {
        return MotionVector{static_cast<int16_t>(a.mX + b.mX), static_cast<int16_t>(a.mY + b.mY)};
    };
    switch (mode)
    {
    case 2:
        EncodeVector(e, mb.mDifference);
        v = add(VectorPredictor(mPreviousSearch), mb.mDifference);
        break;
    case 3: v = mPreviousSearch.mNearest; break;
    case 4: v = mPreviousSearch.mNear; break;
    case 6:
    case 8:
    case 9:
    {
        // Modes 6, 8 and 9 take their candidates from a second search, for reference 2.
        const NearVectors golden = VP6_FindNearVectors(mModes.data(), mVectors.data(), at, mOffsets, 2);
        if (mode == 6)
        {
            EncodeVector(e, mb.mDifference);
            v = add(VectorPredictor(golden), mb.mDifference);
        }
        else
            v = mode == 8 ? golden.mNearest : golden.mNear;
        break;
    }
    case 7:
    {
        static const uint32_t kBits[5] = {0, 0, 1, 2, 3};
        // The four block modes are sent together before the first block vector, so this cannot be
        // merged with the loop below.
        for (int b = 0; b < 4; ++b)
        {
            const uint32_t bits = kBits[mb.mBlockModes[b]];
            e.Encode128(bits >> 1);
            e.Encode128(bits & 1u);
        }
        for (int b = 0; b < 4; ++b)
        {
            switch (mb.mBlockModes[b])
            {
            case 0: v = MotionVector{}; break;
            case 3: v = mPreviousSearch.mNearest; break;
            case 4: v = mPreviousSearch.mNear; break;
            default:
                EncodeVector(e, mb.mBlockDifference[b]);
                // New vectors of the four blocks share the macroblock's predictor; a block does
                // not predict from the one before it.
                v = add(VectorPredictor(mPreviousSearch), mb.mBlockDifference[b]);
                break;
            }
        }
        break;  // the grid keeps block 3's vector
    }
    default: break;
    }
    mVectors[at] = v;
}

// Codes the DC with a context from the two neighbouring blocks, then the AC positions as values,
// zero runs and an end marker. type describes the last token, 0 after zeros, 1 after a one, 2
// after more, and picks the model for the next.
void cVP6Encoder::EncodeTokensBool(cBoolEncoder& e, const BlockDescription& block, uint32_t t, BlockContext& above,
                                   BlockContext& left)
{
    const VP6Models& m = mModels;
    const int16_t* c = block.mCoefficients;
    const uint8_t* P = m.mDc[t];
    // The index is 0, 1 or 2, the number of neighbours with a non-zero DC. It has to be read
    // before the contexts are overwritten below.
    const uint8_t* D = m.mDcContext[t][above.mNonZero + left.mNonZero];
    uint32_t type = 0;
    if (c[0] == 0)
    {
        e.Encode(0, D[0]);
        above.mNonZero = left.mNonZero = 0;
    }
    else
    {
        e.Encode(1, D[0]);
        above.mNonZero = left.mNonZero = 1;
        const uint32_t v = static_cast<uint32_t>(std::abs(c[0]));
        if (v == 1)
        {
            e.Encode(0, D[2]);
            type = 1;
        }
        else
        {
            e.Encode(1, D[2]);
            type = 2;
            if (v >= 5)
            {
                e.Encode(1, D[3]);
                // The category nodes, like node 5 below, use the plain DC model; the context model
                // covers nodes 0 to 4.
                EncodeCategory(e, P, v);
            }
            else
            {
                e.Encode(0, D[3]);
                if (v == 2)
                    e.Encode(0, D[4]);
                else
                {
                    e.Encode(1, D[4]);
                    e.Encode(v == 4, P[5]);
                }
            }
        }
        e.Encode128(c[0] < 0);
    }
    uint32_t i = 1;
    while (i <= 63)
    {
        const uint8_t* A = m.mAc[t][type][kCoeffBand[i]];
        // Beyond position 1 type is 0 just after a zero run, and the run ended at a non-zero
        // value, so the first decision is skipped.
        if (i > 1 && type == 0)
        {
            EncodeValueBool(e, A, c[i], type);
            ++i;
            continue;
        }
        if (c[i] != 0)
        {
            e.Encode(1, A[0]);
            EncodeValueBool(e, A, c[i], type);
            ++i;
            continue;
        }
        e.Encode(0, A[0]);
        if (AllZero(c, i))
        {
            e.Encode(0, A[1]);
            return;
        }
        e.Encode(1, A[1]);
        const uint32_t n = ZerosFrom(c, i);
        // The run model depends on where the run starts, not on its length.
        const uint8_t* R = m.mRun[i >= 6 ? 1 : 0];
        if (n <= 4)
        {
            e.Encode(0, R[0]);
            e.Encode(n >= 3, R[1]);
            // Runs up to 8 end with the low bit of n - 1: a run of 6 is 1, 0, 0, 1.
            e.Encode((n - 1) & 1u, n >= 3 ? R[3] : R[2]);
        }
        else if (n <= 8)
        {
            e.Encode(1, R[0]);
            e.Encode(0, R[4]);
            e.Encode(n >= 7, R[5]);
            e.Encode((n - 1) & 1u, n >= 7 ? R[7] : R[6]);
        }
        else
        {
            e.Encode(1, R[0]);
            e.Encode(1, R[4]);
            // Long runs send n - 9 with the lowest bit first: 12 becomes 1, 1, 0, 0, 0, 0.
            for (uint32_t k = 0; k < 6; ++k)
                e.Encode(((n - 9) >> k) & 1u, R[8 + k]);
        }
        i += n;
        type = 0;
    }
}

// Encodes one frame. An inter frame uses the size and interlacing of the last key frame, not the
// ones in its own description, and at() throws if there are too few macroblocks.
std::vector<uint8_t> cVP6Encoder::EncodeFrame(const FrameDescription& f)
{
    if (f.mKey)
    {
        mInterlaced = f.mInterlaced;
        if (f.mRows != mRows || f.mColumns != mColumns)
        {
            mRows = f.mRows;
            mColumns = f.mColumns;
            // Three extra cells on each side let the neighbour search look past the picture edge
            // without a bounds check; those cells keep mode 1.
            mGridColumns = mColumns + 6;
            mModes.assign(static_cast<size_t>(mGridColumns) * (mRows + 6), uint8_t{1});
            mVectors.assign(mModes.size(), MotionVector{});
            // Turns row and column steps into steps in the flat grid, which is why a new width
            // needs new offsets.
            for (int i = 0; i < 12; ++i)
                mOffsets[i] = kNeighbours[i][0] * static_cast<int32_t>(mGridColumns) + kNeighbours[i][1];
        }
    }
    mClamped = false;
    cBoolEncoder first;
    if (f.mKey)
    {
        first.EncodeBits(f.mRows, 8);
        first.EncodeBits(f.mColumns, 8);
        first.EncodeBits(f.mRows, 8);
        first.EncodeBits(f.mColumns, 8);
        first.EncodeBits(0, 2);
    }
    else
    {
        first.Encode(f.mGoldenRefresh, 128);
    }
    first.Encode(f.mHuffman, 128);
    EncodeModels(first, f);

    cBoolEncoder coefficients;
    cBitWriter huff;
    // Room for the 256 columns that an eight-bit field could count, with two luma blocks per
    // macroblock.
    BlockContext aboveY[2 * 256 + 16];
    BlockContext aboveU[256 + 16];
    BlockContext aboveV[256 + 16];
    BlockContext left[4];
    // Blocks in decoding order, for the Huffman run counters' look-ahead.
    std::vector<const BlockDescription*> order;
    for (const MacroblockDescription& mb : f.mMacroblocks)
        for (const BlockDescription& b : mb.mBlocks)
            order.push_back(&b);
    uint32_t dcRun[2] = {};
    uint32_t eobRun[2] = {};
    // Counts the next blocks of the same plane type that pass the test, over macroblock and row
    // limits, and stops at 73, the most that WriteRunCount can code. Luma and chroma blocks skip
    // over each other, so both have their own counter.
    auto followingCount = [&](size_t k, uint32_t t, bool (*test)(const BlockDescription&)) {
        uint32_t n = 0;
        for (size_t j = k + 1; j < order.size() && n < 73; ++j)
        {
            if ((j % 6 < 4 ? 0u : 1u) != t)
                continue;
            if (!test(*order[j]))
                break;
            ++n;
        }
        return n;
    };
    auto dcZero = [](const BlockDescription& b) { return b.mCoefficients[0] == 0; };
    auto noAc = [](const BlockDescription& b) { return AllZero(b.mCoefficients, 1); };

    bool previousField = false;
    size_t k = 0;
    for (uint32_t r = 0; r < mRows; ++r)
    {
        // The left contexts start anew in each row, while the above contexts carry on from the row
        // before.
        std::fill(left, left + 4, BlockContext{});
        for (uint32_t c = 0; c < mColumns; ++c)
        {
            const MacroblockDescription& mb = f.mMacroblocks.at(r * mColumns + c);
            if (mInterlaced)
            {
                uint32_t p = mModels.mInterlaceProb;
                // The flag leans toward the left neighbour's choice. With p = 100, the probability
                // of "not a field" falls to 50 after a field macroblock and rises to 178 after
                // another one; the first column uses p itself.
                if (c != 0)
                    p = previousField ? p - p / 2 : p + (256 - p) / 2;
                first.Encode(mb.mField, p);
                previousField = mb.mField;
            }
            const int32_t at = static_cast<int32_t>((r + 3) * mGridColumns + c + 3);
            if (!f.mKey)
                EncodeMode(first, mb, at);
            for (uint32_t b = 0; b < 6; ++b, ++k)
            {
                const uint32_t t = b < 4 ? 0 : 1;
                const BlockDescription& block = mb.mBlocks[b];
                if (!f.mHuffman)
                {
                    BlockContext& above = b < 4 ? aboveY[2 * c + (b & 1)] : b == 4 ? aboveU[c] : aboveV[c];
                    // Slots 0 and 1 are the upper and lower luma rows, 2 is U and 3 is V.
                    BlockContext& l = left[b < 4 ? (b >= 2 ? 1 : 0) : b - 2];
                    EncodeTokensBool(coefficients, block, t, above, l);
                    continue;
                }
                const int16_t* co = block.mCoefficients;
                uint32_t type = 0;
                // An earlier block has already announced this zero DC, so nothing is written and
                // type stays 0.
                if (dcRun[t] > 0)
                    --dcRun[t];
                else if (co[0] == 0)
                {
                    WriteSymbol(huff, mModels.mDcHuff[t], 0);
                    dcRun[t] = followingCount(k, t, dcZero);
                    WriteRunCount(huff, dcRun[t]);
                }
                else
                {
                    WriteValueHuff(huff, mModels.mDcHuff[t], co[0]);
                    type = std::abs(co[0]) == 1 ? 1 : 2;
                }
                // The same for the AC part: the end token of an earlier block covers this one.
                if (eobRun[t] > 0)
                {
                    --eobRun[t];
                    continue;
                }
                uint32_t p = 1;
                while (p < 64)
                {
                    const HuffTable& table = mModels.mAcHuff[type][t][std::min<uint32_t>(kCoeffBand[p], 3)];
                    if (AllZero(co, p))
                    {
                        WriteSymbol(huff, table, 11);
                        // A run count follows the end token just at position 1, where the block
                        // has no AC at all. Later ends stand alone.
                        if (p == 1)
                        {
                            eobRun[t] = followingCount(k, t, noAc);
                            WriteRunCount(huff, eobRun[t]);
                        }
                        break;
                    }
                    if (co[p] == 0)
                    {
                        const uint32_t n = ZerosFrom(co, p);
                        WriteSymbol(huff, table, 0);
                        // Symbols 0 to 7 are runs of 1 to 8; symbol 8 adds six bits for n - 9. The
                        // value after the run is coded in full here, without the shortcut of the
                        // boolean path.
                        if (n <= 8)
                            WriteSymbol(huff, mModels.mRunHuff[p >= 6 ? 1 : 0], n - 1);
                        else
                        {
                            WriteSymbol(huff, mModels.mRunHuff[p >= 6 ? 1 : 0], 8);
                            huff.Write(n - 9, 6);
                        }
                        p += n;
                        type = 0;
                        continue;
                    }
                    WriteValueHuff(huff, table, co[p]);
                    type = std::abs(co[p]) == 1 ? 1 : 2;
                    ++p;
                }
            }
        }
    }

    // The coefficient encoder stays empty in a Huffman frame, so it counts just for boolean
    // tokens.
    mLazyState = first.ReachedLazyState() || (!f.mHuffman && coefficients.ReachedLazyState());
    std::vector<uint8_t> part1 = first.Finish();
    // The padding belongs to the first partition, so the offset below includes it and the second
    // partition moves back.
    part1.resize(part1.size() + f.mFirstPartitionPadding, 0);
    const std::vector<uint8_t> part2 = f.mHuffman ? huff.Finish() : coefficients.Finish();
    std::vector<uint8_t> out;
    // The type and quantizer byte, a version byte in key frames alone, and two bytes of offset.
    const size_t headerBytes = f.mKey ? 4 : 3;
    const size_t offset = headerBytes + part1.size();
    out.push_back(static_cast<uint8_t>((f.mKey ? 0 : 0x80) | ((f.mQuantizer & 63) << 1) | 1));
    if (f.mKey)
        out.push_back(static_cast<uint8_t>((f.mVersionBits & 0xFE) | (f.mInterlaced ? 1 : 0)));
    // Distance from the start of the frame to the second partition, high byte first. Sixteen bits
    // have to hold the header and the padded first partition.
    out.push_back(static_cast<uint8_t>(offset >> 8));
    out.push_back(static_cast<uint8_t>(offset));
    out.insert(out.end(), part1.begin(), part1.end());
    out.insert(out.end(), part2.begin(), part2.end());
    return out;
}

} // namespace vp6test
