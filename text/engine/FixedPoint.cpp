#include "text/engine/FixedPoint.h"

namespace ZoText {

namespace {

uint32_t Magnitude(int32_t v) { return v < 0 ? 0u - uint32_t(v) : uint32_t(v); }

int32_t Signed(uint32_t magnitude, bool negative) { return int32_t(negative ? 0u - magnitude : magnitude); }

} // namespace

int32_t FixMul(int32_t a, int32_t b)
{
    const uint32_t ma = Magnitude(a);
    const uint32_t mb = Magnitude(b);
    const uint32_t ah = ma >> 16, al = ma & 0xFFFF;
    const uint32_t bh = mb >> 16, bl = mb & 0xFFFF;
    const uint32_t m = ((al * bl) >> 16) + ah * bl + al * bh + ((ah * bh) << 16);
    return Signed(m, (a < 0) != (b < 0));
}

int32_t FixDiv(int32_t a, int32_t b)
{
    const bool negative = (a < 0) != (b < 0);
    if (b == 0)
        return a == 0 ? 0 : (a < 0 ? INT32_MIN : INT32_MAX);
    const uint32_t ma = Magnitude(a);
    uint32_t divisor = Magnitude(b);
    const uint32_t q = ma / divisor;
    uint32_t r = ma % divisor;
    while (r > 0xFFFF) {
        r >>= 1;
        divisor >>= 1;
    }
    const uint32_t m = (q << 16) + (r << 16) / divisor;
    return Signed(m, negative);
}

int32_t FixLength(int32_t x, int32_t y)
{
    const int32_t a = int32_t(Magnitude(x));
    const int32_t b = int32_t(Magnitude(y));
    if (a == 0)
        return b;
    if (b == 0)
        return a;
    int32_t r = a > b ? a + b / 2 : b + a / 2;
    for (int step = 0; step < 3; ++step) {
        const uint32_t sum = uint32_t(FixMul(a, FixDiv(a, r))) + uint32_t(FixMul(b, FixDiv(b, r))) + uint32_t(r) + 1u;
        r = int32_t(sum >> 1);
    }
    return r;
}

int32_t FixSinDegrees(int32_t angle)
{
    if (angle > 0x5A0000)
        return 0x10000;
    if (angle < 0)
        return 2;
    const int32_t x = angle / 90 - 0x8000;
    const int32_t b = (x * x) >> 15;
    const int32_t c = (x * b) >> 15;
    int32_t result = (((b * b) >> 15) * 711 >> 15) + (((b * c) >> 15) * 114 >> 15) + ((x * 18198) >> 14) +
                     ((b * -14284) >> 15) + ((c * -3742) >> 15) + 46343;
    if (result > 0x10000)
        result = 0x10000;
    return result;
}

} // namespace ZoText
