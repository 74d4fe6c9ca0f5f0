/*
 * Computes spherical-harmonics coefficients of simple light shapes from closed formulas, and those
 * of images by summing over texels. Shapes symmetric about an axis are kept as zonal vectors with
 * one entry per band, where band l corresponds to index l * (l + 1) of a full expansion. Products
 * rely on the triple-product table for the order and do nothing when there is none. The image
 * projections, the sphere lights and SHAddPoissonLobe add to their output, so a caller wanting
 * only the new light must clear it first.
 */
#include "graphics/lighting/sh/SHLightSources.h"

#include "graphics/lighting/sh/SHTripleProducts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr float kPi = 3.14159274f;
constexpr float kTwoPi = 2 * kPi;

// Built once, on the first call, because std::sqrt is not portably constexpr. Even bands above 0
// vanish since the hemisphere's indicator minus one half is odd in z.
const float* Hemisphere()
{
    static const float* const values = [] {
        static float v[7] = {std::sqrt(kPi),
                             std::sqrt(3 * kPi / 4),
                             0,
                             -std::sqrt(7 * kPi / 64),
                             0,
                             std::sqrt(11 * kPi / 256),
                             0};
        return v;
    }();
    return values;
}

constexpr float kSoftHemisphere[7] = {1.7724532f,    1.5144709f,  -6.083372e-5f,   -0.5401834f,
                                      8.5553525e-5f, 0.29785994f, -0.00043937776f};

// Inverts l * (l + 1): index 12 gives band 3, while 7 gives -1 because it is not an m = 0 entry.
int BandOfZonalIndex(int index)
{
    for (int l = 0; l < 8; ++l)
        if (l * (l + 1) == index)
            return l;
    return -1;
}

void AddScaled(SHCoefficient& out, const SHCoefficient& a, float w)
{
    for (int i = 0; i < 4; ++i)
        out.v[i] += a.v[i] * w;
}

} // namespace

void SHHemisphereZonal(float out[7]) { std::copy(Hemisphere(), Hemisphere() + 7, out); }

// Each entry is 2 * pi times the integral of the band's zonal basis function from x to 1. Handy
// checks when editing: x = 1 gives all zeros, x = 0 the hemisphere, and x = -1 the whole sphere,
// with 3.545 in band 0 and zeros elsewhere.
void SHConeZonal(float x, float out[7])
{
    const float x2 = x * x, x3 = x2 * x, x4 = x2 * x2, x5 = x4 * x, x6 = x3 * x3, x7 = x6 * x;
    out[0] = kTwoPi * 0.282095f * (1 - x);
    out[1] = kPi * 0.488603f * (1 - x2);
    out[2] = kTwoPi * 0.315392f * x * (1 - x2);
    out[3] = (kPi / 2) * 0.373176f * ((6 - 5 * x2) * x2 - 1);
    out[4] = kTwoPi * 0.105786f * (10 * x3 - 7 * x5 - 3 * x);
    out[5] = kTwoPi * 0.116950f * (0.5f - 10.5f * x6 + 17.5f * x4 - 7.5f * x2);
    out[6] = -kTwoPi * 0.063569f * (33 * x7 - 63 * x5 + 35 * x3 - 5 * x);
}

// Uses the same basis constants as SHConeZonal, so the two must change together. A vector with
// 3.545 in band 0 and zeros elsewhere evaluates to 1 for any x.
float SHEvaluateZonalSeries(float x, const float z[7])
{
    const float x2 = x * x, x3 = x2 * x, x4 = x2 * x2, x5 = x4 * x, x6 = x3 * x3;
    return 0.282095f * z[0] + 0.488603f * z[1] * x + 0.315392f * z[2] * (3 * x2 - 1) +
           0.373176f * z[3] * (5 * x3 - 3 * x) + 0.105786f * z[4] * (35 * x4 - 30 * x2 + 3) +
           0.116950f * z[5] * (63 * x5 - 70 * x3 + 15 * x) + 0.063569f * z[6] * (231 * x6 - 315 * x4 + 105 * x2 - 5);
}

void SHSetPoissonLobe(float sharpness, const SHCoefficient& colour, int bands, SHCoefficient* out)
{
    for (int l = 0; l < bands; ++l)
        out[l] = SHCoefficient{};
    SHAddPoissonLobe(sharpness, colour, bands, out);
}

void SHAddPoissonLobe(float sharpness, const SHCoefficient& colour, int bands, SHCoefficient* out)
{
    // Holds sharpness to the power l. Sharpness 0.5 gives the factors 3.545, 3.070 and 1.982 for
    // the first three bands; sharpness 0 leaves only band 0.
    float power = 1;
    for (int l = 0; l < bands; ++l)
    {
        AddScaled(out[l], colour, std::sqrt(4 * kPi * float(2 * l + 1)) * power);
        power *= sharpness;
    }
}

// Walks the table of the full product and keeps the entries whose three indices are all m = 0. out
// is cleared before b is read, so they must not overlap.
void SHMultiplyZonal(int n, const float a[7], const SHCoefficient* b, SHCoefficient* out)
{
    const SHTripleProduct* table = SHTripleProductTable(n);
    if (!table)
        return;
    std::fill(out, out + n, SHCoefficient{});
    // A negative i marks the end of the table.
    for (const SHTripleProduct* e = table; e->i >= 0; ++e)
    {
        const int i = BandOfZonalIndex(e->i), j = BandOfZonalIndex(e->j), k = BandOfZonalIndex(e->k);
        if (i < 0 || j < 0 || k < 0)
            continue;
        const float c = e->c;
        // The rules of the full product, with a's values broadcast to the lanes.
        if (i == j && j == k)
            AddScaled(out[i], b[i], c * a[i]);
        else if (i == j)
        {
            // The table holds one entry for all orderings of its indices, so each distinct
            // ordering is written out: three when two indices agree, six when all differ.
            AddScaled(out[k], b[i], c * a[i]);
            AddScaled(out[i], b[k], c * a[i]);
            AddScaled(out[i], b[i], c * a[k]);
        }
        else if (j == k)
        {
            AddScaled(out[i], b[j], c * a[j]);
            AddScaled(out[j], b[j], c * a[i]);
            AddScaled(out[j], b[i], c * a[j]);
        }
        else
        {
            AddScaled(out[i], b[k], c * a[j]);
            AddScaled(out[i], b[j], c * a[k]);
            AddScaled(out[j], b[k], c * a[i]);
            AddScaled(out[j], b[i], c * a[k]);
            AddScaled(out[k], b[j], c * a[i]);
            AddScaled(out[k], b[i], c * a[j]);
        }
    }
}

// All lobes share the +z axis and the product is linear, so they are summed first and multiplied
// once. Lane 3 serves as the sharpness and is also scaled like a colour lane.
void SHPoissonLobesHemisphere(int count, const SHCoefficient* lobes, int n, SHCoefficient* out)
{
    if (!SHTripleProductTable(n))
        return;
    SHCoefficient sum[kSHZonalBands] = {};
    for (int e = 0; e < count; ++e)
        SHAddPoissonLobe(lobes[e].v[3], lobes[e], kSHZonalBands, sum);
    SHMultiplyZonal(n, kSoftHemisphere, sum, out);
}

void SHAddGroundReflection(int n, SHCoefficient* sh, const SHCoefficient& p, const SHCoefficient& q)
{
    if (!SHTripleProductTable(n))
        return;
    SHCoefficient hemisphere[25] = {}, upper[25];
    for (int l = 0; l < n; ++l)
    {
        const float v = Hemisphere()[l];
        hemisphere[l * (l + 1)] = SHCoefficient{{v, v, v, v}};
    }
    SHMultiply(n, sh, hemisphere, upper);
    // upper keeps the light above the plane, while sh is turned into its tinted mirror image; the
    // last loop joins the two.
    std::copy(upper, upper + n * n, sh);
    SHMirrorZ(n, sh);
    SHScaleBandsCosine(n, p, q, sh);
    for (int i = 0; i < n * n; ++i)
        for (int k = 0; k < 4; ++k)
            sh[i].v[k] += upper[i].v[k];
}

void SHAddSphereLights(const float point[3], float intensityScale, int count, const SHSphereLight* lights,
                       SHCoefficient* sh)
{
    for (int e = 0; e < count; ++e)
    {
        const SHSphereLight& light = lights[e];
        const float d[3] = {light.centre[0] - point[0], light.centre[1] - point[1], light.centre[2] - point[2]};
        const float t = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        // The small term avoids dividing by zero at the light's centre, where the direction
        // becomes zero.
        const float inverse = 1 / (std::sqrt(t) + 1e-6f);
        const float direction[3] = {d[0] * inverse, d[1] * inverse, d[2] * inverse};
        // The squared cosine of the apparent half-angle; a light of no size at the point
        // itself counts as surrounding it, like one of positive size there.
        const float denominator = light.radius * light.radius + t;
        // With radius 3 at distance 4, t is 16 and the quotient 16 / 25 = 0.64, so c is 0.8.
        const float c2 = denominator > 0 ? t / denominator : 0.0f;
        const float c = std::sqrt(c2);
        const float m = light.colour.v[3] * intensityScale;
        // The first four bands of SHConeZonal at x = c, times the intensity. A change to those
        // formulas has to be repeated here.
        const float weights[4] = {kTwoPi * 0.282095f * (1 - c) * m, kPi * 0.488603f * (1 - c2) * m,
                                  kTwoPi * 0.315392f * (1 - c2) * c * m,
                                  (kPi / 2) * 0.373176f * ((6 - 5 * c2) * c2 - 1) * m};
        SHCoefficient zonal[4];
        for (int l = 0; l < 4; ++l)
            for (int k = 0; k < 4; ++k)
                zonal[l].v[k] = light.colour.v[k] * weights[l];
        SHAddZonal(direction, 4, zonal, sh);
    }
}

void SHProjectLightProbe(const SHImage& image, int count, SHCoefficient* sh)
{
    const int64_t w = image.width, h = image.height;
    // Dividing bytes by the texel size, and widening both sides to 64 bits, keeps the size test
    // free of overflow.
    if (w <= 0 || h <= 0 || !image.texels || count <= 0 || uint64_t(w * h) > image.bytes / 4)
        return;
    count = std::min(count, kSHMaxOrder * kSHMaxOrder);
    const auto* bytes = static_cast<const uint8_t*>(image.texels);
    const float pixel = kTwoPi / float(w);
    for (int64_t i = 0; i < h; ++i)
        for (int64_t j = 0; j < w; ++j)
        {
            const float u = (float(j) + 0.5f) * 2 / float(w) - 1;
            const float v = 1 - (float(i) + 0.5f) * 2 / float(h);
            const float r2 = u * u + v * v;
            // Only the disc inscribed in the image carries directions; its corners are skipped.
            if (r2 > 1)
                continue;
            const float r = std::sqrt(r2);
            const float a = std::atan2(v, u);
            // The angle from the viewing axis grows linearly with the radius. The centre looks
            // along -y, the rim along +y, and the top of the image lies towards +z.
            const float t = kPi * r;
            const float theta = std::acos(std::clamp(std::sin(a) * std::sin(t), -1.0f, 1.0f));
            const float phi = std::atan2(-std::cos(t), std::cos(a) * std::sin(t));
            // sin(t)/t tends to 1 at the centre.
            const float weight = pixel * pixel * (t > 0 ? std::sin(t) / t : 1.0f);
            const uint8_t* texel = bytes + (i * w + j) * 4;
            const SHCoefficient colour{{texel[2] / 255.0f, texel[1] / 255.0f, texel[0] / 255.0f, texel[3] / 255.0f}};
            for (int k = 0; k < count; ++k)
            {
                // The small term guards against a root that falls just short of a whole number. k
                // = 5 gives l = 2 and m = 5 - 6 = -1.
                const int l = int(std::sqrt(float(k)) + 1e-4f);
                AddScaled(sh[k], colour, SHBasisValue(l, k - l * (l + 1), theta, phi) * weight);
            }
        }
}

int SHProjectCrossCubeMap(const SHImage& image, int n, SHCoefficient* sh)
{
    const int32_t faceSize = image.width / 4;
    // A 256 x 192 image passes with faces of 64. The bit test accepts powers of two only, and the
    // height is compared in 64 bits so that tripling cannot overflow.
    if (faceSize <= 0 || (faceSize & (faceSize - 1)) != 0 || image.width != 4 * faceSize ||
        image.height != 3 * int64_t(faceSize) || !image.texels ||
        uint64_t(image.width) * uint64_t(image.height) > image.bytes / 6)
        return 0;
    struct Face
    {
        int column, row;
    };
    // Cell of each face in the 4 x 3 cross, in the order of the switch below: +z, -z, +x, -x, +y,
    // -y. Reordering one requires reordering the other.
    constexpr Face kFaces[6] = {{3, 1}, {1, 1}, {2, 1}, {0, 1}, {1, 0}, {1, 2}};
    const auto* bytes = static_cast<const uint8_t*>(image.texels);
    const float N = float(faceSize);
    for (int face = 0; face < 6; ++face)
        for (int32_t i = 0; i < faceSize; ++i)
            for (int32_t j = 0; j < faceSize; ++j)
            {
                // Texel centres on a face spanning -1 to 1: with N = 4 the columns lie at -0.75,
                // -0.25, 0.25 and 0.75.
                const float s = (float(j) + 0.5f) * 2 / N - 1;
                const float t = 1 - (float(i) + 0.5f) * 2 / N;
                float d[3];
                switch (face)
                {
                case 0: d[0] = -s, d[1] = t, d[2] = 1; break;
                case 1: d[0] = s, d[1] = t, d[2] = -1; break;
                case 2: d[0] = 1, d[1] = t, d[2] = s; break;
                case 3: d[0] = -1, d[1] = t, d[2] = -s; break;
                case 4: d[0] = s, d[1] = 1, d[2] = t; break;
                default: d[0] = s, d[1] = -1, d[2] = -t; break;
                }
                const float q = 1 + s * s + t * t;
                const float inverse = 1 / std::sqrt(q);
                for (float& x : d)
                    x *= inverse;
                // 65535 maps a full channel to 1, 4 / (N * N) is the texel's area on the face, and
                // q lowers the weight towards the corners.
                const float weight = 4.0f / 65535.0f / (N * N) / q;
                const int64_t x = int64_t(kFaces[face].column) * faceSize + j;
                const int64_t y = int64_t(kFaces[face].row) * faceSize + i;
                uint16_t rgb[3];
                // Copied bytewise because the texel pointer need not be aligned for 16-bit reads.
                std::memcpy(rgb, bytes + (y * image.width + x) * 6, sizeof rgb);
                const SHCoefficient colour{{rgb[0] * weight, rgb[1] * weight, rgb[2] * weight, 0}};
                SHAddDirectionPolynomial(colour, n, d, sh);
            }
    return faceSize;
}

void SHBuildSphereLightTable(int columns, int rows, uint32_t* texels)
{
    auto pack = [](float v) { return uint32_t(std::lround(std::min(std::max(v, 0.0f) * 255.0f, 255.0f))); };
    for (int i = 0; i < rows; ++i)
    {
        // Rows step through the cap's cosine at their centres, but the last is forced to 1, where
        // the cap is empty and both channels are 0. Four rows give 0.125, 0.375, 0.625 and 1.
        const float x = i == rows - 1 ? 1.0f : (float(i) + 0.5f) / float(rows);
        float z[7];
        SHConeZonal(x, z);
        // Band factors of the clamped cosine divided by pi, so red holds the diffusely lit cap and
        // green the cap itself.
        const float convolved[7] = {z[0], (2.0f / 3.0f) * z[1], 0.25f * z[2], 0, -(1.0f / 24.0f) * z[4], 0, 0};
        for (int j = 0; j < columns; ++j)
        {
            const float c = (float(j) + 0.5f) / float(columns) * 2 - 1;
            const float red = std::clamp(SHEvaluateZonalSeries(c, convolved), 0.0f, 1.0f);
            const float green = std::clamp(SHEvaluateZonalSeries(c, z), 0.0f, 1.0f);
            texels[size_t(i) * size_t(columns) + size_t(j)] = pack(1.0f) << 24 | pack(red) << 16 | pack(green) << 8;
        }
    }
}
