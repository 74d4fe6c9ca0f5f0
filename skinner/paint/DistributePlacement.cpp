/*
 * Places particles on skin mesh triangles in one call. RunDistributePlacement walks the triangles
 * in order, asks Pass whether each one qualifies, hands the chosen particles to the spawn callback
 * and then floods outward to mark the neighbourhood as covered. Pass answers the geometry and
 * body-region questions from the mesh, the part records and the blob contributions. The shared
 * random state advances with the seeding, the selection draws and the particle seeds, so changing
 * the number or order of draws changes later results.
 */
#include "skinner/paint/DistributePlacement.h"

#include "skinner/SkinMesh.h"
#include "skinner/SkinPartData.h"
#include "skinner/paint/SkinPaintDistribute.h"

#include "Core/AxlKernel/time/Random.h"
#include "Core/AxlKernel/time/RandomFloat.h"
#include "Core/AxlKernel/time/RandomLCG.h"
#include "graphics/core/maths/Vector.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace Skinner {

namespace {

// Flags in the low bits of a triangle's region word. RegionMatch also reads bits 8 to 15 as a
// position along the torso and the bits from 16 up as a part index.
constexpr uint32_t kTorso = 0x1, kLimbs = 0x2, kParts = 0x4, kBack = 0x8, kBelly = 0x10, kJoints = 0x20;
constexpr uint32_t kExcluded = 0x40;

struct V3
{
    float x, y, z;
};
// The small term keeps a zero vector from dividing by zero: it comes back as zero, so later dot
// products give 0.
V3 Normalise(V3 a) { return Vector3Scale(a, 1.0f / std::sqrt(Vector3Dot(a, a) + 1e-8f)); }
V3 From(const SkinVector3& v) { return {v.x, v.y, v.z}; }

struct Pass
{
    const SkinPaintDistributeDescription& d;
    const DistributePlacementInputs& in;
    const cSkinMesh& mesh;
    // -1 means not counted yet; TorsoCount fills it on first use.
    int32_t torsoCount = -1;

    V3 Corner(int32_t t, int32_t k) const { return From(mesh.mPositions[mesh.mCornerPosition[size_t(3 * t + k)]]); }
    V3 Centroid(int32_t t) const { return From(mesh.InterpolatePosition(t, 1.0f / 3.0f, 1.0f / 3.0f)); }
    // Must hold before CornerNormal is called for the triangle, since that indexes both arrays
    // unchecked.
    bool HasNormals(int32_t t) const
    {
        if (mesh.mCornerNormal.size() < size_t(3 * t + 3))
            return false;
        for (int32_t k = 0; k < 3; ++k)
            if (mesh.mCornerNormal[size_t(3 * t + k)] >= mesh.mNormals.size())
                return false;
        return true;
    }
    V3 CornerNormal(int32_t t, int32_t k) const { return From(mesh.mNormals[mesh.mCornerNormal[size_t(3 * t + k)]]); }

    // A tag with bit 31 set goes through the joint table: 0x80000002 reads entry 2 to get a record
    // index. Other tags are the record index themselves. Anything out of range gives null, which
    // callers skip.
    const SkinPartRecord* PartOfTag(uint32_t tag) const
    {
        int32_t record = -1;
        if (tag & 0x80000000u) {
            const uint32_t joint = tag & 0x7FFFFFFFu;
            if (in.mJointRecords && joint < in.mJointRecords->size())
                record = (*in.mJointRecords)[joint];
        } else {
            record = int32_t(tag);
        }
        return record >= 0 && record < in.mPartCount ? &in.mParts[record] : nullptr;
    }

    int32_t TorsoCount()
    {
        if (torsoCount < 0) {
            torsoCount = 0;
            for (int32_t i = 0; i < in.mPartCount; ++i)
                torsoCount += in.mParts[i].mKind == kPartKindTorso;
        }
        return torsoCount;
    }

    // Compares the weighted up direction of the torso parts around c with the weighted direction
    // from their box centres to c. A cosine near 1 lies on the up side, near -1 on the opposite
    // side. If no torso part contributes, both vectors are zero and the thresholds are compared
    // with 0.
    bool BackBellyMatch(uint32_t a, V3 c)
    {
        std::vector<SkinBlobContribution> contributions;
        const float point[3] = {c.x, c.y, c.z};
        if (in.mContributions)
            in.mContributions(point, contributions);
        V3 dir{0, 0, 0}, up{0, 0, 0};
        for (const auto& [tag, w] : contributions) {
            const SkinPartRecord* part = PartOfTag(tag);
            if (!part || part->mKind != kPartKindTorso)
                continue;
            const float s = part->mScale;
            // Box centre in the part's own frame, scaled here, then rotated and moved to the
            // part's origin below.
            const V3 local{(part->mBoxMin[0] + part->mBoxMax[0]) * 0.5f * s,
                           (part->mBoxMin[1] + part->mBoxMax[1]) * 0.5f * s,
                           (part->mBoxMin[2] + part->mBoxMax[2]) * 0.5f * s};
            const float* r = part->mRotation;
            const V3 m{local.x * r[0] + local.y * r[3] + local.z * r[6] + part->mOrigin[0],
                       local.x * r[1] + local.y * r[4] + local.z * r[7] + part->mOrigin[1],
                       local.x * r[2] + local.y * r[5] + local.z * r[8] + part->mOrigin[2]};
            // Dividing by the scale measures the offset in part sizes, so a large part does not
            // dominate; a zero scale adds no offset.
            if (s != 0.0f)
                dir = Vector3Add(dir, Vector3Scale(Vector3Subtract(c, m), w / s));
            up = Vector3Add(up, Vector3Scale(V3{r[6], r[7], r[8]}, w));
        }
        const float k = Vector3Dot(Normalise(up), Normalise(dir));
        return ((a & kBack) && k >= d.mBackCos) || ((a & kBelly) && k <= d.mBellyCos);
    }

    // True when the second strongest part at the point is a limb. Weights are summed per part
    // first, because several blobs may name the same one.
    bool JointMatch(V3 c)
    {
        std::vector<SkinBlobContribution> contributions;
        const float point[3] = {c.x, c.y, c.z};
        if (in.mContributions)
            in.mContributions(point, contributions);
        std::map<const SkinPartRecord*, float> totals;
        for (const auto& [tag, w] : contributions)
            if (const SkinPartRecord* part = PartOfTag(tag))
                totals[part] += w;
        std::vector<std::pair<float, const SkinPartRecord*>> sorted;
        for (const auto& [part, w] : totals)
            sorted.emplace_back(w, part);
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
        return sorted.size() >= 2 && sorted[1].second->mKind == kPartKindLimb;
    }

    bool RegionMatch(uint32_t word, V3 c)
    {
        bool match = false;
        uint32_t a = d.mRegionFlags & word;
        const int32_t partIndex = int32_t(word >> 16);
        if (a == 0 || partIndex >= in.mPartCount || !in.mParts)
            return false;
        const int32_t torsos = TorsoCount();
        // A back or belly request narrows the torso, so the plain torso bit is dropped; otherwise
        // it would match the whole torso before the direction test ran.
        if (a & (kBack | kBelly))
            a &= ~kTorso;
        if (a & (kTorso | kLimbs | kParts))
            match = true;
        else if ((a & (kBack | kBelly)) && BackBellyMatch(a, c))
            match = true;
        if (!match && (a & kJoints))
            match = JointMatch(c);
        // The range is a fraction of the torso count. With 10 torso parts and a range of 0.25 to
        // 0.5, the limits are 2.5 and 5, so positions 3, 4 and 5 pass.
        if (match && (d.mBodyRangeMin > 0.0f || d.mBodyRangeMax < 1.0f)) {
            const float b = float((word >> 8) & 0xFFu);
            if (float(torsos) * d.mBodyRangeMin > b || b > d.mBodyRangeMax * float(torsos))
                match = false;
        }
        return match;
    }
};

} // namespace

int32_t RunDistributePlacement(const SkinPaintDistributeDescription& d, const DistributePlacementInputs& in)
{
    if (!in.mMesh || !in.mRandomState)
        return 0;
    const cSkinMesh& mesh = *in.mMesh;
    const int32_t T = mesh.TriangleCount();
    int32_t limit = d.mLimit;
    Pass pass{d, in, mesh};

    uint32_t seed = Zo::StdC::NextLCGValue(*in.mRandomState) ^ 0x3098a4a3u;
    // A zero seed is replaced by a fixed non-zero one. The shuffle draws from this local
    // generator, so the triangle count does not affect how far the shared one advances.
    Zo::StdC::RandomLCG local(seed == 0 ? 0xAAAAAAAAu : seed);
    std::vector<int32_t> order(size_t(std::max(T, 0)));
    std::iota(order.begin(), order.end(), 0);
    // Only the first half of the positions picks a partner, at or after itself; later ones move
    // only when picked. With 10 triangles, i runs from 0 to 4.
    if (!d.mOrdered)
        for (int32_t i = 0; i < T / 2; ++i)
            std::swap(order[size_t(i)], order[size_t(i) + local.RandomLimit(uint32_t(T - i))]);

    // Covered lasts for the whole run and blocks later placements; visited belongs to one flood.
    std::vector<uint8_t> covered(order.size(), 0), visited(order.size(), 0);
    std::vector<int32_t> stack, touched;
    std::vector<int32_t> kept;
    kept.reserve(8);
    const bool hasTwins = mesh.mCornerTwin.size() >= size_t(3 * T);
    int32_t placements = 0;
    // The limit counts down to zero, so a negative limit never stops the loop and every triangle
    // is tried.
    for (int32_t k = 0; k < T && limit != 0; ++k) {
        const int32_t t = order[size_t(k)];
        const uint32_t word = size_t(t) < mesh.mTriangleRegions.size() ? mesh.mTriangleRegions[size_t(t)] : 0;
        if (covered[size_t(t)] || (word & kExcluded))
            continue;
        const V3 c = pass.Centroid(t);
        float u = 1.0f / 3.0f, v = 1.0f / 3.0f;
        if (d.mCenterOnly) {
            if (std::fabs(c.x) > 0.1f)
                continue;
            const V3 p0 = pass.Corner(t, 0), p1 = pass.Corner(t, 1), p2 = pass.Corner(t, 2);
            const V3 n = Normalise(Vector3Cross(Vector3Subtract(p1, p0), Vector3Subtract(p2, p0)));
            // Moves the centroid onto the plane x = 0, then projects it back onto the triangle's
            // plane. The resulting x is c.x * n.x * n.x: with c.x 0.05 and n.x 0.6 it is 0.018,
            // which the 0.01 test below rejects.
            const V3 q = Vector3Add(V3{0, c.y, c.z}, Vector3Scale(n, c.x * n.x));
            const float total = Vector3Dot(Vector3Cross(Vector3Subtract(p1, p0), Vector3Subtract(p2, p0)), n);
            u = v = 0.0f;
            if (total != 0.0f) {
                u = Vector3Dot(Vector3Cross(Vector3Subtract(q, p0), Vector3Subtract(p2, p0)), n) / total;
                v = Vector3Dot(Vector3Cross(Vector3Subtract(p1, p0), Vector3Subtract(q, p0)), n) / total;
            }
            if (u < 0.0f || v < 0.0f || u + v > 1.0f || std::fabs(mesh.InterpolatePosition(t, u, v).x) > 0.01f)
                continue;
        }
        // All bits set turns the region test off. With mInverse the triangles that fail the match
        // are the ones used.
        if (d.mRegionFlags != ~0u && pass.RegionMatch(word, c) == (d.mInverse != 0))
            continue;

        kept.clear();
        if (!d.mSelection.empty()) {
            if (d.mSelectAll) {
                for (const auto& [index, probability] : d.mSelection)
                    if (Zo::StdC::RandomFloat(*in.mRandomState) <= probability)
                        kept.push_back(index);
            } else {
                // One draw against cumulative values: with 0.25, 0.75 and 1.0, a draw of 0.5 picks
                // the second entry.
                const float r = Zo::StdC::RandomFloat(*in.mRandomState);
                for (const auto& [index, cumulative] : d.mSelection)
                    if (cumulative >= r) {
                        kept.push_back(index);
                        break;
                    }
            }
        } else if (d.mParticleIndex != -1) {
            kept.push_back(d.mParticleIndex);
        }
        for (int32_t index : kept) {
            SkinPaintParticleDescription* particle = in.mParticle ? in.mParticle(index) : nullptr;
            if (!particle)
                continue;
            const uint32_t particleSeed = Zo::StdC::NextLCGValue(*in.mRandomState);
            if (in.mSpawn)
                in.mSpawn(particle, t, u, v, particleSeed);
        }
        // Counted even when no particle was kept or spawned, and the flood below still claims the
        // space.
        --limit;
        ++placements;

        V3 average{0, 0, 0};
        if (pass.HasNormals(t))
            average = Normalise(Vector3Add(Vector3Add(pass.CornerNormal(t, 0), pass.CornerNormal(t, 1)), pass.CornerNormal(t, 2)));
        // Only the triangles the last flood marked need clearing.
        for (int32_t p : touched)
            visited[size_t(p)] = 0;
        touched.clear();
        stack.assign(1, t);
        const float spacing2 = d.mSpacing * d.mSpacing;
        while (!stack.empty()) {
            const int32_t p = stack.back();
            stack.pop_back();
            if (p < 0 || p >= T || visited[size_t(p)])
                continue;
            const V3 offset = Vector3Subtract(pass.Centroid(p), c);
            // A spacing of 0 covers nothing, not even the starting triangle. Rejected triangles
            // stay unvisited but push no neighbours, so the flood still ends.
            if (!(Vector3Dot(offset, offset) < spacing2))
                continue;
            // With mCover the flood stops where a corner normal turns more than about 72 degrees
            // from the starting triangle's average. A start without normals has a zero average and
            // covers nothing.
            if (d.mCover) {
                bool facing = pass.HasNormals(p);
                for (int32_t j = 0; j < 3 && facing; ++j)
                    facing = Vector3Dot(pass.CornerNormal(p, j), average) > 0.31f;
                if (!facing)
                    continue;
            }
            covered[size_t(p)] = 1;
            visited[size_t(p)] = 1;
            touched.push_back(p);
            if (hasTwins)
                for (int32_t j = 0; j < 3; ++j) {
                    // A twin is a corner index, so dividing by 3 gives its triangle: corner 14
                    // belongs to triangle 4. Negative means no neighbour.
                    const int32_t twin = mesh.mCornerTwin[size_t(3 * p + j)];
                    if (twin >= 0)
                        stack.push_back(twin / 3);
                }
        }
    }
    return placements;
}

} // namespace Skinner
