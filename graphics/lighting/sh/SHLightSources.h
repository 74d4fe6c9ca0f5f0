#pragma once
// Lights and environment images as spherical-harmonics expansions: zonal lobes (hemisphere,
// spherical cap, Poisson lobe, soft hemisphere), spherical lights seen from a point, the
// sky's reflection in the ground plane, angular-map light probes, cross-layout cube maps
// and the sphere-light lookup table. Zonal vectors have 7 bands unless stated.

#include "graphics/lighting/sh/SHMaths.h"

#include <cstddef>
#include <cstdint>

constexpr int kSHZonalBands = 7;

// A spherical light: red, green, blue, intensity (the colour coefficient), centre, radius.
struct SHSphereLight
{
    SHCoefficient colour;
    float centre[3];
    float radius;
};
static_assert(sizeof(SHSphereLight) == 32);

// An image handed to the projections: width and height in texels and the texel bytes
// (bytes is how many the texel pointer holds; too few for the size and nothing is read).
struct SHImage
{
    int32_t width = 0;
    int32_t height = 0;
    const void* texels = nullptr;
    size_t bytes = 0;
};

// The indicator of the upper hemisphere (z > 0).
void SHHemisphereZonal(float out[7]);
// The cap {cos theta >= x}.
void SHConeZonal(float x, float out[7]);
// The zonal function's value where cos theta is x.
float SHEvaluateZonalSeries(float x, const float zonal[7]);
// c * sqrt(4pi(2l+1)) * s^l for l = 0 .. bands-1, written or added.
void SHSetPoissonLobe(float sharpness, const SHCoefficient& colour, int bands, SHCoefficient* out);
void SHAddPoissonLobe(float sharpness, const SHCoefficient& colour, int bands, SHCoefficient* out);
// The zonal vector (n bands, n of 3, 4, 5) of the product of two zonal functions.
void SHMultiplyZonal(int n, const float a[7], const SHCoefficient* b, SHCoefficient* out);
// The Poisson lobes (red, green, blue, sharpness) summed and multiplied with the soft
// hemisphere: a zonal vector of n bands about +z (n of 3, 4, 5; other orders change nothing).
// A count below 1 gives zeros.
void SHPoissonLobesHemisphere(int count, const SHCoefficient* lobes, int n, SHCoefficient* out);
// Keeps the part of sh above the plane z = 0 and adds its reflection below, tinted by the
// diffuse colour p and the mirror colour q (n of 3, 4, 5).
void SHAddGroundReflection(int n, SHCoefficient* sh, const SHCoefficient& p, const SHCoefficient& q);
// Adds the lights as seen from the point to an order-4 expansion.
void SHAddSphereLights(const float point[3], float intensityScale, int count, const SHSphereLight* lights,
                       SHCoefficient* sh);
// Adds the angular-map probe (32-bit texels, bytes blue, green, red, alpha) to the first
// count coefficients.
void SHProjectLightProbe(const SHImage& image, int count, SHCoefficient* sh);
// Adds the cross cube map (4N x 3N texels of three 16-bit channels, N a power of two) with
// order n (1 to 5); returns N, or 0 when the layout is not a cross and nothing is added.
int SHProjectCrossCubeMap(const SHImage& image, int n, SHCoefficient* sh);
// Fills rows x columns texels 0xAARRGGBB of the sphere-light table.
void SHBuildSphereLightTable(int columns, int rows, uint32_t* texels);
