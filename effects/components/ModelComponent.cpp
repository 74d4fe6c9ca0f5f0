/*
 * Draws one model resource through the effects renderer and keeps its colour, alpha, transform,
 * visibility and modulator values up to date while the effect plays. Attach copies values from the
 * description and looks for an override model, and AttachDrawing then creates the renderer's model
 * from them, so Attach has to come first. After that mRenderer and mHandle are the shared state,
 * and a handle of -1 means there is no model. Changes of colour, alpha or scale animation wait
 * behind mPending for the next Update, whereas a new model or size rebuilds the renderer's model
 * at once.
 */
#include "effects/components/ModelComponent.h"

#include "effects/ComponentRegistry.h"
#include "effects/components/DescriptionTransfer.h"
#include "effects/core/EffectMaths.h"
#include "effects/core/EffectParams.h"

#include "graphics/objects/IEffectsRenderer.h"

#include <cmath>
#include <cstring>

namespace Plexa
{

// The same body reads and writes, since RegisterModelComponentType uses it for both, so the order
// of these calls is the stored layout. Moving or adding a line changes both directions together.
template <class IO>
void ModelDescription::Transfer(IO& io, ModelDescription& d, uint32_t)
{
    io.Masked(d.mFlags, kFlagsKept);
    io.U64(d.mModelId);
    io.Float(d.mSize);
    io.Raw(d.mColor);
    io.Float(d.mAlpha);
    // Period range 8, curve count 4, jitter 4, rate 4, parameter 4, wrap 1.
    io.List(d.mModulators, 25, ModelModulator{}, [&io](ModelModulator& m) {
        io.Raw(m.mPeriodRange, 2);
        io.Floats(m.mCurve);
        io.Float(m.mAmplitudeJitter);
        io.Float(m.mDistanceRate);
        io.U32(m.mParameterId);
        io.U8(m.mWrapMode);
    });
    io.U64(d.mMaterialId);
    io.U8(d.mOverrideSlot);
}

// A new block starts at zero references, so a Release with no AddRef before it takes the count to
// -1 and deletes the block too.
int32_t ResourceOverrides::Release()
{
    if (--mRefs > 0)
        return mRefs;
    delete this;
    // A literal, because mRefs went with the object.
    return 0;
}

// Searches in stored order, so the first of two entries for one slot wins. An entry that was never
// filled in still has slot 0 and answers for that slot.
uint64_t ResourceOverrides::FindForSlot(uint32_t slot) const
{
    for (const Entry& entry : mEntries)
        if (entry.mSlot == slot)
            return entry.mResourceId;
    return kNoResource;
}

ResourceOverrides* CreateResourceOverrides(uint32_t count)
{
    return new ResourceOverrides(count);
}

// Covers a component destroyed without Detach. After Detach the handle is -1, so the model is not
// released twice.
cModelComponent::~cModelComponent()
{
    if (mRenderer && mHandle >= 0)
        mRenderer->ReleaseSingleModel(mHandle);
}

void cModelComponent::Attach(cEffectsWorld*, cEffectsManager*, const EffectParams* parameters)
{
    if (!mDescription)
        return;
    for (int i = 0; i < 3; ++i)
        mColor[i] = mDescription->mColor[size_t(i)];
    mAlpha = mDescription->mAlpha;
    if (parameters) {
        // The cast gives null for an empty parameter or an object of another type, and the
        // description's own model is then kept.
        auto* overrides = dynamic_cast<ResourceOverrides*>(parameters->mOverrides[3]);
        if (overrides) {
            const uint64_t id = overrides->FindForSlot(mDescription->mOverrideSlot);
            if (id != kNoResource)
                mOverrideModelId = id;
        }
    }
    InitModulators();
}

// May be called again: the old model is released through the renderer that made it before
// mRenderer is replaced. If creation fails the component is left without a renderer, and Update
// then returns at its first test.
void cModelComponent::AttachDrawing(IEffectsDraw* draw, const EffectViewData*)
{
    if (!mDescription || !draw)
        return;
    if (mRenderer && mHandle >= 0)
        mRenderer->ReleaseSingleModel(mHandle);
    mHandle = -1;
    mRenderer = draw;
    const uint64_t id = mOverrideModelId != kNoResource ? mOverrideModelId : mDescription->mModelId;
    if (!mRenderer->CreateSingleModel(id, mHandle, mDescription->mSize)) {
        mHandle = -1;
        mRenderer = nullptr;
        return;
    }
    mRenderer->SetSingleModelColor(mHandle, mColor, mAlpha);
    if (mDescription->mMaterialId != kNoResource)
        mRenderer->SetSingleModelMaterial(mHandle, mDescription->mMaterialId);
}

void InitModulatorStates(const std::vector<ModelModulator>& modulators, std::vector<ModulatorState>& states,
                         uint32_t mask)
{
    states.resize(modulators.size());
    uint32_t bit = 1;
    // The bit rotates instead of shifting out, so modulator 32 shares bit 0 with modulator 0 and
    // modulator 33 shares bit 1.
    for (size_t j = 0; j < modulators.size(); ++j, bit = bit << 1 | bit >> 31) {
        if (mask & bit)
            continue;
        const ModelModulator& m = modulators[j];
        ModulatorState& state = states[j];
        state.mPhase = 0.0f;
        const float period = RandomBetween(m.mPeriodRange[0], m.mPeriodRange[1]);
        // The rate is phase per unit of dt: a period of 2 gives 0.5. A period of zero or less
        // gives rate 0, which leaves the phase standing still instead of dividing by zero.
        state.mRate = period > 0.0f ? 1.0f / period : 0.0f;
        // A jitter of 0.25 draws the amplitude from 0.75 to 1.25.
        state.mAmplitude = RandomBetween(1.0f - m.mAmplitudeJitter, 1.0f + m.mAmplitudeJitter);
    }
}

bool AdvanceModulator(const ModelModulator& m, ModulatorState& state, float dt, float d)
{
    // With rate 0.5 and distance rate 4, a move of 0.1 adds 0.2 to the phase, whatever dt is.
    state.mPhase += m.mDistanceRate > 0.0f ? state.mRate * m.mDistanceRate * d : state.mRate * dt;
    if (state.mPhase > 1.0f) {
        if (m.mWrapMode == 1) {
            state.mPhase = 1.0f;
        } else if (m.mWrapMode == 2) {
            // The caller stops at this result, so neither this modulator nor those after it send a
            // value in this step.
            return false;
        } else {
            // The overshoot is dropped: a phase of 1.2 starts the new cycle at 0, not at 0.2.
            state.mPhase = 0.0f;
            const float period = RandomBetween(m.mPeriodRange[0], m.mPeriodRange[1]);
            state.mRate = period > 0.0f ? 1.0f / period : 0.0f;
        }
    }
    return true;
}

void cModelComponent::InitModulators()
{
    if (!mDescription)
        return;
    InitModulatorStates(mDescription->mModulators, mModulatorState, mOverrideMask);
}

// Reads mDescription without a test, so callers must have checked it, as Update does. Without a
// live model the phases still advance and only the sending is skipped.
bool cModelComponent::RunModulators(float dt, float d)
{
    const std::vector<ModelModulator>& modulators = mDescription->mModulators;
    return AdvanceModulatorStates(modulators, mModulatorState, dt, d, [this, &modulators](size_t j, float value) {
        if (mRenderer && mHandle >= 0)
            mRenderer->SetSingleModelCustom(mHandle, modulators[j].mParameterId, value);
    });
}

// Clearing both members keeps the destructor from releasing again. Colour, alpha and override
// stay, and a later AttachDrawing builds its model from them.
void cModelComponent::Detach()
{
    if (mRenderer && mHandle >= 0)
        mRenderer->ReleaseSingleModel(mHandle);
    mHandle = -1;
    mRenderer = nullptr;
}

void cModelComponent::Start(int32_t)
{
    if (mStarted)
        return;
    // Distance modulators measure from here, so the first Update counts only movement since the
    // start. The position is the one SetTransforms stored last.
    std::memcpy(mLastPosition, mTransform.mPosition, sizeof(mLastPosition));
    mStarted = true;
    if (mRenderer && mHandle >= 0)
        mRenderer->SetSingleModelVisible(mHandle, mVisible);
}

// Hides the model but keeps it, so a later Start can show it without creating it again. mVisible
// is left alone and still holds the caller's wish.
void cModelComponent::Stop(int32_t)
{
    if (!mStarted)
        return;
    mStarted = false;
    if (mRenderer && mHandle >= 0)
        mRenderer->SetSingleModelVisible(mHandle, false);
}

void cModelComponent::SetVisible(bool visible)
{
    mVisible = visible;
    // Before Start the wish is only stored; Start sends it.
    if (mStarted && mRenderer && mHandle >= 0)
        mRenderer->SetSingleModelVisible(mHandle, visible);
}

void cModelComponent::SetTransforms(const Transform& local, const Transform& parent)
{
    Transform::Compose(mTransform, local, parent);
    if (mRenderer && mHandle >= 0)
        mRenderer->SetSingleModelTransform(mHandle, mTransform);
}

// Tests neither renderer nor handle, so it may be called only where both are known to be good, as
// in Update.
void cModelComponent::SendColor(float alpha)
{
    mRenderer->SetSingleModelColor(mHandle, mColor, alpha);
}

void cModelComponent::Update(float dt, float t, FrameStatistics* statistics)
{
    if (!mRenderer || !mDescription)
        return;
    if (mHandle >= 0) {
        if (mScaleAnimation && (mScaleFrom != mScaleTo || mPending)) {
            Transform scaled;
            scaled.Copy(mTransform);
            // The factor goes into a copy, so it does not build up from frame to frame. From 1 to
            // 3 at t = 0.25 the factor is 1.5, and a base scale of 2 becomes 3.
            scaled.SetScale(mTransform.mScale * (mScaleFrom + (mScaleTo - mScaleFrom) * t));
            mRenderer->SetSingleModelTransform(mHandle, scaled);
            SendColor((mAlphaFrom + (mAlphaTo - mAlphaFrom) * t) * mAlpha);
            mPending = false;
        } else if (mPending) {
            mRenderer->SetSingleModelTransform(mHandle, mTransform);
            SendColor(mAlpha);
            mPending = false;
        }
    }
    if (!mDescription->mModulators.empty()) {
        float d = 0.0f;
        for (int i = 0; i < 3; ++i) {
            const float delta = mTransform.mPosition[i] - mLastPosition[i];
            d += delta * delta;
        }
        d = std::sqrt(d);
        // Distance is measured in the component's own scale: a move of 3 at scale 2 counts as 1.5.
        // A scale of 0 leaves it undivided.
        if (mTransform.mScale != 0.0f)
            d /= mTransform.mScale;
        if (RunModulators(dt, d))
            Stop(0);
        std::memcpy(mLastPosition, mTransform.mPosition, sizeof(mLastPosition));
    }
    if (statistics)
        ++statistics->mWords[FrameStatistics::kModels];
}

// The renderer takes id and size only at creation, and a new model has none of the earlier
// settings, so everything is sent again. Callers must have checked mDescription. With no renderer
// yet nothing happens, and AttachDrawing later picks up a stored override.
void cModelComponent::Recreate(uint64_t id, float size)
{
    if (!mRenderer)
        return;
    if (mHandle >= 0)
        mRenderer->ReleaseSingleModel(mHandle);
    mHandle = -1;
    if (!mRenderer->CreateSingleModel(id, mHandle, size)) {
        // Unlike in AttachDrawing the renderer is kept, so a later Recreate can try again.
        mHandle = -1;
        return;
    }
    mRenderer->SetSingleModelColor(mHandle, mColor, mAlpha);
    mRenderer->SetSingleModelVisible(mHandle, mStarted && mVisible);
    mRenderer->SetSingleModelTransform(mHandle, mTransform);
    if (mDescription->mMaterialId != kNoResource)
        mRenderer->SetSingleModelMaterial(mHandle, mDescription->mMaterialId);
}

bool cModelComponent::SetFloatParam(int32_t id, const float* values, int32_t count)
{
    if (!mDescription)
        return false;
    const ModelDescription& d = *mDescription;
    auto need = [&](int32_t n) { return values && count >= n; };
    switch (id) {
    case 1:
        if (!need(1))
            return false;
        Recreate(d.mModelId, d.mSize * values[0]);
        return true;
    case 4:
        if (!need(1))
            return false;
        mAlpha = d.mAlpha * values[0];
        mPending = true;
        return true;
    case 5:
        // Fewer than three values are refused rather than read past the block.
        if (!need(3))
            return false;
        for (int i = 0; i < 3; ++i)
            mColor[i] = d.mColor[size_t(i)] * values[i];
        mPending = true;
        return true;
    case 14:
        if (!values || count < 0)
            return false;
        if (mRenderer && mHandle >= 0) {
            EntryShaderDataTarget target;
            target.mKind = EntryShaderDataTarget::kSingleModel;
            target.mHandle = mHandle;
            target.mWordCount = uint32_t(count);
            // The bits are handed over unconverted, so 1.0f arrives as 0x3F800000. The pointer is
            // the caller's own array; nothing is copied here.
            target.mWords = reinterpret_cast<const uint32_t*>(values);
            mRenderer->SetEntryShaderData(target);
        }
        return true;
    case 21:
    case 22: {
        if (!need(1))
            return false;
        // Id 21 addresses modulator 0 and id 22 modulator 1.
        const uint32_t k = uint32_t(id - 21);
        const uint32_t bit = 1u << k;
        if (values[0] < 0.0f) {
            mOverrideMask &= ~bit;
            return true;
        }
        // The value may arrive before Attach has sized the states; without this the size test
        // below would drop it.
        if (mModulatorState.empty() && !d.mModulators.empty())
            InitModulators();
        if (k < mModulatorState.size()) {
            mModulatorState[k].mPhase = values[0];
            // Rate 0 holds the phase at the given value, and the mask bit makes
            // InitModulatorStates pass over the entry.
            mModulatorState[k].mRate = 0.0f;
            mOverrideMask |= bit;
        }
        return true;
    }
    case 257:
        // Six values: the emit, size and alpha minima, then their maxima.
        if (!need(6))
            return false;
        mScaleFrom = values[1];
        mAlphaFrom = values[2];
        mScaleTo = values[4];
        mAlphaTo = values[5];
        mScaleAnimation = mScaleFrom != 1.0f || mAlphaFrom != 1.0f || mScaleTo != 1.0f || mAlphaTo != 1.0f;
        mPending = true;
        return true;
    default:
        return false;
    }
}

// The optional second value names the slot the id is meant for. A call for another slot returns
// true but changes nothing, and an id already in use does not rebuild the model.
bool cModelComponent::SetIntParam(int32_t id, const int32_t* values, int32_t count)
{
    if (id != 0 || !mDescription || !values || count < 1)
        return false;
    if (count >= 2 && uint32_t(values[1]) != mDescription->mOverrideSlot)
        return true;
    // Going through uint32_t prevents sign extension: -2 becomes 0xFFFFFFFE, without ones in the
    // upper half.
    const uint64_t id64 = uint64_t(uint32_t(values[0]));
    if (id64 != mOverrideModelId) {
        mOverrideModelId = id64;
        Recreate(mOverrideModelId, mDescription->mSize);
    }
    return true;
}

bool cModelComponent::SetObjectParam(int32_t id, void* object)
{
    if (id == 1) {
        if (mRenderer && mHandle >= 0)
            mRenderer->SetSingleModelOwner(mHandle, static_cast<Zo::COM::IRefCount*>(object));
        return true;
    }
    if (id != 3)
        return false;
    // A void pointer carries no type, so it must have been made from an IRefCount pointer. Only
    // the second cast checks what the object is.
    auto* overrides = dynamic_cast<ResourceOverrides*>(static_cast<Zo::COM::IRefCount*>(object));
    // An override that is already set is kept; this one only fills the gap.
    if (mDescription && overrides && mRenderer && mOverrideModelId == kNoResource) {
        const uint64_t found = overrides->FindForSlot(mDescription->mOverrideSlot);
        if (found != kNoResource) {
            mOverrideModelId = found;
            Recreate(found, mDescription->mSize);
        }
    }
    return true;
}

// The caller receives the one reference taken here. The component keeps a plain pointer to the
// description, which therefore has to outlive it.
IComponent* CreateModelComponent(cDescription* description)
{
    auto* d = dynamic_cast<ModelDescription*>(description);
    if (!d)
        return nullptr;
    IComponent* component = new cModelComponent(d);
    component->AddRef();
    return component;
}

// Lists what the description itself names. Override models are chosen for each component and do
// not appear.
uint32_t ListModelResources(cEffectCollection&, const cDescription* description, ResourceListElement* cursor,
                            uint32_t room)
{
    const auto* d = dynamic_cast<const ModelDescription*>(description);
    if (!d)
        return 0;
    ResourceListCursor out{cursor, room};
    uint32_t count = 0;
    if (d->mModelId != kNoResource)
        out.Add(d->mModelId, kResourceModel, count);
    if (d->mMaterialId != kNoResource)
        out.Add(d->mMaterialId, kResourceMaterial, count);
    return count;
}

void RegisterModelComponentType()
{
    ComponentTypeRegistration& entry = ComponentTypes()[ModelDescription::kComponentType];
    entry.readDescription = &ReadTransferred<ModelDescription>;
    entry.writeDescription = &WriteTransferred<ModelDescription>;
    entry.listResources = &ListModelResources;
    entry.createInstance = &CreateModelComponent;
    entry.minVersion = ModelDescription::kMinVersion;
    entry.maxVersion = ModelDescription::kMaxVersion;
}

} // namespace Plexa
