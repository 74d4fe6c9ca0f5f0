/*
 * Spreads placements over a shape, adjusts their size, rotation, colour and height by curves and
 * maps, and streams them as vertices into a particle set. Attach gathers maps and surfaces and
 * decides by flags what Start does: create a draw set, or only work out the target count. The set
 * is switched on only once mEmitted equals mTarget. With kChildDraws the parent owns the set, and
 * its children's pending placements are streamed through the parent's kernel and layout.
 * AttachDrawing has to come before a set can be created, and SetTransforms before maps are tested
 * in local space.
 */
#include "effects/components/Distribute.h"

#include "effects/ComponentRegistry.h"
#include "effects/IMapInfo.h"
#include "effects/components/EffectSlotsMessage.h"
#include "effects/core/EffectParams.h"
#include "effects/world/EffectsWorld.h"
#include "effects/core/EffectCollection.h"
#include "effects/core/EffectDescriptionParser.h"
#include "effects/core/EffectMaths.h"
#include "app/kernel/assets/RandomHelpers.h"
#include "Core/AxlKernel/time/RandomFloat.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Plexa
{

namespace
{

// One kernel for each vertex kind, indexed by mParticleKind. A slot is null until it is filled
// through DistributeKernels, and streaming skips a null slot.
DistributeKernel gKernels[kDistributeKernelSlots] = {};

// Rotation values: the variations of pitch, roll and heading, then their bases.
enum eRotationValue
{
    kPitchVariation = 0,
    kRollVariation = 1,
    kHeadingVariation = 2,
    kPitchBase = 3,
    kRollBase = 4,
    kHeadingBase = 5,
};

// Hands a child's kernel parts of the block reserved from the real sink; when the block is
// used up it reserves the rest of the total again, and stops for good once the real sink
// grants nothing.
class cForwardingSink final : public IParticleVertexSink
{
public:
    // Asks for the whole total at once. If 1000 are wanted and 600 granted, 600 are left to hand
    // out and 400 wait in mUnreserved.
    cForwardingSink(IParticleVertexSink& real, uint32_t total) : mReal(real)
    {
        void* memory = nullptr;
        const uint32_t granted = total > 0 ? real.ReserveVertices(total, &memory, &mStride) : 0;
        Take(granted, memory);
        mUnreserved = total - granted;
    }

    uint32_t ReserveVertices(uint32_t count, void** vertices, uint32_t* stride) override
    {
        // Reserves again only when the block is fully handed out, and flushes first so the
        // finished vertices go out before the sink gives new memory. A request for zero vertices
        // does not trigger this.
        if (mLeft == 0 && count > 0 && mUnreserved > 0 && !mExhausted) {
            mReal.Flush();
            void* memory = nullptr;
            const uint32_t granted = mReal.ReserveVertices(mUnreserved, &memory, &mStride);
            Take(granted, memory);
            mUnreserved -= granted;
        }
        // The grant can be smaller than the request: with 600 left, a request for 700 gets 600,
        // and the next request opens a new block. Kernels have to write only what they were
        // granted.
        const uint32_t n = std::min(count, mLeft);
        *vertices = mNext;
        *stride = mStride;
        // The stride counts 4-byte words, so 10 vertices of stride 6 move the pointer by 240
        // bytes.
        if (mNext)
            mNext += size_t(n) * mStride * 4;
        mLeft -= n;
        return n;
    }
    bool ReserveIndexed(uint32_t, void**, uint32_t*, uint32_t, uint16_t**) override { return false; }
    // Does nothing, so one child's kernel cannot flush a block that the next child still fills.
    // StreamChildren flushes the real sink at the end.
    void Flush() override {}

private:
    void Take(uint32_t granted, void* memory)
    {
        // An empty grant ends the stream: mLeft stays 0 and mExhausted bars any further request to
        // the real sink.
        if (granted == 0 || !memory) {
            mExhausted = true;
            mLeft = 0;
            return;
        }
        mNext = static_cast<uint8_t*>(memory);
        mLeft = granted;
    }

    IParticleVertexSink& mReal;
    uint8_t* mNext = nullptr;
    uint32_t mLeft = 0;
    uint32_t mStride = 0;
    uint32_t mUnreserved = 0;
    bool mExhausted = false;
};

} // namespace

DistributeKernel* DistributeKernels()
{
    return gKernels;
}

// Only transform and index are set; the colour keeps the default of a new Placement.
Placement MakePlacement(const Transform& transform, int32_t index)
{
    Placement p;
    p.mTransform.Copy(transform);
    p.mIndex = index;
    return p;
}

void CopyPlacement(Placement& to, const Placement& from)
{
    to.mTransform.Copy(from.mTransform);
    std::copy(from.mColor, from.mColor + 4, to.mColor);
    to.mIndex = from.mIndex;
}

cDistribute::cDistribute(const DistributeDescription* description, int32_t creationValue)
    : mDescription(description), mCreationValue(creationValue)
{
}

// Setting three null maps releases the ones held. The parameters are owned outright and deleted,
// while the shapes are shared and only released.
cDistribute::~cDistribute()
{
    SetMaps(nullptr, nullptr, nullptr);
    delete mParams;
    if (mSourceShape)
        mSourceShape->Release();
    if (mOwnShape)
        mOwnShape->Release();
}

void cDistribute::Attach(cEffectsWorld* world, cEffectsManager* resources, const EffectParams*)
{
    mWorldHost = cWorldComponentHost(world, resources);
    if (world)
        mSettings = world->GetSettings();
    if (!mDescription)
        return;
    const DistributeDescription& d = *mDescription;
    mValueRange[0] = d.mValueRange[0];
    mValueRange[1] = d.mValueRange[1];
    for (float& size : mSize)
        size = d.mValue4;
    IComponentHost& host = Host();
    IMapInfo* maps[3] = {nullptr, nullptr, nullptr};
    const uint64_t keys[3] = {d.mMapEmitKey, d.mMapColorKey, d.mMapPinKey};
    for (int k = 0; k < 3; ++k)
        if (keys[k] != kNoResource)
            maps[k] = host.GetMap(keys[k]);
    // SetMaps takes its own references, so those from GetMap can be released in the loop below
    // while the maps stay alive.
    SetMaps(maps[0], maps[1], maps[2]);
    static constexpr uint32_t kWorldSpace[3] = {kMapsInParentSpace, kColorAtStored, kPinAtStored};
    for (int k = 0; k < 3; ++k) {
        if (!maps[k])
            continue;
        maps[k]->BeginUse();
        // A flagged emission map is reached through the parent transform; flagged colour and pin
        // maps are sampled at the position as it stands, without the way back to local space.
        if (maps[k]->GetFlag())
            mFlags |= kWorldSpace[k];
        maps[k]->Release(); // SetMaps holds its own
    }
    // Read again after BeginUse, so that MapVersionChanged compares with the value current at this
    // point.
    if (mSurfaceMap)
        mStoredMapValue = mSurfaceMap->GetExtraMemory();
    mAttachments.clear();
    if (resources && !d.mSurfaces.empty()) {
        int32_t shared = 0, perInstance = 0;
        BuildSurfaceBindings(*resources, d.mSurfaces, mAttachments, &shared, &perInstance, nullptr);
        // The counts are raised to at least 0 before use, because a negative one would turn into a
        // huge size.
        mAttachmentShared.assign(size_t(std::max(shared, 0)), 0);
        mAttachmentPerInstanceSize = std::max(perInstance, 0);
    }
    mFlags |= kVisible;
    // A description with a child index only counts at Start; its draw set is made later, by
    // UpdateChildren. One without a child gets its set at Start if its flags ask for models or
    // listed draw resources.
    mFlags = d.mChildIndex < 0 ? mFlags & ~uint32_t(kCountAtStart) : mFlags | kCountAtStart;
    const bool draws = d.mChildIndex < 0 && (d.mFlags & (kDrawModels | kListDrawResources)) != 0;
    mFlags = draws ? mFlags | kDrawSetAtStart : mFlags & ~uint32_t(kDrawSetAtStart);
}

void cDistribute::AttachDrawing(IEffectsDraw* draw, const EffectViewData* view)
{
    mDraw = draw;
    mView = view;
}

void cDistribute::SetMaps(IMapInfo* surface, IMapInfo* colour, IMapInfo* pin)
{
    // The new map gains its reference before the old one loses its own, so setting the map already
    // held cannot destroy it.
    auto hold = [](IMapInfo*& slot, IMapInfo* map) {
        if (map)
            map->AddRef();
        if (slot)
            slot->Release();
        slot = map;
    };
    hold(mSurfaceMap, surface);
    hold(mColorMap, colour);
    hold(mPinMap, pin);
    if (mSurfaceMap)
        mStoredMapValue = mSurfaceMap->GetExtraMemory();
}

// Halves round away from zero: a count of 5 at scale 0.5 is 2.5 and gives 3.
int32_t cDistribute::EmitTarget() const
{
    return int32_t(std::lround(double(mDescription->mEmitCount) * double(mEmitScale)));
}

void cDistribute::SetSetActive(bool active)
{
    if (!mDraw || mDrawSet < 0)
        return;
    // A handle belongs to either the model or the texture sets, and kModelSet tells which, so the
    // flag must not change while a set exists.
    if (mFlags & kModelSet)
        mDraw->SetModelParticleSetActive(mDrawSet, active);
    else
        mDraw->SetTextureParticleSetActive(mDrawSet, active);
}

void cDistribute::Start(int32_t)
{
    if ((mFlags & kRunning) || !mDescription)
        return;
    // Set before CreateDrawSet, which looks at kRunning to decide whether the set may be active at
    // once.
    mFlags |= kRunning;
    if (mFlags & kDrawSetAtStart)
        CreateDrawSet();
    else if ((mFlags & kCountAtStart) || mDescription->mMessageId != 0)
        mTarget = EmitTarget();
}

void cDistribute::Stop(int32_t value)
{
    if (!(mFlags & kRunning))
        return;
    mFlags &= ~uint32_t(kRunning);
    for (cComponentRef& child : mChildren)
        if (child.Get())
            child->Stop(value);
    // Children of type 0 are dropped; those of other types stay in the list, stopped, for the next
    // Start.
    if (mDescription && mDescription->mChildType == 0)
        mChildren.clear();
    mFlags &= ~uint32_t(kChildrenComplete);
    // Has to come before mPending is emptied: pending placements also count when it decides
    // whether to send the message.
    ClearPlacements(0);
    ReleaseDrawSet();
    mPending.clear();
}

void cDistribute::SetTransforms(const Transform& placement, const Transform& parent)
{
    // The two transforms are kept apart because maps may lie in either space: a point goes from
    // local space through mPlacement and then mParent, and back in the reverse order.
    mPlacement.Copy(placement);
    mParent.Copy(parent);
    mFlags &= ~uint32_t(kRetransform);
}

void cDistribute::SetVisible(bool visible)
{
    // The flag is kept even while stopped, and CreateDrawSet reads it on the next Start.
    mFlags = visible ? mFlags | kVisible : mFlags & ~uint32_t(kVisible);
    if (!(mFlags & kRunning))
        return;
    // A set still being filled stays off even when made visible, until the emitted count reaches
    // the target.
    SetSetActive(visible && mTarget > 0 && mTarget == mEmitted);
    for (cComponentRef& child : mChildren)
        if (child.Get())
            child->SetVisible(visible);
}

void cDistribute::SetPaused(bool paused)
{
    for (cComponentRef& child : mChildren)
        if (child.Get())
            child->SetPaused(paused);
}

// The override wins over the description's first key. ClearPlacements sends this key in its
// message.
uint64_t cDistribute::GetSurfaceKey() const
{
    if (mKeyOverride != kNoKey)
        return mKeyOverride;
    return mDescription ? mDescription->mDrawSettings.mFirstKey : kNoKey;
}

// The value from GetExtraMemory serves as the change mark: any difference from the stored one
// counts as a change, unless kIgnoreMapChanges is set.
bool cDistribute::MapVersionChanged() const
{
    return mSurfaceMap && !(mFlags & kIgnoreMapChanges) && mSurfaceMap->GetExtraMemory() != mStoredMapValue;
}

bool cDistribute::CurveParameter(const Placement& placement, float& t) const
{
    // Without a target count there is nothing to count along: no curve applies.
    if (mTarget <= 0)
        return false;
    // Takes the middle of each index's share, so with a target of 4 the indices 0 to 3 give 0.125,
    // 0.375, 0.625 and 0.875, and the ends 0 and 1 are not reached.
    t = (float(placement.mIndex) + 0.5f) / float(mTarget);
    return true;
}

// Works on the range from first up to but not including last. Scale and rotation are built on what
// the placement already has, so running it twice over a range compounds them.
void cDistribute::ApplySizeAndRotation(size_t first, size_t last)
{
    if (!mDescription)
        return;
    const DistributeDescription& d = *mDescription;
    const bool rotate = (d.mFlags & kSizeAndRotation) != 0;
    if (!rotate && !(d.mFlags & kSizeCurveOnly))
        return;
    last = std::min(last, mPlacements.size());
    for (size_t i = first; i < last; ++i) {
        Placement& p = mPlacements[i];
        float t = 0.0f;
        if (!CurveParameter(p, t))
            continue;
        if (!d.mSizeCurve.empty())
            p.mTransform.SetScale(p.mTransform.mScale *
                                  RandomBetween(1.0f - d.mSizeVariation, 1.0f + d.mSizeVariation) *
                                  SampleCurve(d.mSizeCurve, t));
        if (!rotate)
            continue;
        struct Axis
        {
            const std::vector<float>* mCurve;
            float mVariation, mBase;
            void (Transform::*mRotate)(float);
        };
        const float* r = d.mRotationValues;
        // The order matters twice: rotations about different axes do not commute, and each axis
        // with a variation takes the next random number.
        const Axis axes[3] = {{&d.mRollCurve, r[kRollVariation], r[kRollBase], &Transform::RotateY},
                              {&d.mPitchCurve, r[kPitchVariation], r[kPitchBase], &Transform::RotateX},
                              {&d.mHeadingCurve, r[kHeadingVariation], r[kHeadingBase], &Transform::RotateZ}};
        for (const Axis& axis : axes) {
            // An empty curve skips the axis altogether, its base included.
            if (axis.mCurve->empty())
                continue;
            // Angles are in turns. A base of 0.25 and a curve value of 0.25 make half a turn; a
            // variation of 0.5 then scales that to between minus and plus a quarter turn.
            float angle = axis.mBase + SampleCurve(*axis.mCurve, t);
            if (axis.mVariation > 0.0f)
                angle *= RandomBetween(-axis.mVariation, axis.mVariation);
            (p.mTransform.*axis.mRotate)(angle * kTwoPi);
        }
    }
}

// The curve colour multiplies what the placement has, while the curve alpha replaces it; the map
// then multiplies all four channels. A red of 0.8 with curve 0.5 and random factor 1.1 becomes
// 0.44.
void cDistribute::ApplyColours(size_t first, size_t last)
{
    if (!mDescription)
        return;
    const DistributeDescription& d = *mDescription;
    last = std::min(last, mPlacements.size());
    const bool colour = !d.mColorCurve.empty(), alpha = !d.mAlphaCurve.empty();
    float lower[4], upper[4];
    for (size_t k = 0; k < 3; ++k)
        lower[k] = 1.0f - d.mColorVariation[k], upper[k] = 1.0f + d.mColorVariation[k];
    lower[3] = 1.0f - d.mAlphaVariation, upper[3] = 1.0f + d.mAlphaVariation;
    // The shared word is stepped in a local copy, one draw for each channel in order, as
    // RandomBetween would draw them.
    uint32_t& shared = ProgramRandomState();
    for (size_t i = first; i < last; ++i) {
        Placement& p = mPlacements[i];
        float t = 0.0f;
        if (CurveParameter(p, t) && (colour || alpha)) {
            const Float3 c = colour ? SampleColorCurve(d.mColorCurve, t) : Float3{};
            const float a = alpha ? SampleCurve(d.mAlphaCurve, t) : 0.0f;
            uint32_t state = shared;
            if (colour)
                for (size_t k = 0; k < 3; ++k)
                    p.mColor[k] *= c[k] * BetweenAtUnit(lower[k], upper[k], Zo::StdC::RandomFloat(state));
            if (alpha)
                p.mColor[3] = a * BetweenAtUnit(lower[3], upper[3], Zo::StdC::RandomFloat(state));
            // Written back before the next placement, so the sequence goes on from here. An empty
            // curve draws no numbers.
            shared = state;
        }
        // The map is applied even when no target count exists and the curves were skipped.
        if (!mColorMap)
            continue;
        float q[3] = {p.mTransform.mPosition[0], p.mTransform.mPosition[1], p.mTransform.mPosition[2]};
        if (!(mFlags & kColorAtStored)) {
            // Undoes the parent first and the placement second, the reverse of the way out;
            // swapping them would sample the wrong spot.
            mParent.InverseTransformPoint(q);
            mPlacement.InverseTransformPoint(q);
        }
        if (mColorMap->Contains(q[0], q[1])) {
            float c[4];
            mColorMap->SampleColor(q, c);
            for (int k = 0; k < 4; ++k)
                p.mColor[k] *= c[k];
        }
    }
}

// Gives true when there is no map or the point lies outside it. Inside, the height range is looked
// at before the density, and with neither flag the result is false. The point itself is changed
// only by kSnapToMap.
bool cDistribute::TestSurfaceMap(float point[3], float value, float scale) const
{
    if (!mSurfaceMap || !mDescription)
        return true;
    const uint32_t flags = mDescription->mFlags;
    const bool parentSpace = (mFlags & kMapsInParentSpace) != 0;
    float q[3] = {point[0], point[1], point[2]};
    if (parentSpace)
        mParent.ApplyToPoint(q);
    else
        mPlacement.InverseTransformPoint(q);
    if (!mSurfaceMap->Contains(q[0], q[1]))
        return true;
    const float h = mSurfaceMap->SampleValue(q);
    // The height is set in the map's space and the point taken back by the opposite transform.
    // This happens before the tests, so the point moves whatever they return.
    if (flags & kSnapToMap) {
        q[2] = h;
        if (parentSpace)
            mParent.InverseTransformPoint(q);
        else
            mPlacement.ApplyToPoint(q);
        std::copy(q, q + 3, point);
    }
    // With a range of 10 to 20, a height of 15 gives false and 25 gives true; both ends belong to
    // the range.
    if (flags & kHeightRange)
        return !(mValueRange[0] <= h && h <= mValueRange[1]);
    // With scale 1 and a map value of 0.5, a value of 0.6 gives true and 0.4 gives false.
    if (flags & kDensityTest)
        return value >= scale * h;
    return false;
}

// Replaces only the height in the map's space. A point outside the map keeps its height but still
// makes the trip to local space and back.
void cDistribute::PinToMap(float point[3]) const
{
    if (!mPinMap)
        return;
    const bool stored = (mFlags & kPinAtStored) != 0;
    float q[3] = {point[0], point[1], point[2]};
    if (!stored) {
        mParent.InverseTransformPoint(q);
        mPlacement.InverseTransformPoint(q);
    }
    if (mPinMap->Contains(q[0], q[1]))
        q[2] = mPinMap->SampleValue(q);
    if (!stored) {
        mPlacement.ApplyToPoint(q);
        mParent.ApplyToPoint(q);
    }
    std::copy(q, q + 3, point);
}

void cDistribute::CreateDrawSet()
{
    if (!mDescription)
        return;
    // Counting alone needs no drawer, so the target is set and no set is made.
    if (mFlags & kCountOnly) {
        mTarget = EmitTarget();
        return;
    }
    const DistributeDescription* d = mDescription;
    if (mDescription->mFlags & kChildDraws) {
        IComponentHost& host = mHostOverride ? *mHostOverride : mWorldHost;
        // The drawing settings come from the child's description. If that is of another type the
        // cast gives null, and control falls through to the clearing at the end.
        d = dynamic_cast<const DistributeDescription*>(
            host.FindDescription(mDescription->mChildType, mDescription->mChildIndex, mCreationValue));
    }
    if (d && mDraw) {
        const bool models = (d->mFlags & kDrawModels) != 0;
        mFlags = models ? mFlags | kModelSet : mFlags & ~uint32_t(kModelSet);
        // A copy, so the override key and vertex kind below do not reach the shared description.
        DrawSettings settings = d->mDrawSettings;
        const bool material = settings.mDrawMode == DrawSettings::kMaterialMode && !models;
        // In material mode the second key, where there is one, names what is drawn and takes the
        // override; the first key still chooses the vertex kind.
        uint64_t* key = material && settings.mSecondKey != kNoResource ? &settings.mSecondKey : &settings.mFirstKey;
        if (mKeyOverride != kNoKey)
            *key = mKeyOverride;
        if (*key != 0) {
            settings.mDrawFlags |= DrawSettings::kFlagStaticBuffer;
            uint32_t kind = models ? 9 : 0;
            if (settings.mDrawMode == DrawSettings::kMaterialMode)
                kind = mDraw->ChooseMaterialVertexKind(settings.mFirstKey, kind, 0, 0);
            settings.mVertexKind = uint8_t(kind);
            const bool made = models ? mDraw->CreateModelParticleSet(this, settings, mDrawSet)
                                     : mDraw->CreateTextureParticleSet(this, settings, mDrawSet);
            // The rest of the class tests the handle with >= 0, so a failed creation has to leave
            // -1.
            if (!made)
                mDrawSet = -1;
            if (mDrawSet >= 0) {
                mTarget = EmitTarget();
                // Placements may already be complete when the set is made again, so it is switched
                // on here.
                if ((mFlags & kRunning) && (mFlags & kVisible) && mTarget > 0 && mTarget == mEmitted)
                    SetSetActive(true);
                mParticleKind = uint8_t(kind);
                // These values stand wherever GetParticleVertexLayout leaves an entry untouched.
                // Only the first five are kept for the kernels.
                int32_t layout[8] = {0, 12, 16, -1, -1, -1, -1, -1};
                mDraw->GetParticleVertexLayout(kind, layout);
                std::copy(layout, layout + 5, mLayout);
                return;
            }
        }
    }
    // Reached when no set could be made: the target drops to 0 and everything placed is discarded.
    mTarget = 0;
    ClearPlacements(0);
    mPending.clear();
}

void cDistribute::ReleaseDrawSet()
{
    if (mDrawSet >= 0 && mDraw) {
        if (mFlags & kModelSet)
            mDraw->ReleaseModelParticleSet(mDrawSet);
        else
            mDraw->ReleaseTextureParticleSet(mDrawSet);
    }
    // Makes a second call harmless, as UpdateChildren and Stop may both release.
    mDrawSet = -1;
}

// Sends the message only if something was placed or pending, with value as the reason. mPending is
// left for the caller to clear afterwards.
void cDistribute::ClearPlacements(int32_t value)
{
    if (mDescription && mDescription->mMessageId != 0 && (!mPlacements.empty() || !mPending.empty())) {
        if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer()) {
            auto* message = new cEffectSlotsMessage();
            message->AddRef();
            message->SetPointer(cEffectSlotsMessage::kComponent, this);
            message->SetWord(cEffectSlotsMessage::kDrawKey, GetSurfaceKey());
            message->SetWord(cEffectSlotsMessage::kIndexBase, uint32_t(mMessageValues[0]));
            message->SetWord(cEffectSlotsMessage::kIndexMultiplier, uint32_t(mMessageValues[1]));
            message->SetWord(cEffectSlotsMessage::kReason, uint32_t(value));
            server->Send(mDescription->mMessageId, message);
            message->Release();
        }
    }
    mEmitted = 0;
    mPlacements.clear();
    mPoints.clear();
}

void cDistribute::UpdateChildren(float dt, float strength, FrameStatistics* statistics)
{
    // Assumes completion until a child falls short of its target. Empty slots and children of
    // other types do not hold it back.
    mFlags |= kChildrenComplete;
    for (cComponentRef& ref : mChildren) {
        auto* child = dynamic_cast<cDistribute*>(ref.Get());
        if (!child || child->mEmitted == child->mTarget)
            continue;
        child->Update(dt, strength, statistics);
        if (child->mEmitted != child->mTarget)
            mFlags &= ~uint32_t(kChildrenComplete);
    }
    if (mFlags & kChildrenComplete) {
        // The old set goes first, while kModelSet still matches it; CreateDrawSet may change that
        // flag.
        ReleaseDrawSet();
        CreateDrawSet();
        if (mDrawSet >= 0) {
            // The box starts inside out, so the first position sets both corners. With nothing
            // pending it stays that way, and the check below skips the bounds.
            float box[6] = {FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX};
            float largest = 0.0f;
            for (size_t i = 0; i < mChildren.size(); ++i) {
                auto* child = dynamic_cast<cDistribute*>(mChildren[i].Get());
                if (!child)
                    continue;
                for (Placement& p : child->mPending) {
                    // Child i takes the tint of the parent's placement i. The colours are
                    // multiplied in place, so running this again for the same pending placements
                    // tints them twice.
                    if (i < mPlacements.size())
                        for (int k = 0; k < 4; ++k)
                            p.mColor[k] *= mPlacements[i].mColor[k];
                    for (int k = 0; k < 3; ++k) {
                        box[k] = std::min(box[k], p.mTransform.mPosition[k]);
                        box[3 + k] = std::max(box[3 + k], p.mTransform.mPosition[k]);
                    }
                    // The box covers positions only, so the largest scale is handed over with it.
                    largest = std::max(largest, p.mTransform.mScale);
                }
            }
            if (box[0] <= box[3] && mDraw) {
                if (mFlags & kModelSet)
                    mDraw->SetModelParticleSetBounds(mDrawSet, box, largest);
                else
                    mDraw->SetTextureParticleSetBounds(mDrawSet, box, largest);
            }
        }
    }
    if (statistics)
        statistics->mWords[FrameStatistics::kComponentSlots] += uint32_t(mChildren.size());
}

void cDistribute::StreamVertices(IParticleVertexSink* sink)
{
    if (!sink || !mDescription)
        return;
    if (mDescription->mFlags & kChildDraws) {
        StreamChildren(*sink);
        return;
    }
    // A kind without a kernel writes nothing, yet the counter still moves on. The child path above
    // returns without counting.
    if (mParticleKind < kDistributeKernelSlots && gKernels[mParticleKind])
        gKernels[mParticleKind](*this, *sink, mLayout);
    ++mStreamCounter;
}

void cDistribute::StreamChildren(IParticleVertexSink& sink)
{
    if (mParticleKind >= kDistributeKernelSlots || !gKernels[mParticleKind])
        return;
    // Added up beforehand so that one reservation can serve all children, rather than one for
    // each.
    uint32_t total = 0;
    for (const cComponentRef& ref : mChildren)
        if (auto* child = dynamic_cast<cDistribute*>(ref.Get()))
            total += uint32_t(child->mPending.size());
    cForwardingSink forward(sink, total);
    for (const cComponentRef& ref : mChildren)
        if (auto* child = dynamic_cast<cDistribute*>(ref.Get()))
            gKernels[mParticleKind](*child, forward, mLayout);
    sink.Flush();
}

uint32_t EnumerateDistributeDependencies(cEffectCollection& collection, const cDescription* description,
                                         ResourceListElement* cursor, uint32_t room)
{
    const auto* d = dynamic_cast<const DistributeDescription*>(description);
    if (!d)
        return 0;
    uint32_t count = 0;
    if (d->mChildIndex < 0) {
        if (d->mFlags & (cDistribute::kDrawModels | cDistribute::kListDrawResources))
            cEffectDescriptionParser::ListDrawResources(d->mDrawSettings, (d->mFlags & cDistribute::kDrawModels) != 0,
                                                        count, cursor, room);
    } else {
        const uint32_t listed = collection.GetDescriptionResources(d->mChildIndex, d->mChildType, cursor, room);
        count += listed;
        // The count can exceed what was written: 5 listed with room for 3 move the cursor by 3 and
        // leave no room, while count still rises by 5.
        const uint32_t written = std::min(listed, room);
        if (cursor)
            cursor += written;
        room -= written;
    }
    ResourceListCursor out{cursor, room};
    for (const SurfaceReference& surface : d->mSurfaces)
        if (surface.mSurfaceKey != kNoResource)
            out.Add(surface.mSurfaceKey, kResourceSurface, count);
    for (uint64_t key : {d->mMapEmitKey, d->mMapColorKey, d->mMapPinKey})
        if (key != kNoResource)
            out.Add(key, kResourceMap, count);
    return count;
}

// Turns a point on a cube face into a unit vector. Half the face number picks the main axis and an
// odd face its negative side: x 0, y 0 on face 3 gives (-1, 0, 0), and on face 0 gives (0, 0, 1).
void DecodeFaceDirection(float x, float y, float face, float out[3])
{
    static constexpr int kRows[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
    const float d = 1.0f / std::sqrt(x * x + y * y + 1.0f);
    // A face outside 0 to 5 from data takes the nearest one.
    const int f = std::clamp(int(std::lround(std::isfinite(face) ? face : 0.0f)), 0, 5);
    // The sign also turns the x term, so opposite faces are mirrored along it.
    const float s = (f & 1) ? -d : d;
    const int* row = kRows[f / 2];
    out[row[0]] = x * s;
    out[row[1]] = y * d;
    out[row[2]] = s;
}

// Maps the unit square to a disc by four wedges, each with its own quarter of the angle: u 1, v
// 0.5 gives (1, 0) and u 0.5, v 1 gives (0, 1). inner is the share of the radius in use: 1 fills
// the disc, 0.25 keeps to radii from 0.75 to 1, and 0 stays on the rim.
void SquareToDisc(float u, float v, float inner, float out[2])
{
    const float a = 2.0f * u - 1.0f, b = 2.0f * v - 1.0f;
    const float quarter = kPi / 4.0f;
    float r, phi;
    if (a > -b) {
        if (a > b) {
            r = a;
            phi = quarter * (b / a);
        } else {
            r = b;
            phi = quarter * (2.0f - a / b);
        }
    } else if (a < b) {
        r = -a;
        phi = quarter * (4.0f + b / a);
    } else {
        r = -b;
        // In this wedge b is 0 only at the centre, where a is 0 too; the test avoids dividing 0 by
        // 0.
        phi = b != 0.0f ? quarter * (6.0f - a / b) : 0.0f;
        if (b == 0.0f)
            r = 0.0f;
    }
    const float radius = r * inner + 1.0f - inner;
    out[0] = radius * FastCos(phi);
    out[1] = radius * FastSin(phi);
}

void RegisterDistributeOperations()
{
    // Sets the resource listing alone and leaves the entry's other members as they are.
    ComponentTypes()[DistributeDescription::kComponentType].listResources = &EnumerateDistributeDependencies;
}

} // namespace Plexa
