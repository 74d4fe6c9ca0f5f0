/*
 * Gives each mesh position up to four bone weights, then smooths them over neighbouring positions
 * if asked. For each position, a callback lists bone and joint contributions, which are spread
 * into a scratch array with one slot per bone number. The torso rule may overwrite that array
 * before its four strongest entries are kept and normalised. Smoothing passes then alternate
 * between the caller's array and a temporary one, with the start chosen so that the last pass
 * writes the caller's.
 */
#include "skinner/SkinWeights.h"

#include "skinner/SkinMesh.h"
#include "graphics/core/maths/Vector.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Skinner {

namespace {

// The top bit of a contribution's number marks a joint and the other bits are its index:
// 0x80000003 is joint 3, while 3 is bone 3.
constexpr uint32_t kJointTag = 0x80000000u;
constexpr uint32_t kOwnerLimit = 64; // joint shares go only to bones of the first 64 numbers

// Holds references only; w is the caller's scratch array, which must be cleared before each
// position.
struct WeightContext
{
    const std::vector<SkinJoint>& joints;
    const std::vector<SkinBone>& bones;
    const int32_t* owners;
    std::vector<float>& w;

    // A negative owner turns into a huge unsigned number, which the bounds check in Add drops.
    uint32_t Owner(int32_t bone) const { return owners ? uint32_t(owners[bone]) : uint32_t(bone); }

    void Add(uint32_t number, float value)
    {
        if (number < w.size())
            w[number] += value;
    }

    // c spread evenly over the joint's incident bones of numbers below 64.
    void ShareJoint(const SkinJoint& joint, float c)
    {
        // Counts every incident bone, including those skipped below, so a skipped bone's share is
        // lost rather than passed on: with four bones and one skipped, the others still get c / 4
        // each. An empty list never reaches the division.
        const float m = float(joint.mBones.size());
        for (int32_t b : joint.mBones)
        {
            if (b < 0 || size_t(b) >= bones.size())
                continue;
            const uint32_t o = Owner(b);
            if (o < kOwnerLimit)
                Add(o, c / m);
        }
    }
};

// Splits a bone's contribution between the bone and its nearer joint, by where v projects onto the
// bone. With c = 1, a projection at 0.25 gives the bone 0.5 and the joint 0.5; at the middle the
// bone takes all, and at either end the joint does.
void WeighPosition(WeightContext& ctx, const float* v, const std::vector<SkinBlobContribution>& contributions)
{
    for (const SkinBlobContribution& contribution : contributions)
    {
        const uint32_t tag = contribution.first;
        const float c = contribution.second;
        if (tag & kJointTag)
        {
            const uint32_t j = tag & ~kJointTag;
            if (j < ctx.joints.size())
                ctx.ShareJoint(ctx.joints[j], c);
            continue;
        }
        if (tag >= ctx.bones.size())
            continue;
        const SkinBone& bone = ctx.bones[tag];
        if (bone.mFirst < 0 || bone.mSecond < 0 || size_t(bone.mFirst) >= ctx.joints.size() ||
            size_t(bone.mSecond) >= ctx.joints.size())
            continue;
        const float* a = ctx.joints[size_t(bone.mFirst)].mPosition;
        const float* b = ctx.joints[size_t(bone.mSecond)].mPosition;
        const float ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float av[3] = {v[0] - a[0], v[1] - a[1], v[2] - a[2]};
        const float len2 = Vector3Dot(ab, ab);
        // A bone of zero length (one torso part's two joints) counts as its first joint.
        const float g = len2 > 0.0f ? std::clamp(Vector3Dot(av, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const bool nearFirst = g <= 0.5f;
        const float f = nearFirst ? g : 1.0f - g;
        if (c * 2.0f * f > 0.0f)
            ctx.Add(ctx.Owner(int32_t(tag)), c * 2.0f * f);
        const SkinJoint& near = ctx.joints[size_t(nearFirst ? bone.mFirst : bone.mSecond)];
        if (!near.mBones.size())
            continue;
        // This is the remainder of the 2f share given to the bone above, so the two parts add up
        // to c.
        if ((1.0f - 2.0f * f) * c / float(near.mBones.size()) > 0.0f)
            ctx.ShareJoint(near, (1.0f - 2.0f * f) * c);
    }
}

// When the strongest bone is one of the leading torso parts, replaces all weights with a falloff
// from spheres around the torso parts up to two numbers away. It uses the same number to index w
// and records, so weight numbers must match part numbers for those parts.
void ApplyTorsoRule(std::vector<float>& w, const float* v, const std::vector<SkinPartRecord>& records, float x)
{
    if (w.empty())
        return;
    size_t best = 0;
    for (size_t n = 1; n < w.size(); ++n)
    {
        if (w[n] > w[best])
            best = n;
    }
    // Counts only the unbroken run of torso records at the front; a torso record after another
    // kind is not included.
    size_t s = 0;
    while (s < records.size() && records[s].mKind == kPartKindTorso)
        ++s;
    if (!(best < s && s > 1))
        return;
    std::fill(w.begin(), w.end(), 0.0f);
    // The test on best keeps the unsigned subtraction from wrapping. With best = 1 and five torso
    // parts, m runs from 0 to 3.
    for (size_t m = best >= 2 ? best - 2 : 0; m <= best + 2 && m < s && m < w.size(); ++m)
    {
        const SkinPartRecord& r = records[m];
        const float k = r.mScale * -0.15993178f;
        const float centre[3] = {r.mPosition[0] + r.mRotation[6] * k, r.mPosition[1] + r.mRotation[7] * k,
                                 r.mPosition[2] + r.mRotation[8] * k};
        // The floor of 0.04 takes over at scales below about 0.178.
        const float radius = std::max(r.mScale * 0.22453699f, 0.04f);
        const float d3[3] = {v[0] - centre[0], v[1] - centre[1], v[2] - centre[2]};
        const float d = std::sqrt(Vector3Dot(d3, d3)) - radius;
        // The weight is 1 inside the sphere and falls to one half at distance x from its surface:
        // with x = 0.1, d = 0.1 gives 0.5 and d = 0.3 gives 0.25.
        w[m] = d < 0.0f ? 1.0f : x / (x + d);
    }
}

// Inserts each weight into a descending list of four. The strict comparison keeps the lower bone
// number first on a tie and leaves out weights of zero or less: 0.2, 0.5, 0.2 gives bones 1, 0, 2.
void KeepStrongest(const std::vector<float>& w, SkinVertexWeights& out)
{
    uint32_t bone[4] = {0, 0, 0, 0};
    float weight[4] = {0, 0, 0, 0};
    for (size_t n = 0; n < w.size(); ++n)
    {
        for (int e = 0; e < 4; ++e)
        {
            if (weight[e] < w[n])
            {
                for (int k = 3; k > e; --k)
                {
                    bone[k] = bone[k - 1];
                    weight[k] = weight[k - 1];
                }
                bone[e] = uint32_t(n);
                weight[e] = w[n];
                break;
            }
        }
    }
    const float sum = weight[0] + weight[1] + weight[2] + weight[3];
    for (int e = 0; e < 4; ++e)
    {
        out.mBones[e] = uint8_t(bone[e]);
        // With no positive weight at all, bone 0 takes the full weight, so the result still sums
        // to 1.
        out.mWeights[e] = sum > 0.0f ? weight[e] / sum : (e == 0 ? 1.0f : 0.0f);
    }
}

} // namespace

void SkinWeightAccumulator::Add(const SkinVertexWeights& source, float factor)
{
    // Stops at the first weight that is not positive, so a source must keep its used entries in
    // front, as KeepStrongest and SmoothSkinWeights do.
    for (int k = 0; k < 4 && source.mWeights[k] > 0.0f; ++k)
    {
        int32_t e = 0;
        while (e < mCount && mBones[e] != source.mBones[k])
            ++e;
        // Once the accumulator is full, bones already listed still gain weight, but new ones are
        // dropped.
        if (e < mCount)
            mWeights[e] += source.mWeights[k] * factor;
        else if (mCount < kWeightAccumulatorEntries)
        {
            mBones[mCount] = source.mBones[k];
            mWeights[mCount] = source.mWeights[k] * factor;
            ++mCount;
        }
    }
}

// Source and destination must be different arrays, because a position reads its neighbours'
// weights after earlier positions have been written.
void SmoothSkinWeights(const SkinVertexWeights* source, SkinVertexWeights* destination,
                       SkinWeightAccumulator& acc, const cSkinMesh& mesh, float mix)
{
    const size_t positions = mesh.mPositions.size();
    const size_t corners = mesh.mCornerPosition.size();
    const bool twins = mesh.mCornerTwin.size() == corners;
    for (size_t i = 0; i < positions; ++i)
    {
        acc.mCount = 0;
        const int32_t start = i < mesh.mPositionCorner.size() ? mesh.mPositionCorner[i] : -1;
        if (start >= 0 && size_t(start) < corners && i < mesh.mNormals.size() && twins)
        {
            const SkinVector3& ni = mesh.mNormals[i];
            int32_t k = start;
            // The step limit ends the walk even if the twin links form a loop that never returns
            // to start.
            for (size_t step = 0; step < corners; ++step)
            {
                const uint32_t n = mesh.mCornerPosition[size_t(NextCorner(k))];
                if (n < positions && n < mesh.mNormals.size())
                {
                    const SkinVector3& nn = mesh.mNormals[n];
                    const float dot = nn.x * ni.x + nn.y * ni.y + nn.z * ni.z;
                    // For unit normals this accepts neighbours within about 30 degrees, so weights
                    // do not blend across sharp creases. The squared factor runs from 1 for
                    // parallel normals down to about 0.75 at the limit.
                    if (dot > 0.866f)
                        acc.Add(source[n], dot * dot);
                }
                const int32_t prev = PrevCorner(k);
                const int32_t e = mesh.mCornerTwin[size_t(prev)];
                // The walk ends when it is back at its start or at a corner that is its own twin.
                if (e == prev || e == start || e < 0 || size_t(e) >= corners)
                    break;
                k = e;
            }
        }
        float sum = 0.0f;
        for (int32_t e = 0; e < acc.mCount; ++e)
            sum += acc.mWeights[e];
        if (sum > 0.0f)
        {
            // Scales the neighbours to a total of mix before the position's own weights join with
            // 1 - mix, so the number of neighbours does not change the balance. Without neighbours
            // only the own weights remain, and the final division brings them back to a sum of 1.
            for (int32_t e = 0; e < acc.mCount; ++e)
                acc.mWeights[e] *= mix / sum;
        }
        acc.Add(source[i], 1.0f - mix);

        std::pair<float, uint8_t> order[kWeightAccumulatorEntries];
        for (int32_t e = 0; e < acc.mCount; ++e)
            order[e] = {acc.mWeights[e], acc.mBones[e]};
        std::stable_sort(order, order + acc.mCount, [](const auto& a, const auto& b) { return a.first > b.first; });
        SkinVertexWeights& out = destination[i];
        const int32_t used = std::min(acc.mCount, int32_t(4));
        // Unused entries get weight zero but keep their old bone number, which Add does not read
        // because it stops at the zero.
        for (int32_t e = 0; e < 4; ++e)
        {
            if (e < used)
            {
                out.mBones[e] = order[e].second;
                out.mWeights[e] = order[e].first;
            }
            else
                out.mWeights[e] = 0.0f;
        }
        // Entries beyond the fourth were dropped, so the rest are scaled back to a sum of 1.
        const float total = out.mWeights[0] + out.mWeights[1] + out.mWeights[2] + out.mWeights[3];
        if (total > 0.0f)
        {
            for (float& value : out.mWeights)
                value /= total;
        }
    }
}

void ComputeSkinWeights(SkinVertexWeights* weights, const std::vector<SkinJoint>& joints,
                        const std::vector<SkinBone>& bones, const int32_t* boneOwners,
                        const SkinContributionSource& contributions, const cSkinMesh& mesh,
                        const std::vector<SkinPartRecord>& records, int32_t passes, float torsoFalloff)
{
    const size_t positions = mesh.mPositions.size();
    std::vector<float> w(bones.size(), 0.0f);
    std::vector<SkinVertexWeights> second(passes > 0 ? positions : 0);
    // Picks the starting buffer by parity: three passes go second, weights, second, weights; two
    // go weights, second, weights; with none, the result is written straight to weights.
    SkinVertexWeights* first = (passes > 0 && passes % 2 == 1) ? second.data() : weights;
    WeightContext ctx{joints, bones, boneOwners, w};
    std::vector<SkinBlobContribution> found;
    for (size_t i = 0; i < positions; ++i)
    {
        const float v[3] = {mesh.mPositions[i].x, mesh.mPositions[i].y, mesh.mPositions[i].z};
        std::fill(w.begin(), w.end(), 0.0f);
        // Cleared for each position so that a source that appends does not carry over the previous
        // position's contributions.
        found.clear();
        contributions(int32_t(i), v, found);
        WeighPosition(ctx, v, found);
        // A falloff of zero or less turns the torso rule off.
        if (torsoFalloff > 0.0f)
            ApplyTorsoRule(w, v, records, torsoFalloff);
        KeepStrongest(w, first[i]);
    }
    if (passes <= 0)
        return;
    SkinWeightAccumulator acc;
    SkinVertexWeights* from = first;
    SkinVertexWeights* to = first == weights ? second.data() : weights;
    for (int32_t p = 0; p < passes; ++p)
    {
        SmoothSkinWeights(from, to, acc, mesh, kSmoothingMix);
        std::swap(from, to);
    }
}

void ComputeSkinWeights(SkinVertexWeights* weights, const std::vector<SkinJoint>& joints,
                        const std::vector<SkinBone>& bones, const int32_t* boneOwners, const cSkinSurface& surface,
                        const cSkinMesh& mesh, const std::vector<SkinPartRecord>& records, int32_t passes,
                        float torsoFalloff)
{
    // Adapts the surface to the callback form; the position index is ignored because the surface
    // is queried by coordinates alone.
    ComputeSkinWeights(
        weights, joints, bones, boneOwners,
        [&surface](int32_t, const float* p, std::vector<SkinBlobContribution>& out) { surface.GetContributions(p, out); },
        mesh, records, passes, torsoFalloff);
}

} // namespace Skinner
