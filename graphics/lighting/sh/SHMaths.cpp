/*
 * Evaluates, accumulates, rotates and multiplies real spherical-harmonic expansions whose
 * coefficients are four-lane colours. Small lane operations, in SSE or scalar form, do the
 * arithmetic on coefficients, while the functions above them mostly work out scalar weights.
 * Evaluation along a direction runs through one recurrence for orders up to 8, or through
 * written-out polynomials for bands 0 to 4. Between calls only two lazily built tables persist,
 * the basis constants and the rotation weights; callers supply arrays large enough for the order
 * they pass.
 */
#include "graphics/lighting/sh/SHMaths.h"

#include "graphics/lighting/sh/SHTripleProducts.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace
{

constexpr float kPi = 3.14159274f;

// ---- Lane arithmetic: SSE where the compiler has it, the same operations in scalar form else.

#if defined(__SSE__)
inline void AddScaled(SHCoefficient& out, const SHCoefficient& a, float w)
{
    // The aligned load and store need a 16-byte boundary, which the alignas on SHCoefficient
    // supplies. Float data that is only cast to that type may lack it and fault here.
    _mm_store_ps(out.v, _mm_add_ps(_mm_load_ps(out.v), _mm_mul_ps(_mm_load_ps(a.v), _mm_set1_ps(w))));
}
inline void Scale(SHCoefficient& c, float w) { _mm_store_ps(c.v, _mm_mul_ps(_mm_load_ps(c.v), _mm_set1_ps(w))); }
inline void SetScaled(SHCoefficient& out, const SHCoefficient& a, float w)
{
    _mm_store_ps(out.v, _mm_mul_ps(_mm_load_ps(a.v), _mm_set1_ps(w)));
}
// out += c * (a * b) lane by lane.
inline void AddProduct(SHCoefficient& out, float c, const SHCoefficient& a, const SHCoefficient& b)
{
    const __m128 p = _mm_mul_ps(_mm_load_ps(a.v), _mm_load_ps(b.v));
    _mm_store_ps(out.v, _mm_add_ps(_mm_load_ps(out.v), _mm_mul_ps(_mm_set1_ps(c), p)));
}
// out += c * (a * b + d * e) lane by lane.
inline void AddProductPair(SHCoefficient& out, float c, const SHCoefficient& a, const SHCoefficient& b,
                           const SHCoefficient& d, const SHCoefficient& e)
{
    const __m128 p = _mm_add_ps(_mm_mul_ps(_mm_load_ps(a.v), _mm_load_ps(b.v)),
                                _mm_mul_ps(_mm_load_ps(d.v), _mm_load_ps(e.v)));
    _mm_store_ps(out.v, _mm_add_ps(_mm_load_ps(out.v), _mm_mul_ps(_mm_set1_ps(c), p)));
}
// c = c * (p * r + q) lane by lane.
inline void ScaleLanes(SHCoefficient& c, const SHCoefficient& p, float r, const SHCoefficient& q)
{
    const __m128 s = _mm_add_ps(_mm_mul_ps(_mm_load_ps(p.v), _mm_set1_ps(r)), _mm_load_ps(q.v));
    _mm_store_ps(c.v, _mm_mul_ps(_mm_load_ps(c.v), s));
}
#else
inline void AddScaled(SHCoefficient& out, const SHCoefficient& a, float w)
{
    for (int i = 0; i < 4; ++i)
        out.v[i] = out.v[i] + a.v[i] * w;
}
inline void Scale(SHCoefficient& c, float w)
{
    for (float& x : c.v)
        x = x * w;
}
inline void SetScaled(SHCoefficient& out, const SHCoefficient& a, float w)
{
    for (int i = 0; i < 4; ++i)
        out.v[i] = a.v[i] * w;
}
inline void AddProduct(SHCoefficient& out, float c, const SHCoefficient& a, const SHCoefficient& b)
{
    for (int i = 0; i < 4; ++i)
        out.v[i] = out.v[i] + c * (a.v[i] * b.v[i]);
}
inline void AddProductPair(SHCoefficient& out, float c, const SHCoefficient& a, const SHCoefficient& b,
                           const SHCoefficient& d, const SHCoefficient& e)
{
    for (int i = 0; i < 4; ++i)
        out.v[i] = out.v[i] + c * (a.v[i] * b.v[i] + d.v[i] * e.v[i]);
}
inline void ScaleLanes(SHCoefficient& c, const SHCoefficient& p, float r, const SHCoefficient& q)
{
    for (int i = 0; i < 4; ++i)
        c.v[i] = c.v[i] * (p.v[i] * r + q.v[i]);
}
#endif

constexpr int32_t kFactorials[13] = {1, 1, 2, 6, 24, 120, 720, 5040, 40320, 362880, 3628800, 39916800, 479001600};

// The constants, computed once in single precision.
struct Constants
{
    float sqrt2;
    // Indexed by l*(l+1)+m. The constants differ inside a band: in band 2, xy takes sqrt(15/4pi)
    // but 3z^2-1 takes sqrt(5/16pi).
    float polynomial[25];
    // sqrt(2 (l-m)! / (l+m)!) for m > 0, 1 for m = 0: the factor of S(l, m) over the
    // Legendre polynomial without its sine power and the azimuth's cosine or sine.
    float scaled[kSHMaxOrder][kSHMaxOrder];

    Constants()
    {
        sqrt2 = std::sqrt(2.0f);
        const float k0 = std::sqrt(1.0f / (4 * kPi));
        const float k1 = std::sqrt(3.0f / (4 * kPi));
        const float k2a = std::sqrt(15.0f / (4 * kPi));
        const float k2b = std::sqrt(5.0f / (16 * kPi));
        const float k2c = std::sqrt(15.0f / (16 * kPi));
        const float k3a = std::sqrt(35.0f / (32 * kPi));
        const float k3b = std::sqrt(105.0f / (4 * kPi));
        const float k3c = std::sqrt(21.0f / (32 * kPi));
        const float k3d = std::sqrt(7.0f / (16 * kPi));
        const float k3e = std::sqrt(105.0f / (16 * kPi));
        const float k4a = 0.75f * std::sqrt(35.0f / kPi);
        const float k4b = 0.75f * std::sqrt(35.0f / (2 * kPi));
        const float k4c = 0.75f * std::sqrt(5.0f / kPi);
        const float k4d = 0.75f * std::sqrt(5.0f / (2 * kPi));
        const float k4e = (3.0f / 16) * std::sqrt(1.0f / kPi);
        const float k4f = (3.0f / 8) * std::sqrt(5.0f / kPi);
        const float k4g = (3.0f / 16) * std::sqrt(35.0f / kPi);
        const float table[25] = {k0,  k1,  k1,  k1,  k2a, k2a, k2b, k2a, k2c, k3a, k3b, k3c, k3d,
                                 k3c, k3e, k3a, k4a, k4b, k4c, k4d, k4e, k4d, k4f, k4b, k4g};
        std::copy(table, table + 25, polynomial);
        // Entries with m > l belong to no basis function and are set to 1. For l = 2, m = 1 the
        // factor is sqrt(2 * 1! / 3!) = 0.577.
        for (int l = 0; l < kSHMaxOrder; ++l)
            for (int m = 0; m < kSHMaxOrder; ++m)
                scaled[l][m] = m == 0 || m > l ? 1.0f : std::sqrt(2.0f * Factorial(l - m) / Factorial(l + m));
    }
};

const Constants& Get()
{
    static const Constants constants;
    return constants;
}

// S(l, m)(direction) for the n*n indices of order n (1 to 8).
void EvaluateScaled(const float d[3], int n, float* out)
{
    const Constants& k = Get();
    const float x = d[0], y = d[1], z = d[2];
    float c[kSHMaxOrder], s[kSHMaxOrder];
    c[0] = 1;
    s[0] = 0;
    // c[m] and s[m] are the real and imaginary parts of (x + iy)^m. For a unit vector these are
    // sin^m(theta) times cos(m phi) and sin(m phi), so the sine power left out of the Legendre
    // part returns here without trigonometric calls or a division at the poles.
    for (int m = 1; m < n; ++m)
    {
        c[m] = x * c[m - 1] - y * s[m - 1];
        s[m] = x * s[m - 1] + y * c[m - 1];
    }
    // For each m the Legendre polynomials without their sine power and phase, by band.
    float pmm = 1; // (2m-1)!!
    // The recurrence climbs in l at fixed m, starting from (2m-1)!!, so m is the outer loop. For m
    // = 0 it yields 1, z, then (3*z*z - 1*1)/2 at l = 2; each m = 0 value is therefore 1 at z = 1.
    for (int m = 0; m < n; ++m)
    {
        if (m > 0)
            pmm *= float(2 * m - 1);
        float previous = 0, current = pmm;
        for (int l = m; l < n; ++l)
        {
            if (l == m + 1)
            {
                previous = current;
                current = z * float(2 * m + 1) * pmm;
            }
            else if (l > m + 1)
            {
                const float next =
                    (float(2 * l - 1) * z * current - float(l + m - 1) * previous) / float(l - m);
                previous = current;
                current = next;
            }
            const int centre = l * (l + 1);
            if (m == 0)
                out[centre] = current;
            else
            {
                const float v = k.scaled[l][m] * current;
                out[centre + m] = v * c[m];
                out[centre - m] = v * s[m];
            }
        }
    }
}

// Keeps n*n within the 64-entry stack buffers and l within weights[8]. A negative order becomes 0,
// for which the band loops do nothing.
int ClampOrder(int n) { return std::clamp(n, 0, kSHMaxOrder); }

} // namespace

float Factorial(int n)
{
    if (n < 0)
        return 1;
    if (n <= 12)
        return float(kFactorials[n]);
    float result = float(kFactorials[12]);
    for (int i = n; i >= 13; --i)
        result *= float(i);
    return result;
}

float SHNormalization(int l, int m)
{
    if (m == 0)
        return std::sqrt(float(2 * l + 1) / (4 * kPi));
    return std::sqrt(float(2 * l + 1) * Factorial(l - m) / (Factorial(l + m) * 4 * kPi));
}

float SHLegendre(int l, int m, float x)
{
    if (l < m || m < 0)
        return 0;
    // The factored form keeps precision near x = 1 and x = -1, where x * x rounds close to 1.
    // Outside [-1, 1] the root is NaN.
    const float s = std::sqrt((1 - x) * (1 + x));
    float pmm = 1;
    // The minus sign in each factor is the Condon-Shortley phase, (-1)^m in total, which
    // SHBasisValue has to cancel.
    for (int i = 1; i <= m; ++i)
        pmm *= -float(2 * i - 1) * s;
    if (l == m)
        return pmm;
    float pm1 = x * float(2 * m + 1) * pmm;
    if (l == m + 1)
        return pm1;
    float result = 0;
    for (int ll = m + 2; ll <= l; ++ll)
    {
        result = (float(2 * ll - 1) * x * pm1 - float(ll + m - 1) * pmm) / float(ll - m);
        pmm = pm1;
        pm1 = result;
    }
    return result;
}

float SHBasisValue(int l, int m, float theta, float phi)
{
    const int am = m < 0 ? -m : m;
    const float v = SHNormalization(l, am) * SHLegendre(l, am, std::cos(theta));
    // Adding pi to the azimuth multiplies cos(m phi) and sin(m phi) by (-1)^m, which cancels the
    // phase from SHLegendre. Without it, odd m would have the opposite sign to
    // SHAddDirectionPolynomial: for m = 1, -sin(theta) times -cos(phi) gives the wanted positive
    // x.
    const float shifted = phi + kPi;
    if (m == 0)
        return v;
    if (m > 0)
        return v * Get().sqrt2 * std::cos(float(m) * shifted);
    return v * Get().sqrt2 * std::sin(float(am) * shifted);
}

void SHAddDirectionPolynomial(const SHCoefficient& colour, int n, const float d[3], SHCoefficient* sh)
{
    const float* k = Get().polynomial;
    const float x = d[0], y = d[1], z = d[2];
    const float x2 = x * x, y2 = y * y, z2 = z * z, xy = x * y, yz = y * z, xz = x * z;
    // Bands 0 and 1 are added whatever n is, so sh needs four coefficients even for n = 1; at most
    // 25 are touched. Terms such as 3z^2-1 assume a unit direction.
    float p[25] = {1, y, z, x};
    int count = 4;
    if (n >= 3)
    {
        const float band2[5] = {xy, yz, 3 * z2 - 1, xz, x2 - y2};
        std::copy(band2, band2 + 5, p + 4);
        count = 9;
    }
    if (n >= 4)
    {
        const float band3[7] = {y * (3 * x2 - y2), xy * z,           y * (5 * z2 - 1),   z * (5 * z2 - 3),
                                x * (5 * z2 - 1),  z * (x2 - y2), x * (x2 - 3 * y2)};
        std::copy(band3, band3 + 7, p + 9);
        count = 16;
    }
    if (n >= 5)
    {
        const float band4[9] = {xy * (x2 - y2),       yz * (3 * x2 - y2),
                                xy * (7 * z2 - 1),    yz * (7 * z2 - 3),
                                35 * z2 * z2 - 30 * z2 + 3, xz * (7 * z2 - 3),
                                (x2 - y2) * (7 * z2 - 1),   xz * (x2 - 3 * y2),
                                x2 * x2 - 6 * x2 * y2 + y2 * y2};
        std::copy(band4, band4 + 9, p + 16);
        count = 25;
    }
    for (int i = 0; i < count; ++i)
        AddScaled(sh[i], colour, k[i] * p[i]);
}

void SHEvaluateBasisScaled(const float direction[3], int n, const float weights[8], float* out)
{
    n = ClampOrder(n);
    EvaluateScaled(direction, n, out);
    for (int l = 0; l < n; ++l)
        for (int i = l * l; i < (l + 1) * (l + 1); ++i)
            out[i] *= weights[l];
}

void SHEvaluateZonal(const float direction[3], int n, const SHCoefficient* zonal, SHCoefficient* out)
{
    n = ClampOrder(n);
    // zonal holds one coefficient per band, shared by all 2l+1 values of m. It must not overlap
    // out, because zonal[l] is read again after earlier entries of the band have been written.
    float s[kSHMaxOrder * kSHMaxOrder];
    EvaluateScaled(direction, n, s);
    for (int l = 0; l < n; ++l)
        for (int i = l * l; i < (l + 1) * (l + 1); ++i)
            SetScaled(out[i], zonal[l], s[i]);
}

void SHAddZonal(const float direction[3], int n, const SHCoefficient* zonal, SHCoefficient* sh)
{
    n = ClampOrder(n);
    float s[kSHMaxOrder * kSHMaxOrder];
    EvaluateScaled(direction, n, s);
    for (int l = 0; l < n; ++l)
        for (int i = l * l; i < (l + 1) * (l + 1); ++i)
            AddScaled(sh[i], zonal[l], s[i]);
}

void SHAddDirectionalSample(const float direction[3], int n, const SHCoefficient& colour, const float weights[8],
                            SHCoefficient* sh)
{
    n = ClampOrder(n);
    float values[kSHMaxOrder * kSHMaxOrder];
    SHEvaluateBasisScaled(direction, n, weights, values);
    for (int i = 0; i < n * n; ++i)
        AddScaled(sh[i], colour, values[i]);
}

void SHApplyRow3(SHCoefficient& out, const SHCoefficient* in, const float weights[3])
{
    // The first term overwrites out, so out may be in[0] itself but not in[1] or in[2], which are
    // read afterwards.
    SetScaled(out, in[0], weights[0]);
    AddScaled(out, in[1], weights[1]);
    AddScaled(out, in[2], weights[2]);
}

void SHWeightedSum(SHCoefficient& out, int count, const SHCoefficient* in, const float* weights)
{
    // Cleared first, so a count of 0 gives zero and out must not be one of the inputs.
    out = SHCoefficient{};
    for (int i = 0; i < count; ++i)
        AddScaled(out, in[i], weights[i]);
}

namespace {

// The weights of the rotation recurrence below depend on the band and the entry alone, not on
// the rotation: worked out once (square roots and all) for every band a rotation can reach.
struct tBandWeights
{
    static constexpr int kSize = 2 * kSHMaxOrder - 1;
    float mU[kSize][kSize];
    float mV[kSize][kSize];
    float mW[kSize][kSize];
};

const tBandWeights* BandWeightTable()
{
    // Built when a rotation first reaches band 2. Slots 0 and 1 stay zero, as the recurrence
    // starts at band 2; entry (a, b) of band l sits at [a + l][b + l].
    static const auto* table = [] {
        static tBandWeights bands[kSHMaxOrder] = {};
        for (int l = 2; l < kSHMaxOrder; ++l)
            for (int a = -l; a <= l; ++a)
            {
                const int am = a < 0 ? -a : a;
                const float d0 = a == 0 ? 1.0f : 0.0f;
                for (int b = -l; b <= l; ++b)
                {
                    const int ab = b < 0 ? -b : b;
                    // For |b| = l the product (l + b) * (l - b) is 0, so the outer columns divide
                    // by 2l(2l-1) instead, 12 for l = 2. With l = 2 and a = b = 0 the divisor is 4
                    // and the three weights are 1, -0.707 and 0.
                    const float denom = ab == l ? float((2 * l) * (2 * l - 1)) : float((l + b) * (l - b));
                    bands[l].mU[a + l][b + l] = std::sqrt(float((l + a) * (l - a)) / denom);
                    bands[l].mV[a + l][b + l] =
                        0.5f * std::sqrt((1 + d0) * float((l + am - 1) * (l + am)) / denom) * (1 - 2 * d0);
                    bands[l].mW[a + l][b + l] = -0.5f * std::sqrt(float((l - am - 1) * (l - am)) / denom) * (1 - d0);
                }
            }
        return bands;
    }();
    return table;
}

} // namespace

void SHRotate(const float m[9], int n, const SHCoefficient* in, SHCoefficient* out)
{
    n = ClampOrder(n);
    if (n < 1)
        return;
    out[0] = in[0];
    if (n == 1)
        return;
    // The band-1 matrix in the coefficient order (y, z, x): out_i = sum_j r1[i][j] in_j.
    constexpr int kAxis[3] = {1, 2, 0};
    constexpr int kSize = 2 * kSHMaxOrder - 1;
    float r1[3][3];
    // The indices are swapped because out(d) = in(M d) needs the transpose of M: r1[0][1] is m[7],
    // row z and column y, the share of in's z coefficient that goes to out's y.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r1[i][j] = m[kAxis[j] * 3 + kAxis[i]];
    float bands[2][kSize][kSize];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            bands[1][i][j] = r1[i][j];
    for (int i = 0; i < 3; ++i)
        SHWeightedSum(out[1 + i], 3, in + 1, r1[i]);
    // Higher bands by the recurrence of Ivanic and Ruedenberg: entries indexed from -l.
    for (int l = 2; l < n; ++l)
    {
        // Each band needs only the matrix of the one before, so two buffers alternate by the
        // parity of l: band 2 fills bands[0] from bands[1], and band 3 then overwrites bands[1].
        const float(*prev)[kSize] = bands[(l - 1) & 1];
        float(*cur)[kSize] = bands[l & 1];
        const int lp = l - 1;
        auto R1 = [&](int i, int j) { return r1[i + 1][j + 1]; };
        auto Rp = [&](int a, int b) { return prev[a + lp][b + lp]; };
        // One recurrence term: a band-1 entry times a previous-band entry. The previous band has
        // columns only up to l-1, so columns b = l and b = -l are combined from its two outermost
        // ones.
        auto P = [&](int i, int a, int b) {
            if (b == l)
                return R1(i, 1) * Rp(a, l - 1) - R1(i, -1) * Rp(a, -l + 1);
            if (b == -l)
                return R1(i, 1) * Rp(a, -l + 1) + R1(i, -1) * Rp(a, l - 1);
            return R1(i, 0) * Rp(a, b);
        };
        const tBandWeights& weights = BandWeightTable()[l];
        for (int a = -l; a <= l; ++a)
        {
            for (int b = -l; b <= l; ++b)
            {
                const float u = weights.mU[a + l][b + l], v = weights.mV[a + l][b + l], w = weights.mW[a + l][b + l];
                float value = 0;
                // The zero tests also keep the indices in range. u is 0 at |a| = l, and w is 0
                // from |a| = l-1 on, exactly the rows where those terms would read outside the
                // previous band's matrix.
                if (u != 0)
                    value += u * P(0, a, b);
                if (v != 0)
                {
                    float V;
                    if (a == 0)
                        V = P(1, 1, b) + P(-1, -1, b);
                    else if (a > 0)
                        V = a == 1 ? P(1, 0, b) * std::sqrt(2.0f) : P(1, a - 1, b) - P(-1, -a + 1, b);
                    else
                        V = a == -1 ? P(-1, 0, b) * std::sqrt(2.0f) : P(1, a + 1, b) + P(-1, -a - 1, b);
                    value += v * V;
                }
                if (w != 0)
                {
                    const float W = a > 0 ? P(1, a + 1, b) + P(-1, -a - 1, b) : P(1, a - 1, b) - P(-1, -a + 1, b);
                    value += w * W;
                }
                cur[a + l][b + l] = value;
            }
        }
        const int centre = l * (l + 1);
        // Each output sums all 2l+1 inputs of its own band, so working in place would destroy
        // inputs that later rows still need.
        for (int a = -l; a <= l; ++a)
            SHWeightedSum(out[centre + a], 2 * l + 1, in + l * l, cur[a + l]);
    }
}

void SHRotateZ(float alpha, int n, SHCoefficient* sh)
{
    if (n < 2)
        return;
    n = ClampOrder(n);
    float c[kSHMaxOrder], s[kSHMaxOrder];
    c[1] = std::cos(alpha);
    s[1] = std::sin(alpha);
    for (int m = 2; m < n; ++m)
    {
        c[m] = c[m - 1] * c[1] - s[m - 1] * s[1];
        s[m] = s[m - 1] * c[1] + c[m - 1] * s[1];
    }
    for (int l = 1; l < n; ++l)
    {
        const int centre = l * (l + 1);
        for (int m = 1; m <= l; ++m)
        {
            // Both results need both old values, hence the copies. A quarter turn (c = 0, s = 1)
            // of x = 1, y = 0 gives x = 0, y = 1. Terms with m = 0 do not depend on the azimuth
            // and are skipped.
            const SHCoefficient a = sh[centre + m], b = sh[centre - m];
            SetScaled(sh[centre + m], a, c[m]);
            AddScaled(sh[centre + m], b, -s[m]);
            SetScaled(sh[centre - m], a, s[m]);
            AddScaled(sh[centre - m], b, c[m]);
        }
    }
}

const SHTripleProduct* SHTripleProductTable(int order)
{
    switch (order)
    {
    case 3: return kSHTripleProducts3;
    case 4: return kSHTripleProducts4;
    case 5: return kSHTripleProducts5;
    default: return nullptr;
    }
}

void SHMultiply(int n, const SHCoefficient* a, const SHCoefficient* b, SHCoefficient* out)
{
    const SHTripleProduct* table = SHTripleProductTable(n);
    if (!table)
        return;
    // a and b are read only after this clear, so neither may overlap out.
    std::fill(out, out + n * n, SHCoefficient{});
    // An entry with negative i ends the table. An entry stands for all orderings of its triple, so
    // c feeds three outputs when the indices differ, two when two match and one when all match.
    // Equal indices must be neighbours: i == k with a different j would reach the last branch and
    // be counted twice.
    for (const SHTripleProduct* e = table; e->i >= 0; ++e)
    {
        const int i = e->i, j = e->j, k = e->k;
        const float c = e->c;
        if (i == j && j == k)
            AddProduct(out[i], c, a[i], b[i]);
        else if (i == j)
        {
            AddProduct(out[k], c, a[i], b[i]);
            AddProductPair(out[i], c, a[i], b[k], a[k], b[i]);
        }
        else if (j == k)
        {
            AddProduct(out[i], c, a[j], b[j]);
            AddProductPair(out[j], c, a[i], b[j], a[j], b[i]);
        }
        else
        {
            AddProductPair(out[i], c, a[j], b[k], a[k], b[j]);
            AddProductPair(out[j], c, a[i], b[k], a[k], b[i]);
            AddProductPair(out[k], c, a[i], b[j], a[j], b[i]);
        }
    }
}

void SHMirrorZ(int n, SHCoefficient* sh)
{
    // Functions with l + m odd are odd in z. Index 2 (z) and index 5 (yz) change sign, while index
    // 6 (3z^2-1) stays.
    for (int l = 0; l < n; ++l)
        for (int m = -l; m <= l; ++m)
            if ((l + m) & 1)
                Scale(sh[l * (l + 1) + m], -1.0f);
}

void SHScaleBandsCosine(int n, const SHCoefficient& p, const SHCoefficient& q, SHCoefficient* sh)
{
    // The clamped-cosine convolution factors divided by pi. Bands above 4 take 0, so only q acts
    // on them; p = 0 with q = 1 leaves the expansion unchanged.
    constexpr float kRatios[5] = {1.0f, 2.0f / 3.0f, 0.25f, 0.0f, -1.0f / 24.0f};
    for (int l = 0; l < n; ++l)
    {
        const float r = l < 5 ? kRatios[l] : 0.0f;
        for (int i = l * l; i < (l + 1) * (l + 1); ++i)
            ScaleLanes(sh[i], p, r, q);
    }
}

float SHPolynomialConstant(int index) { return index >= 0 && index < 25 ? Get().polynomial[index] : 1.0f; }

void SHToPolynomialForm(int n, SHCoefficient* sh)
{
    const int bands = std::clamp(n, 0, 5);
    // Moves the basis constant into the coefficient, which can then be multiplied by the bare
    // polynomial. Bands 5 and up stay as they are here and in the inverse, so the two remain a
    // matching pair.
    for (int i = 0; i < bands * bands; ++i)
        Scale(sh[i], Get().polynomial[i]);
}

void SHFromPolynomialForm(int n, SHCoefficient* sh)
{
    const int bands = std::clamp(n, 0, 5);
    for (int i = 0; i < bands * bands; ++i)
        Scale(sh[i], 1.0f / Get().polynomial[i]);
}
