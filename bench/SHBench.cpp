// Spherical-harmonics maths beside plain references: rotation against multiplying by band
// matrices computed beforehand, the product of order 4 against a dense 16 x 16 x 16 product,
// and 1,000 points lit by 32 spherical lights against a plain loop of the same formulas.
#include "graphics/lighting/sh/SHLightSources.h"
#include "graphics/lighting/sh/SHMaths.h"
#include "graphics/lighting/sh/SHTripleProducts.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// A proper rotation: the rows are orthogonal, each has length 1 (0.36² + 0.48² + 0.8² = 1) and the
// determinant is 1. Other values must keep this, or the matrix no longer stands for a rotation.
const float kMatrix[9] = {0.36f, 0.48f, -0.8f, -0.8f, 0.6f, 0.0f, 0.48f, 0.64f, 0.6f};

// Gives the four channels of each coefficient different values that depend only on the index, so
// that the compared benchmarks work on equal input.
std::vector<SHCoefficient> Input(int count)
{
    std::vector<SHCoefficient> v(size_t(count), SHCoefficient{});
    for (int i = 0; i < count; ++i)
        v[size_t(i)] = SHCoefficient{{std::sin(float(i)), std::cos(float(i)), 0.1f * float(i), 1}};
    return v;
}

void Rotate(benchmark::State& state)
{
    // The argument is the order n, the number of bands, and n bands hold n * n coefficients: 16
    // for order 4 and 64 for order 8.
    const int n = int(state.range(0));
    const auto in = Input(n * n);
    std::vector<SHCoefficient> out(size_t(n * n), SHCoefficient{});
    for (auto _ : state) {
        SHRotate(kMatrix, n, in.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
}

// The whole rotation as one matrix, found beforehand by rotating each basis vector.
void RotateByMatrix(benchmark::State& state)
{
    const int n = int(state.range(0));
    const int count = n * n;
    std::vector<float> matrix(size_t(count * count));
    // Rotating basis vector j gives column j of the matrix. All four channels of the unit vector
    // are 1, so they come out alike and channel 0 is enough. This set-up stays outside the timed
    // loop.
    for (int j = 0; j < count; ++j) {
        std::vector<SHCoefficient> unit(size_t(count), SHCoefficient{}), column(size_t(count), SHCoefficient{});
        unit[size_t(j)] = SHCoefficient{{1, 1, 1, 1}};
        SHRotate(kMatrix, n, unit.data(), column.data());
        for (int i = 0; i < count; ++i)
            matrix[size_t(i * count + j)] = column[size_t(i)].v[0];
    }
    const auto in = Input(count);
    std::vector<SHCoefficient> out(size_t(count), SHCoefficient{});
    for (auto _ : state) {
        // A rotation does not mix bands, so band l needs only its own square block, coefficients l
        // * l to (l + 1) * (l + 1) - 1. Band 2 covers 4 to 8, which is 25 entries. Order 4 reads 1
        // + 9 + 25 + 49 = 84 of the 256 entries and order 8 reads 680 of 4,096.
        for (int l = 0; l < n; ++l)
            for (int i = l * l; i < (l + 1) * (l + 1); ++i) {
                SHCoefficient sum{};
                for (int j = l * l; j < (l + 1) * (l + 1); ++j)
                    for (int k = 0; k < 4; ++k)
                        sum.v[k] += matrix[size_t(i * count + j)] * in[size_t(j)].v[k];
                out[size_t(i)] = sum;
            }
        benchmark::DoNotOptimize(out.data());
    }
}

void Multiply(benchmark::State& state)
{
    const auto a = Input(16), b = Input(16);
    std::vector<SHCoefficient> out(16, SHCoefficient{});
    for (auto _ : state) {
        SHMultiply(4, a.data(), b.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
}

void MultiplyDense(benchmark::State& state)
{
    std::vector<float> dense(16 * 16 * 16, 0.0f);
    // The table ends at an entry whose i is negative. Its value is written to all six orders of
    // the three indices, and cell (1, 2, 3) is at (1 * 16 + 2) * 16 + 3 = 291. Where indices are
    // equal, some orders meet in one cell, so the value has to be assigned and not added.
    for (const SHTripleProduct* e = SHTripleProductTable(4); e->i >= 0; ++e) {
        const int idx[3] = {e->i, e->j, e->k};
        const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
        for (const auto& p : perms)
            dense[size_t((idx[p[0]] * 16 + idx[p[1]]) * 16 + idx[p[2]])] = e->c;
    }
    const auto a = Input(16), b = Input(16);
    std::vector<SHCoefficient> out(16, SHCoefficient{});
    for (auto _ : state) {
        // Runs through all 4,096 cells, zeros included, for each of the four channels. Channels
        // are multiplied separately and never mix.
        for (int k = 0; k < 16; ++k) {
            SHCoefficient sum{};
            for (int i = 0; i < 16; ++i)
                for (int j = 0; j < 16; ++j) {
                    const float c = dense[size_t((i * 16 + j) * 16 + k)];
                    for (int l = 0; l < 4; ++l)
                        sum.v[l] += c * a[size_t(i)].v[l] * b[size_t(j)].v[l];
                }
            out[size_t(k)] = sum;
        }
        benchmark::DoNotOptimize(out.data());
    }
}

// A grid of 8 by 4 lights, 5 units apart at height 3, so light 13 stands at (25, 5, 3). The
// benchmarks light points at height 0, which is always outside the spheres of radius 1.5.
std::vector<SHSphereLight> Lights()
{
    std::vector<SHSphereLight> lights(32);
    for (int i = 0; i < 32; ++i)
        lights[size_t(i)] = SHSphereLight{{{1, 0.5f, 0.25f, 2}}, {float(i % 8) * 5, float(i / 8) * 5, 3}, 1.5f};
    return lights;
}

void SphereLights(benchmark::State& state)
{
    const auto lights = Lights();
    std::vector<SHCoefficient> sh(16, SHCoefficient{});
    for (auto _ : state)
        for (int o = 0; o < 1000; ++o) {
            // The points form a grid 40 wide and 25 deep, one unit apart. SphereLightsPlain uses
            // the same points.
            const float p[3] = {float(o % 40), float(o / 40), 0};
            SHAddSphereLights(p, 1.0f, 32, lights.data(), sh.data());
            benchmark::DoNotOptimize(sh.data());
        }
}

// The same formulas in one plain loop: the cap's four zonal weights placed along the
// direction with the semi-normalised band values up to band 3 written out.
void SphereLightsPlain(benchmark::State& state)
{
    const auto lights = Lights();
    std::vector<SHCoefficient> sh(16, SHCoefficient{});
    const float pi = 3.14159274f, r3 = std::sqrt(3.0f);
    for (auto _ : state)
        for (int o = 0; o < 1000; ++o) {
            const float p[3] = {float(o % 40), float(o / 40), 0};
            for (const SHSphereLight& light : lights) {
                float d[3] = {light.centre[0] - p[0], light.centre[1] - p[1], light.centre[2] - p[2]};
                const float t = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
                // The small term keeps the division finite when the point lies at the light's
                // centre, and the direction is then zero.
                const float inv = 1 / (std::sqrt(t) + 1e-6f);
                const float x = d[0] * inv, y = d[1] * inv, z = d[2] * inv;
                // The cosine of the cap's half angle, whose tangent is the radius over the
                // distance. At distance 3, t = 9 and c2 = 9 / (2.25 + 9) = 0.8, so c is about
                // 0.894.
                const float c2 = t / (light.radius * light.radius + t), c = std::sqrt(c2);
                const float m = light.colour.v[3];
                // Each weight is the integral of one band's zonal function over the cap, times m.
                // With c2 = 0.8 and m = 2 the first two are about 0.374 and 0.614. All four fall
                // to zero as c reaches 1, where the cap closes.
                const float w[4] = {2 * pi * 0.282095f * (1 - c) * m, pi * 0.488603f * (1 - c2) * m,
                                    2 * pi * 0.315392f * (1 - c2) * c * m,
                                    (pi / 2) * 0.373176f * ((6 - 5 * c2) * c2 - 1) * m};
                // The order within a band must match the coefficient order of SHAddSphereLights.
                // For a light straight overhead only entries 0, 2, 6 and 12 are not zero, and each
                // is about 1.
                const float s[16] = {1, y, z, x, r3 * x * y, r3 * y * z, z * z - 0.5f * (x * x + y * y), r3 * x * z,
                                     0.5f * r3 * (x * x - y * y),
                                     std::sqrt(10.0f) / 4 * y * (3 * x * x - y * y), std::sqrt(15.0f) * x * y * z,
                                     std::sqrt(6.0f) / 4 * y * (5 * z * z - 1), 0.5f * z * (5 * z * z - 3),
                                     std::sqrt(6.0f) / 4 * x * (5 * z * z - 1),
                                     std::sqrt(15.0f) / 2 * z * (x * x - y * y),
                                     std::sqrt(10.0f) / 4 * x * (x * x - 3 * y * y)};
                for (int i = 0; i < 16; ++i) {
                    const float weight = w[i < 1 ? 0 : i < 4 ? 1 : i < 9 ? 2 : 3] * s[i];
                    for (int k = 0; k < 4; ++k)
                        sh[size_t(i)].v[k] += light.colour.v[k] * weight;
                }
            }
            benchmark::DoNotOptimize(sh.data());
        }
}

} // namespace

// Order 8 has four times the coefficients of order 4 but about eight times the matrix entries
// inside its bands.
BENCHMARK(Rotate)->Arg(4)->Arg(8);
BENCHMARK(RotateByMatrix)->Arg(4)->Arg(8);
BENCHMARK(Multiply);
BENCHMARK(MultiplyDense);
BENCHMARK(SphereLights);
BENCHMARK(SphereLightsPlain);
BENCHMARK_MAIN();
