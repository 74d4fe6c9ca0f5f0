// The preview world of the editor mode: the animated instances of the edited creature (its
// preview model posed by the rig of its skin build), of its saved copy and of its clones,
// whether the preview animates, and the idle behaviour that starts and stops that animation
// while nobody works on the creature.

#include "editor/mode/AppModeEditorBase.h"
#include "editor/mode/IEditorSaveServices.h"
#include "editor/mode/ModelPreviewWorld.h"

#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/bake/BakedTextureRequest.h"
#include "bake/BakePlaceholders.h"
#include "editor/tools/EditorEventMessage.h"
#include "ui/windows/IEditorUIAnimator.h"
#include "editor/model/EditorSingletons.h"
#include "editor/ui/IEditorPreviewWorld.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"
#include "bake/model/PreviewMaterials.h"
#include "bake/model/PreviewModel.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/mesh/loading/ModelInstanceLoading.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include <cmath>

namespace {

constexpr uint32_t kNone = IEditorPreviewWorld::kNoInstance;
// Configuration: the preview world is made; its property lists are not preloaded; entering a
// sub-mode with the built skin hides the editor screen.
constexpr uint32_t kCfgPreviewWorld = 0xF0997C95u;
constexpr uint32_t kCfgNoPreload = 0x03C5407Bu;
constexpr uint32_t kCfgHideScreen = 0x324B1EBEu;
// The collision groups of the edited model's and the saved copy's instances.
constexpr uint32_t kEditedGroup = 0x509991E6u;
constexpr uint32_t kSavedGroup = 0x509991E7u;
// Editor events of the idle behaviour.
constexpr uint32_t kEventIdleCountdown = 0x6581B78Eu;
constexpr uint32_t kEventIdle = 0x65D3B051u;
// The fading cursor of a part gesture.
constexpr uint32_t kCursorGesture = 0x1012u;
// In milliseconds, since UpdateIdle subtracts elapsedMs from it: at 16 ms a frame it runs out on
// the 16th frame.
constexpr float kCountdown = 250.0f;
constexpr float kFullTurn = 6.2831853f;
// The save sequence's finished state.
constexpr int32_t kSaveFinished = 6;

// The skin's surface as the preview model is built from it: its corners and positions hashed
// (0 stands for no surface).
uint32_t SkinSurfaceHash(const Skinner::cCreatureSkin* skin)
{
    const Skinner::cSkinMesh* mesh = skin ? skin->mSkinMesh : nullptr;
    if (!mesh || mesh->mPositions.empty())
        return 0;
    uint32_t hash = Zo::StdC::FNV1Hash(mesh->mPositions.data(), mesh->mPositions.size() * sizeof(mesh->mPositions[0]));
    // The second hash is seeded with the first, so one value covers both arrays: moving a point or
    // joining the same points differently changes it.
    hash = Zo::StdC::FNV1Hash(mesh->mCornerPosition.data(),
                              mesh->mCornerPosition.size() * sizeof(mesh->mCornerPosition[0]), hash);
    // A real surface that happens to hash to 0 becomes 1, because FollowLiveSkin reads 0 as
    // nothing to follow.
    return hash ? hash : 1;
}

// The key of the preview's paint textures: one set for the whole session, whose rasters a new
// colour replaces in place (the materials holding the textures draw the new pixels).
constexpr uint32_t kPreviewPaintInstance = 0x00000001u;
constexpr uint32_t kPreviewPaintGroup = 0x40612900u;

} // namespace

// Gives nullptr when there is no model manager, and the editor then runs without a preview world;
// this is why the methods below test mpPreviewWorld. The caller takes the reference on the new
// object.
IEditorPreviewWorld* cAppModeEditorBase::MakePreviewWorld()
{
    return ::GetModelManager() ? new cModelPreviewWorld : nullptr;
}

void cAppModeEditorBase::MakePreviewWorldForEdit()
{
    bool wanted = false;
    // An existing world is kept, so a second call neither makes another nor reads the settings
    // again.
    if (!cPropertyList::GetBool(mpConfiguration, kCfgPreviewWorld, wanted) || !wanted || mpPreviewWorld)
        return;
    mpPreviewWorld = MakePreviewWorld();
    if (!mpPreviewWorld)
        return;
    mpPreviewWorld->AddRef();
    bool noPreload = false;
    cPropertyList::GetBool(mpConfiguration, kCfgNoPreload, noPreload);
    // The setting says not to preload while Init takes whether to preload, hence the negation.
    mpPreviewWorld->Init(!noPreload);
    bool hide = false;
    cPropertyList::GetBool(mpConfiguration, kCfgHideScreen, hide);
    mbHideScreenOnPreview = hide ? 1 : 0;
}

// Puts the preview back to its state before any world was made. The world goes before the model,
// because its instances show the model's registered resource. The slots are then overwritten
// directly, as there is no world left to remove them from.
void cAppModeEditorBase::ShutdownPreviewWorld()
{
    if (mpPreviewWorld)
    {
        mpPreviewWorld->Shutdown();
        zostl::IntrusivePtrReset(mpPreviewWorld);
    }
    ReleasePreviewModel();
    mPreviewSkinHash = 0;
    mbPreviewBuilt = 0;
    mbAnimationActive = 0;
    mPreviewInstance = kNone;
    mSavedCopyInstance = kNone;
    mCloneInstances.clear();
}

void cAppModeEditorBase::ReleasePreviewModel()
{
    // The key is read from the holder, so the resource has to be unregistered before the holder is
    // deleted.
    if (mpPreviewModel)
        DropPreviewModelResource(mpPreviewModel->mKey);
    delete mpPreviewModel;
    mpPreviewModel = nullptr;
}

void cAppModeEditorBase::DropPreviewModelResource(const Zo::ResourceKey& key)
{
    // A holder whose key has no group holds no built model; each build made its own key, so
    // nothing but the preview uses it.
    if (key.mGroup != 0)
        UnregisterModelResource(key.mInstance, key.mGroup);
}

// Builds the preview model from the live skin and, if an instance already stands in the world,
// switches that instance to it. Returns false without a live skin or an edited model, or when the
// build itself fails. The result depends on the current sub-mode, so mSubMode must already hold
// the sub-mode the model is meant for.
bool cAppModeEditorBase::BuildPreviewModelForEdit()
{
    Skinner::cCreatureSkin* skin = mpSaveServices ? mpSaveServices->GetSkinResult(EditorBakeSet::kLive) : nullptr;
    if (!skin || !mpModel)
        return false;
    if (!mpSaveServices->IsSkinResultConsistent(EditorBakeSet::kLive))
    {
        mpSaveServices->RebuildSkin(EditorBakeSet::kLive);
        // Fetched again, since the rebuild may have put another result, or none, in place of the
        // one read above.
        skin = mpSaveServices->GetSkinResult(EditorBakeSet::kLive);
        if (!skin)
            return false;
    }
    if (!mpPreviewModel)
        mpPreviewModel = new cPreviewModelHolder;
    // A build in place of an earlier one (its model registered under a key of its own) drops
    // that model once the new one is registered and shown.
    const Zo::ResourceKey earlier = mpPreviewModel->mKey;
    // Stored before the build, so that a surface whose build fails also counts as seen: while an
    // instance stands, FollowLiveSkin finds the same hash and does not build again every frame.
    mPreviewSkinHash = SkinSurfaceHash(skin);
    // The preview draws with its own materials: the model's, and one per shown part; its mesh
    // with the material the model's set-up reports (the creature's paint effect in the game),
    // over the paint textures of the creature's colour (its first skin colour) until a bake
    // gives the painted ones.
    cTexture* textures[3] = {nullptr, nullptr, nullptr};
    PaintPreview(textures, PartPaintHash());
    PreviewMaterials materials;
    SetupPreviewMaterials(*mpModel, *skin, skin->GetModelKind(), textures, materials);
    // These are only the local references; the textures live on through the materials that were
    // set up with them.
    for (cTexture*& texture : textures)
        if (texture)
            TexturePtrAssign(texture, nullptr);
    // The shown creature's eyes, ears, mouths, hands and feet stand out in the preview. A build
    // sub-mode draws the rigid parts with the edited model's own part instances: a preview
    // holding them as well would draw each a second time in the same place.
    const bool rigidParts = !IsBuildMode(mSubMode);
    if (!BuildPreviewModel(*skin, mpModel, *mpPreviewModel, true, nullptr, nullptr, materials.mModel,
                           materials.mMaterialId, rigidParts))
    {
        AppLog("editor: no preview model built");
        return false;
    }
    // The holder's materials from the build before are released first. After the swap the local
    // list holds those released pointers, so it is cleared to keep anything from using them again.
    for (cMaterialInfo*& m : mpPreviewModel->mPartMaterials)
        if (m)
            m->Release();
    mpPreviewModel->mPartMaterials.swap(materials.mParts);
    materials.mParts.clear();
    if (!(earlier == mpPreviewModel->mKey))
    {
        // The instance is moved to the new key before the earlier model is unregistered, so it
        // does not refer to a dropped resource in between. On a first build the earlier key has no
        // group and the drop does nothing.
        if (mpPreviewWorld && mPreviewInstance != kNone && mpPreviewWorld->HasInstance(mPreviewInstance))
            mpPreviewWorld->ShowInstanceCreature(mPreviewInstance, mpPreviewModel->mKey.mInstance,
                                                 mpPreviewModel->mKey.mGroup, mpPreviewModel->mRig);
        DropPreviewModelResource(earlier);
    }
    AppLog("editor: preview model built, %d joints, %d palette segments, drawn with material 0x%08x, painted "
           "(%.2f, %.2f, %.2f)%s",
           mpPreviewModel->mJointCount, mpPreviewModel->mSegmentCount, materials.mMaterialId, mPreviewTint[0],
           mPreviewTint[1], mPreviewTint[2], rigidParts ? "" : ", the skin alone");
    return true;
}

// The holder alone proves nothing, as it is created before the build runs; only a key with a group
// shows that a model was registered.
bool cAppModeEditorBase::HasBuiltPreviewModel() const
{
    return mpPreviewModel && mpPreviewModel->mKey.mGroup != 0;
}

// The model must hold the rigid parts exactly when the sub-mode is not a build one. A model built
// with them gives true == false in a build sub-mode, so it does not fit and has to be built again.
bool cAppModeEditorBase::PreviewModelFitsSubMode() const
{
    return HasBuiltPreviewModel() && mpPreviewModel->mbRigidParts == !IsBuildMode(mSubMode);
}

// Fingerprint of the parts' paints, 0 when no part is painted. It mixes in each painted part's
// address, so it only tells whether something changed within this session and is not a value to
// store. The order of the parts counts too.
uint32_t cAppModeEditorBase::PartPaintHash() const
{
    uint32_t hash = 0;
    if (!mpModel)
        return 0;
    for (const cEditorRigblock* part : mpModel->GetRigblocks())
    {
        if (!part)
            continue;
        for (const auto& [region, paint] : part->GetPaints())
        {
            // A hash of 0 means nothing has been mixed in yet, so the first paint starts from the
            // standard FNV offset basis.
            hash = Zo::StdC::FNV1Hash(&part, sizeof part, hash ? hash : Zo::StdC::kFNV1OffsetBasis);
            hash = Zo::StdC::FNV1Hash(&region, sizeof region, hash);
            hash = Zo::StdC::FNV1Hash(&paint, sizeof paint, hash);
        }
    }
    return hash;
}

// Fills the preview's paint textures and remembers the colour and the paint hash they were made
// from, which FollowLiveSkin later compares. With an array in out, the caller receives the three
// textures and must let go of them; with nullptr, only the pixels are renewed and the references
// are dropped here. Returns how many parts were painted.
size_t cAppModeEditorBase::PaintPreview(cTexture* out[3], uint32_t partPaints)
{
    const ModelColor colour = mpModel ? mpModel->GetEffectiveColor() : ModelColor{};
    mPreviewTint[0] = colour.r;
    mPreviewTint[1] = colour.g;
    mPreviewTint[2] = colour.b;
    mPreviewPartPaints = partPaints;
    // A painted part shows its paint's first colour over its rectangle of the skin's texture
    // (its record's chart), as the creature's bake paints the parts' layers there.
    const Skinner::cCreatureSkin* skin =
        mpSaveServices ? mpSaveServices->GetSkinResult(EditorBakeSet::kLive) : nullptr;
    std::vector<BakePlaceholderPart> parts;
    // A paint hash of 0 means no part has a paint, so the walk over the records is skipped.
    if (skin && skin->mPartData && mpModel && mPreviewPartPaints != 0)
    {
        const auto& rigblocks = mpModel->GetRigblocks();
        const auto& records = skin->mPartData->mRecords;
        // Record r and rectangle r belong together, so the walk ends with the shorter list: with 5
        // records and 4 rectangles, the last record is left out.
        for (size_t r = 0; r < records.size() && r < skin->mPartRects.size(); ++r)
        {
            // The record names its part by position in the model's rigblock list. The skin may be
            // older than the model, so an index that is negative or past the end is taken as no
            // part.
            const int32_t index = records[r].mIndex;
            const cEditorRigblock* part =
                index >= 0 && size_t(index) < rigblocks.size() ? rigblocks[size_t(index)] : nullptr;
            if (!part || part->GetPaints().empty())
                continue;
            const Skinner::SkinChartRect& rect = skin->mPartRects[r];
            const RigblockPaint& paint = part->GetPaints().front().second;
            parts.push_back({{rect.mUMin, rect.mVMin, rect.mUMax, rect.mVMax},
                             {paint.mColor1[0], paint.mColor1[1], paint.mColor1[2]}});
        }
    }
    cTexture* made[3] = {nullptr, nullptr, nullptr};
    cTexture** textures = out ? out : made;
    RequestBakedTextures(kPreviewPaintInstance, kPreviewPaintGroup, textures[0], textures[1], textures[2],
                         mPreviewTint, parts.data(), uint32_t(parts.size()));
    // When the caller passed its own array, made is still all null and this loop does nothing.
    for (cTexture*& texture : made)
        if (texture)
            TexturePtrAssign(texture, nullptr);
    return parts.size();
}

// True means that the model was built, not that an instance stands: CreatePreviewInstance may
// refuse in a build sub-mode and its answer is not passed on. An instance that already exists
// needs no step here, as the build itself switches it to the new model.
bool cAppModeEditorBase::EnterPreview()
{
    if (!BuildPreviewModelForEdit())
        return false;
    if (mpPreviewWorld && mPreviewInstance == kNone)
        CreatePreviewInstance(IEditorPreviewWorld::kEdited, kNone);
    return true;
}

// True also proves that the world and the save services exist, and callers such as UpdateIdle and
// FollowLiveSkin rely on that to use them without a test of their own.
bool cAppModeEditorBase::HasLiveSkin() const
{
    return mpPreviewWorld && mpSaveServices && mpSaveServices->HasSkinResult(EditorBakeSet::kLive);
}

// Takes the slot by reference and empties it even without a world, so no stale id is left behind.
void cAppModeEditorBase::RemovePreviewInstance(uint32_t& slot)
{
    if (mpPreviewWorld && slot != kNone)
        mpPreviewWorld->RemoveInstance(slot);
    slot = kNone;
}

// Fills the slot that belongs to the kind: the edited creature, its saved copy or a further clone.
// The saved copy uses the pending skin and mpSavedCopy, the other two the live skin and mpModel.
// An id passed in existing is adopted instead of adding an instance. A slot already filled is left
// as it is and counts as success, so whoever wants a fresh instance must remove the old one first.
bool cAppModeEditorBase::CreatePreviewInstance(int32_t kind, uint32_t existing)
{
    const bool build = IsBuildMode(mSubMode);
    // In a build sub-mode the edited creature and its clones need mbBuildModeInstances; the saved
    // copy is exempt.
    if (kind != IEditorPreviewWorld::kSaved && build && !mbBuildModeInstances)
        return false;
    if (!mpPreviewWorld || !mpSaveServices || kind < 0 || kind > 2)
        return false;
    const EditorBakeSet set = kind == IEditorPreviewWorld::kSaved ? EditorBakeSet::kPending : EditorBakeSet::kLive;
    cEditorModel* model = kind == IEditorPreviewWorld::kSaved ? mpSavedCopy : mpModel;
    if (kind == IEditorPreviewWorld::kClone)
        mCloneInstances.push_back(kNone);
    // For a clone this refers to an element of the vector, so mCloneInstances must not grow while
    // slot is in use.
    uint32_t& slot = kind == IEditorPreviewWorld::kEdited ? mPreviewInstance
                     : kind == IEditorPreviewWorld::kSaved ? mSavedCopyInstance
                                                           : mCloneInstances.back();
    if (slot == kNone && model && mpSaveServices->HasSkinResult(set))
    {
        // An instance is only set up from a skin result that is complete and consistent, so
        // anything else is rebuilt first.
        if (!mpSaveServices->IsComplete(set) || !mpSaveServices->IsSkinResultConsistent(set))
            mpSaveServices->RebuildSkin(set);
        slot = existing != kNone
                   ? existing
                   : mpPreviewWorld->AddInstance(model, !(kind == IEditorPreviewWorld::kEdited && build),
                                                 kind == IEditorPreviewWorld::kClone,
                                                 kind == IEditorPreviewWorld::kSaved);
        if (slot != kNone)
        {
            mpPreviewWorld->SetUpInstance(slot, kind == IEditorPreviewWorld::kSaved ? kSavedGroup : kEditedGroup,
                                          kind != IEditorPreviewWorld::kClone);
            // The edited creature's instance and its clones show the preview model.
            if (kind != IEditorPreviewWorld::kSaved)
            {
                // The build can fail, so whether a model exists is tested again before the
                // instance is pointed at it.
                if (!PreviewModelFitsSubMode())
                    BuildPreviewModelForEdit();
                if (HasBuiltPreviewModel())
                    mpPreviewWorld->ShowInstanceCreature(slot, mpPreviewModel->mKey.mInstance,
                                                         mpPreviewModel->mKey.mGroup, mpPreviewModel->mRig);
            }
            // Animation is switched off from the start for a model without a root flag 7 rigblock,
            // unless mbPreviewInstanceOption is set; with the option set, EnterPreviewForSubMode
            // stops it later.
            if ((!mpModel || !mpModel->FindRootFlag7Rigblock()) && !mbPreviewInstanceOption)
                mpPreviewWorld->SetInstanceAnimation(slot, false);
            if (kind == IEditorPreviewWorld::kClone)
            {
                // The clones stand in a ring around the preview, facing it.
                float centre[3] = {0, 0, 0};
                if (mpPreviewWorld->GetInstancePosition(mPreviewInstance, centre))
                {
                    // The new clone is already in the list, so the first one asks for
                    // CloneAngle(1, 1).
                    const int32_t count = int32_t(mCloneInstances.size());
                    const float angle = CloneAngle(count, count);
                    // mpModel is not null here: a clone uses it as its model, and without a model
                    // the slot would not have been filled.
                    const float d = CloneDistance(mpModel->mEditorValue);
                    const float at[3] = {centre[0] + d * std::cos(angle), centre[1] + d * std::sin(angle),
                                         centre[2]};
                    mpPreviewWorld->PlaceInstance(slot, at);
                    // Half a turn added to the clone's own angle points it back at the centre, and
                    // fmod brings the sum below a full turn: at angle 4.0 the sum is about 7.14
                    // and the heading about 0.86.
                    mpPreviewWorld->SetInstanceHeading(slot, std::fmod(angle + kFullTurn / 2, kFullTurn));
                }
            }
            else
            {
                const float origin[3] = {0, 0, 0};
                mpPreviewWorld->PlaceInstance(slot, origin);
                if (kind == IEditorPreviewWorld::kSaved || build || IsPaintMode(mSubMode))
                    mpPreviewWorld->SetInstanceVisible(slot, true);
            }
        }
    }
    return slot != kNone;
}

// The flag is set first because UpdatePreviewInstance, called at the end, reads it to decide what
// to switch. Turning off also clears the countdown; a value left over would make
// StartIdleCountdown refuse the next time.
void cAppModeEditorBase::SetAnimationActive(bool on)
{
    mbAnimationActive = on ? 1 : 0;
    if (mpPreviewWorld && mPreviewInstance != kNone)
        mpPreviewWorld->SetInstanceEffectsShown(mPreviewInstance, on);
    if (on)
        HideSelectedHandles();
    else
        mIdleCountdown = 0;
    UpdatePreviewInstance();
}

// Brings the view in line with mbAnimationActive, with mbPreviewBuilt remembering which side is
// shown so that the switch is made once per change. Switching on waits until the instance is built
// and is tried again at each call, which UpdatePreviewWorld makes every frame; switching off takes
// effect at once.
void cAppModeEditorBase::UpdatePreviewInstance()
{
    if (!mpPreviewWorld)
        return;
    const float origin[3] = {0, 0, 0};
    if (mPreviewInstance != kNone)
        mpPreviewWorld->SetInstanceAnchor(mPreviewInstance, origin);
    if (mbAnimationActive && !mbPreviewBuilt)
    {
        if (PreviewInstanceBuilt())
        {
            mbPreviewBuilt = 1;
            ApplySubModeView();
            // SetAnimationActive hid the handles when the animation was switched on, but a part
            // may have been selected in the frames since then.
            HideSelectedHandles();
        }
    }
    else if (!mbAnimationActive && mbPreviewBuilt)
    {
        mbPreviewBuilt = 0;
        ApplySubModeView();
        RefreshSelection();
    }
}

void cAppModeEditorBase::HideSelectedHandles()
{
    if (mpSelectedPart)
        mpSelectedPart->HideHandles(nullptr, true);
}

void cAppModeEditorBase::RefreshSelection()
{
    if (mpSelectedPart)
    {
        mpSelectedPart->UpdateHandles();
        mpSelectedPart->RevealHandles();
    }
    ResetCursorAnimation();
}

// Leaves a model with a root flag 7 rigblock animating; StartPreviewAnimation makes no such
// distinction.
void cAppModeEditorBase::StopPreviewAnimation()
{
    if (!mpModel || mpModel->FindRootFlag7Rigblock())
        return;
    if (mpPreviewWorld && mpPreviewWorld->HasInstance(mPreviewInstance))
        mpPreviewWorld->SetInstanceAnimation(mPreviewInstance, false);
}

void cAppModeEditorBase::StartPreviewAnimation()
{
    if (mpPreviewWorld && mpPreviewWorld->HasInstance(mPreviewInstance))
        mpPreviewWorld->SetInstanceAnimation(mPreviewInstance, true);
}

// A countdown already running is not restarted, so waking repeatedly does not put off the moment
// when the animation stops. Without an active animation there is nothing to stop and no event is
// posted.
void cAppModeEditorBase::StartIdleCountdown()
{
    if (!mbAnimationActive || mIdleCountdown != 0)
        return;
    PostEditorEvent(kEventIdleCountdown, nullptr, mpModel);
    mIdleCountdown = kCountdown;
}

// Removes no skin: it ends the state in which the model's own part previews stand for the
// animation. With a live skin it changes nothing, since the animation then belongs to the preview
// instance and ends through SetAnimationActive.
void cAppModeEditorBase::ClearSkin()
{
    if (HasLiveSkin())
        return;
    if (mpModel)
        mpModel->StopActivePreviews();
    mbAnimationActive = 0;
}

// Runs in build and paint sub-modes only and works on two kinds of animation: the preview instance
// when there is a live skin, otherwise the model's own part previews. Work on the creature stops
// the instance after a countdown but the part previews at once.
void cAppModeEditorBase::UpdateIdle(int32_t x, int32_t y, float elapsedMs)
{
    if (!IsIdleFeatureOn())
        return;
    const bool build = IsBuildMode(mSubMode);
    if (!build && !IsPaintMode(mSubMode))
        return;
    // Idle means that no tool, part or handle is in use and neither highlight flag is set; below,
    // the pointer must also be off the model in a build sub-mode, and the palette hidden in a
    // paint one.
    bool idle = !mpCurrentTool && !mpHoverPart && !mpPickedHandle && !mpSelectedPart && !mbHighlightFlagA &&
                !mbHighlightFlagB;
    if (idle && build)
        idle = !RayHitsModel(float(x), float(y));
    if (idle && IsPaintMode(mSubMode))
        idle = !mbPaintPaletteShown;
    const bool skin = HasLiveSkin();
    if (mbAnimationActive && skin)
    {
        // A busy instance holds up everything, including a countdown in progress.
        if (mpPreviewWorld->IsInstanceBusy(mPreviewInstance))
            return;
        if (!(mIdleCountdown > 0))
        {
            if (idle)
            {
                PostEditorEvent(kEventIdle, nullptr, mpModel, 0);
                return;
            }
            StartIdleCountdown();
        }
        else
        {
            // Once started, the countdown runs to its end even if the user becomes idle again.
            // With frames of 100 ms it goes 250, 150, 50, -50, and the third frame stops the
            // animation.
            mIdleCountdown -= elapsedMs;
            if (mIdleCountdown <= 0)
            {
                mIdleCountdown = 0;
                SetAnimationActive(false);
            }
        }
    }
    else if (mbAnimationActive && !idle)
    {
        if (mpModel && mpModel->mbRigblocksReady)
        {
            mpModel->StopActivePreviews();
            mbAnimationActive = 0;
        }
        // Done even when the rigblocks are not ready and the animation flag stays set.
        ResetCursorAnimation();
    }
    else if (!mbAnimationActive && idle)
    {
        // Adds up over idle frames without an active animation; WakeFromIdle sets it back to 0.
        // Once past the threshold, the event is posted on each further frame that comes here, with
        // 1 as its last argument where the active case above passes 0.
        mIdleElapsed += elapsedMs;
        if (mIdleElapsed > mIdleThreshold)
            PostEditorEvent(kEventIdle, nullptr, mpModel, 1);
        // Without a live skin the part previews start on the first idle frame, without waiting for
        // the threshold.
        if (!skin && mpModel && mpModel->mbRigblocksReady)
        {
            mpModel->PlayAllPreviews();
            mbAnimationActive = 1;
        }
    }
}

void cAppModeEditorBase::UsePartSelection(cEditorRigblock* part)
{
    if (!part)
        return;
    part->mbRefreshPending = 0;
    // Set directly and not through SetAnimationActive, which would hide the handles of the
    // selected part. The view follows at the next UpdatePreviewInstance.
    mbAnimationActive = 1;
    if (IsBuildMode(mSubMode) && IsPointerInWindow())
    {
        // WakeOnMove measures the pointer's travel from this point while mbCursorStale is set.
        mCursorStaleStartX = mLastMouseX;
        mCursorStaleStartY = mLastMouseY;
        StartGestureCursor();
        mbCursorStale = 1;
    }
}

// Describes a level plane, with z up, at the height of the preview instance, or at height 0 when
// there is no mode, world or instance position. The context must have been passed as a
// cAppModeEditorBase pointer, since the cast from void cannot adjust it.
float cAppModeEditorBase::GroundPlaneCallback(void* context, float normal[3])
{
    normal[0] = 0;
    normal[1] = 0;
    normal[2] = 1;
    auto* mode = static_cast<cAppModeEditorBase*>(context);
    float at[3] = {0, 0, 0};
    if (mode && mode->mpPreviewWorld && mode->mpPreviewWorld->GetInstancePosition(mode->mPreviewInstance, at))
        return at[2];
    return 0;
}

// Must be called while mSubMode still holds the sub-mode being left. It acts only on the way from
// a build sub-mode to another kind, where the instance is removed so that a new one can be made.
void cAppModeEditorBase::LeavePreviewForSubMode(int32_t next)
{
    if (!HasLiveSkin() || !IsBuildMode(mSubMode) || IsBuildMode(next) || mPreviewInstance == kNone)
        return;
    // Switched off before the removal, so that the instance's effects are hidden while its slot is
    // still valid.
    if (mbAnimationActive)
        SetAnimationActive(false);
    RemovePreviewInstance(mPreviewInstance);
}

// Counterpart of LeavePreviewForSubMode, called once mSubMode holds the new sub-mode.
void cAppModeEditorBase::EnterPreviewForSubMode(int32_t previous)
{
    if (HasLiveSkin())
    {
        if (IsBuildMode(mSubMode) && !IsBuildMode(previous))
        {
            // Clearing the flag makes the test below true, so an instance removed on entry to a
            // build sub-mode is made again under that sub-mode's rules.
            mbAnimationActive = 0;
            RemovePreviewInstance(mPreviewInstance);
        }
        if (!mbAnimationActive)
        {
            CreatePreviewInstance(IEditorPreviewWorld::kEdited, kNone);
            SetAnimationActive(true);
        }
    }
    else if (mbAnimationActive && previous == 2 && mpPreviewWorld && mPreviewInstance != kNone)
        mpPreviewWorld->StopInstanceWalk(mPreviewInstance);
    // An instance kept from the sub-mode before shows the model of this one (the skin alone in
    // a build sub-mode, the whole creature elsewhere): built again, it takes its place.
    if (mPreviewInstance != kNone && HasBuiltPreviewModel() && !PreviewModelFitsSubMode())
        BuildPreviewModelForEdit();
    ApplySubModeView();
    if (mpPreviewWorld)
        mpPreviewWorld->SetAnimationObjectOn(false);
    if ((IsBuildMode(mSubMode) || IsPaintMode(mSubMode)) && HasLiveSkin() && mbPreviewInstanceOption)
        StopPreviewAnimation();
}

// Acts in sub-mode 2 only and has to come after EnterPreviewForSubMode, which turns the animation
// object off.
void cAppModeEditorBase::StartPreviewForSubMode()
{
    if (mSubMode != 2 || !mpPreviewWorld)
        return;
    if (HasLiveSkin())
        StartPreviewAnimation();
    mpPreviewWorld->SetAnimationObjectOn(true);
    if (mPreviewInstance != kNone)
        mpPreviewWorld->StartInstance(mPreviewInstance);
}

void cAppModeEditorBase::StartGestureCursor()
{
    if (IEditorUIAnimator* animator = GetEditorUIAnimator())
        animator->FadeCursor(kCursorGesture, 1.0f, 0.2f, 1);
}

// Without a live skin, the flag simply mirrors whether one of the model's part previews is
// playing. The cursor is reset only on the change from playing to stopped, not on every quiet
// frame.
void cAppModeEditorBase::FollowShownSkin()
{
    if (HasLiveSkin())
        return;
    const uint8_t was = mbAnimationActive;
    mbAnimationActive = mpModel && mpModel->IsAnyPreviewActive() ? 1 : 0;
    if (was && !mbAnimationActive)
        ResetCursorAnimation();
}

// Keeps the preview in step with the live skin and returns true only when a new instance was made.
// It holds still while a tool is in use or a save is under way, that is, in any save state other
// than 0 and kSaveFinished.
bool cAppModeEditorBase::FollowLiveSkin()
{
    if (!mpPreviewWorld || !mpModel || mpCurrentTool || (mSaveState != 0 && mSaveState != kSaveFinished) ||
        !HasLiveSkin())
        return false;
    const uint32_t hash = SkinSurfaceHash(mpSaveServices->GetSkinResult(EditorBakeSet::kLive));
    if (hash == 0)
        return false;
    if (hash == mPreviewSkinHash && mPreviewInstance != kNone)
    {
        // The same surface in another colour keeps its model: only its paint textures change.
        const ModelColor colour = mpModel->GetEffectiveColor();
        const uint32_t partPaints = PartPaintHash();
        // Comparing the floats exactly works here, because mPreviewTint holds plain copies of the
        // same colour values.
        if (colour.r != mPreviewTint[0] || colour.g != mPreviewTint[1] || colour.b != mPreviewTint[2] ||
            partPaints != mPreviewPartPaints)
        {
            const size_t painted = PaintPreview(nullptr, partPaints);
            AppLog("editor: preview painted (%.2f, %.2f, %.2f), %zu parts in their paints", mPreviewTint[0],
                   mPreviewTint[1], mPreviewTint[2], painted);
        }
        return false;
    }
    if (mPreviewInstance != kNone)
        RemovePreviewInstance(mPreviewInstance);
    // The instance goes before the model it shows. With the model gone, CreatePreviewInstance
    // finds none that fits and builds one from the new surface.
    ReleasePreviewModel();
    // Makes UpdatePreviewInstance wait for the new instance to be built before it switches the
    // view again.
    mbPreviewBuilt = 0;
    if (!CreatePreviewInstance(IEditorPreviewWorld::kEdited, kNone))
    {
        // No instance now (a build sub-mode that allows none): the same surface is not tried
        // again every frame.
        mPreviewSkinHash = hash;
        return false;
    }
    return true;
}

void cAppModeEditorBase::UpdatePreviewWorld(float elapsedMs)
{
    if (!mpPreviewWorld)
        return;
    // Comes first, so that an instance made in this frame is anchored and taken into the world's
    // update in the same frame.
    FollowLiveSkin();
    UpdatePreviewInstance();
    mpPreviewWorld->Update(elapsedMs);
}

bool cAppModeEditorBase::ApplyPreviewHeading(float heading)
{
    if (!mpPreviewWorld || mPreviewInstance == kNone || !mpPreviewWorld->HasInstance(mPreviewInstance))
        return false;
    return mpPreviewWorld->SetInstanceHeading(mPreviewInstance, heading);
}

// The order matters: without a live skin, ClearSkin drops the animation flag and
// StartIdleCountdown then does nothing. With one, the flag stays and the animation runs on until
// UpdateIdle has used up the countdown.
void cAppModeEditorBase::WakeFromIdle()
{
    mIdleElapsed = 0;
    ClearSkin();
    StartIdleCountdown();
}

void cAppModeEditorBase::PausePreviewForSave()
{
    if (mpPreviewWorld && mpPreviewWorld->HasAnimationObject())
        mpPreviewWorld->SetAnimationObjectOn(false);
}

void cAppModeEditorBase::ShowSavedCopyInPreview()
{
    if (!mpPreviewWorld)
        return;
    // CreatePreviewInstance leaves a filled slot alone, so without this removal the earlier copy
    // would go on being shown.
    if (mSavedCopyInstance != kNone)
        RemovePreviewInstance(mSavedCopyInstance);
    CreatePreviewInstance(IEditorPreviewWorld::kSaved, kNone);
}

// While the cursor is stale, only the distance from where the gesture began counts and the model
// is not tested: from (100, 100) to (103, 104) is 5, which resets the cursor if
// mCursorStaleDistance is below 5. Otherwise, touching the model with the pointer wakes the
// editor.
void cAppModeEditorBase::WakeOnMove(int32_t x, int32_t y)
{
    if (!mbAnimationActive || !IsBuildMode(mSubMode))
        return;
    if (mbCursorStale)
    {
        const float dx = float(x - mCursorStaleStartX), dy = float(y - mCursorStaleStartY);
        if (std::sqrt(dx * dx + dy * dy) > mSettings.mCursorStaleDistance)
            ResetCursorAnimation();
    }
    else if (RayHitsModel(float(x), float(y)))
        WakeFromIdle();
}
