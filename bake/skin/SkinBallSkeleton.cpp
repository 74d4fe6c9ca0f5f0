/*
 * Stores balls and links, and turns them into blobs for the skin field. Links refer to balls by
 * the index AddBall returns and are only resolved when the field is filled, so a link may be added
 * before its balls. Each link becomes a chain of spheres whose iso-level radii run evenly from one
 * ball's to the other's.
 */
#include "bake/skin/SkinBallSkeleton.h"

#include "skinner/SkinSurface.h"

#include <cmath>

namespace Skinner {

namespace {

// A chain longer than this is not a chain the field can use (a degenerate link).
constexpr double kMaxChainSteps = 4096.0;

// sqrt(1 - (iso / weight)^0.25): the share of the radius a ball reaches the iso level at.
float ReachFactor(float weight, float iso)
{
    // The negated comparisons also turn away NaN.
    if (!(weight > 0.0f) || !(iso >= 0.0f) || iso >= weight)
        return 0.0f;
    // Solves weight * (1 - x^2)^4 = iso for x: weight 16 and iso 1 give sqrt(1 - 0.5), about
    // 0.707.
    return std::sqrt(1.0f - std::pow(iso / weight, 0.25f));
}

} // namespace

int32_t cSkinSkeleton::AddBall(const float position[3], float weight, float radius, int32_t id)
{
    mBalls.push_back(SkinBall{{position[0], position[1], position[2]}, weight, radius, id});
    return int32_t(mBalls.size()) - 1;
}

int32_t cSkinSkeleton::AddLink(int32_t first, int32_t second, float blend, int32_t id)
{
    mLinks.push_back(SkinLink{first, second, blend, id});
    return int32_t(mLinks.size()) - 1;
}

void cSkinSkeleton::ClearSkeleton()
{
    mBalls.clear();
    mLinks.clear();
}

float EffectiveRadius(float radius, float weight, float iso)
{
    // The small term keeps the result above zero for a zero radius, as LinkSpheres divides by it.
    return radius * ReachFactor(weight, iso) + 1e-6f;
}

void LinkSpheres(const SkinBall& a, const SkinBall& b, float blend, int32_t id, float iso, std::vector<SkinBall>& out)
{
    const float delta[3] = {b.mPosition[0] - a.mPosition[0], b.mPosition[1] - a.mPosition[1],
                            b.mPosition[2] - a.mPosition[2]};
    const float d = std::sqrt(delta[0] * delta[0] + delta[1] * delta[1] + delta[2] * delta[2]);
    const float reach = ReachFactor(a.mWeight, iso);
    if (!(d > 0.0f) || !(reach > 0.0f) || !(blend > 0.0f) || !std::isfinite(d))
        return;
    const float u[3] = {delta[0] / d, delta[1] / d, delta[2] / d};
    const float cA = EffectiveRadius(a.mRadius, a.mWeight, iso);
    const float cB = EffectiveRadius(b.mRadius, b.mWeight, iso);
    // Radius lost per unit of distance from a to b; negative when b is the larger.
    const float k = (cA - cB) / d;
    const float s = blend;
    // Dividing by reach turns an iso-level radius back into a full ball radius for a's weight.
    auto add = [&](float distance, float effective) {
        SkinBall ball{{a.mPosition[0] + u[0] * distance, a.mPosition[1] + u[1] * distance,
                       a.mPosition[2] + u[2] * distance},
                      a.mWeight,
                      effective / reach,
                      id};
        out.push_back(ball);
    };
    // The tapered chain divides by k and by a logarithm that vanishes with it, so nearly equal
    // radii take the even spacing below.
    if (std::fabs(k) > 1e-6f)
    {
        const float q = 1.0f - d * k / cA;
        // q equals cB / cA. The ratio shrinks each sphere so that neighbours lie s times the sum
        // of their radii apart. For cA = 2, cB = 1, d = 4, s = 1 it is 0.6, and 1.36 steps round
        // up to 2.
        const double steps = std::ceil(std::log(double(q)) / std::log(double((1.0f - k * s) / (1.0f + k * s))));
        // Also catches the NaN that arises when |k * s| exceeds 1, before the cast to an integer.
        if (!(q > 0.0f) || !(steps >= 1.0) || steps > kMaxChainSteps)
            return;
        const int32_t n = int32_t(steps);
        // With n whole steps, step n lands exactly on b, so the loop stops before it.
        const float e = std::pow(q, 1.0f / float(n));
        float ei = 1.0f;
        for (int32_t i = 1; i < n; ++i)
        {
            ei = std::pow(e, float(i));
            add((1.0f - ei) * cA / k, cA * ei);
        }
        return;
    }
    // For k = 0, d = 4, cA = 1, s = 0.5 this gives 4 steps and spheres at 1, 2 and 3.
    const double steps = std::ceil(double(d) * (double(k) * s + 1.0) / (2.0 * s * cA));
    if (!(steps >= 1.0) || steps > kMaxChainSteps)
        return;
    const int32_t n = int32_t(steps);
    const float spacing = d / (2.0f * cA * float(n) - d * k);
    for (int32_t i = 1; i < n; ++i)
        add(2.0f * float(i) * spacing * cA / (spacing * k + 1.0f), cA);
}

void cSkinSkeleton::FillSkinField(cSkinSurface& field) const
{
    for (const SkinBall& ball : mBalls)
        field.AddBlob(ball.mPosition, ball.mWeight, ball.mRadius, uint32_t(ball.mId));
    std::vector<SkinBall> spheres;
    for (const SkinLink& link : mLinks)
    {
        // AddLink does not check its indices, so links to absent balls are skipped here.
        if (link.mFirst < 0 || link.mSecond < 0 || size_t(link.mFirst) >= mBalls.size() ||
            size_t(link.mSecond) >= mBalls.size())
            continue;
        spheres.clear();
        LinkSpheres(mBalls[size_t(link.mFirst)], mBalls[size_t(link.mSecond)], link.mBlend, link.mId, field.Iso(),
                    spheres);
        for (const SkinBall& ball : spheres)
            field.AddBlob(ball.mPosition, ball.mWeight, ball.mRadius, uint32_t(ball.mId));
    }
}

} // namespace Skinner
