/*
 * Runs one swatch: a 3D model shown in a swatch window, with a picture standing in until the model
 * can show. Attach binds the windows, SetModelKey picks the model, and Update does the rest per
 * tick: it eases position, angle and scale, loads when active, rebuilds and frames a ready model,
 * then shows or hides it. The flags mLoadStarted, mRebuildPending, mFramed and mReady carry the
 * progress between ticks, and ReleaseModel resets them so that loading can start over. Window
 * messages drive hover and press, or go to the swatch camera while the item is interactive.
 */
#include "editor/ui/SwatchItem.h"

#include "animation/runtime/startup/IEditorAnimWorlds.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/assets/AssetLookups.h"
#include "app/resources/ResourceManager.h"
#include "bake/IBlockDataManager.h"
#include "client/cameras/IManagedCamera.h"
#include "editor/model/EditorSingletons.h"
#include "editor/ui/EditorUINeighbours.h"
#include "editor/ui/SwatchManager.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/lighting/IThumbnailRenderer.h"
#include "graphics/world/GeometryHelpers.h"
#include "graphics/world/IDisplayModel.h"
#include "ui/windows/IUISwatchLayer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

constexpr float kHalfTurn = 3.14159265f;
constexpr uint32_t kPictureType = 0x2F7D0004u;
constexpr uint32_t kModelTypeGroup = 0x40600100u;
constexpr uint32_t kPropertyCameraSetup = 0xB02D871Cu;
constexpr uint32_t kPropertyBox = 0x1CBB2F62u;
constexpr uint32_t kPropertyZoom = 0x05CD5DE9u;
constexpr uint32_t kPropertyEuler = 0x72A87CC2u;
constexpr uint32_t kPropertyModelKey = 0x13C6A371u;
constexpr uint32_t kPropertyBlockKey = 0x022E8410u;
constexpr uint32_t kResolveRequest = 0x2EA8FB98u;
constexpr uint32_t kPropertyAttachmentKeys = 0x02A907B6u;
constexpr uint32_t kPropertyAttachmentTransforms = 0x04FF954Au;
constexpr uint32_t kStateBuilding = 0xA502DC0Bu;
constexpr uint32_t kStateOther = 0xB37B55B2u;

// The type decides the path in Load: these three are loaded as creatures, block kinds are resolved
// through the block data manager, and plain types look for a model key in their property list.
bool IsCreatureKind(uint32_t type)
{
    return type == cSwatchItem::kTypeCreature || type == cSwatchItem::kTypeCell || type == cSwatchItem::kTypeFlora;
}
bool IsBlockKind(uint32_t type)
{
    return type == cSwatchItem::kTypeBuilding || type == cSwatchItem::kTypeVehicle || type == cSwatchItem::kTypeUfo;
}
bool IsPlainType(uint32_t type)
{
    return type == 0 || type == 0x2F4E681Bu || type == 0x00E6BCE5u || type == 0x00B1B104u;
}

IUISwatchLayer* Layer()
{
    return EditorUINeighbours().mpLayer;
}

// Returns null when there is no manager or no such list. A non-null list is released by the
// caller.
cPropertyList* FetchList(uint32_t instance, uint32_t group)
{
    cPropertyList* list = nullptr;
    IPropertyManager* properties = GetPropertyManager();
    if (!properties || !properties->GetPropertyList(instance, group, list))
        return nullptr;
    return list;
}

} // namespace

cSwatchItem::~cSwatchItem()
{
    // Shutdown also removes this object as a window procedure, which must happen before the memory
    // goes.
    if (mpItemWindow)
        Shutdown();
    ReleaseModel();
    if (mpSwatchWindow)
        std::exchange(mpSwatchWindow, nullptr)->Release();
}

int32_t cSwatchItem::Release()
{
    if (--mRefCount > 0)
        return mRefCount;
    // With the count back at 1, an AddRef and Release pair made while the destructor runs goes to
    // 2 and back to 1, and does not start a second delete.
    mRefCount = 1;
    delete this;
    return 0;
}

void* cSwatchItem::Cast(uint32_t id)
{
    // The casts matter because the result is a void pointer: each base can sit at a different
    // address in the object, so the caller must get the one that fits the id. No reference is
    // added.
    switch (id)
    {
    case kCastWinProc:
    case kCastObject:
        return static_cast<IUIWinProc*>(this);
    case kCastSwatchItem:
        return static_cast<ISwatchItemKey*>(this);
    default:
        return nullptr;
    }
}

// Finds the camera setup in two steps: the key's type gives a kind id, and the id MapModelTypeId
// returns for it names a property list that holds the setup's key. An unlisted type, a mapping of
// -1 or an instance of 0 all end in kNoCameraSetup.
uint32_t cSwatchItem::CameraSetupIdOf(const Zo::ResourceKey& modelKey)
{
    uint32_t kind = 0;
    switch (modelKey.mType)
    {
    case kTypeCreature:
        kind = 0x9EA3031Au;
        break;
    case kTypeBuilding:
        kind = 0x99E92F05u;
        break;
    case kTypeVehicle:
        kind = 0x7D433FADu;
        break;
    case kTypeCell:
        kind = 0xDFAD9F51u;
        break;
    case kTypeFlora:
        kind = 0xBCD73E89u;
        break;
    case kTypeUfo:
        kind = 0x98E03C0Du;
        break;
    default:
        return kNoCameraSetup;
    }
    const int32_t mapped = MapModelTypeId(kind);
    if (mapped == -1)
        return kNoCameraSetup;
    cPropertyList* list = FetchList(uint32_t(mapped), kModelTypeGroup);
    uint32_t instance = 0;
    const bool found = cPropertyList::GetKeyInstance(list, kPropertyCameraSetup, instance);
    if (list)
        list->Release();
    return found && instance ? instance : kNoCameraSetup;
}

void cSwatchItem::Attach(IUIWindow* itemWindow, IUIWindow* swatchWindow, int32_t worldValue, bool ignoreHover,
                         bool alwaysAnimating, int32_t creatureMode, bool useOwnWorld, bool withLight)
{
    mIgnoreHover = ignoreHover;
    mAlwaysAnimating = alwaysAnimating;
    mCreatureMode = creatureMode;
    // The new window gains its reference before the old one loses its own, so attaching the same
    // window again cannot drop it to zero in between.
    for (auto [slot, window] : {std::pair{&mpItemWindow, itemWindow}, std::pair{&mpSwatchWindow, swatchWindow}})
    {
        if (window)
            window->AddRef();
        if (*slot)
            (*slot)->Release();
        *slot = window;
    }
    if (mpItemWindow)
        mpItemWindow->AddWindowProcedure(this);
    // mbHandlerAdded keeps a second Attach from registering twice and tells Shutdown whether there
    // is a handler to remove.
    if (Zo::Messaging::MessageServer* server = GetMessageManager(); server && !mbHandlerAdded)
        mbHandlerAdded = server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgResourceChanged);
    mModel.Setup(swatchWindow, worldValue, useOwnWorld, withLight);
    mSharedWorld = !useOwnWorld;
    if (mpItemWindow)
        mpItemWindow->GetArea(mSavedArea);
    // Applied and wanted values start equal, so Update sends a colour or material only after a
    // real change.
    mAppliedColour = mWantedColour = 0xFFFFFFFFu;
    mAppliedMaterial = mWantedMaterial = mNextMaterial;
    mModelWanted = mModelApplied = 0.0f;
    mCameraSetupId = kNoCameraSetup;
    // Starting at the window's centre keeps the swatch from sliding in from an old position on the
    // first Update.
    SwatchCentre(mCurrentPosition);
    mTargetPosition[0] = mCurrentPosition[0];
    mTargetPosition[1] = mCurrentPosition[1];
    mCurrentAngle = mTargetAngle;
    mCurrentScale = mTargetScale;
}

void cSwatchItem::AttachOne(const Zo::ResourceKey& itemKey, IUIWindow* window, bool ignoreHover, bool alwaysAnimating,
                            int32_t creatureMode, bool useOwnWorld, int32_t modelTypeOverride)
{
    AttachTwo(itemKey, window, window, ignoreHover, alwaysAnimating, creatureMode, useOwnWorld, modelTypeOverride);
}

void cSwatchItem::AttachTwo(const Zo::ResourceKey& itemKey, IUIWindow* itemWindow, IUIWindow* swatchWindow,
                            bool ignoreHover, bool alwaysAnimating, int32_t creatureMode, bool useOwnWorld,
                            int32_t modelTypeOverride)
{
    if (!itemWindow || !swatchWindow)
        return;
    // Set before SetModelKey, which may load at once and passes the override to LoadCreature.
    mModelTypeOverride = modelTypeOverride;
    Attach(itemWindow, swatchWindow, 1, ignoreHover, alwaysAnimating, creatureMode, useOwnWorld,
           itemKey.mType != kTypeCell);
    mItemKey = itemKey;
    // An empty instance leaves the windows attached without a model; SetModelKey can supply one
    // later.
    if (itemKey.mInstance)
        SetModelKey(itemKey);
}

void cSwatchItem::SwatchCentre(float out[2])
{
    out[0] = out[1] = 0.0f;
    if (!mpSwatchWindow)
        return;
    float area[4];
    mpSwatchWindow->GetScreenArea(area);
    // The area is left, top, right, bottom, so edges at 100 and 180 give a centre of 140.
    out[0] = (area[0] + area[2]) * 0.5f;
    out[1] = (area[1] + area[3]) * 0.5f;
}

void cSwatchItem::Shutdown()
{
    // The model goes first, because ReleaseModel still takes models out through mModel.
    ReleaseModel();
    mModel.Shutdown();
    // An interactive item gives camera control back to the manager, so that it does not stay
    // switched on after the item is gone.
    if (mInteractive)
    {
        mInteractive = false;
        if (cSwatchManager* manager = GetSwatchManager())
            manager->SetCameraControl(false);
    }
    if (mpItemWindow)
    {
        mpItemWindow->RemoveWindowProcedure(this);
        std::exchange(mpItemWindow, nullptr)->Release();
    }
    if (mpSwatchWindow)
        std::exchange(mpSwatchWindow, nullptr)->Release();
    if (mbHandlerAdded)
    {
        mbHandlerAdded = false;
        if (Zo::Messaging::MessageServer* server = GetMessageManager())
            server->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgResourceChanged,
                                  Zo::Messaging::kPriorityAny);
    }
}

// Changes the key and its camera setup without releasing or loading a model.
void cSwatchItem::SetModelKeyRaw(const Zo::ResourceKey& key)
{
    mModelKey = key;
    mCameraSetupId = CameraSetupIdOf(key);
}

void cSwatchItem::SetModelKey(const Zo::ResourceKey& key)
{
    // Setting the same key again keeps the loaded model and its animation.
    if (key == mModelKey)
        return;
    // Must come before mReady is set below, since ReleaseModel clears that flag.
    ReleaseModel();
    SetModelKeyRaw(key);
    if (mpSwatchWindow)
    {
        // The resource's picture stands in the swatch window until the model shows.
        const Zo::ResourceKey picture{key.mInstance, kPictureType, key.mGroup};
        ResourceManager* resources = GetResourceManager();
        if (IUISwatchLayer* layer = Layer();
            layer && !mInteractive && resources && resources->FindRecordKey(picture, nullptr, nullptr))
            layer->SetImageKey(mpSwatchWindow, picture);
        mPlaceholderApplied = 0.0f;
        mPlaceholderWanted = 1.0f;
        // If the block data already has this key, the model counts as ready now and need not wait
        // for a resource message to reach Reload.
        IBlockDataManager* blocks = EditorUINeighbours().mpBlocks;
        if (key.mInstance && blocks && blocks->HasKey(key, 1))
            mReady = true;
    }
    // Otherwise the load is left to Update, which starts it once IsActive holds.
    if (!mVisibilityFollowsWindow && !mSuppressed)
        Load();
    mHovering = false;
    mCameraSetupId = CameraSetupIdOf(key);
    mFramed = false;
}

void cSwatchItem::Load()
{
    if (!mModelKey.mInstance || mSuppressed)
        return;
    // Set before anything can fail, so a key that yields no model is not tried again on every
    // tick. ReleaseModel clears it and allows a new attempt.
    mLoadStarted = true;
    mModel.ShowModelInWorld(mpModel, false);
    mModel.mShown = 0;
    const uint32_t type = mModelKey.mType;
    IBlockDataManager* blocks = EditorUINeighbours().mpBlocks;
    if (IsCreatureKind(type))
    {
        if (IAnimCreature* creature = mModel.LoadCreature(mModelKey, mCreatureMode, mModelTypeOverride))
        {
            // The creature hands out its model, so the item takes a reference of its own, which
            // ReleaseModel gives back.
            mpModel = creature->GetModel();
            if (mpModel)
                mpModel->AddRef();
            mAnimatedModel = true;
            mCreatureLoaded = true;
            // Plays a looping animation requested before the creature existed, or the last one
            // played before a reload.
            if (mPendingAnimation)
                PlayAnimation(mPendingAnimation, mLoopPendingAnimation);
            mTurntable = false;
        }
        return;
    }
    Zo::ResourceKey shown = mModelKey;
    if (IsBlockKind(type))
    {
        // The block manager writes the key of the model to show into shown; without an answer
        // there is nothing to add.
        if (!blocks || !blocks->ResolveKey(mModelKey, kResolveRequest, 257, 4, shown))
            return;
        mAnimatedModel = true;
    }
    else if (IsPlainType(type))
    {
        // A direct model key wins over a block key that must be resolved first. If the list has
        // neither, or there is no list, the item's own key is used.
        if (cPropertyList* list = FetchList(mModelKey.mInstance, mModelKey.mGroup))
        {
            Zo::ResourceKey found;
            if (cPropertyList::GetKey(list, kPropertyModelKey, found))
                shown = found;
            else if (cPropertyList::GetKey(list, kPropertyBlockKey, found) && blocks)
                blocks->ResolveKey(found, kResolveRequest, 17, 4, shown);
            list->Release();
        }
        mAnimatedModel = false;
    }
    else
        return;
    mpModel = mModel.AddModel(shown.mInstance, shown.mGroup);
    if (mpModel && mModel.UsesOwnWorld())
        mpModel->AddRef(); // the plain models keep their own use
}

void cSwatchItem::ReleaseModel()
{
    // The exchange empties the member before the loop runs, so nothing called from here finds a
    // model that is being released. Each one leaves the world before its reference goes.
    for (IDisplayModel* attachment : std::exchange(mAttachments, {}))
    {
        mModel.RemoveModel(attachment);
        attachment->Release();
    }
    mAttachmentTransforms.clear();
    mKeys.clear();
    mValues.clear();
    if (IDisplayModel* model = std::exchange(mpModel, nullptr))
    {
        mModel.RemoveModel(model);
        model->Release();
    }
    mModel.Unload();
    // mModelKey is kept, so the next active Update loads the same model again.
    mFramed = mRebuildPending = mLoadStarted = mReady = mCreatureLoaded = false;
}

// With a creature, the animation starts and is remembered for a later reload. Without one, only a
// looping request is kept for Load to play, and a single play is dropped. An id of 0 does nothing
// to a loaded creature but, with loop set, clears the remembered animation.
void cSwatchItem::PlayAnimation(uint32_t animationId, bool loop)
{
    IAnimCreature* creature = mModel.GetCreature();
    if (creature && animationId)
    {
        mPendingAnimation = animationId;
        mLoopPendingAnimation = loop;
        creature->PlayAnimation(animationId, 0, loop ? -1.0f : 0.0f);
        mAnimationStarted = true;
        return;
    }
    if (!creature && loop)
    {
        mPendingAnimation = animationId;
        mLoopPendingAnimation = loop;
    }
}

bool cSwatchItem::IsActive()
{
    // Disabled or suppressed wins over every reason to be active that follows.
    if (!mEnabled || mSuppressed)
        return false;
    if (mInteractive || mForcedActive || mAlwaysAnimating)
        return true;
    if (mVisibilityFollowsWindow && !mVisible)
        return false;
    // A turn or scaling still under way keeps the item active even when the layer reports the
    // window hidden.
    if (mTargetAngle != 0.0f || mTargetAngle != mCurrentAngle || mTargetScale != 1.0f || mTargetScale != mCurrentScale)
        return true;
    IUISwatchLayer* layer = Layer();
    // Without a layer or swatch window nothing can report the swatch hidden, so the item counts as
    // active.
    return !(layer && mpSwatchWindow && layer->IsHidden(mpSwatchWindow));
}

void cSwatchItem::UpdateTargets(uint32_t elapsedMs)
{
    // The position target follows the window on every tick, hovered or not; the angle and scale
    // targets change only while hovering or always animating.
    SwatchCentre(mTargetPosition);
    if (!mHovering && !mAlwaysAnimating)
        return;
    if (mTurntable)
        mTargetAngle = mCurrentAngle = WrapAngle(mTargetAngle + float(elapsedMs) * kTurnRate);
    else
        mTargetAngle = mCurrentAngle = 0.0f;
    mTargetScale = GetTargetScale();
}

// One tick, in a fixed order: targets, easing, load, rebuild and framing, show or hide, then the
// transform and the window's looks. Each stage reads flags set by the one before, so a ready model
// can be rebuilt, framed and shown within one call.
void cSwatchItem::Update(uint32_t elapsedMs)
{
    if (!mpItemWindow || !mpSwatchWindow)
        return;
    if (mPlaying)
        mModel.Update(elapsedMs);
    if (IsOutsideDropArea())
        OnDrop();
    UpdateTargets(elapsedMs);
    const float ms = float(elapsedMs);
    // The share of the remaining distance covered in this tick, capped at 1 so that a long tick
    // lands on the target instead of passing it. At 20 ms it is 0.1, and a scale going from 1.0 to
    // 1.2 reaches 1.02. From 200 ms on it is 1.
    const float factor = std::min(ms * 0.005f, 1.0f);
    const float follow = mFastFollow ? std::min(ms * 0.012f, 1.0f) : factor;
    for (int i = 0; i < 2; ++i)
        mCurrentPosition[i] += follow * (mTargetPosition[i] - mCurrentPosition[i]);
    // Easing alone only creeps closer, so the last unit is skipped by snapping to the target.
    if (std::hypot(mTargetPosition[0] - mCurrentPosition[0], mTargetPosition[1] - mCurrentPosition[1]) < 1.0f)
    {
        mCurrentPosition[0] = mTargetPosition[0];
        mCurrentPosition[1] = mTargetPosition[1];
    }
    if (mTurntable)
    {
        const float step = std::min(ms * 0.01f, 1.0f) * AngleDifference(mCurrentAngle, mTargetAngle);
        mCurrentAngle = StepAngleTowards(mCurrentAngle, mTargetAngle, step);
        if (AngleDifference(mCurrentAngle, mTargetAngle) < 0.01f)
            mCurrentAngle = mTargetAngle;
    }
    else
        mCurrentAngle = mTargetAngle = 0.0f;
    mCurrentScale += factor * (mTargetScale - mCurrentScale);
    if (std::fabs(mTargetScale - mCurrentScale) < 0.01f)
        mCurrentScale = mTargetScale;

    // mRebuildPending is also set after a Rebuild, when mLoadStarted is already false again;
    // testing both keeps a loaded model from being loaded twice.
    if (IsActive() && !mLoadStarted && !mRebuildPending && !mSuppressed)
    {
        Load();
        if (mpModel && !mModel.GetCreature())
            mpModel->Refresh();
    }
    if (mpModel && (mpModel->GetFlags() & IDisplayModel::kFlagReady))
    {
        // Despite its name the flag records that Rebuild has run for this model. It stays set
        // until ReleaseModel or Reload clears it, so Rebuild runs once per load.
        if (!mRebuildPending)
            Rebuild();
        if (!mFramed)
            FrameModel();
    }
    else if (mRebuildPending && !mFramed)
        FrameModel();

    // Creature and block models must also be ready, while plain models need only be framed and
    // visible.
    const bool renderable = mVisible && mFramed && (!mAnimatedModel || mReady);
    const bool show = renderable && IsActive();
    // Acts only on a change, as HideModel leads to the model's release and ShowModel puts it into
    // the world.
    if (show != (mModel.mShown != 0))
        show ? ShowModel() : HideModel();
    ApplyModelTransform();
    IUISwatchLayer* layer = Layer();
    if (mWantedMaterial != mAppliedMaterial)
    {
        // Recorded as applied even when the item is interactive and nothing is sent, so the change
        // is not sent later.
        mAppliedMaterial = mWantedMaterial;
        if (layer && !mInteractive)
            layer->SetMaterialLine(mpSwatchWindow, mAppliedMaterial.c_str());
    }
    if (mWantedColour != mAppliedColour)
    {
        mAppliedColour = mWantedColour;
        if (!mInteractive)
            mpSwatchWindow->SetShadeColor(mAppliedColour);
    }
    mPlaceholderApplied = mPlaceholderWanted;
    if (mModelWanted != mModelApplied)
    {
        mModelApplied = mModelWanted;
        // HideModel takes effect here: the model leaves the world and is freed in the same tick.
        // An item that becomes active again loads it anew.
        if (mModelWanted == 0.0f)
        {
            mModel.ShowModelInWorld(mpModel, false);
            mModel.mShown = 0;
            ReleaseModel();
        }
    }
}

void cSwatchItem::ShowModel()
{
    // Repeats Update's conditions except IsActive, so a direct call cannot show an unframed model.
    if (!(mVisible && mFramed && (!mAnimatedModel || mReady)))
        return;
    if (mpSwatchWindow)
        mPlaceholderWanted = 0.0f;
    if (mpModel)
        mModelWanted = 1.0f;
    mModel.ShowModelInWorld(mpModel, true);
    mModel.mShown = 1;
}

void cSwatchItem::HideModel()
{
    if (mpSwatchWindow)
    {
        mPlaceholderWanted = 1.0f;
        mModelWanted = 0.0f;
    }
    // IsActive treats any scale other than 1 as a reason to stay active, so a hidden item must not
    // keep its hover scale.
    mTargetScale = mCurrentScale = 1.0f;
}

void cSwatchItem::ApplyModelTransform()
{
    // An interactive item's transform is left alone here.
    if (mInteractive || !mpModel)
        return;
    Transform transform;
    IAnimCreature* creature = mModel.GetCreature();
    if (!creature)
    {
        float box[6];
        // The box comes from the model's property list, else from its bounds, else it is all
        // zeros, which puts the model at the origin.
        if (!cPropertyList::GetBBox(mpModel->GetPropertyList(), kPropertyBox, box) && !mpModel->GetBounds(box))
            box[0] = box[1] = box[2] = box[3] = box[4] = box[5] = 0.0f;
        // Moves the box centre to the origin, so the model turns about its middle: a box from -1
        // to 3 on x gives a position of -1.
        const float position[3] = {-(box[0] + box[3]) * 0.5f, -(box[1] + box[4]) * 0.5f, -(box[2] + box[5]) * 0.5f};
        transform.SetPosition(position);
    }
    transform.SetRotation(mBaseOrientation);
    transform.RotateZ(mCurrentAngle + (mReady && !creature ? kHalfTurn : 0.0f));
    if (creature)
    {
        // A creature takes only the rotation, as a quaternion, and keeps its own position. That is
        // why FrameModel does not centre a creature's box.
        Matrix3ToQuaternion(creature->mOrientation, transform.mRotation, 0.0f);
        return;
    }
    mpModel->SetTransform(transform);
    for (size_t i = 0; i < mAttachments.size() && i < mAttachmentTransforms.size(); ++i)
    {
        Transform placed;
        // Composed from the stored local transform each time, so attachments follow the turn
        // without adding up errors.
        Transform::Compose(placed, mAttachmentTransforms[i], transform);
        mAttachments[i]->SetTransform(placed);
    }
}

void cSwatchItem::StartChannels()
{
    if (!mpModel)
        return;
    const uint32_t state = mModelKey.mType == kTypeBuilding ? kStateBuilding : kStateOther;
    for (int32_t channel = 0; channel < mpModel->GetChannelCount(); ++channel)
        mpModel->StartState(channel, state, 0.0f);
}

void cSwatchItem::UpdateAttachments()
{
    // Attachments are further models that the model's list names with their local transforms;
    // the shared display shows them.
    if (!mSharedWorld || !mpModel)
        return;
    cPropertyList* list = mpModel->GetPropertyList();
    uint32_t keyCount = 0;
    const Zo::ResourceKey* keys = nullptr;
    uint32_t transformCount = 0;
    const void* transforms = nullptr;
    // Without both arrays the method leaves before touching the attachments that are already
    // there.
    if (!cPropertyList::GetArrayKey(list, kPropertyAttachmentKeys, keyCount, keys) ||
        !cPropertyList::GetArrayTransform(list, kPropertyAttachmentTransforms, transformCount, transforms))
        return;
    for (IDisplayModel* attachment : std::exchange(mAttachments, {}))
    {
        mModel.RemoveModel(attachment);
        attachment->Release();
    }
    mAttachmentTransforms.clear();
    // The arrays are read in pairs, so the shorter one sets the limit: three keys and two
    // transforms give two attachments.
    const uint32_t count = std::min(keyCount, transformCount);
    Transform model;
    mpModel->GetTransform(model);
    for (uint32_t i = 0; i < count; ++i)
    {
        // A skipped key adds to neither vector, so index i still names the same attachment in
        // both.
        if (!keys[i].mInstance)
            continue;
        IDisplayModel* attachment = mModel.AddModel(keys[i].mInstance, keys[i].mGroup);
        if (!attachment)
            continue;
        Transform local;
        // Copied out of the list's raw data, because the rotation is changed next and the list
        // must stay as it is.
        std::memcpy(static_cast<void*>(&local), static_cast<const uint8_t*>(transforms) + i * sizeof(Transform),
                    sizeof(Transform));
        Matrix3::Orthonormalize(local.mRotation);
        Transform placed;
        Transform::Compose(placed, local, model);
        attachment->SetTransform(placed);
        mAttachments.push_back(attachment);
        mAttachmentTransforms.push_back(local);
    }
}

// Prepares a newly ready model: deformation defaults, base orientation, then attachments and
// channels if the item is ready. If it is not, Reload does that last part when the resource
// message comes.
void cSwatchItem::Rebuild()
{
    mRebuildPending = true;
    mLoadStarted = false;
    mModelApplied = 0.0f;
    mModel.ApplyDeformationDefaults(mpModel, mItemKey);
    cPropertyList* list = nullptr;
    if (GetPropertyList(list))
    {
        float degrees[3];
        if (cPropertyList::GetVector3(list, kPropertyEuler, degrees))
        {
            // The list stores degrees and the matrix needs radians: 90 becomes about 1.5708.
            // Without the property the base orientation stays as it was.
            const float toRadians = kHalfTurn / 180.0f;
            const float radians[3] = {degrees[0] * toRadians, degrees[1] * toRadians, degrees[2] * toRadians};
            Matrix3FromEulerAngles(mBaseOrientation, radians);
        }
        list->Release();
    }
    if (mReady)
    {
        if (mInteractive && mAnimatedModel)
            mModel.InteractiveSetup(mpModel, mModelKey);
        UpdateAttachments();
        StartChannels();
    }
    if (!mFramed)
        FrameModel();
}

void cSwatchItem::Reload()
{
    mReady = true;
    // Clearing the flag makes the next Update run Rebuild again on the present model. mLoadStarted
    // must be set with it, or Update would see neither flag and load a second time.
    if (mRebuildPending)
    {
        mRebuildPending = false;
        mLoadStarted = true;
    }
    // The changed resource may have a new size, so the camera is fitted again.
    mFramed = false;
    if (mInteractive && mAnimatedModel)
        mModel.InteractiveSetup(mpModel, mModelKey);
    UpdateAttachments();
    StartChannels();
}

void cSwatchItem::FrameModel()
{
    // An interactive item counts as framed at once, without a camera fit.
    if (mInteractive)
    {
        mFramed = true;
        return;
    }
    IUISwatchCamera* camera = mModel.GetCamera();
    // mFramed stays false here, so Update tries again on the next tick.
    if (!camera || !mpModel)
        return;
    float box[6] = {0, 0, 0, 0, 0, 0};
    if (!cPropertyList::GetBBox(mpModel->GetPropertyList(), kPropertyBox, box))
        mpModel->GetBounds(box);
    IAnimCreature* creature = mModel.GetCreature();
    // Matches the centring in ApplyModelTransform, so the camera is fitted to where the model
    // really stands: a box from 2 to 6 becomes -2 to 2.
    if (!creature)
        for (int i = 0; i < 3; ++i)
        {
            const float centre = (box[i] + box[i + 3]) * 0.5f;
            box[i] -= centre;
            box[i + 3] -= centre;
        }
    float zoom = creature ? 1.0f : 1.2f;
    cPropertyList* list = nullptr;
    if (GetPropertyList(list))
    {
        cPropertyList::GetFloat(list, kPropertyZoom, zoom);
        list->Release();
    }
    float area[4] = {0, 0, 1, 1};
    mpItemWindow->GetArea(area);
    const float height = area[3] - area[1];
    // A window without height gets a square aspect instead of a division by zero.
    const float aspect = height != 0.0f ? (area[2] - area[0]) / height : 1.0f;
    if (IThumbnailRenderer* bakeJobs = EditorUINeighbours().mpBakeJobs)
        bakeJobs->FitCamera(box, camera, mCameraSetupId, zoom, creature ? 0 : 6, aspect);
    mFramed = true;
}

// Sets the camera's viewport to the swatch rectangle, scaled about its eased centre: a centre of
// 100, a width of 80 and a scale of 1.5 give 40 to 160.
void cSwatchItem::FitViewport()
{
    IUISwatchCamera* camera = mModel.GetCamera();
    if (!camera || !mpSwatchWindow)
        return;
    float area[4];
    mpSwatchWindow->GetScreenArea(area);
    const float halfWidth = (area[2] - area[0]) * mCurrentScale * 0.5f;
    const float halfHeight = (area[3] - area[1]) * mCurrentScale * 0.5f;
    int32_t left = int32_t(mCurrentPosition[0] - halfWidth);
    int32_t right = int32_t(mCurrentPosition[0] + halfWidth);
    int32_t top = int32_t(mCurrentPosition[1] - halfHeight);
    int32_t bottom = int32_t(mCurrentPosition[1] + halfHeight);
    int32_t screen[4];
    if (IUISwatchLayer* layer = Layer(); layer && layer->GetScreenViewport(screen))
    {
        // Shifted, not shrunk: left edge first, then right, top, bottom.
        if (left < screen[0])
        {
            right += screen[0] - left;
            left = screen[0];
        }
        // Tested after the left edge, so the right edge wins for a rectangle wider than the
        // screen: -10 to 110 on a screen of 0 to 100 becomes 0 to 120, then -20 to 100.
        if (right > screen[2])
        {
            left -= right - screen[2];
            right = screen[2];
        }
        if (top < screen[1])
        {
            bottom += screen[1] - top;
            top = screen[1];
        }
        if (bottom > screen[3])
        {
            top -= bottom - screen[3];
            bottom = screen[3];
        }
    }
    camera->SetViewportRect(left, top, right, bottom);
    // The shifts keep the size, so the halves from before them still give the right aspect.
    camera->SetAspectRatio(halfHeight != 0.0f ? halfWidth / halfHeight : 1.0f);
}

// Without an override (-1) the list is the model's own; with one it is the list of the mapped
// model type. When this returns true the caller must release the list.
bool cSwatchItem::GetPropertyList(cPropertyList*& out)
{
    out = nullptr;
    if (mModelTypeOverride == -1)
        out = FetchList(mModelKey.mInstance, mModelKey.mGroup);
    else
    {
        const int32_t mapped = MapModelTypeId(uint32_t(mModelTypeOverride));
        if (mapped != -1)
            out = FetchList(uint32_t(mapped), kModelTypeGroup);
    }
    return out != nullptr;
}

void cSwatchItem::OnRelease()
{
    if (IUISwatchLayer* layer = Layer())
    {
        // Gives back both captures that OnPress took, then returns the window to the area saved in
        // Attach, so a dragged item goes back to its place.
        layer->ReleaseMouse(mpItemWindow, 1);
        layer->ReleaseMouse(mpItemWindow, 0);
    }
    if (mpItemWindow)
        mpItemWindow->SetArea(mSavedArea);
}

void cSwatchItem::OnPress()
{
    if (mKind != kKindDraggable)
        return;
    if (IUISwatchLayer* layer = Layer())
    {
        layer->CaptureMouse(mpItemWindow, 1);
        layer->CaptureMouse(mpItemWindow, 0);
    }
}

bool cSwatchItem::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    if (messageId != kMsgResourceChanged)
        return false;
    const auto* changed = dynamic_cast<const cResourceChangedMessage*>(message);
    // The key compared is the item's, stored by AttachTwo, and not mModelKey. The result is false
    // even after a reload.
    if (changed && changed->GetKey() == mItemKey)
        Reload();
    return false;
}

bool cSwatchItem::HandleUIMessage(IUIWindow* window, const sUIMessage& message)
{
    // While interactive, input goes to the swatch camera and never reaches the press and hover
    // handling below. Without a camera that has a controller the message is left unhandled.
    if (mInteractive)
    {
        cSwatchManager* manager = GetSwatchManager();
        IManagedCamera* camera = manager ? manager->GetSwatchCamera() : nullptr;
        if (!camera || !camera->HasController())
            return false;
        switch (message.mType)
        {
        case 1:
            return camera->OnKeyDown(message.mKey, message.mModifiers);
        case 2:
            return camera->OnKeyUp(message.mKey, message.mModifiers);
        case 6:
            // The mouse is captured only if the camera accepts the press, so that moves outside
            // the window still reach it during a drag.
            if (camera->OnMouseDown(message.mButton, message.mX, message.mY, message.mModifiers))
            {
                if (IUISwatchLayer* layer = Layer())
                    layer->CaptureMouse(mpItemWindow, 1);
                // Button codes 1000 to 1004 map to slots 0 to 4, and the range test keeps other
                // codes out of the array.
                if (message.mButton >= 1000 && message.mButton < 1005)
                    mButtons[message.mButton - 1000] = true;
                return true;
            }
            return false;
        case 7:
        {
            const bool handled = camera->OnMouseUp(message.mButton, message.mX, message.mY, message.mModifiers);
            if (message.mButton >= 1000 && message.mButton < 1005)
                mButtons[message.mButton - 1000] = false;
            // The capture ends with the last button: with 1000 and 1001 held, letting go of 1000
            // keeps it.
            if (std::none_of(std::begin(mButtons), std::end(mButtons), [](bool b) { return b; }))
                if (IUISwatchLayer* layer = Layer())
                    layer->ReleaseMouse(mpItemWindow, 1);
            return handled;
        }
        case 8:
        case 9:
            return camera->OnMouseMove(message.mX, message.mY, message.mModifiers);
        default:
            return false;
        }
    }
    switch (message.mType)
    {
    case 1:
    case 2:
    case 5:
    {
        // The same window, though the layer may answer it through another view of it.
        IUISwatchLayer* layer = Layer();
        IUIWindow* under = layer ? layer->GetWindowUnderCursor(1) : nullptr;
        // Two windows that each lie in or are the other must be the same one, so the test works
        // even when the pointers differ.
        return under && window &&
               (under == window || (layer->IsWindowOrInside(under, window) && layer->IsWindowOrInside(window, under)));
    }
    case 6:
        if (message.mButton != 1000)
            return false;
        OnPress();
        return true;
    case 7:
        if (message.mButton != 1000)
            return false;
        OnRelease();
        return true;
    case kUIMessageHoverChange:
        if (message.mValue != 1 || IsHoverSuppressed())
            return false;
        // A hover change sent by another window means the cursor has left this item.
        if (message.mpSender != mpItemWindow)
        {
            mHoverEntered = false;
            OnHoverEnd();
            return true;
        }
        // Recorded before the button test, so entering with a button held is noted but starts
        // neither the sound nor the hover.
        mHoverEntered = true;
        if (IsAnyEditorMouseButtonDown())
            return false;
        StartEditorSound(kHoverSound);
        OnHoverBegin();
        return true;
    default:
        return false;
    }
}
