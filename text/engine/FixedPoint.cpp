/*
 * Does 16.16, 26.6 and 2.14 arithmetic in integers only, so that results repeat bit for bit. The
 * multiplies and the divide turn their operands into magnitudes, build the result from 16-bit
 * pieces and put the sign back last. The vector length and the line intersection are built on that
 * multiply and divide, while the sine is a polynomial of its own.
 */
#include "text/engine/FixedPoint.h"

#include <algorithm>

namespace ZoText {

namespace {

// Negating in unsigned arithmetic gives 0x80000000 for the lowest int32_t, whose signed negation
// would overflow.
uint32_t Magnitude(int32_t v) { return v < 0 ? 0u - uint32_t(v) : uint32_t(v); }

int32_t Signed(uint32_t magnitude, bool negative) { return int32_t(negative ? 0u - magnitude : magnitude); }

} // namespace

int32_t FixedMul(int32_t a, int32_t b)
{
    const uint32_t ma = Magnitude(a);
    const uint32_t mb = Magnitude(b);
    const uint32_t ah = ma >> 16, al = ma & 0xFFFF;
    const uint32_t bh = mb >> 16, bl = mb & 0xFFFF;
    const uint32_t m = ((al * bl) >> 16) + ah * bl + al * bh + ((ah * bh) << 16);
    return Signed(m, (a < 0) != (b < 0));
}

int32_t FixedMulShift6(int32_t a, int32_t b)
{
    const uint32_t ma = Magnitude(a);
    const uint32_t mb = Magnitude(b);
    const uint32_t ah = ma >> 16, al = ma & 0xFFFF;
    const uint32_t bh = mb >> 16, bl = mb & 0xFFFF;
    // The high products' shift by 16 and the division by 64 combine to a left shift by 10. For 1.0
    // * 1.0 in 26.6, 64 * 64 = 4096 and 4096 >> 6 = 64.
    const uint32_t m = ((ma * bh + ah * bl) << 10) + ((al * bl) >> 6);
    return Signed(m, (a < 0) != (b < 0));
}

int32_t FixedMul2Dot14(int32_t a, int16_t f)
{
    const uint32_t ma = Magnitude(a);
    const uint32_t mf = Magnitude(f);
    const uint32_t ah = ma >> 16, al = ma & 0xFFFF;
    const uint32_t m = ((al * mf + 0x2000) >> 14) + ah * mf * 4;
    return Signed(m, (a < 0) != (f < 0));
}

int32_t FixedDiv(int32_t a, int32_t b)
{
    const bool negative = (a < 0) != (b < 0);
    if (b == 0)
        return a < 0 ? -0x7FFFFFFF : 0x7FFFFFFF;
    const uint32_t ma = Magnitude(a);
    uint32_t divisor = Magnitude(b);
    const uint32_t q = ma / divisor;
    uint32_t r = ma % divisor;
    // Keeps r << 16 within 32 bits. For 1.0 / 2.0, r 0x10000 and divisor 0x20000 become 0x8000 and
    // 0x10000, which gives 0x8000.
    while (r > 0xFFFF) {
        r >>= 1;
        divisor >>= 1;
    }
    const uint32_t m = (q << 16) + (r << 16) / divisor;
    return Signed(m, negative);
}

int32_t FixedLength(int32_t x, int32_t y)
{
    // A length past the 16.16 range (components near it) is the largest value, never a
    // wrapped one.
    constexpr uint64_t kLargest = 0x7FFFFFFF;
    const int32_t a = int32_t(std::min<uint64_t>(Magnitude(x), kLargest));
    const int32_t b = int32_t(std::min<uint64_t>(Magnitude(y), kLargest));
    if (a == 0)
        return b;
    if (b == 0)
        return a;
    int32_t r = int32_t(std::min<uint64_t>(a > b ? uint64_t(a) + uint64_t(b / 2) : uint64_t(b) + uint64_t(a / 2), kLargest));
    for (int step = 0; step < 3; ++step) {
        // Newton's step for a square root, (a*a/r + b*b/r + r) / 2: for (3.0, 4.0) the first guess
        // 5.5 becomes about 5.02.
        const uint64_t sum = uint64_t(uint32_t(FixedMul(a, FixedDiv(a, r)))) + uint64_t(uint32_t(FixedMul(b, FixedDiv(b, r)))) +
                             uint64_t(r) + 1u;
        r = int32_t(std::min(sum >> 1, kLargest));
    }
    return r;
}

int32_t FixedSinDegrees(int32_t angle)
{
    if (angle > 0x5A0000)
        return 0x10000;
    if (angle < 0)
        return 2;
    // Maps 0..90 degrees to -0x8000..0x8000 with 45 at 0, so the products below fit in 32 bits.
    const int32_t x = angle / 90 - 0x8000;
    const int32_t b = (x * x) >> 15;
    const int32_t c = (x * b) >> 15;
    int32_t result = (((b * b) >> 15) * 711 >> 15) + (((b * c) >> 15) * 114 >> 15) + ((x * 18198) >> 14) +
                     ((b * -14284) >> 15) + ((c * -3742) >> 15) + 46343;
    // At exactly 90 degrees the terms add up to 65538, two above 1.0.
    if (result > 0x10000)
        result = 0x10000;
    return result;
}

void IntersectLines(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                    int32_t* outX, int32_t* outY)
{
    const int32_t ax0 = int16_t(x0), ay0 = int16_t(y0), ax1 = int16_t(x1), ay1 = int16_t(y1);
    const int32_t ax2 = int16_t(x2), ay2 = int16_t(y2), ax3 = int16_t(x3), ay3 = int16_t(y3);
    // 16-bit differences keep every product within 32 bits but for the wrap the engine allows.
    const auto product = [](int32_t p, int32_t q) { return int32_t(uint32_t(p) * uint32_t(q)); };
    const int32_t r = product(ax3 - ax2, ay1 - ay0);
    const int32_t w = product(ay3 - ay2, ax1 - ax0);
    // Equal products mean a zero cross product, which would be the divisor of t.
    if (r == w) {
        *outX = (ax1 + ax2) / 2;
        *outY = (ay1 + ay2) / 2;
        return;
    }
    const int32_t numerator = int32_t(uint32_t(product(ay2 - ay0, ax1 - ax0)) - uint32_t(product(ax2 - ax0, ay1 - ay0)));
    // t is the 16.16 fraction of the way from P2 to P3. Lines (0,0)-(10,10) and (0,10)-(10,0) give
    // 100 / 200 = 0x8000, and so the point (5,5).
    const int32_t t = FixedDiv(numerator, int32_t(uint32_t(r) - uint32_t(w)));
    *outX = ax2 + FixedMul(ax3 - ax2, t);
    *outY = ay2 + FixedMul(ay3 - ay2, t);
}

} // namespace ZoText
