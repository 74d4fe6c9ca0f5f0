/*
 * Computes block ^ exponent mod modulus with schoolbook multiplication and long division on
 * fixed-size numbers, without heap memory. Init loads the key and clears the block, then either
 * the raw or the padded input fills it. The computation overwrites the block with its result, so
 * the input must be placed again before another run.
 */
#include "AxlNetwork/KeldSDK/KeldRsa.h"

#include "AxlNetwork/KeldSDK/KeldRandom.h"

#include <cstring>

namespace {

// Little-endian numbers of 32-bit limbs.
constexpr int kLimbs = kKeldRsaMaxBytes / 4;

// Room for the full product of two 128-limb numbers plus one spare limb. Size comparisons rely on
// mCount leaving out leading zero limbs; the number zero has a count of 0.
struct tNumber
{
    uint32_t mLimb[kLimbs * 2 + 1];
    int mCount; // significant limbs
};

void Trim(tNumber& n)
{
    while (n.mCount > 0 && n.mLimb[n.mCount - 1] == 0)
        --n.mCount;
}

// With 5 bytes, byte 0 lands at bit 32, the low end of limb 1, and the count starts at (5 + 3) / 4
// = 2 before leading zeros are dropped.
void FromBytes(tNumber& n, const uint8_t* bytes, int length)
{
    std::memset(n.mLimb, 0, sizeof n.mLimb);
    for (int i = 0; i < length; ++i) {
        const int bit = (length - 1 - i) * 8;
        n.mLimb[bit / 32] |= uint32_t(bytes[i]) << (bit % 32);
    }
    n.mCount = (length + 3) / 4;
    Trim(n);
}

void ToBytes(const tNumber& n, uint8_t* bytes, int length)
{
    for (int i = 0; i < length; ++i) {
        const int bit = (length - 1 - i) * 8;
        bytes[i] = bit / 32 < n.mCount ? uint8_t(n.mLimb[bit / 32] >> (bit % 32)) : 0;
    }
}

// r = u mod v (Knuth, algorithm D); v has at least one limb and no leading zero limb.
void Reduce(const tNumber& u, const tNumber& v, tNumber& r)
{
    const int n = v.mCount, m = u.mCount;
    std::memset(r.mLimb, 0, sizeof r.mLimb);
    if (m < n) {
        std::memcpy(r.mLimb, u.mLimb, sizeof(uint32_t) * size_t(m));
        r.mCount = m;
        return;
    }
    if (n == 1) {
        uint64_t rest = 0;
        for (int i = m - 1; i >= 0; --i)
            rest = ((rest << 32) | u.mLimb[i]) % v.mLimb[0];
        r.mLimb[0] = uint32_t(rest);
        r.mCount = 1;
        Trim(r);
        return;
    }
    // Both numbers are shifted left until the divisor's top bit is set; this keeps the quotient
    // digit guessed from the top limbs close to the true one. A shift by 32 is undefined, hence
    // the separate path for s = 0.
    const int s = __builtin_clz(v.mLimb[n - 1]);
    uint32_t vn[kLimbs * 2 + 1];
    uint32_t un[kLimbs * 2 + 2];
    for (int i = n - 1; i > 0; --i)
        vn[i] = s ? (v.mLimb[i] << s) | (v.mLimb[i - 1] >> (32 - s)) : v.mLimb[i];
    vn[0] = v.mLimb[0] << s;
    un[m] = s ? u.mLimb[m - 1] >> (32 - s) : 0;
    for (int i = m - 1; i > 0; --i)
        un[i] = s ? (u.mLimb[i] << s) | (u.mLimb[i - 1] >> (32 - s)) : u.mLimb[i];
    un[0] = u.mLimb[0] << s;
    constexpr uint64_t kBase = uint64_t(1) << 32;
    for (int j = m - n; j >= 0; --j) {
        const uint64_t top = (uint64_t(un[j + n]) << 32) | un[j + n - 1];
        uint64_t qhat = top / vn[n - 1];
        uint64_t rhat = top % vn[n - 1];
        // The second divisor limb corrects the guess. Once rhat reaches 2^32 no further correction
        // is due, and shifting it would overflow.
        while (qhat >= kBase || qhat * vn[n - 2] > ((rhat << 32) | un[j + n - 2])) {
            --qhat;
            rhat += vn[n - 1];
            if (rhat >= kBase)
                break;
        }
        int64_t borrow = 0;
        int64_t t;
        for (int i = 0; i < n; ++i) {
            const uint64_t p = qhat * vn[i];
            t = int64_t(un[i + j]) - borrow - int64_t(p & 0xFFFFFFFFu);
            un[i + j] = uint32_t(t);
            borrow = int64_t(p >> 32) - (t >> 32);
        }
        t = int64_t(un[j + n]) - borrow;
        un[j + n] = uint32_t(t);
        // The guess was still one too large and the row went negative, so the divisor is added
        // back once. The quotient digit is not kept, as just the remainder is wanted.
        if (t < 0) {
            uint64_t carry = 0;
            for (int i = 0; i < n; ++i) {
                const uint64_t sum = uint64_t(un[i + j]) + vn[i] + carry;
                un[i + j] = uint32_t(sum);
                carry = sum >> 32;
            }
            un[j + n] = uint32_t(un[j + n] + carry);
        }
    }
    for (int i = 0; i < n - 1; ++i)
        r.mLimb[i] = s ? (un[i] >> s) | (un[i + 1] << (32 - s)) : un[i];
    r.mLimb[n - 1] = un[n - 1] >> s;
    r.mCount = n;
    Trim(r);
}

// r = a * b mod m; a and b are already below m.
void MulMod(const tNumber& a, const tNumber& b, const tNumber& m, tNumber& r)
{
    tNumber product;
    std::memset(product.mLimb, 0, sizeof product.mLimb);
    for (int i = 0; i < a.mCount; ++i) {
        uint64_t carry = 0;
        for (int j = 0; j < b.mCount; ++j) {
            const uint64_t t = uint64_t(a.mLimb[i]) * b.mLimb[j] + product.mLimb[i + j] + carry;
            product.mLimb[i + j] = uint32_t(t);
            carry = t >> 32;
        }
        // Earlier rows have not reached this limb, so the carry is stored rather than added.
        product.mLimb[i + b.mCount] = uint32_t(carry);
    }
    product.mCount = a.mCount + b.mCount;
    Trim(product);
    Reduce(product, m, r);
}

} // namespace

void KeldRsaInit(KeldRsa* work, const void* modulus, int modulusLength, const void* exponent, int exponentLength)
{
    std::memset(work, 0, sizeof *work);
    work->mModulusLength = modulusLength < 0 ? 0 : modulusLength > kKeldRsaMaxBytes ? kKeldRsaMaxBytes : modulusLength;
    work->mExponentLength =
        exponentLength < 0 ? 0 : exponentLength > kKeldRsaMaxBytes ? kKeldRsaMaxBytes : exponentLength;
    if (modulus)
        std::memcpy(work->mModulus, modulus, size_t(work->mModulusLength));
    if (exponent)
        std::memcpy(work->mExponent, exponent, size_t(work->mExponentLength));
    work->mBlockLength = work->mModulusLength;
}

int KeldRsaSetInput(KeldRsa* work, const void* bytes, int length)
{
    if (length < 0 || length > work->mModulusLength || (!bytes && length))
        return -1;
    std::memset(work->mBlock, 0, sizeof work->mBlock);
    if (length)
        std::memcpy(work->mBlock + (work->mModulusLength - length), bytes, size_t(length));
    return 0;
}

int KeldRsaPadEncrypt(KeldRsa* work, const void* data, int length)
{
    const int size = work->mModulusLength;
    if (length < 0 || length > size - 11)
        return -1;
    uint8_t* block = work->mBlock;
    block[0] = 0;
    block[1] = 2;
    const int padding = size - 3 - length;
    KeldRandomBytes(block + 2, size_t(padding));
    // The receiver finds the data by the first zero after the type byte, so a zero inside the
    // padding would end it early; each one is drawn again. With a 256-byte modulus and 48 data
    // bytes, the padding takes 205 bytes, the zero sits at index 207 and the data starts at 208.
    for (int i = 0; i < padding; ++i)
        while (block[2 + i] == 0)
            KeldRandomBytes(block + 2 + i, 1);
    block[2 + padding] = 0;
    if (length)
        std::memcpy(block + 3 + padding, data, size_t(length));
    return 0;
}

void KeldRsaCompute(KeldRsa* work)
{
    tNumber modulus, base, result, next;
    FromBytes(modulus, work->mModulus, work->mModulusLength);
    if (modulus.mCount == 0) {
        std::memset(work->mBlock, 0, sizeof work->mBlock);
        return;
    }
    FromBytes(next, work->mBlock, work->mModulusLength);
    // MulMod needs both factors below the modulus, while the input block may be larger.
    Reduce(next, modulus, base);
    std::memset(result.mLimb, 0, sizeof result.mLimb);
    result.mLimb[0] = 1;
    result.mCount = 1;
    tNumber one = result;
    Reduce(one, modulus, result); // 1 mod 1 is 0
    // Left-to-right square and multiply. For the exponent 01 00 01 the leading zero bits just
    // square 1, the first set bit loads the base, then come 16 squarings and one last
    // multiplication.
    for (int i = 0; i < work->mExponentLength; ++i) {
        for (int bit = 7; bit >= 0; --bit) {
            MulMod(result, result, modulus, next);
            result = next;
            if (work->mExponent[i] >> bit & 1) {
                MulMod(result, base, modulus, next);
                result = next;
            }
        }
    }
    ToBytes(result, work->mBlock, work->mModulusLength);
    std::memset(&base, 0, sizeof base);
    std::memset(&next, 0, sizeof next);
}
