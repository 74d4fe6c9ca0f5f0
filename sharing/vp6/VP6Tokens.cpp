/*
 * Turns the coded tokens of a block into signed coefficients and picks its transform selector from
 * the highest scan position reached. Zeros are skipped, not written, so the coefficient array must
 * be zero on entry. The boolean path takes its DC context from the above and left entries, while
 * the Huffman path carries runs of zero DCs and of blocks without AC values in the decoder, so
 * blocks must be decoded in stream order. DC prediction then works on the result, before
 * dequantisation.
 */
#include "sharing/vp6/VP6Tokens.h"

#include "sharing/vp6/VP6Tables.h"

#include <algorithm>

namespace vp6 {
namespace {

int32_t ReadCategoryBool(BoolDecoder& b, uint32_t category)
{
    int32_t extra = 0;
    // The extra bits come most significant first, each with its own probability: 1, 0, 1 adds 5 to
    // the base.
    for (uint32_t k = 0; k < kCategoryBits[category]; ++k)
        extra = (extra << 1) | static_cast<int32_t>(b.DecodeBool(kCategoryProb[category][k]));
    return kCategoryBase[category] + extra;
}

// A value below the "one or more" node: 1, 2, 3, 4 or a category; type 1 or 2.
int32_t ReadValueBool(BoolDecoder& b, const uint8_t* p, uint32_t& type)
{
    if (!b.DecodeBool(p[2]))
    {
        type = 1;
        return 1;
    }
    type = 2;
    if (b.DecodeBool(p[3]))
    {
        // The six categories form three pairs: p[6] splits off 0 and 1, then p[8] separates 2 and
        // 3 from 4 and 5.
        uint32_t category;
        if (!b.DecodeBool(p[6]))
            category = b.DecodeBool(p[7]);
        else if (!b.DecodeBool(p[8]))
            category = 2 + b.DecodeBool(p[9]);
        else
            category = 4 + b.DecodeBool(p[10]);
        return ReadCategoryBool(b, category);
    }
    if (!b.DecodeBool(p[4]))
        return 2;
    return 3 + static_cast<int32_t>(b.DecodeBool(p[5]));
}

int16_t Signed(int32_t value, uint32_t negative)
{
    return static_cast<int16_t>(negative ? -value : value);
}

uint32_t ReadRunCount(HuffBitReader& r)
{
    // The code lengthens with the count: 0 and 1 stand for themselves, 2 leads to counts 2 to 5,
    // and 3 leads to 6 to 9 after a 0 bit or 10 to 73 after a 1 bit.
    const uint32_t v = r.ReadBits(2);
    if (v < 2)
        return v;
    if (v == 2)
        return 2 + r.ReadBits(2);
    if (r.ReadBit() == 0)
        return 6 + r.ReadBits(2);
    return 10 + r.ReadBits(6);
}

// Value of a Huffman value symbol (1 to 10) with its extra bits.
int32_t HuffValue(HuffBitReader& r, uint32_t symbol)
{
    if (symbol <= 4)
        return static_cast<int32_t>(symbol);
    // Symbols 5 to 10 become categories 0 to 5. Symbol 11 would index past the six-entry tables,
    // so both calls come after the test for it.
    const uint32_t category = symbol - 5;
    return kCategoryBase[category] + static_cast<int32_t>(r.ReadBits(kCategoryBits[category]));
}

} // namespace

uint32_t VP6_DecodeTokensBool(VP6Decoder& d, int16_t* coefficients, uint32_t planeType, BlockContext& above,
                          BlockContext& left)
{
    BoolDecoder& b = d.mCoeffBool;
    const VP6Models& m = d.mModels;
    const uint8_t* P = m.mDc[planeType];
    // mNonZero is 0 or 1, so the sum selects one of three contexts. The deeper nodes of the DC
    // tree come from P, which has no context.
    const uint8_t* D = m.mDcContext[planeType][above.mNonZero + left.mNonZero];
    uint32_t type = 0;
    if (!b.DecodeBool(D[0]))
    {
        above.mNonZero = left.mNonZero = 0;
    }
    else
    {
        above.mNonZero = left.mNonZero = 1;
        int32_t value;
        if (!b.DecodeBool(D[2]))
        {
            value = 1;
            type = 1;
        }
        else
        {
            type = 2;
            if (b.DecodeBool(D[3]))
            {
                uint32_t category;
                if (!b.DecodeBool(P[6]))
                    category = b.DecodeBool(P[7]);
                else if (!b.DecodeBool(P[8]))
                    category = 2 + b.DecodeBool(P[9]);
                else
                    category = 4 + b.DecodeBool(P[10]);
                value = ReadCategoryBool(b, category);
            }
            else if (!b.DecodeBool(D[4]))
                value = 2;
            else
                value = 3 + static_cast<int32_t>(b.DecodeBool(P[5]));
        }
        coefficients[m.mScanLayout[0]] = Signed(value, b.DecodeBool128());
    }
    uint32_t i = 1;
    while (i <= 63)
    {
        const uint8_t* A = m.mAc[planeType][type][kCoeffBand[i]];
        // A zero run states its full length, so the value after it cannot be zero and A[0] is not
        // coded. At i = 1 a type of 0 comes from the DC instead, and A[0] must be read; a wrong
        // choice here would misread the rest of the stream.
        if ((i > 1 && type == 0) || b.DecodeBool(A[0]))
        {
            const int32_t value = ReadValueBool(b, A, type);
            coefficients[m.mScanLayout[i]] = Signed(value, b.DecodeBool128());
            ++i;
            continue;
        }
        if (!b.DecodeBool(A[1]))
            return m.mSelector[i];
        const uint8_t* R = m.mRun[i >= 6 ? 1 : 0];
        uint32_t n;
        if (!b.DecodeBool(R[0]))
        {
            n = !b.DecodeBool(R[1]) ? 1 + b.DecodeBool(R[2]) : 3 + b.DecodeBool(R[3]);
        }
        else if (b.DecodeBool(R[4]))
        {
            n = 9;
            // Long runs send six bits, lowest first, for 9 to 72 zeros. A run that passes position
            // 63 simply ends the loop.
            for (uint32_t k = 0; k < 6; ++k)
                n += b.DecodeBool(R[8 + k]) << k;
        }
        else
        {
            n = !b.DecodeBool(R[5]) ? 5 + b.DecodeBool(R[6]) : 7 + b.DecodeBool(R[7]);
        }
        i += n;
        type = 0;
    }
    return m.mSelector[63];
}

uint32_t VP6_DecodeTokensHuff(VP6Decoder& d, int16_t* coefficients, uint32_t t)
{
    HuffBitReader& r = d.mHuff;
    const VP6Models& m = d.mModels;
    uint32_t type = 0;
    if (d.mDcRun[t] > 0)
    {
        --d.mDcRun[t];
    }
    else
    {
        const uint32_t symbol = VP6_DecodeHuffSymbol(r, m.mDcHuff[t]);
        if (symbol == 11)
            return m.mSelector[0];
        if (symbol == 0)
        {
            d.mDcRun[t] = ReadRunCount(r);
        }
        else
        {
            const int32_t value = HuffValue(r, symbol);
            coefficients[m.mScanLayout[0]] = Signed(value, r.ReadBit());
            type = value == 1 ? 1 : 2;
        }
    }
    if (d.mEobRun[t] > 0)
    {
        // Tested after the DC, because a block in this run lacks AC values but still has a DC of
        // its own.
        --d.mEobRun[t];
        return m.mSelector[0];
    }
    uint32_t p = 1;
    for (;;)
    {
        // Bands above 3 share the table of band 3.
        const uint32_t band = std::min<uint32_t>(kCoeffBand[p], 3);
        const uint32_t symbol = VP6_DecodeHuffSymbol(r, m.mAcHuff[type][t][band]);
        uint32_t next;
        if (symbol == 11)
        {
            // Only an end at the first AC position carries a count: how many following blocks of
            // this plane type have no AC values either.
            if (p == 1)
                d.mEobRun[t] = ReadRunCount(r);
            return m.mSelector[p - 1];
        }
        if (symbol == 0)
        {
            const uint32_t s = VP6_DecodeHuffSymbol(r, m.mRunHuff[p >= 6 ? 1 : 0]);
            // last is the final zero of the run: from p = 5, s = 2 covers positions 5 to 7 and
            // decoding resumes at 8.
            const uint32_t last = s <= 7 ? p + s : p + 8 + r.ReadBits(6);
            next = last + 1;
            type = 0;
        }
        else
        {
            const int32_t value = HuffValue(r, symbol);
            coefficients[m.mScanLayout[p]] = Signed(value, r.ReadBit());
            type = value == 1 ? 1 : 2;
            next = p + 1;
        }
        if (next >= 64)
            return m.mSelector[std::min<uint32_t>(next - 1, 63)];
        p = next;
    }
}

// Must also run for a block whose coded DC is zero, since the prediction then becomes the DC. The
// context entries are read before they are overwritten for later blocks. An untouched entry has
// reference 4, which matches none of the references 0 to 2.
void VP6_PredictDc(int16_t* coefficients, int16_t lastDc[3], BlockContext& above, BlockContext& left, int16_t r)
{
    int32_t n = 0;
    int32_t sum = 0;
    if (left.mReference == r)
    {
        n = 1;
        sum = left.mDc;
    }
    if (above.mReference == r)
    {
        ++n;
        sum += above.mDc;
    }
    int32_t prediction;
    // Halves toward zero: a sum of -3 gives -2 >> 1 = -1, where a plain shift would give -2.
    if (n == 2)
        prediction = (sum < 0 ? sum + 1 : sum) >> 1;
    else if (n == 1)
        prediction = sum;
    else
        prediction = lastDc[r];
    const int16_t dc = static_cast<int16_t>(coefficients[0] + prediction);
    coefficients[0] = dc;
    lastDc[r] = dc;
    above.mReference = left.mReference = r;
    above.mDc = left.mDc = dc;
}

} // namespace vp6
