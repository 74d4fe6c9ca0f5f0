// Drawing a model world for one pass: culling the scene models against the pass's viewer
// (tags, frustum, horizon, occluder spheres), levels of detail, the opaque and blended lists,
// and each list's draw through the models' mesh instances; the world's occluder spheres and
// colour kinds.

#include "graphics/world/models/ModelWorld.h"

#include "graphics/core/maths/Vector.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/PropertyList.h"
#include "compat/d3d9/d3d9types.h"
#include "graphics/core/renderer/RenderLayer.h"
#include "graphics/lighting/ILightingEnvironment.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/world/Frustum.h"
#include "graphics/core/renderer/RenderHelpers.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/world/Viewer.h"
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <algorithm>
#include <cmath>

namespace {

namespace g = tz::graphics;

constexpr uint32_t kPropDrawModels = 5;       // bool
constexpr uint32_t kPropQuality = 11;         // int
constexpr uint32_t kPropDistanceScale = 39;   // float
constexpr uint32_t kPropAlphaCutoff = 56;     // float
constexpr uint32_t kPropFrustumGrowth = 0x013D7382; // float
constexpr uint32_t kCompareLessEqual = 4;
constexpr uint32_t kCompareAlways = 8;
constexpr uint32_t kBlendSourceAlpha = 5;
constexpr uint32_t kBlendInverseSourceAlpha = 6;
// The low 30 bits of a slot's state, which link a free slot to the next free one. With all of them
// set the value means that there is no slot, as the list's end or as an empty first index.
constexpr uint32_t kNoSlot = 0x3FFFFFFF;
constexpr uint32_t kSlotFree = 0x80000000u;
// Marks the last slot of the array; it is kept when that slot is freed and used again.
constexpr uint32_t kSlotHighest = 0x40000000u;
// Occluders whose radius is no more than a tenth of their distance are ignored: one of radius 5 at
// distance 60 has a sine of about 0.083.
constexpr float kMinConeSine = 0.1f;


// The value of shader-data id 514: a colour kind and its colour.
struct KindColourRecord
{
    // Matches no kind in ordinary use, so the first coloured model of a list counts as a change.
    uint32_t kind = 0xFFFFFFFFu;
    float colour[4] = {};
};

bool SameColour(const float a[4], const float b[4])
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

// Stores the colour in the cache and sets id to it, forced when the content changed.
void SetColourCache(uint32_t id, float cache[4], const float colour[4])
{
    // Compared before the copy overwrites the old colour. The shader data gets the cache's
    // address, which is the same each time, so the change has to be passed on as a flag. The cache
    // must outlive the draws that use it.
    const bool changed = !SameColour(cache, colour);
    std::copy(colour, colour + 4, cache);
    SetShaderData(id, cache, changed);
}

} // namespace

// The world as a render layer: Render with the frame's viewers and its statistics as the
// draw argument; the reference count is the world's.
class cModelWorld::cLayer final : public IRenderLayer
{
public:
    explicit cLayer(cModelWorld* world) : mWorld(world) {}
    int32_t AddRef() override { return mWorld->AddRef(); }
    int32_t Release() override { return mWorld->Release(); }
    void Render(uint32_t flags, uint32_t, IViewer* const* viewers, FrameStatistics* statistics) override
    {
        mWorld->Render(flags, viewers, statistics);
    }

private:
    cModelWorld* mWorld;
};

IRenderLayer* cModelWorld::GetRenderLayer()
{
    // Made on the first call and returned again on later ones. No reference is added for the
    // caller.
    if (!mLayer)
        mLayer = new cLayer(this);
    return mLayer;
}

// The layer's own Release only counts down the world's references, so it never frees the layer;
// that takes this call.
void cModelWorld::DeleteLayer(cLayer* layer) { delete layer; }

void cModelWorld::Render(uint32_t flags, IViewer* const* viewers, void* drawArgument)
{
    if (mEnabled)
        RenderWhetherEnabled(flags, viewers, drawArgument);
}

void cModelWorld::RenderWhetherEnabled(uint32_t flags, IViewer* const* viewers, void* drawArgument)
{
    if (!AppPropertyList().GetBool(kPropDrawModels))
        return;
    // The low byte holds the pass, so it cannot be negative and only the upper end needs a check.
    const int32_t passIndex = int32_t(flags & 0xFF);
    if (passIndex >= kPassCount)
        return;
    const ModelWorldPass& pass = mPasses[size_t(passIndex)];
    if (pass.viewerIndex < 0 || pass.viewerIndex >= kRenderViewers || !viewers || !viewers[pass.viewerIndex])
        return;
    auto* viewer = dynamic_cast<cViewer*>(viewers[pass.viewerIndex]);
    if (!viewer)
        return;
    // Flags that carry none of these step bits ask for all of them: a plain 3 becomes 0x7F03.
    if ((flags & 0x7F00) == 0)
        flags |= 0x7F00;
    // Channels changed after the frame's update (a creature posed later in the frame).
    ApplyMarkedMorphWeights();
    // The draw lists belong to the world, not to a pass. A call that draws without gathering uses
    // what the last gather left, whichever pass that was for.
    if ((flags & kRenderGather) != 0)
        GatherModels(flags, viewer, passIndex);
    // BeginUpdate is reached only when something is to be drawn. Once it succeeds, the code must
    // run on to EndUpdate, so no return may be put between them.
    if ((flags & (kRenderOpaque | kRenderBlended)) == 0 || !viewer->BeginUpdate())
        return;
    if ((flags & kRenderStates) != 0) {
        ApplyDepthBias(int32_t(pass.depthBias));
        g::SetRenderState(D3DRS_ZFUNC, kCompareLessEqual);
        g::SetRenderState(D3DRS_ZWRITEENABLE, 1);
        g::SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        g::SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        g::SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
        g::RequestTexture(0, nullptr);
        static const float kWhite[4] = {1, 1, 1, 1};
        SetStateColor(kWhite);
        // DispatchModels sets 514 and 524 only for models whose state asks for them; these nulls
        // keep the others from starting with values of earlier drawing.
        for (uint32_t id : {514u, 524u, 528u, 3u, 4u})
            SetShaderData(id, nullptr);
    }
    if (pass.object)
        pass.object->Prepare(viewer);
    // The opaque list goes first, since blending mixes a model with what is already in the target.
    if ((flags & kRenderOpaque) != 0 && !mDrawLists[0].empty())
        DispatchModels(0, flags, drawArgument, viewer);
    if ((flags & kRenderBlended) != 0 && !mDrawLists[1].empty())
        DispatchModels(1, flags, drawArgument, viewer);
    viewer->EndUpdate();
    // Drawing the blended list leaves blending on, so it is switched off for whatever is drawn
    // next.
    if ((flags & kRenderStates) != 0)
        g::SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
}

void cModelWorld::BuildOccluderCones(const float camera[3])
{
    // Slots below mOccluderFirst are all free. With no occluders it is kNoSlot, which is beyond
    // the array, and the loop does not run.
    for (uint32_t i = mOccluderFirst; i < mOccluders.size(); ++i) {
        const OccluderSphere& sphere = mOccluders[i];
        if ((sphere.state & kSlotFree) != 0)
            continue;
        const float v[3] = {sphere.centre[0] - camera[0], sphere.centre[1] - camera[1], sphere.centre[2] - camera[2]};
        const float d = Vector3Length(v);
        OccluderCone cone;
        if (d > sphere.radius) {
            // The cone from the camera that just touches the sphere. Radius 3 at distance 5 gives
            // a sine of 0.6, a cosine of 0.8 and a near distance of 4, where the cone meets the
            // sphere.
            cone.sine = sphere.radius / d;
            if (cone.sine <= kMinConeSine)
                continue;
            for (int j = 0; j < 3; ++j)
                cone.axis[j] = v[j] / d;
            cone.cosine = std::sqrt(1.0f - cone.sine * cone.sine);
        } else {
            // The camera is in or on the sphere, so the cone opens to a half space with near
            // distance 0. The small term below avoids a division by 0 when the camera is at the
            // centre.
            cone.sine = 1.0f;
            cone.cosine = 0.0f;
            for (int j = 0; j < 3; ++j)
                cone.axis[j] = v[j] / (d + 1e-6f);
        }
        cone.nearDistance = d * cone.cosine;
        mCones.push_back(cone);
    }
    // Widest first, so that GatherModels can stop at the first cone too narrow for a model.
    std::stable_sort(mCones.begin(), mCones.end(),
                     [](const OccluderCone& a, const OccluderCone& b) { return a.sine > b.sine; });
}

void cModelWorld::GatherModels(uint32_t flags, cViewer* viewer, int32_t passIndex)
{
    const ModelWorldPass& pass = mPasses[size_t(passIndex)];
    mCandidateRecords.clear();
    mDrawLists[0].clear();
    mDrawLists[1].clear();
    mCones.clear();
    Transform cameraTransform;
    viewer->GetCameraTransform(cameraTransform);
    const float* camera = cameraTransform.mPosition;
    const bool writeDistances = (flags & kRenderDistances) != 0;
    const bool singleList = (flags & kRenderSingleList) != 0;
    const cDirectPropertyList& app = AppPropertyList();
    const int32_t quality = int32_t(app.GetUInt32(kPropQuality));
    const float distanceScale = app.GetFloat(kPropDistanceScale) * mLodScale;
    const float alphaCutoff = app.GetFloat(kPropAlphaCutoff);

    if (quality > 2 && (flags & kRenderOccluders) != 0)
        BuildOccluderCones(camera);

    cFrustum frustum;
    frustum.SetFromMatrix(viewer->GetViewProjection());
    float growth = 0.0f;
    if (cPropertyList::GetFloat(&app, kPropFrustumGrowth, growth))
        frustum.ExpandPlanes(growth);

    // The grid narrows the search to what the frustum may hold; without it the whole scene is
    // walked. Models that the query does not return get no new cameraDistance in this call.
    if (mGrid.GetLevelCount() > 0 && quality >= 2) {
        // Room for all objects of the grid, so the query is not cut short; at least one element is
        // kept when the grid is empty.
        mCandidates.resize(size_t(std::max(mGrid.GetObjectCount(), 1)));
        const int32_t found = mGrid.QueryFrustum(frustum, int32_t(mCandidates.size()), mCandidates.data());
        for (int32_t i = 0; i < found; ++i)
            if (ModelRecord* r = ModelRecords::ModelAtIndex(mCandidates[size_t(i)]))
                mCandidateRecords.push_back(r);
    } else {
        // The scene is a ring with mScene as its head, which is not a model, so the walk ends on
        // coming back to it.
        for (ModelRecord* r = mScene.next; r != &mScene; r = r->next)
            mCandidateRecords.push_back(r);
    }

    for (ModelRecord* record : mCandidateRecords) {
        ModelRecord& r = *record;
        // One shared tag is enough to be included, and an include mask of 0 admits all models. One
        // shared tag with the exclude mask is enough to be left out.
        bool visible = (r.state & kModelVisible) != 0 && (pass.includeTags == 0 || (r.tags & pass.includeTags) != 0) &&
                       (r.tags & pass.excludeTags) == 0;
        const float* centre = r.transform.mPosition;
        const float radius = r.transform.mScale * r.radius;
        if (quality > 0 && visible)
            visible = (frustum.ClassifySphere(centre, radius, 0) & cFrustum::kOutsideBit) == 0;
        // Worked out for hidden models too, because the camera distance is stored for them as
        // well.
        const float toCentre[3] = {centre[0] - camera[0], centre[1] - camera[1], centre[2] - camera[2]};
        const float dist = Vector3Length(toCentre);

        // Hides models beyond the curve of a sphere of radius mHorizonRadius; a radius of 0 turns
        // the test off. e tells how far the camera stands above the model's own ground plane, and
        // limit how far below it may be.
        if (visible && mHorizonRadius != 0.0f && (r.state & kModelNoHorizon) == 0) {
            const float R = mHorizonRadius;
            float limit = 0.0f;
            float e = 0.0f;
            if ((r.state & kModelHorizonAxis) != 0) {
                // These models use an axis from their own rotation as the upward direction and
                // their scaled top as the height. With R = 40 and M = 30 the root is 50, so limit
                // is 0.6 times the distance.
                const float M = r.boundsMax[2] * r.transform.mScale;
                limit = dist * M / std::sqrt(R * R + M * M);
                const float qp[3] = {camera[0] - centre[0], camera[1] - centre[1], camera[2] - centre[2]};
                e = Vector3Dot(qp, &r.transform.mRotation.m[6]);
            } else {
                const float lengthP = Vector3Length(centre);
                const float lengthQ = Vector3Length(camera);
                float q[3] = {camera[0], camera[1], camera[2]};
                // A camera nearer the origin than the model is moved out to the model's distance,
                // in the same direction. One at the origin has no direction and stays there.
                if (lengthQ < lengthP && lengthQ > 0.0f)
                    for (float& c : q)
                        c *= lengthP / lengthQ;
                const float twoR = 2.0f * radius;
                // The direction here is the model's position seen from the origin, at its full
                // length, so limit carries lengthP as a factor to match e.
                limit = lengthP * twoR * dist / std::sqrt(twoR * twoR + R * R);
                const float qp[3] = {q[0] - centre[0], q[1] - centre[1], q[2] - centre[2]};
                e = Vector3Dot(centre, qp);
            }
            // A larger model has a larger limit and so stays visible further behind the curve.
            if (e < -limit)
                visible = false;
        }

        if (visible && !mCones.empty() && dist > 0.0f) {
            const float size = r.radius / dist;
            for (const OccluderCone& cone : mCones) {
                // The cones are sorted by falling sine, so the ones after this are no wider and
                // cannot hide the model either.
                if (!(size < cone.sine))
                    break;
                // A model whose centre is no farther than the touching circle is not taken to be
                // behind the sphere.
                if (dist <= cone.nearDistance)
                    continue;
                // The model is hidden when its whole sphere fits in the cone: k * sine - p *
                // cosine >= radius, with k along the axis and p across it. For a sine of 0.6, a
                // cosine of 0.8, k = 10 and radius 2, n is 4: p = 5 gives 4 and is hidden, p = 6
                // gives 4.8 and is not.
                const float k = Vector3Dot(toCentre, cone.axis);
                const float n = k * cone.sine - radius;
                // The squares save a root but lose the sign, so n has to be tested on its own
                // first.
                if (n >= 0.0f && n * n >= (Vector3Dot(toCentre, toCentre) - k * k) * cone.cosine * cone.cosine) {
                    visible = false;
                    break;
                }
            }
        }

        // Done before hidden models are skipped; the frame number and the level of detail below
        // are updated for visible ones only.
        if (writeDistances)
            r.cameraDistance = dist * distanceScale;
        if (!visible)
            continue;
        if (writeDistances) {
            r.lastSeenFrame = g::link::FrameCounter();
            if (r.lodDistances && r.transform.mScale != 0.0f) {
                // Dividing by the scale makes a model of twice the size change its level at twice
                // the distance.
                const float t = r.cameraDistance / r.transform.mScale;
                // Entry i is the border between levels i and i + 1, so maxLod entries are needed.
                // With borders 10 and 20 and t = 15, both level 0 and level 2 move to 1. A t
                // exactly on a border keeps the present level.
                while (r.lod > 0 && r.lodDistances[r.lod - 1] > t)
                    --r.lod;
                while (r.lod < r.maxLod && t > r.lodDistances[r.lod])
                    ++r.lod;
            }
        }
        // A level without a mesh is not replaced by a neighbouring one: the model is left out of
        // the lists.
        cModelInstance* mesh = r.lod < 4 ? r.meshes[r.lod] : nullptr;
        if (r.lod == 0 && (r.state & kModelAlternativeMesh) != 0 && r.meshes[5])
            mesh = r.meshes[5];
        if (!mesh)
            continue;
        const Transform& offset = r.localOffset;
        // An offset that changes nothing is skipped, which saves the combination for such models.
        if (offset.mScale != 1.0f || (offset.mFlags & (Transform::kFlagRotation | Transform::kFlagPosition)) != 0) {
            Transform combined;
            combined.Copy(r.transform);
            combined.ConcatChild(offset);
            mesh->transform.Assign(combined);
        } else {
            mesh->transform.Assign(r.transform);
        }
        const ModelDrawEntry entry{&r, dist, mesh};
        // Here everything shares the first list, including see-through models that the alpha
        // cutoff below would drop.
        if (singleList)
            mDrawLists[0].push_back(entry);
        else if ((r.state & (kModelColour | kModelTint)) != 0 && r.colour[3] < 1.0f) {
            // A model at or below the cutoff goes into neither list, as it would hardly show.
            if (r.colour[3] > alphaCutoff)
                mDrawLists[1].push_back(entry);
        } else if ((mesh->flags & 0x2) != 0 || (r.state & kModelAlwaysBlended) != 0)
            mDrawLists[1].push_back(entry);
        else
            mDrawLists[0].push_back(entry);
    }
    // Counts the models examined, before any of the tests above.
    mStatistics[0] = int32_t(mCandidateRecords.size());
}

void cModelWorld::DispatchModels(int32_t listIndex, uint32_t flags, void* drawArgument, cViewer* viewer)
{
    std::vector<ModelDrawEntry>& list = mDrawLists[listIndex];
    float distances[4];
    viewer->GetDistances(distances);
    // Per-call caches: the values shader data points at while the list is drawn.
    KindColourRecord kindRecord;
    // Values that no colour of 0 or more can equal, so the first colour set through each cache is
    // forced.
    float colourCache[4] = {-1, -1, -1, -1};
    float tintCache[4] = {-1, -1, -1, -1};
    float fadeCache[4] = {-1, -1, -1, -1};
    uint8_t tintByte = 0;
    // A band lies between 0 and 4, so this start value makes the first model's band count as
    // changed.
    uint8_t band = 0xFF;
    mDrawn[listIndex] = 0;

    if ((flags & kRenderStates) != 0) {
        if (listIndex == 0) {
            g::SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        } else {
            g::SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
            g::SetRenderState(D3DRS_SRCBLEND, kBlendSourceAlpha);
            g::SetRenderState(D3DRS_DESTBLEND, kBlendInverseSourceAlpha);
        }
        g::SetRenderState(D3DRS_ALPHATESTENABLE, 0);
        g::SetRenderState(D3DRS_ALPHAFUNC, kCompareAlways);
    }
    // Near to far lets the depth test reject covered pixels early; far to near is what blending
    // needs for a right result. Equal distances keep the order of the gather.
    if ((flags & kRenderUnsorted) == 0) {
        if (listIndex == 0)
            std::stable_sort(list.begin(), list.end(),
                             [](const ModelDrawEntry& a, const ModelDrawEntry& b) { return a.distance < b.distance; });
        else
            std::stable_sort(list.begin(), list.end(),
                             [](const ModelDrawEntry& a, const ModelDrawEntry& b) { return a.distance > b.distance; });
    }

    for (const ModelDrawEntry& entry : list) {
        const ModelRecord& r = *entry.record;
        // Must be matched by the pop after the mesh's draw, so nothing between them may leave the
        // loop body early.
        PushShaderDataScope("cModelWorld::DispatchModels");
        if ((r.state & kModelColourByKind) != 0) {
            const bool kindChanged = kindRecord.kind != r.colourKind;
            kindRecord.kind = r.colourKind;
            GetKindColour(r.colourKind, kindRecord.colour);
            SetShaderData(514, &kindRecord, kindChanged);
        }
        // The tint wins if a model has both bits. Its alpha is replaced by 1 here.
        if ((r.state & kModelTint) != 0) {
            const float tint[4] = {r.colour[0], r.colour[1], r.colour[2], 1.0f};
            SetShaderData(536, &tintByte);
            SetColourCache(558, tintCache, tint);
            // In the blended list the model's alpha travels apart from the tint, as a white colour
            // with that alpha.
            if (listIndex == 1) {
                const float fade[4] = {1, 1, 1, r.colour[3]};
                SetColourCache(524, fadeCache, fade);
            }
        } else if ((r.state & kModelColour) != 0) {
            SetColourCache(524, colourCache, r.colour);
        }
        // The band is the number of the viewer's four distances that the model lies beyond: for
        // 10, 20, 40 and 80, a model at 25 is in band 2.
        uint8_t entryBand = 0;
        for (float d : distances)
            entryBand = uint8_t(entryBand + (d < entry.distance ? 1 : 0));
        const bool bandChanged = entryBand != band;
        band = entryBand;
        SetShaderData(567, &band, bandChanged);
        if (r.lighting) {
            // When set, the lighting pointer must lead to at least two pointers.
            void* const* values = static_cast<void* const*>(r.lighting);
            SetShaderData(537, values[0]);
            SetShaderData(599, values[1]);
        }
        const int32_t drawn = entry.mesh->Dispatch(drawArgument, r.materialOverride, nullptr);
        PopShaderDataScope("cModelWorld::DispatchModels");
        // Added to without being reset here, while mDrawn starts from 0 in each call.
        mStatistics[3] += drawn;
        ++mDrawn[listIndex];
    }
}

void cModelWorld::GetKindColour(uint32_t kind, float out[4]) const
{
    // The world's own table comes first; the fixed colours below serve only kinds beyond its end.
    if (kind < mKindColours.size()) {
        const std::array<float, 4>& c = mKindColours[kind];
        // The fourth number is the share of the pulse: 0 leaves the colour as it is, 1 multiplies
        // it by the pulse in full. For 0.8 with a pulse of 0.5 and a share of 0.5, the result is
        // 0.8 * 0.75 = 0.6.
        for (int i = 0; i < 3; ++i)
            out[i] = c[size_t(i)] * (1.0f + (mPulseColour[i] - 1.0f) * c[3]);
        out[3] = 1.0f;
        return;
    }
    const auto set = [out](float r, float g, float b, float a) {
        out[0] = r;
        out[1] = g;
        out[2] = b;
        out[3] = a;
    };
    switch (kind) {
    case 1:
    case 12: set(1, 0, 0, 1); break;
    case 2:
    case 3: std::copy(mPulseColour, mPulseColour + 4, out); break;
    case 4: set(0, 0.5f, 1, 1); break;
    case 5:
    case 8: set(0.8f, 0.8f, 1.1f, 1); break;
    case 9: set(0.9f, 0.9f, 1, 1); break;
    case 11: set(1, 0.5f, 0, 0.75f); break;
    default: set(1, 1, 1, 1); break;
    }
}

// The returned index is the occluder's handle for SetOccluder and RemoveOccluder. It stays good
// because slots are never moved or erased.
int32_t cModelWorld::AddOccluder(float x, float y, float z, float radius)
{
    uint32_t index;
    if (mOccluderFree != kNoSlot) {
        index = mOccluderFree;
        OccluderSphere& slot = mOccluders[index];
        // The freed slot's low bits lead to the next free one, so they must be read before the
        // line below wipes them along with the free bit.
        mOccluderFree = slot.state & kNoSlot;
        slot.state &= kSlotHighest;
    } else {
        index = uint32_t(mOccluders.size());
        // The slot that was last gives up its mark to the new one.
        if (!mOccluders.empty())
            mOccluders.back().state &= ~kSlotHighest;
        mOccluders.push_back({});
        mOccluders.back().state = kSlotHighest;
    }
    OccluderSphere& slot = mOccluders[index];
    slot.centre[0] = x;
    slot.centre[1] = y;
    slot.centre[2] = z;
    slot.radius = radius;
    // kNoSlot is greater than any index in use, so the first occluder added after all were removed
    // lowers it too.
    if (index < mOccluderFirst)
        mOccluderFirst = index;
    return int32_t(index);
}

void cModelWorld::SetOccluder(int32_t index, const float centre[3], float radius)
{
    if (index < 0 || size_t(index) >= mOccluders.size() || (mOccluders[size_t(index)].state & kSlotFree) != 0)
        return;
    OccluderSphere& slot = mOccluders[size_t(index)];
    std::copy(centre, centre + 3, slot.centre);
    slot.radius = radius;
}

void cModelWorld::RemoveOccluder(int32_t index)
{
    // A slot already free is refused, as freeing it again would link it to itself and the free
    // list would never end.
    if (index < 0 || size_t(index) >= mOccluders.size() || (mOccluders[size_t(index)].state & kSlotFree) != 0)
        return;
    OccluderSphere& slot = mOccluders[size_t(index)];
    // The newest free slot leads the list. After 2 and then 0 are removed, slot 0 links to 2, and
    // AddOccluder hands out 0 first, then 2.
    slot.state = kSlotFree | (slot.state & kSlotHighest) | mOccluderFree;
    mOccluderFree = uint32_t(index);
    if (uint32_t(index) == mOccluderFirst) {
        // Slots below the first used one are free already, so the search starts just after it;
        // kNoSlot remains if none is found.
        mOccluderFirst = kNoSlot;
        for (size_t i = size_t(index) + 1; i < mOccluders.size(); ++i)
            if ((mOccluders[i].state & kSlotFree) == 0) {
                mOccluderFirst = uint32_t(i);
                break;
            }
    }
}
