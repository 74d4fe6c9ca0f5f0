#pragma once
// Real spherical-harmonic expansions of colour over the sphere.
//
// A coefficient is four floats (red, green, blue and a fourth lane), 16-byte aligned; every
// operation works lane by lane. An expansion of order n holds the bands l = 0 .. n-1 as n*n
// coefficients, coefficient (l, m) at index l*(l+1)+m. The basis Y(l,m) is the real
// orthonormal one without the Condon-Shortley phase; directions are unit vectors with the
// polar angle from +z and the azimuth from +x towards +y. The "semi-normalised" values
// S(l,m) = sqrt(4pi/(2l+1)) Y(l,m) place zonal lobes: band 1 is (y, z, x).

#include <cstdint>

struct alignas(16) SHCoefficient
{
    float v[4];
};
static_assert(sizeof(SHCoefficient) == 16);

constexpr int kSHMaxOrder = 8;

// n! as a float: a table up to 12!, above that 12! times 13, ..., n.
float Factorial(int n);
// K(l, m) for m >= 0.
float SHNormalization(int l, int m);
// The associated Legendre function P(l, m)(x) with the Condon-Shortley phase; 0 when l < m.
float SHLegendre(int l, int m, float x);
// Y(l, m) at the polar angle theta and azimuth phi.
float SHBasisValue(int l, int m, float theta, float phi);
// Adds colour * Y(l, m)(direction) to bands 0 and 1, and to bands 2, 3 and 4 when n reaches
// 3, 4 and 5.
void SHAddDirectionPolynomial(const SHCoefficient& colour, int n, const float direction[3], SHCoefficient* sh);
// out[l*(l+1)+m] = weights[l] * S(l, m)(direction) for orders 1 to 8.
void SHEvaluateBasisScaled(const float direction[3], int n, const float weights[8], float* out);
// out = zonal[l] * S(l, m)(direction): the zonal function turned to point along direction.
void SHEvaluateZonal(const float direction[3], int n, const SHCoefficient* zonal, SHCoefficient* out);
void SHAddZonal(const float direction[3], int n, const SHCoefficient* zonal, SHCoefficient* sh);
// Adds colour * weights[l] * S(l, m)(direction); orders above 8 work as 8.
void SHAddDirectionalSample(const float direction[3], int n, const SHCoefficient& colour, const float weights[8],
                            SHCoefficient* sh);
// out(d) = in(M d) for the row-major 3x3 rotation M and orders 1 to 8; out and in distinct.
void SHRotate(const float matrix[9], int n, const SHCoefficient* in, SHCoefficient* out);
// Rotates in place about +z, turning +x towards +y for a positive angle.
void SHRotateZ(float alpha, int n, SHCoefficient* sh);
// out = a * b for orders 3, 4 and 5; any other order leaves out as it was.
void SHMultiply(int n, const SHCoefficient* a, const SHCoefficient* b, SHCoefficient* out);
// Reflects the function through the plane z = 0.
void SHMirrorZ(int n, SHCoefficient* sh);
// Scales band l by p * (the clamped-cosine ratio of band l) + q.
void SHScaleBandsCosine(int n, const SHCoefficient& p, const SHCoefficient& q, SHCoefficient* sh);
// Multiplies (divides) bands 0 to 4 by the constants of their basis polynomials.
void SHToPolynomialForm(int n, SHCoefficient* sh);
void SHFromPolynomialForm(int n, SHCoefficient* sh);
void SHApplyRow3(SHCoefficient& out, const SHCoefficient* in, const float weights[3]);
void SHWeightedSum(SHCoefficient& out, int count, const SHCoefficient* in, const float* weights);

// The constant of the basis polynomial of coefficient index (0 .. 24).
float SHPolynomialConstant(int index);
