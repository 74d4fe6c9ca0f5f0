/*
 * Keeps one record of a decal layer in step with the description's curves. Attach turns the life
 * into a rate, draws the random factors and takes the layer and colour map that Start, Update and
 * Detach then rely on. Start builds and submits the record, Update advances the elapsed time and
 * submits it again, and Stop removes it. A live mRecord is what Update, SetTransforms and
 * SetVisible need before they touch the layer, so Attach has to come before Start.
 */
#include "effects/components/DecalRuntime.h"

#include "effects/ComponentRegistry.h"
#include "effects/IMapInfo.h"
#include "effects/components/ViewFalloff.h"
#include "effects/core/EffectDescriptionParser.h"
#include "effects/core/EffectMaths.h"
#include "effects/world/EffectsManager.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include <algorithm>
#include <cmath>

namespace Plexa
{

namespace
{

// Keeps the rate in Attach finite: a life of zero or less gives 1 / 0.0001 = 10000.
constexpr float kShortestLife = 0.0001f;

// Returns null for a description of another type. The component stores the description's pointer
// without adding a reference, so the description has to outlive it.
IComponent* CreateDecalRuntime(cDescription* description)
{
    auto* d = dynamic_cast<DecalDescription*>(description);
    if (!d)
        return nullptr;
    IComponent* component = new cDecalRuntime(d);
    component->AddRef();
    return component;
}

uint32_t ListDecalResources(cEffectCollection&, const cDescription* description, ResourceListElement* cursor,
                            uint32_t room)
{
    const auto* d = dynamic_cast<const DecalDescription*>(description);
    if (!d)
        return 0;
    uint32_t count = 0;
    cEffectDescriptionParser::ListDrawResources(d->mDrawSettings, false, count, cursor, room);
    ResourceListCursor out{cursor, room}; // the draw listing moved both on
    if (d->mColorMapKey != kNoResource)
        out.Add(d->mColorMapKey, kResourceMap, count);
    return count;
}

} // namespace

// The map needs EndUse before Release, to pair with BeginUse in Attach. After Detach both pointers
// are null and nothing is let go twice.
cDecalRuntime::~cDecalRuntime()
{
    if (mColourMap) {
        mColourMap->EndUse();
        mColourMap->Release();
    }
    if (mLayer)
        mLayer->Release();
}

void cDecalRuntime::UseLayer(IDecalManager* layer)
{
    zostl::IntrusivePtrAssign(mLayer, layer);
}

void cDecalRuntime::Attach(cEffectsWorld* world, cEffectsManager* resources, const EffectParams*)
{
    mWorldHost = cWorldComponentHost(world, resources);
    if (!mDescription)
        return;
    const DecalDescription& d = *mDescription;
    // A life of 2 gives a rate of 0.5, so curve time reaches 1 after 2 units of elapsed time.
    mRate = 1.0f / (d.mLife > kShortestLife ? d.mLife : kShortestLife);
    // The random factors are drawn once for each Attach, so a restart keeps them. A variation of
    // 0.25 gives a factor from 0.75 to 1.25.
    mAlphaVariance = RandomBetween(1.0f - d.mAlphaVariation, 1.0f + d.mAlphaVariation);
    mSizeVariance = RandomBetween(1.0f - d.mSizeVariation, 1.0f + d.mSizeVariation);
    // With a variation the factor runs from minus to plus that value, so it can also reverse the
    // spin; without one the curve is used as it is.
    mSpinFactor = d.mRotateVariation > 0.0f ? RandomBetween(-d.mRotateVariation, d.mRotateVariation) : 1.0f;
    if (resources && !mLayer)
        UseLayer(resources->GetDecalManager(d.mDecalType));
    IComponentHost& host = mHostOverride ? *mHostOverride : mWorldHost;
    // The decal is centred on map 0 and scaled to its shorter side: bounds of 0 to 100 by 0 to 60
    // give x 50, y 30 and scale 60. The lock keeps SetTransforms from overwriting this.
    if (d.mFlags & kCoverBaseMap) {
        mTransformLocked = true;
        if (IMapInfo* base = host.GetMap(0)) {
            float b[6];
            base->GetBounds(b);
            const float centre[3] = {(b[0] + b[1]) * 0.5f, (b[2] + b[3]) * 0.5f, (b[4] + b[5]) * 0.5f};
            mTransform.SetPosition(centre);
            mTransform.SetScale(std::min(b[1] - b[0], b[3] - b[2]));
            base->Release();
        }
    }
    // The reference from GetMap is kept until Detach or the destructor, unlike that of the base
    // map above, which is released at once.
    if (d.mColorMapKey != kNoResource && !mColourMap) {
        mColourMap = host.GetMap(d.mColorMapKey);
        if (mColourMap)
            mColourMap->BeginUse();
    }
}

void cDecalRuntime::Detach()
{
    // Stop must run while mLayer is still held, because it removes the record through it.
    if (mRunning)
        Stop(1);
    if (mColourMap) {
        mColourMap->EndUse();
        mColourMap->Release();
        mColourMap = nullptr;
    }
    UseLayer(nullptr);
}

// An empty colour curve counts as white. The colour map multiplies colour and alpha only where the
// decal's x and y lie inside it: alpha 1, variance 1.1 and curve 0.5 give 0.55, and a map alpha of
// 0.5 makes that 0.275. Nothing is clamped.
void cDecalRuntime::Colour(float t, float colour[3], float& alpha) const
{
    const DecalDescription& d = *mDescription;
    const Float3 c = d.mColorCurve.empty() ? Float3{1.0f, 1.0f, 1.0f} : SampleColorCurve(d.mColorCurve, t);
    for (uint32_t k = 0; k < 3; ++k)
        colour[k] = c[k];
    alpha = mAlpha * mAlphaVariance * SampleCurve(d.mAlphaCurve, t);
    if (mColourMap && mColourMap->Contains(mTransform.mPosition[0], mTransform.mPosition[1])) {
        float m[4];
        mColourMap->SampleColor(mTransform.mPosition, m);
        for (uint32_t k = 0; k < 3; ++k)
            colour[k] *= m[k];
        alpha *= m[3];
    }
}

void cDecalRuntime::Start(int32_t resume)
{
    if (!mLayer || mRunning || !mDescription)
        return;
    const DecalDescription& d = *mDescription;
    float a = 0.0f;
    // A resumed decal counts as past its life: one that stops at the end is not made, one that
    // holds is created with the values at curve time 1, and a looping one begins at 0.
    if (resume) {
        if (d.mByte1 == kStopAtEnd)
            return;
        if (d.mByte1 == kHoldAtEnd)
            a = 1.0f;
    }
    Transform placement;
    placement.Copy(mTransform);
    placement.SetScale(mTransform.mScale * mSizeVariance * SampleCurve(d.mSizeCurve, a));
    const float spin = mSpinFactor * SampleCurve(d.mRotateCurve, a);
    DecalLayerRequest request;
    request.mType = d.mDecalType;
    request.mKey = d.mDrawSettings.mFirstKey;
    request.mSecondKey = d.mDrawSettings.mSecondKey;
    request.mMaterial = d.mDrawSettings.mDrawMode == DrawSettings::kMaterialMode;
    DecalLayerRecord* record = mLayer->CreateRecord(request, placement, spin);
    if (!record)
        return;
    record->mTransform.Copy(placement);
    record->mSpin = spin;
    record->mAspect = mAspectRatio * SampleCurve(d.mAspectCurve, a);
    // With mValue2 at 2, a rectangle width of 4 and an aspect of 0.5, the size is 8 and the
    // product 4.
    if (d.mFlags & kAspectFromRectangle) {
        record->mAspectSize = d.mValue2 * mAspectSize;
        record->mAspectProduct = record->mAspectSize * record->mAspect;
    } else {
        record->mAspectSize = 1.0f;
        record->mAspectProduct = 1.0f;
    }
    record->mValues[0] = d.mValues34[0];
    record->mValues[1] = d.mValues34[1];
    Colour(a, record->mColour, record->mAlpha);
    mLayer->SubmitRecord(record);
    mElapsed = 0.0f;
    // mRecord and mRunning stay unset, so Update and Stop leave a paint decal alone and a later
    // Start submits another.
    if (d.mDecalType == kPaint)
        return; // the layer keeps it
    mRecord = record;
    mRunning = true;
}

void cDecalRuntime::Stop(int32_t)
{
    if (!mRunning)
        return;
    mRunning = false;
    if (mRecord && mLayer)
        mLayer->RemoveRecord(mRecord);
    mRecord = nullptr;
}

void cDecalRuntime::Update(float dt, float strength, FrameStatistics* statistics)
{
    if (!mRecord)
        return;
    const DecalDescription& d = *mDescription;
    if (statistics)
        ++statistics->mWords[FrameStatistics::kDecals];
    mElapsed += dt;
    float t = mRate * mElapsed;
    // A loop keeps the fraction: life 2 and elapsed 5 give 2.5, so t is 0.5. The other modes end
    // or clamp once t passes 1.
    if (d.mByte1 == kLoop) {
        t -= std::floor(t);
    } else if (t > 1.0f) {
        if (d.mByte1 == kStopAtEnd) {
            // Stop clears mRecord, so Update has to return here.
            Stop(0);
            return;
        }
        t = 1.0f;
    }
    float colour[3], alpha;
    Colour(t, colour, alpha);
    alpha *= LodFade(mFadeNear, mFadeFar, strength);
    // With this flag SetTransforms owns the placement, and the colour stays as Start wrote it.
    // Only alpha changes here, and an unchanged alpha is not submitted again.
    if (d.mFlags & kFollowTransform) {
        if (mRecord->mAlpha == alpha)
            return;
        mRecord->mAlpha = alpha;
    } else {
        mRecord->mTransform.Copy(mTransform);
        mRecord->mTransform.SetScale(mTransform.mScale * SampleCurve(d.mSizeCurve, t) *
                                     LodFade(mSizeNear, mSizeFar, strength));
        mRecord->mSpin = mSpinFactor * SampleCurve(d.mRotateCurve, t);
        mRecord->mAspect = mAspectRatio * SampleCurve(d.mAspectCurve, t);
        std::copy(colour, colour + 3, mRecord->mColour);
        mRecord->mAlpha = alpha;
    }
    mLayer->SubmitRecord(mRecord);
}

void cDecalRuntime::SetTransforms(const Transform& local, const Transform& parent)
{
    if (mTransformLocked)
        return;
    // The parent is copied first and the local transform joined to it as its child.
    mTransform.Copy(parent);
    mTransform.ConcatChild(local);
    if (!(mDescription->mFlags & kFollowTransform) || !mRecord)
        return;
    mRecord->mTransform.Copy(mTransform);
    // Size and spin use the curves at time 0, since Update does not write them for such a decal.
    mRecord->mTransform.SetScale(mTransform.mScale * mSizeVariance * SampleCurve(mDescription->mSizeCurve, 0.0f));
    mRecord->mSpin = mSpinFactor * SampleCurve(mDescription->mRotateCurve, 0.0f);
    mLayer->SubmitRecord(mRecord);
}

bool cDecalRuntime::SetFloatParam(int32_t id, const float* values, int32_t count)
{
    if (id == 4 && count >= 1) {
        mAlpha = values[0];
        return true;
    }
    // Reads two corners: (0, 0) and (4, 2) give a width of 4 and a ratio of 0.5. The lock then
    // makes later SetTransforms calls do nothing.
    if (id == 12 && count >= 5) {
        const float width = values[3] - values[0];
        mAspectRatio = (values[4] - values[1]) / width;
        if (mDescription->mFlags & kAspectFromRectangle)
            mAspectSize = width;
        mTransformLocked = true;
        return true;
    }
    if (id == 257 && count >= 6) {
        mSizeNear = values[1];
        mSizeFar = values[4];
        mFadeNear = values[2];
        mFadeFar = values[5];
        return true;
    }
    return false;
}

bool cDecalRuntime::SetIntParam(int32_t id, const int32_t* values, int32_t count)
{
    if (id != 1 || count < 1)
        return false;
    // Setting the same value again leaves the decal running undisturbed; a new one restarts it
    // from time 0.
    if (values[0] != mVariant) {
        mVariant = values[0];
        if (mRunning) {
            Stop(1);
            Start(0);
        }
    }
    return true;
}

// Without a record the call has no effect and is not remembered for the next Start.
void cDecalRuntime::SetVisible(bool visible)
{
    if (!mRecord)
        return;
    mRecord->mFlags = visible ? mRecord->mFlags | DecalLayerRecord::kFlagVisible
                              : mRecord->mFlags & ~DecalLayerRecord::kFlagVisible;
    mLayer->SubmitRecord(mRecord);
}

void RegisterDecalRuntimeType()
{
    ComponentTypeRegistration& entry = ComponentTypes()[DecalDescription::kComponentType];
    entry.createInstance = &CreateDecalRuntime;
    entry.listResources = &ListDecalResources;
}

} // namespace Plexa
