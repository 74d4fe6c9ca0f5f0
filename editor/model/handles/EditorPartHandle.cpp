/*
 * Runs the life of a handle's two model instances, from tuning through display states to
 * hand-back. Attach drops the old instances, reads the tuning list through LoadProperties and lets
 * MakeModel build new ones, which start hidden. SetState then compares the tuned brightness and
 * colour of the old and new state and writes or animates the differences, so mState must match
 * what the models were last told to show. Detach, which the destructor also runs, returns the
 * instances to their world and releases the list. Either model pointer may be null at any time,
 * and the loops over the pair skip a null one.
 */
#include "editor/model/handles/EditorPartHandle.h"

#include "editor/model/EditorSingletons.h"
#include "editor/parts/EditorRigblock.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "graphics/world/GeometryHelpers.h"
#include "graphics/world/IEditorModelWorld.h"
#include "ui/windows/IEditorUIAnimator.h"

namespace {

constexpr int32_t kModelMode = 2;
// BoxDistance starts its segment this many units from the origin, so the part's box has to lie
// within that distance for the entry point to be found from outside.
constexpr float kFarOut = 100.0f;
constexpr uint32_t kMadeBit = 0x2;
constexpr int32_t kAnimateMode = 1;

// Per state: brightness A, brightness B, colour A, colour B (state 1's brightness is always 0).
struct StateProperties
{
    uint32_t mBrightnessA, mBrightnessB, mColourA, mColourB;
};
// Indexed directly by state, so the row count and the range test in KnownState must change
// together. States 1 and 3 name the same colour ids, so a move between those two changes
// brightness alone.
constexpr StateProperties kStateProperties[4] = {
    {0x050FC1D4u, 0x050FC1D5u, 0x050FC18Bu, 0x050FC18Cu},
    {0, 0, 0x050FC187u, 0x050FC188u},
    {0x050FC1D2u, 0x050FC1D3u, 0x050FC189u, 0x050FC18Au},
    {0x050FC1D0u, 0x050FC1D1u, 0x050FC187u, 0x050FC188u},
};

bool KnownState(int32_t state)
{
    return state >= 0 && state < 4;
}

float ReadBrightness(const cPropertyList* list, int32_t state, bool modelB)
{
    // An unknown state reads as full brightness and white rather than indexing past the table.
    if (!KnownState(state))
        return 1.0f;
    // This must come before the table lookup, because the row for state 1 holds zeros in place of
    // brightness ids.
    if (state == cEditorPartHandle::kStateHidden)
        return 0.0f;
    float value = 1.0f;
    const StateProperties& ids = kStateProperties[state];
    if (list)
        cPropertyList::GetFloat(list, modelB ? ids.mBrightnessB : ids.mBrightnessA, value);
    return value;
}

void ReadColour(const cPropertyList* list, int32_t state, bool modelB, float out[3])
{
    // White stands when the state is unknown or there is no list, and out is written in every
    // case, so callers may pass an uninitialised array.
    float colour[3] = {1, 1, 1};
    if (KnownState(state) && list)
    {
        const StateProperties& ids = kStateProperties[state];
        cPropertyList::GetColorRGB(list, modelB ? ids.mColourB : ids.mColourA, colour);
    }
    for (int i = 0; i < 3; ++i)
        out[i] = colour[i];
}

// Hands the instance back to its world (removing it from the drawing first).
void LetGo(EditorInstance*& instance)
{
    // The caller's pointer is cleared before the world is called, so the handle no longer refers
    // to the instance while it is being taken apart. An instance without an owner just loses the
    // one use held here.
    EditorInstance* held = instance;
    instance = nullptr;
    if (!held)
        return;
    if (held->mpOwner)
    {
        held->mpOwner->RemoveInstance(held, kModelMode);
        held->mpOwner->FreeInstance(held);
    }
    else
        --held->mUseCount;
}

} // namespace

cEditorPartHandle::~cEditorPartHandle()
{
    Detach();
}

int32_t cEditorPartHandle::AddRef()
{
    return ++mRefCount;
}

int32_t cEditorPartHandle::Release()
{
    // The count starts at 0, so the creator has to call AddRef; a Release on a handle nobody has
    // counted takes it to -1 and deletes it.
    if (--mRefCount > 0)
        return mRefCount;
    // Set to 1 before deletion so that a balanced AddRef and Release during destruction goes 1, 2,
    // 1 and cannot reach the delete a second time.
    mRefCount = 1;
    delete this;
    return 0;
}

void* cEditorPartHandle::Cast(uint32_t classId)
{
    if (classId == kIRefCountCastId)
        return static_cast<ICastRefCount*>(this);
    // GetTypeId is virtual, so a derived handle answers to its own id as well as to the base id.
    if (classId == kTypeId || classId == GetTypeId())
        return this;
    return nullptr;
}

void cEditorPartHandle::ReleaseModels()
{
    LetGo(mpModelA);
    LetGo(mpModelB);
}

void cEditorPartHandle::JoinLayer(EditorInstance* model, uint32_t layerId) const
{
    if (!model || !mpPart || !mpPart->mpModelWorld)
        return;
    // The world translates the layer id into a bit number. Results outside 0 to 63 are ignored,
    // and the shift is done in 64 bits because a bit such as 40 would not fit a 32-bit one. The
    // bit is added to the mask, so one model can join several layers through repeated calls.
    const int32_t bit = mpPart->mpModelWorld->GetTagBit(layerId);
    if (bit >= 0 && bit < 64)
        model->mLayerMask |= uint64_t(1) << bit;
}

bool cEditorPartHandle::BoxDistance(const float unit[3], float& distance) const
{
    if (!mpPart)
        return false;
    const PartBox box = mpPart->GetBoundingBox(2, false, false);
    const float boxArray[6] = {box.mMin[0], box.mMin[1], box.mMin[2], box.mMax[0], box.mMax[1], box.mMax[2]};
    const float start[3] = {unit[0] * kFarOut, unit[1] * kFarOut, unit[2] * kFarOut};
    const float origin[3] = {0, 0, 0};
    float t = 0;
    // The segment runs from the far point to the origin and t is the fraction covered on entry.
    // With unit (1, 0, 0) and a box whose face is at x = 2, it starts at x = 100 and enters at t =
    // 0.98, giving (1 - 0.98) * 100 = 2. The formula needs unit to have length 1.
    if (!SegmentIntersectsBox(start, origin, boxArray, &t))
        return false;
    distance = (1.0f - t) * kFarOut;
    return true;
}

EditorInstance* cEditorPartHandle::MakeModel(uint32_t instanceId, bool modelB)
{
    if (!mpPart || !mpPart->mpModelWorld)
        return nullptr;
    EditorInstance* instance = mpPart->mpModelWorld->CreateInstance(instanceId, kHandleModelGroup, kModelMode);
    if (!instance)
        return nullptr;
    // LetGo uses the owner to decide where the instance goes back to, so it is recorded as soon as
    // the instance exists.
    instance->mpOwner = mpPart->mpModelWorld;
    // The model starts out of the drawing. SetState sets the visible flag when the handle leaves
    // state 1.
    instance->mFlags = (instance->mFlags & ~EditorInstance::kFlagVisible) | kMadeBit;
    instance->mTransform.SetScale(mScaleFactor);
    if (modelB)
    {
        GetStateColourB(mState, instance->mColor);
        instance->mBrightness = GetStateBrightnessB(mState);
    }
    else
    {
        GetStateColourA(mState, instance->mColor);
        instance->mBrightness = GetStateBrightnessA(mState);
    }
    return instance;
}

int32_t cEditorPartHandle::Attach(cEditorRigblock* part, bool makeModels, uint32_t modelOverrideA,
                                  uint32_t modelOverrideB)
{
    mpPart = part;
    // The state is set before any model is made because MakeModel takes its starting colour and
    // brightness from mState; here that gives brightness 0.
    mState = kStateHidden;
    ReleaseModels();
    if (!makeModels)
        return 0;
    // The tuning has to be loaded before the models are made, since it supplies the model keys,
    // the show flag for model B and the scale factor.
    LoadProperties();
    const uint32_t idA = modelOverrideA ? modelOverrideA : mModelKeyA.mInstance;
    if (idA)
        mpModelA = MakeModel(idA, false);
    if (modelOverrideB == 0 && !mbShowModelB)
        return 0;
    const uint32_t idB = modelOverrideB ? modelOverrideB : mModelKeyB.mInstance;
    // An override for model B replaces the tuned key but does not switch the model on: with
    // mbShowModelB at 0 no model B is made, whatever id is passed.
    if (idB && mbShowModelB)
        mpModelB = MakeModel(idB, true);
    return 0;
}

void cEditorPartHandle::Detach()
{
    ReleaseModels();
    if (mpPropList)
    {
        mpPropList->Release();
        mpPropList = nullptr;
    }
    mpPart = nullptr;
}

void cEditorPartHandle::SetScale(float x)
{
    // The scale is worked out from the tuned factor each time, so calls do not build on one
    // another: with a factor of 2, SetScale(3) gives 6 and a later SetScale(1) gives 2.
    for (EditorInstance* model : {mpModelA, mpModelB})
        if (model)
            model->mTransform.SetScale(mScaleFactor * x);
}

void cEditorPartHandle::GetAnchorPoint(float out[3]) const
{
    for (int i = 0; i < 3; ++i)
        out[i] = mpPart ? mpPart->mPosition[i] : 0.0f;
}

void cEditorPartHandle::SetHighlight(bool on, uint8_t code)
{
    for (EditorInstance* model : {mpModelA, mpModelB})
        if (model)
        {
            if (on)
                model->mFlags |= EditorInstance::kFlagHighlight;
            else
                model->mFlags &= ~EditorInstance::kFlagHighlight;
            model->mDisplayCode = code;
        }
}

void cEditorPartHandle::Flash()
{
    // Passing through the hidden state first sets brightness to 0 and makes the next call see a
    // change from state 1. Without it, a Flash on a handle already in state 3 would find equal
    // values and animate nothing.
    SetState(kStateHidden, false);
    SetState(kStateFlashed, true);
}

void cEditorPartHandle::SetState(int32_t state, bool animate)
{
    const int32_t old = mState;
    // Visibility is switched on before any fade begins, as a model outside the drawing would not
    // show its brightness rising.
    if (old == kStateHidden && state != old)
        for (EditorInstance* model : {mpModelA, mpModelB})
            if (model)
                model->mFlags |= EditorInstance::kFlagVisible;
    const float time = state == kStateHidden ? mHideTime : mChangeTime;
    IEditorUIAnimator* animator = animate ? GetEditorUIAnimator() : nullptr;
    // With no animator to fade them, an animated change is made at once, and a model taken to
    // brightness 0 leaves the drawing as it does at the end of the animator's fade.
    const bool atOnce = !animator;
    for (const bool modelB : {false, true})
    {
        EditorInstance* model = modelB ? mpModelB : mpModelA;
        if (!model)
            continue;
        // The start value is the tuned value of the old state, not the model's present brightness.
        // Asking again for the current state therefore starts no new animation, even while an
        // earlier one is still running.
        const float from = modelB ? GetStateBrightnessB(old) : GetStateBrightnessA(old);
        const float to = modelB ? GetStateBrightnessB(state) : GetStateBrightnessA(state);
        if (from != to)
        {
            if (atOnce)
                model->mBrightness = to;
            else
                animator->AnimateInstance(model, IEditorUIAnimator::kParamBrightness, to, time, kAnimateMode);
        }
        // This is confined to animated requests that found no animator; a change asked for without
        // animation leaves the visible flag as it is.
        if (animate && atOnce && model->mBrightness == 0.0f)
            model->mFlags &= ~EditorInstance::kFlagVisible;
        float colourFrom[3], colourTo[3];
        if (modelB)
        {
            GetStateColourB(old, colourFrom);
            GetStateColourB(state, colourTo);
        }
        else
        {
            GetStateColourA(old, colourFrom);
            GetStateColourA(state, colourTo);
        }
        // If one channel differs, the three are sent together, each as its own parameter counted
        // up from kParamRed.
        if (colourFrom[0] != colourTo[0] || colourFrom[1] != colourTo[1] || colourFrom[2] != colourTo[2])
        {
            if (atOnce)
                for (int i = 0; i < 3; ++i)
                    model->mColor[i] = colourTo[i];
            else
                for (int i = 0; i < 3; ++i)
                    animator->AnimateInstance(model, IEditorUIAnimator::kParamRed + i, colourTo[i], time, kAnimateMode);
        }
    }
    // Stored last, although the lookups above use the local copy of the old state and do not
    // depend on it.
    mState = state;
}

float cEditorPartHandle::GetStateBrightnessA(int32_t state) const
{
    return ReadBrightness(mpPropList, state, false);
}

float cEditorPartHandle::GetStateBrightnessB(int32_t state) const
{
    return ReadBrightness(mpPropList, state, true);
}

void cEditorPartHandle::GetStateColourA(int32_t state, float out[3]) const
{
    ReadColour(mpPropList, state, false, out);
}

void cEditorPartHandle::GetStateColourB(int32_t state, float out[3]) const
{
    ReadColour(mpPropList, state, true, out);
}

void cEditorPartHandle::LoadProperties()
{
    // The key comes from a virtual call, which is how each kind of handle gets its own tuning
    // through this shared loader.
    const Zo::ResourceKey key = GetTuningKey();
    cPropertyList* list = nullptr;
    if (IPropertyManager* manager = GetPropertyManager())
        if (!manager->GetPropertyList(key.mInstance, key.mGroup, list))
            list = nullptr;
    // The new list is fetched before the old one is released, so a list that is fetched again
    // keeps at least one reference throughout. When the fetch fails the old list still goes, and
    // the tuned members keep their earlier values.
    if (mpPropList)
        mpPropList->Release();
    mpPropList = list;
    if (!list)
        return;
    cPropertyList::GetFloat(list, kPropChangeTime, mChangeTime);
    cPropertyList::GetFloat(list, kPropHideTime, mHideTime);
    cPropertyList::GetFloat(list, kPropFlashTime, mFlashTime);
    cPropertyList::GetFloat(list, kPropExtraTime, mExtraTime);
    cPropertyList::GetKey(list, kPropModelKeyA, mModelKeyA);
    cPropertyList::GetKey(list, kPropModelKeyB, mModelKeyB);
    // Read through a bool because the member is a byte; the member changes only when the list
    // supplies a value.
    bool showB = mbShowModelB != 0;
    if (cPropertyList::GetBool(list, kPropShowModelB, showB))
        mbShowModelB = showB ? 1 : 0;
    cPropertyList::GetFloat(list, kPropScaleFactor, mScaleFactor);
}

bool cEditorPartHandle::IsShown() const
{
    // Model A decides first: without it the handle counts as not shown, even if model B exists.
    if (!mpModelA)
        return false;
    const bool a = (mpModelA->mFlags & EditorInstance::kFlagVisible) != 0;
    if (!mpModelB)
        return a;
    return a || (mpModelB->mFlags & EditorInstance::kFlagVisible) != 0;
}
