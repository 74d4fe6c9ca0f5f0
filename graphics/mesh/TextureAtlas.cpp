/*
 * Lays out the charts of several meshes in one shared atlas, either directly through BuildAtlas or
 * as a job that runs the same function. QueueAtlasJob puts the inputs into an AtlasJobData, whose
 * mesh references last until it is destroyed, and AtlasJobBody later stores the result there.
 * BuildAtlas cuts and projects charts mesh by mesh, collects them, and packs them together, with
 * PackRects when the packer property is 2 and with SkylinePacker otherwise. Charts find their
 * texture coordinates through vertex ranges, so the vertex weld has to wait until packing is done.
 */
#include "graphics/mesh/TextureAtlas.h"

#include "graphics/mesh/ChartBuilder.h"
#include "graphics/mesh/MeshTopology.h"
#include "graphics/mesh/MeshWelding.h"
#include "graphics/mesh/MeshYield.h"
#include "graphics/mesh/SkylinePacker.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IJobManager.h"
#include "app/kernel/render/MeshData.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/textures/RectanglePacker.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace {

// For a unit normal, a z below this lies within about 18 degrees of straight down.
constexpr float kDownward = -0.95f;
constexpr float kLargeDownwardArea = 30.0f;

uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

bool AtlasJobBody(cJob*, void* user)
{
    auto* data = static_cast<AtlasJobData*>(user);
    // Welding comes before the charts are built, so that triangles meeting at equal positions
    // share a position index by then.
    for (cMeshData* mesh : data->mMeshes)
        WeldPositions(*mesh);
    data->mResult = BuildAtlas(data->mMeshes, data->mThreshold, data->mWeights.empty() ? nullptr : &data->mWeights,
                               data->mTransforms.empty() ? nullptr : &data->mTransforms);
    return true;
}

// A rectangle side in packer units: rounded up, so that the chart's scaled extent stays
// inside its rectangle (rounding to the nearest unit let neighbours overlap by up to half a
// unit); at least one unit (the packer takes no empty rectangles); far-off values are held
// where they cannot fit.
// Whether a chart's measures are all numbers a packer can share room by.
bool ChartIsFinite(const ChartRecord& c, float area)
{
    if (!std::isfinite(area) || !std::isfinite(c.mUVArea))
        return false;
    // The difference is tested as well, because two finite ends can lie too far apart: -3e38 and
    // 3e38 would give an infinite width.
    for (int k = 0; k < 2; ++k)
        if (!std::isfinite(c.mUVMin[k]) || !std::isfinite(c.mUVMax[k]) || !std::isfinite(c.mUVMax[k] - c.mUVMin[k]))
            return false;
    for (const ChartPoint& point : c.mHull)
        if (!std::isfinite(point[0]) || !std::isfinite(point[1]))
            return false;
    return true;
}

// Gives a chart's vertices (0, 0), as charts no attempt placed get.
void ZeroChart(cMeshData* mesh, int32_t first, int32_t end)
{
    RefCountedArray uv = mesh->FindStreamArray(kUsageTexCoord, 1, kTypeVector2);
    for (int32_t v = first; v < end; ++v)
        if (v >= 0 && uint32_t(v) < uv.mCount && uv.mItemSize >= 8)
            std::memset(uv.At(size_t(v)), 0, 8);
}

int32_t Units(float value)
{
    if (!(value == value))
        return 1;
    // Limited to 2^30 before the cast, which would be undefined beyond the range of int32_t. A
    // side of 51.2 units takes 52.
    const float rounded = std::ceil(std::min(value, float(1 << 30)));
    return std::max(1, int32_t(rounded));
}

} // namespace

AtlasJobData::AtlasJobData(const std::vector<cMeshData*>& meshes, float threshold, const std::vector<float>* weights,
                           const std::vector<Transform>* transforms)
    : mMeshes(meshes), mThreshold(threshold)
{
    // The job may run after the caller has let go of the meshes, so they are held until the
    // destructor. Entries must not be null, which QueueAtlasJob checks first.
    for (cMeshData* mesh : mMeshes)
        mesh->AddRef();
    if (weights)
        mWeights = *weights;
    if (transforms)
        mTransforms = *transforms;
}

AtlasJobData::~AtlasJobData()
{
    for (cMeshData* mesh : mMeshes)
        mesh->Release();
}

bool QueueAtlasJob(const std::vector<cMeshData*>& meshes, float threshold, cJob** out, const std::vector<float>* weights,
                   const std::vector<Transform>* transforms)
{
    *out = nullptr;
    IJobManager* jobs = GetJobManager();
    if (!jobs)
        return false;
    for (cMeshData* mesh : meshes)
        if (!mesh)
            return false;
    // The job is created and filled in under this lock, so each return from here on has to unlock
    // first. *out stays null unless the job is complete.
    jobs->Lock();
    cJob* job = nullptr;
    if (!jobs->CreateJob(&job) || !job) {
        jobs->Unlock();
        return false;
    }
    // Weights and transforms are taken only when there is one per mesh.
    if (weights && weights->size() != meshes.size())
        weights = nullptr;
    if (transforms && transforms->size() != meshes.size())
        transforms = nullptr;
    auto* data = new (std::nothrow) AtlasJobData(meshes, threshold, weights, transforms);
    if (!data) {
        job->Release();
        jobs->Unlock();
        return false;
    }
    // This function's own reference, which keeps data alive during the hand-over and is given back
    // once the job is filled in.
    data->AddRef();
    job->mAttachment = data;
    job->mFunction = &AtlasJobBody;
    job->mUserData = data;
    job->mName = "texture atlas";
    job->mClassMask = kJobClassGeneral;
    data->Release();
    jobs->Unlock();
    *out = job;
    return true;
}

AtlasResult BuildAtlas(const std::vector<cMeshData*>& meshes, float threshold, const std::vector<float>* weights,
                       const std::vector<Transform>* transforms)
{
    AtlasResult result;
    const uint32_t mode = AppPropertyList().GetUInt32(kPropAtlasPacker);
    // A list longer than the meshes is accepted here and its extra entries are ignored; a shorter
    // one counts as not given, since it is indexed by mesh below.
    if (weights && weights->size() < meshes.size())
        weights = nullptr;
    if (transforms && transforms->size() < meshes.size())
        transforms = nullptr;

    // Charts live at stable addresses: the skyline packer keeps pointers to them.
    std::vector<std::unique_ptr<AtlasChart>> skyline;
    std::vector<RectChart> rects;
    float uvTotal = 0;
    for (size_t i = 0; i < meshes.size(); ++i) {
        ChartBuilder builder;
        builder.BuildCharts(meshes[i], threshold);
        MeshYield();
        builder.ProjectCharts(1, true, true);
        MeshYield();
        const float weight = weights ? (*weights)[i] : 1.0f;
        const Transform* transform = transforms ? &(*transforms)[i] : nullptr;
        for (ChartRecord& c : builder.Charts()) {
            ++result.mCharts;
            float area = c.mArea;
            // A scale of 2 makes the chart's real area 4 times as large, and its share of the
            // atlas grows with it.
            if (transform)
                area *= transform->mScale * transform->mScale;
            const float width = c.mUVMax[0] - c.mUVMin[0], height = c.mUVMax[1] - c.mUVMin[1];
            // A chart whose measures overflowed (far or broken positions) would leave the
            // shares of every other chart not a number: it takes no room and counts as one
            // no attempt placed.
            if (!ChartIsFinite(c, area)) {
                ZeroChart(meshes[i], c.mVertexStart, c.mVertexEnd);
                ++result.mUnplacedCharts;
                continue;
            }
            if (mode == 2) {
                RectChart r;
                r.mVertexStart = c.mVertexStart;
                r.mVertexEnd = c.mVertexEnd;
                // PackRects divides this by uvTotal, the sum of all mUVArea, so the share follows
                // the chart's area in texture space as well as its surface area.
                r.mWeight = area * c.mUVArea * (weights ? weight : 1.0f);
                r.mMesh = int32_t(i);
                std::copy(c.mUVMin, c.mUVMin + 2, r.mUVMin);
                std::copy(c.mUVMax, c.mUVMax + 2, r.mUVMax);
                r.mWidth = width;
                r.mHeight = height;
                rects.push_back(r);
                uvTotal += c.mUVArea;
                continue;
            }
            auto chart = std::make_unique<AtlasChart>();
            chart->mMesh = int32_t(i);
            chart->mVertexStart = c.mVertexStart;
            chart->mVertexEnd = c.mVertexEnd;
            chart->mSortKey = c.mUVArea;
            float nz = c.mNormal[2];
            if (transform && (transform->mFlags & Transform::kFlagRotation)) {
                const Matrix3& r = transform->mRotation;
                // The test below needs just the z component of the rotated normal, so only
                // elements 2, 5 and 8 of the matrix take part.
                nz = c.mNormal[0] * r[2] + c.mNormal[1] * r[5] + c.mNormal[2] * r[8];
            }
            // Large surfaces facing down get next to no room: mFixed makes Pack pass over the
            // chart and set its vertices to (0, 0). Its weight still enters the packer's total,
            // hence the tiny factor. The area is compared after the transform's scale, so 10 at
            // scale 2 counts as 40 and qualifies.
            if (nz < kDownward && area > kLargeDownwardArea) {
                chart->mWeight = 0.0001f * (weights ? weight : 1.0f);
                chart->mHull.assign(c.mHull.size(), ChartPoint{0, 0});
                chart->mWidth = width * 0.00001f;
                chart->mHeight = height * 0.00001f;
                chart->mFixed = true;
            } else {
                chart->mWeight = area * (weights ? weight : 1.0f);
                chart->mHull = std::move(c.mHull);
                chart->mWidth = width;
                chart->mHeight = height;
            }
            skyline.push_back(std::move(chart));
        }
        MeshYield();
    }

    if (mode == 2) {
        PackRects(meshes, rects, uvTotal, 512);
    } else {
        SkylinePacker packer;
        packer.SetMeshes(meshes);
        for (auto& chart : skyline)
            packer.AddChart(chart.get());
        MeshYield();
        // Any mode other than 2 arrives here as the placement rule: 0 for the lowest position, the
        // rest for least waste. Charts rejected above as not finite are already in the count.
        result.mUnplacedCharts += packer.Pack(mode);
    }
    for (cMeshData* mesh : meshes) {
        WeldVertices(*mesh);
        MeshYield();
    }
    return result;
}

bool PackRects(const std::vector<cMeshData*>& meshes, std::vector<RectChart>& charts, float uvTotal, int32_t size)
{
    float l = 0;
    for (RectChart& c : charts) {
        // A uvTotal of 0 makes the shares infinite or NaN; the test after the loop catches that
        // before a chart is moved.
        c.mWeightShare = c.mWeight / uvTotal;
        l += c.mWeightShare * c.mWidth * c.mHeight;
    }
    // Nothing to share out: the charts stay where they are.
    if (!(uvTotal > 0) || !(l > 0) || !std::isfinite(l))
        return false;
    // Heaviest first, by the bits of the weights, which order like the values as long as none is
    // negative.
    std::sort(charts.begin(), charts.end(),
              [](const RectChart& a, const RectChart& b) { return Bits(a.mWeight) > Bits(b.mWeight); });

    cRectanglePacker packer(size, size);
    for (int32_t n = 0; n < 90; ++n) {
        packer.Reset(size, size);
        // Squared scales are f * mWeightShare, so the boxes together cover f * l = 0.9 - n * 0.01
        // of the square, from 0.90 in the first pass down to 0.01 in the last. With l = 0.45, the
        // first pass has f = 2.
        const float f = (0.9f - float(n) * 0.01f) / l;
        bool fitted = true;
        for (RectChart& c : charts) {
            c.mScale = std::sqrt(f * c.mWeightShare);
            const float w = c.mUVMax[0] - c.mUVMin[0], h = c.mUVMax[1] - c.mUVMin[1];
            c.mNode = packer.Place(Units(float(size) * w * c.mScale), Units(float(size) * h * c.mScale));
            if (c.mNode < 0) {
                fitted = false;
                break;
            }
        }
        // Texture coordinates are untouched until a pass has fitted all charts, so a failed pass
        // needs no undoing; mScale and mNode are simply set again.
        if (!fitted)
            continue;
        for (const RectChart& c : charts) {
            if (c.mMesh < 0 || size_t(c.mMesh) >= meshes.size() || !meshes[size_t(c.mMesh)])
                continue;
            RefCountedArray uv = meshes[size_t(c.mMesh)]->FindStreamArray(kUsageTexCoord, 1, kTypeVector2);
            const cRectanglePacker::Node& node = packer.GetNode(c.mNode);
            const float x = float(node.mX0) / float(size), y = float(node.mY0) / float(size);
            for (int32_t v = c.mVertexStart; v < c.mVertexEnd; ++v) {
                if (v < 0 || uint32_t(v) >= uv.mCount || uv.mItemSize < 8)
                    continue;
                auto* t = reinterpret_cast<float*>(uv.At(size_t(v)));
                // The chart's minimum is not subtracted, so its coordinates have to start at 0 to
                // fall inside the rectangle. With size 512, a node at mX0 = 128 gives x = 0.25; at
                // scale 0.5 a coordinate of 0.2 becomes 1 - (0.1 + 0.25) = 0.65.
                t[0] = 1.0f - (c.mScale * t[0] + x);
                t[1] = -(c.mScale * t[1] + y);
            }
        }
        return true;
    }
    return false;
}
