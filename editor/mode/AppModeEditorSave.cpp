// Saving, storing, sharing and exporting the edited model, the save sequence that writes its
// thumbnails over the following frames, and the time-lapse capture.

#include "editor/mode/AppModeEditorBase.h"
#include "editor/mode/EditorPartPlaces.h"
#include "editor/mode/IEditorSaveServices.h"
#include "editor/mode/PathSafeName.h"
#include "editor/model/EditorModel.h"
#include "editor/model/files/EditorModelData.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/parts/ModelValidation.h"
#include "editor/ui/IEditorPreviewWorld.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/PropertyList.h"
#include "app/resources/ResourceManager.h"
#include "graphics/core/system/ShaderData.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/time/DateTime.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint32_t kTypeModel = 0x1A99B06Bu;
constexpr uint32_t kTypeSkin = 0x0F43029Au;
constexpr uint32_t kTypeMetadata = 0x030BDEE3u;
constexpr uint32_t kTypePng = 0x2F7D0004u;
constexpr uint32_t kTypeProp = 0x00B1B104u;
constexpr uint32_t kOldRecordMask = 0xDFFF0000u;
// The save state runs from 1 to 6, and 0 means that no save has begun. States 2 to 5 appear as
// plain numbers in UpdateSaveSequence. FinishSaveInProgress also uses kSaveDone as its limit on
// passes, so the two must change together.
constexpr int32_t kSaveStart = 1;
constexpr int32_t kSaveDone = 6;
constexpr uint32_t kBakeRequest = 0x2EA8FB98u;
constexpr uint32_t kSecondBakeRequest = 0x0609B763u;
constexpr uint32_t kMsgExported = 0x05B053B5u;
constexpr uint32_t kMsgScreenRequestAgain = 0x0153C326u;
constexpr uint32_t kMsgBakeFolderDone = 0x029D57F4u;
constexpr uint32_t kEffectSaved = 0x03F1BF53u;
// App properties.
constexpr uint32_t kAppSecondBake = 0x0A8CB749u;
constexpr uint32_t kAppGifGrid = 0x05893EE8u;
constexpr uint32_t kAppGifTileSize = 0x05893ED4u;
constexpr uint32_t kAppGifFrameDelay = 0x06243D0Au;
// A cell's thumbnails: the App's parameter, published as shader data while they render.
constexpr uint32_t kAppCellThumbnailParameter = 0x0678AFF6u;
constexpr uint32_t kShaderCellThumbnailParameter = 566;
// The published value lives as long as the program: the shader data holds its address.
float gCellThumbnailParameter = 0;
// Configuration properties.
constexpr uint32_t kCfgBakeFirst = 0x711306CDu;
constexpr uint32_t kCfgBakeSecond = 0x711306CEu;
constexpr uint32_t kCfgCaptureDistance = 0x700DB77Du;
constexpr uint32_t kCfgThumbVector = 0x05E2EAACu;
constexpr uint32_t kCfgThumbFloatA = 0x05E301EFu;
constexpr uint32_t kCfgThumbFloatB = 0x05E303C5u;
constexpr uint32_t kCfgThumbFloatC = 0x05E30434u;
constexpr uint32_t kCfgThumbLighting = 0x05D5FC14u;
constexpr uint32_t kCfgDefaultName = 0x04D92F82u;
// Render textures of the thumbnails.
constexpr uint32_t kThumb256Instance = 0x04694E41u;
constexpr uint32_t kThumb256Group = 0x04694E48u;
constexpr uint32_t kThumb128Instance = 0x04694E35u;
constexpr uint32_t kThumb128Group = 0x04694E3Bu;
// The GIF name's string.
constexpr uint32_t kGifNameTable = 0x7518573Eu;
constexpr uint32_t kGifNameString = 0x05DC1FD4u;

// Keeps the upper 24 bits, clears bits 1 to 7 and sets bit 0, so 0x40626200 gives 0x40626201. The
// creation's thumbnail thus gets a PNG key apart from the PNG key in the creation's own group;
// RegisterSaveFileNames names both.
uint32_t ThumbnailGroup(uint32_t group)
{
    return (group & 0xFFFFFF01u) | 1u;
}

std::u16string Hex8(uint32_t value)
{
    // The text takes ten characters and a terminator, for example 0x1a99b06b, so sixteen bytes
    // hold any value.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08x", value);
    return ConvertToString16(buffer);
}

// The live set's textures written beside the exported files when the set is complete and its
// skin consistent; otherwise the skin is rebuilt for the next time.
void WriteLiveTextures(IEditorSaveServices& services, const std::u16string& folder, const std::u16string& file)
{
    // Both callers ask for a live skin result before they come here. The rebuild branch makes no
    // WriteTextures call, so an export that takes it goes on without textures written by this
    // function.
    if (services.IsComplete(EditorBakeSet::kLive) && services.IsSkinResultConsistent(EditorBakeSet::kLive))
        services.WriteTextures(EditorBakeSet::kLive, folder, file);
    else
        services.RebuildSkin(EditorBakeSet::kLive);
}

float ConfigFloat(const cPropertyList* list, uint32_t id, float fallback)
{
    // The by-value parameter doubles as the output: the caller's default is what comes back when
    // GetFloat writes nothing into it.
    cPropertyList::GetFloat(list, id, fallback);
    return fallback;
}

// Binds the baked texture set to the model in the world with the configuration's edge widths.
void StartConfiguredBake(IEditorSaveServices& services, EditorBakeSet set, cEditorModel* model,
                         IEditorModelWorld* world, const cPropertyList* configuration)
{
    // Save uses this for the pending set and BindLiveBakeSet for the live one, so the saved
    // creation and the edited one are baked with the same two widths. The defaults 0.05 and 0.028
    // hold when the configuration does not supply them.
    services.StartBake(set, model, world);
    services.SetBakeParameters(set, ConfigFloat(configuration, kCfgBakeFirst, 0.05f),
                               ConfigFloat(configuration, kCfgBakeSecond, 0.028f));
}

} // namespace

// A kind without a case of its own falls to 0x40626200, so the function always yields a group.
// SaveCreature hands the result to NewModelKey when it asks for a fresh key.
uint32_t cAppModeEditorBase::GroupForModelType(uint32_t kind)
{
    switch (kind)
    {
    case ModelKind::kCell: return 0x40616200u;
    case ModelKind::kBuilding: return 0x40636200u;
    case ModelKind::kVehicle: return 0x40646200u;
    case ModelKind::kUfo: return 0x40656200u;
    case ModelKind::kFlora: return 0x40666200u;
    default: return 0x40626200u;
    }
}

// SaveCreature locks the screen with false before it starts a save, and the ends of the save
// unlock it with true. It does nothing without save services, so the failure paths may call it at
// any time.
void cAppModeEditorBase::SetScreenEnabled(bool on)
{
    if (!mpSaveServices)
        return;
    if (mpSaveServices->HasScreen() && mpSaveServices->IsScreenEnabled() != on)
        mpSaveServices->SetScreenEnabled(on);
    const int32_t state = mpSaveServices->GetHintState();
    // Hint states outside 0 to 2 are left as they are. Inside that range, enabling puts the hint
    // back to 0, while disabling moves it to 2 and dismisses it.
    if (state < 0 || state > 2)
        return;
    if (on)
    {
        mpSaveServices->SetHintState(0);
    }
    else
    {
        mpSaveServices->SetHintState(2);
        mpSaveServices->DismissHint();
    }
}

// Common end of a save that failed. Clearing mbReplacePending matters most: it keeps the creation
// that was to be replaced from being deleted. The save state and the saved copy are not touched
// here, which is why UpdateSaveSequence calls FinishSave before it.
void cAppModeEditorBase::EndSaveEarly(const char16_t* reason)
{
    SetScreenEnabled(true);
    mFinishWords[kFinishSavePending] = 0;
    mFinishWords[kFinishRequested] = 0;
    mbReplacePending = 0;
    if (mpSaveServices && mpSaveServices->HasScreen())
        mpSaveServices->ShowStatus(reason);
    AppLog("editor: %s", ConvertToString8(reason).c_str());
}

// Names six keys that share one instance: the given key, the model, skin, PNG and metadata records
// in its group, and the PNG in the thumbnail group. A model called Bob in group 0x40626200 with
// instance 0x12 gets names starting Bob_0x40626200!0x00000012. The save services must exist; Save
// has checked them by then.
void cAppModeEditorBase::RegisterSaveFileNames(const Zo::ResourceKey& key)
{
    const std::u16string model = PathSafeName(mpModel ? mpModel->GetName() : u"");
    const Zo::ResourceKey keys[6] = {
        {key.mInstance, key.mType, key.mGroup},     {key.mInstance, kTypeModel, key.mGroup},
        {key.mInstance, kTypeSkin, key.mGroup},     {key.mInstance, kTypePng, key.mGroup},
        {key.mInstance, kTypeMetadata, key.mGroup}, {key.mInstance, kTypePng, ThumbnailGroup(key.mGroup)}};
    for (const Zo::ResourceKey& each : keys)
    {
        std::u16string typeName = PathSafeName(mpSaveServices->GetTypeName(each.mType));
        // A type without a usable name is written as its number, so the file name never ends in a
        // bare dot.
        if (typeName.empty())
            typeName = Hex8(each.mType);
        mpSaveServices->SetFileName(each,
                                    model + u"_" + Hex8(each.mGroup) + u"!" + Hex8(each.mInstance) + u"." + typeName);
    }
}

// Asked before a bake of the live set is started, so that it does not start while the saved copy's
// bake is running. Missing services or a missing pending set count as not running.
bool cAppModeEditorBase::PendingBakeRunning() const
{
    return mpSaveServices && mpSaveServices->HasBakeSet(EditorBakeSet::kPending) &&
           mpSaveServices->IsBaking(EditorBakeSet::kPending);
}

void cAppModeEditorBase::MakeLiveSetCurrent()
{
    if (mpSaveServices->IsComplete(EditorBakeSet::kLive) &&
        mpSaveServices->IsSkinResultConsistent(EditorBakeSet::kLive))
        return;
    mpSaveServices->RebuildSkin(EditorBakeSet::kLive);
}

// Every kind first writes the edited model into a record and reads a separate copy back from it.
// Kind 0 then only prepares the store: it sets the state to kSaveStart, and UpdateSaveSequence
// writes the records over later frames. Kind 1 exports files at once, and kind 2 handles the
// paint-mode export. A failure on the way ends in EndSaveEarly without reaching kSaveStart.
void cAppModeEditorBase::Save(const Zo::ResourceKey& key, int32_t kind)
{
    // A copy left from an earlier save is dropped first, before any of the early returns below.
    if (mpSavedCopy)
    {
        mpSavedCopy->Clear();
        zostl::IntrusivePtrReset(mpSavedCopy);
    }
    if (!mpSaveServices)
    {
        EndSaveEarly(u"The creation cannot be saved here.");
        return;
    }
    // Cleared before the write, so that a reason left by an earlier attempt is not logged for this
    // one.
    mpSnapshotStop = nullptr;
    cEditorModelSnapshot* resource = mpModel ? WriteModelSnapshot(*mpModel) : nullptr;
    if (!resource)
    {
        if (!mpModel)
            AppLog("editor: save stopped: there is no model to save");
        else if (mpSnapshotStop)
            AppLog("editor: save stopped: the model could not be written into a record: %s", mpSnapshotStop);
        else
            AppLog("editor: save stopped: the model could not be written into a record");
        EndSaveEarly(u"The creation could not be written.");
        return;
    }
    // This reference is held to the end of the function; each early return below must release it,
    // as the last line does.
    resource->AddRef();
    mbSavedOnce = 1;
    StoreValidity();
    std::copy(mValidity, mValidity + 4, mValidityAtSave);

    // The sequence renders and stores this copy, not mpModel, so what is stored does not depend on
    // the edited model staying as it is during the following frames.
    mpSavedCopy = ReadModelSnapshot(*resource);
    if (!mpSavedCopy)
    {
        resource->Release();
        AppLog("editor: save stopped: the saved copy could not be read back from the model's record");
        EndSaveEarly(u"The creation could not be written.");
        return;
    }
    mpSavedCopy->mModelType = mpModel->mModelType;
    // The record holds no texts: the copy read from it takes the edited model's, so the
    // metadata the save writes names the creation.
    mpSavedCopy->SetName(mpModel->GetName());
    mpSavedCopy->SetDescription(mpModel->GetDescription());
    // The copy's key is the one SaveToResource writes under. The edited model takes it too,
    // already before anything is stored, so a caller that needs the old key has to read it before
    // calling Save.
    mpSavedCopy->mKey = key;
    mpModel->mKey = key;
    // The boxes come from the edited model and are handed to the copy, because RequestThumbnail
    // later reads them from the copy.
    tEditorVector<float> boxes;
    mpModel->GetRigblockBoxes(boxes);
    mpSavedCopy->SetRigblockBoxes(boxes);

    if (mSettings.mbBakeTexturesOnSave)
    {
        // A pending set from an earlier save is released before a new one is made, so the new bake
        // starts from a set of its own.
        if (mpSaveServices->HasBakeSet(EditorBakeSet::kPending))
            mpSaveServices->ReleasePendingBakeSet();
        mpSaveServices->MakePendingBakeSet();
        if (mpSaveServices->HasBakeSet(EditorBakeSet::kLive))
        {
            // The pending set takes over the live set's completeness for now. State 2 of the
            // sequence marks it complete before it bakes the copy.
            const bool complete = mpSaveServices->IsComplete(EditorBakeSet::kLive);
            StartConfiguredBake(*mpSaveServices, EditorBakeSet::kPending, mpSavedCopy, GetMainModelWorld(),
                                mpConfiguration);
            mpSaveServices->SetComplete(EditorBakeSet::kPending, complete);
        }
    }

    // The database of the configured group comes first; the one found through the key is the
    // fallback. The choice is kept in mpSaveDatabase, because the thumbnail is written and failed
    // records are removed on later frames.
    IDatabase* database = mpSaveServices->DatabaseForGroup(mSettings.mSaveDatabaseGroup);
    if (!database)
        database = mpSaveServices->FindDatabase(key);
    if (!database)
    {
        resource->Release();
        AppLog("editor: save stopped: no database takes group 0x%08x or holds 0x%08x!0x%08x",
               mSettings.mSaveDatabaseGroup, key.mGroup, key.mInstance);
        EndSaveEarly(u"There is no place to save the creation.");
        return;
    }
    mpSaveDatabase = database;
    const std::u16string folder = mpSaveServices->GetFolder(database);

    if (kind == 0)
    {
        EditorKeyFilter filter;
        filter.mInstance = key.mInstance;
        filter.mGroup = key.mGroup;
        filter.mMask = kOldRecordMask;
        mpSaveServices->PurgeCaches(filter);
        // The creation's stored records stay until the new ones are written: a save that fails
        // half way must not cost the player what was saved before.
        mOldRecordKeys.clear();
        mpSaveServices->FindKeys(filter, mOldRecordKeys);
        // Only what is held in memory for these keys is let go here, property lists through a call
        // of their own. The keys stay in mOldRecordKeys, from which state 5 works out what to
        // delete.
        for (const Zo::ResourceKey& each : mOldRecordKeys)
        {
            if (each.mType == kTypeProp)
                mpSaveServices->DropPropertyList(each);
            else
                mpSaveServices->DropCachedRecord(each);
        }
    }
    RegisterSaveFileNames(key);

    if (kind == 0)
    {
        // Grab, selection and hover are ended before the sequence starts, because it goes on to
        // pause the preview and show the saved copy there.
        mbHighlightFlagB = 0;
        if (mbHighlightFlagA)
        {
            EndGrab();
            mbHighlightFlagA = 0;
        }
        SetSelectedPart(nullptr, true);
        SetHoverPart(nullptr, -1);
        // The list must start empty: state 5 compares it with mOldRecordKeys to tell rewritten
        // records from stale ones, and a failed save deletes from it.
        mWrittenKeys.clear();
        mSaveState = kSaveStart;
    }
    else if (kind == 1)
    {
        const std::u16string file = PathSafeFileName(mpSavedCopy->GetName());
        const std::u16string path = folder + u"/" + file + u".xsf";
        // Without the live set there is no skin result either.
        if (!mpSaveServices->HasSkinResult(EditorBakeSet::kLive))
        {
            // Without a skin result this call writes no files and sends no message; it only queues
            // a bake for the key.
            mpSaveServices->QueueBake(key, {kBakeRequest, 40, 4, 0});
        }
        else
        {
            WriteLiveTextures(*mpSaveServices, folder, file);
            mpSaveServices->CentreParts(mpSavedCopy);
            mpSaveServices->ExportXsf(mpSavedCopy, true, folder, file);
            mpSaveServices->ExportCollada(mpSavedCopy, true, folder, file);
            if (mpSaveServices->HasScreen())
                mpSaveServices->ShowStatus(u"Model saved to " + path);
            // The message carries the folder and the file name without its extension, both as
            // 8-bit text. The reference taken here keeps it alive through SendMessage and is given
            // back right after.
            auto* message = new OV::MessageBasicRC(kMsgExported, 2);
            message->AddRef();
            message->SetStringParam(0, ConvertToString8FromString16(folder).c_str());
            message->SetStringParam(1, ConvertToString8FromString16(file).c_str());
            SendMessage(kMsgExported, message);
            message->Release();
        }
    }
    else if (kind == 2)
    {
        // Without a live set or a screen the export becomes a queued bake. With both, the player
        // has to be in paint mode, and otherwise gets only the status text.
        if (!mpSaveServices->HasBakeSet(EditorBakeSet::kLive) || !mpSaveServices->HasScreen())
        {
            mpSaveServices->QueueBake(key, {kBakeRequest, 36, 4, 0});
            if (mpSaveServices->HasScreen())
                mpSaveServices->ShowStatus(u"Model exported");
        }
        else if (!IsPaintMode(mSubMode))
        {
            mpSaveServices->ShowStatus(u"You must switch to paint mode before exporting ZPR.");
        }
        else
        {
            MakeLiveSetCurrent();
            // The paint-mode export has no file format of its own yet: the set is made
            // current for it and nothing more is written.
            AppLog("editor: no paint-mode export file is written");
        }
    }
    resource->Release();
}

// Fills a render request from the model and the configuration and queues it. The render ends later
// with doneMessage. False means that no such message will come, so the caller must not wait for
// one.
bool cAppModeEditorBase::RequestThumbnail(cEditorModel* model, int32_t size, uint32_t settings, uint32_t doneMessage,
                                          uint32_t texture)
{
    if (!model || !mpSaveServices)
        return false;
    EditorThumbnailRequest request;
    request.mSize = size;
    request.mCameraSettings = settings;
    request.mDoneMessage = doneMessage;
    request.mTexture = texture;
    const PartBox box = model->GetBoundingBox(false);
    // An empty box has no centre to give, so the request then keeps the centre it was created
    // with.
    if (!box.IsEmpty())
        box.GetCentre(request.mCentre);
    request.mFieldOfView = mSettings.mFieldOfView;
    tEditorVector<float> boxes;
    model->GetRigblockBoxes(boxes);
    request.mPartBoxes.assign(boxes.begin(), boxes.end());
    int32_t lighting = 0;
    cPropertyList::GetInt32(mpConfiguration, kCfgThumbLighting, lighting);
    // Lighting 1 gives kind 7 and 2 gives kind 8; any other value, and the 0 that stands when
    // nothing is configured, gives kind 6.
    request.mLightingKind = lighting == 1 ? 7 : lighting == 2 ? 8 : 6;
    cPropertyList::GetVector2(mpConfiguration, kCfgThumbVector, request.mVector);
    // The letters follow the order of the property ids, not the slots: slot 1 takes C and slot 2
    // takes B.
    request.mFloats[0] = ConfigFloat(mpConfiguration, kCfgThumbFloatA, 0);
    request.mFloats[1] = ConfigFloat(mpConfiguration, kCfgThumbFloatC, 0);
    request.mFloats[2] = ConfigFloat(mpConfiguration, kCfgThumbFloatB, 0);
    SetThumbnailLayers(request, true);
    return mpSaveServices->QueueThumbnail(request);
}

// Moves a started save forward, once per frame. The states are tested one after the other, so a
// single call can pass through several of them; it returns early only to wait for a GIF tile, the
// bake or a thumbnail, and resumes in the same state next time. Call it only while a save runs:
// FinishSave drops the copy, and a further call would report a failed save.
void cAppModeEditorBase::UpdateSaveSequence()
{
    if (!mpSaveServices || !mpSavedCopy)
    {
        // The save lost its copy: it ends as a failed one, announcing nothing.
        AppLog(mpSaveServices ? "editor: save stopped: the saved copy is gone"
                              : "editor: save stopped: there are no save services");
        // FinishSave sets the state to done, so the failure is not met again on the next frame.
        // The action is set to -1, for which RunAfterSaveAction does nothing.
        FinishSave();
        mAfterSaveAction = -1;
        EndSaveEarly(u"The creation could not be saved.");
        return;
    }
    if (mSaveState == 1)
    {
        // Cleared at the start, so that a flag left from an earlier save cannot end the wait
        // before this save's thumbnails are rendered.
        mbThumbnail256Ready = 0;
        mbThumbnail128Ready = 0;
        PausePreviewForSave();
        mpSavedCopy->mZCorpScore = uint32_t(GetZCorpScore());
        // Forces a last tile when the capture has more steps behind it than tiles. With 5 steps
        // and 3 tiles, 4 is greater than 3 and a tile is taken; with 4 tiles nothing is added.
        if (mGifCapture.GetStepCount() > 0 && mGifCapture.GetStepCount() - 1 > mGifCapture.GetTileCount())
            CaptureGifFrame(true);
        mSaveState = 2;
    }
    if (mSaveState == 2)
    {
        if (mGifCapture.GetStepCount() > 0)
        {
            // The tile asked for in state 1 or during editing may still be rendering, and the GIF
            // is not put together before it is in.
            if (mGifCapture.IsPending())
                return;
            int32_t frames = 0;
            bool useOrder = false;
            // When there are no frames to write, no GIF is made, but the capture is still reset
            // for the next one. The order stays empty unless GetFrames asks for it.
            if (mGifCapture.GetFrames(frames, useOrder))
            {
                std::vector<int32_t> order;
                if (useOrder)
                    order.assign(mGifCapture.GetTileOrder().begin(), mGifCapture.GetTileOrder().end());
                const cDirectPropertyList& app = AppPropertyList();
                mpSaveServices->WriteGif(int32_t(app.GetUInt32(kAppGifTileSize)), MakeGifName(), order, frames,
                                         app.GetFloat(kAppGifFrameDelay));
            }
            ResetGifCapture();
        }
        mbSaveUnpainted = false;
        if (mSettings.mbBakeTexturesOnSave && mpSaveServices->HasBakeSet(EditorBakeSet::kPending))
        {
            // The live set's bake gives way to the pending one, whose result the save needs. State
            // 5 starts it again when its conditions hold.
            if (mpSaveServices->IsBaking(EditorBakeSet::kLive))
                mpSaveServices->CancelBake(EditorBakeSet::kLive);
            mpSaveServices->SetComplete(EditorBakeSet::kPending, true);
            if (!mpSaveServices->BakeModel(EditorBakeSet::kPending, mpSavedCopy))
            {
                // The save goes on, but not silently without its paint.
                AppLog("editor: the saved creation's paint could not start; it is saved with its unpainted skin");
                mbSaveUnpainted = true;
                if (mpSaveServices->HasScreen())
                    mpSaveServices->ShowStatus(u"The creation's paint could not be made; it is saved unpainted.");
            }
        }
        ShowSavedCopyInPreview();
        PlayCreatureAnimation();
        mSaveState = 3;
    }
    if (mSaveState == 3)
    {
        // Nothing past this point may run before the bake ends, because the thumbnails have to
        // show the finished skin. Asking for a frame keeps the sequence being called.
        if (mSettings.mbBakeTexturesOnSave && mpSaveServices->IsBaking(EditorBakeSet::kPending))
        {
            mpSaveServices->RequestFrame();
            return;
        }
        if (mpSaveServices->HasBakeSet(EditorBakeSet::kPending))
            mpSaveServices->ApplyBakeResult(EditorBakeSet::kPending);
        if (mpCreatureInfo && mpModel && mpModel->mModelType == ModelType::kCell)
        {
            gCellThumbnailParameter = AppPropertyList().GetFloat(kAppCellThumbnailParameter);
            SetShaderData(kShaderCellThumbnailParameter, &gCellThumbnailParameter);
        }
        mThumbnail256 = kThumb256Instance;
        mpSaveServices->CreateRenderTexture(kThumb256Instance, kThumb256Group, 256);
        // A render nobody takes would hold the save forever: it counts as done, without pixels.
        if (!RequestThumbnail(mpSavedCopy, 256, mThumbnailCameraSettings, kMsgThumbnail256Done, mThumbnail256))
            mbThumbnail256Ready = 1;
        mSaveState = 4;
    }
    if (mSaveState == 4)
    {
        if (!mbThumbnail256Ready)
        {
            mpSaveServices->RequestFrame();
            return;
        }
        // Failing to write this thumbnail does not fail the save: its key is just not listed as
        // written, and the sequence goes on to the small one.
        const Zo::ResourceKey key{mpSavedCopy->mKey.mInstance, kTypePng, ThumbnailGroup(mpSavedCopy->mKey.mGroup)};
        if (mpSaveServices->WriteThumbnail(mThumbnail256, key, mpSaveDatabase))
            mWrittenKeys.push_back(key);
        mpSaveServices->ReleaseRenderTexture(mThumbnail256);
        mThumbnail256 = 0;
        // With creature info present, its model type serves as the texture's instance; otherwise
        // the fixed one does. Unlike the large texture it must outlive its own state, because
        // SaveToResource hands it to the creation card.
        mThumbnail128 = mpCreatureInfo ? uint32_t(mpCreatureInfo->mModelType) : kThumb128Instance;
        mpSaveServices->CreateRenderTexture(mThumbnail128, kThumb128Group, 128);
        if (!RequestThumbnail(mpSavedCopy, 128, mThumbnailCameraSettings, kMsgThumbnail128Done, mThumbnail128))
            mbThumbnail128Ready = 1;
        mSaveState = 5;
    }
    if (mSaveState == 5)
    {
        if (!mbThumbnail128Ready)
        {
            mpSaveServices->RequestFrame();
            return;
        }
        const Zo::ResourceKey savedKey = mpSavedCopy->mKey;
        // The records are written only now, after both thumbnails. The result decides which
        // records are cleared away below: the stale ones of the earlier save, or those of this
        // one.
        const bool written = SaveToResource();
        if (written)
        {
            AppLog("editor: creation saved under 0x%08x!0x%08x, %zu records, %d parts", savedKey.mGroup,
                   savedKey.mInstance, mWrittenKeys.size(), mpSavedCopy->GetRigblockCount());
            LogPartPlaces("saved", *mpSavedCopy);
            // Set only after SaveToResource, which writes the previous value as the new creation's
            // parent key. Setting it earlier would make the creation its own parent.
            mLastSavedKey = savedKey;
            if (mpSaveServices->HasScreen())
            {
                // The outcome keeps the paint's refusal in view rather than covering it.
                const char16_t* name = mpSavedCopy->GetName();
                const std::u16string end = mbSaveUnpainted ? u", unpainted." : u".";
                mpSaveServices->ShowStatus(name && *name ? u"The creation was saved as \"" + std::u16string(name) + u"\"" + end
                                                         : u"The creation was saved" + end);
            }
            // The records of the earlier save that this one did not write again go now.
            for (const Zo::ResourceKey& each : mOldRecordKeys)
                if (std::find(mWrittenKeys.begin(), mWrittenKeys.end(), each) == mWrittenKeys.end())
                    if (IDatabase* holder = mpSaveServices->FindDatabase(each))
                        if (mpSaveServices->IsRegisteredDatabase(holder))
                            mpSaveServices->DeleteRecord(holder, each);
            // Only now that the new records stand is the creation they replace let go.
            if (mbReplacePending)
            {
                if (mpSaveServices->HasThumbnailService())
                    mpSaveServices->ForgetKey(mReplacedKey);
                if (IDatabase* holder = mpSaveServices->FindDatabase(mReplacedKey))
                    mpSaveServices->DeleteRecord(holder, mReplacedKey);
            }
        }
        else
        {
            // The records only this save wrote go again; the earlier save's stay.
            for (const Zo::ResourceKey& key : mWrittenKeys)
            {
                if (std::find(mOldRecordKeys.begin(), mOldRecordKeys.end(), key) == mOldRecordKeys.end())
                    mpSaveServices->DeleteRecord(mpSaveDatabase, key);
                // Dropped for every key this save wrote, also for those it keeps, so that a later
                // read does not get what the failed save left in the cache.
                mpSaveServices->DropCachedRecord(key);
            }
        }
        mbReplacePending = 0;
        mWrittenKeys.clear();
        mOldRecordKeys.clear();
        FinishSave();
        if (!written)
        {
            // Nothing is announced, and a save-and-exit stays in the editor.
            mAfterSaveAction = -1;
            EndSaveEarly(u"The creation could not be saved.");
        }
        else if (mFinishWords[kFinishRequested] == 1)
        {
            // The save was part of leaving the editor, so the screen stays disabled and only the
            // pending mark is cleared. In the other case the player goes on editing and gets the
            // screen back.
            mFinishWords[kFinishSavePending] = 0;
        }
        else
        {
            SetScreenEnabled(true);
        }
        // Brings the live set up to date again after the save, but only if it was complete and its
        // last bake had finished. This comes after FinishSave, which has released the pending set.
        if (mpSaveServices->IsComplete(EditorBakeSet::kLive) &&
            mpSaveServices->HasLastBakeFinished(EditorBakeSet::kLive) &&
            !PendingBakeRunning() && mpModel)
            mpSaveServices->BakeModel(EditorBakeSet::kLive, mpModel);
        mpSaveServices->ReleaseRenderTexture(mThumbnail128);
        mThumbnail128 = 0;
        // Comes after all writes and deletions, so that both go out together, whether the save
        // succeeded or failed.
        mpSaveServices->FlushDatabases();
        mpSaveServices->PlayEditorEffect(kEffectSaved);
    }
}

// Forces open each wait of the sequence: the GIF tile is given up, the bake cancelled and the
// thumbnail taken as ready. From state 1 the passes can stop at 2, 3, 4 and 5 before the fifth one
// finishes, so the limit of six is enough and also rules out an endless loop.
void cAppModeEditorBase::FinishSaveInProgress()
{
    if (mSaveState == 0 || mSaveState == kSaveDone)
        return;
    AppLog("editor: the save in progress is finished before the edit ends");
    // Each pass takes the sequence one state on at least; no frame comes between them.
    for (int32_t pass = 0; pass < kSaveDone && mSaveState != 0 && mSaveState != kSaveDone; ++pass)
    {
        mGifCapture.SetPending(false);
        if (mpSaveServices && mpSaveServices->IsBaking(EditorBakeSet::kPending))
            mpSaveServices->CancelBake(EditorBakeSet::kPending);
        // The flag is set only in the state that waits for it, because state 1 clears both.
        if (mSaveState == 4)
            mbThumbnail256Ready = 1;
        if (mSaveState == 5)
            mbThumbnail128Ready = 1;
        UpdateSaveSequence();
    }
}

// Writes the model, skin and metadata records in that order, each only if the one before
// succeeded. Each written key goes into mWrittenKeys at once, so that after a failure
// UpdateSaveSequence knows exactly what to take back.
bool cAppModeEditorBase::SaveToResource()
{
    if (!mpSaveServices || !mpSavedCopy)
        return false;
    IDatabase* database = mpSaveServices->DatabaseForGroup(mSettings.mSaveDatabaseGroup);
    if (!database)
        database = mpSaveDatabase;
    // A reference into the saved copy, so the copy must stay until this function is done;
    // FinishSave drops it only afterwards.
    const Zo::ResourceKey& saved = mpSavedCopy->mKey;
    mpSnapshotStop = nullptr;
    cEditorModelSnapshot* resource = WriteModelSnapshot(*mpSavedCopy);
    if (!resource)
    {
        AppLog("editor: save of 0x%08x!0x%08x failed: the saved copy could not be written into a record%s%s",
               saved.mGroup, saved.mInstance, mpSnapshotStop ? ": " : "", mpSnapshotStop ? mpSnapshotStop : "");
        return false;
    }
    resource->AddRef();
    bool ok = true;
    const Zo::ResourceKey modelKey{saved.mInstance, kTypeModel, saved.mGroup};
    ok = mpSaveServices->WriteModelRecord(*resource, modelKey, database);
    if (ok)
        mWrittenKeys.push_back(modelKey);
    else
        AppLog("editor: save of 0x%08x!0x%08x failed: the model record was not written", saved.mGroup,
               saved.mInstance);
    // Without a skin result in the pending set the creation is stored without a skin record, and
    // that is not a failure.
    if (ok && mpSaveServices->HasSkinResult(EditorBakeSet::kPending))
    {
        const Zo::ResourceKey skinKey{saved.mInstance, kTypeSkin, saved.mGroup};
        ok = mpSaveServices->WriteSkinRecord(*resource, skinKey, database);
        if (ok)
            mWrittenKeys.push_back(skinKey);
        else
            AppLog("editor: save of 0x%08x!0x%08x failed: the skin record was not written", saved.mGroup,
                   saved.mInstance);
    }
    if (ok)
    {
        EditorCreationMetadata metadata;
        metadata.mKey = {saved.mInstance, kTypeMetadata, saved.mGroup};
        metadata.mName = mpSavedCopy->GetName();
        metadata.mDescription = mpSavedCopy->GetDescription();
        metadata.mTag = mpSaveServices->GetTagText();
        metadata.mParentKey = mLastSavedKey;
        ok = mpSaveServices->WriteMetadata(metadata, database);
        if (ok)
            mWrittenKeys.push_back(metadata.mKey);
        else
            AppLog("editor: save of 0x%08x!0x%08x failed: the metadata record was not written", saved.mGroup,
                   saved.mInstance);
    }
    if (ok)
    {
        // The card does not count towards the result: by then the model and metadata records
        // stand.
        if (mpSaveServices->HasThumbnailService())
            mpSaveServices->ExportCreationCard(*resource, saved, mThumbnail128, database);
        mbSaved = 1;
    }
    resource->Release();
    return ok;
}

// Used for both the successful and the failed end. Each part is checked before it is released, so
// it also works when the copy or the services are missing. It announces nothing; that is left to
// the caller.
void cAppModeEditorBase::FinishSave()
{
    // The saved copy's instance stood where the edited creature stands: it goes with the copy.
    if (mSavedCopyInstance != IEditorPreviewWorld::kNoInstance)
        RemovePreviewInstance(mSavedCopyInstance);
    if (mpSavedCopy)
    {
        mpSavedCopy->Clear();
        zostl::IntrusivePtrReset(mpSavedCopy);
    }
    if (mpSaveServices && mpSaveServices->HasBakeSet(EditorBakeSet::kPending))
        mpSaveServices->ReleasePendingBakeSet();
    mbOrigin = 0;
    mSaveState = kSaveDone;
}

// A changed creation is stored under a fresh key, so a plain save leaves the earlier creation in
// place, while sharing replaces it once the new records stand. Sharing an unchanged creation needs
// no save and goes straight to ShareCreature.
void cAppModeEditorBase::SaveCreature(bool share, int32_t afterSave)
{
    if (share && !mbModified)
    {
        mFinishWords[kFinishSavePending] = 0;
        ShareCreature();
        return;
    }
    mAfterSaveAction = afterSave;
    // Read before Save, which overwrites the model's key with the fresh one.
    const Zo::ResourceKey old = mpModel ? mpModel->mKey : Zo::ResourceKey();
    const uint32_t type = mSettings.mEditorModelType;
    Zo::ResourceKey fresh;
    if (!mpSaveServices || !mpSaveServices->NewModelKey(type, GroupForModelType(type), fresh))
    {
        EndSaveEarly(u"No key could be made for the creation.");
        return;
    }
    SetScreenEnabled(false);
    mbReplacePending = 0;
    Save(fresh, 0);
    mLastSavedName = GetModelName() ? GetModelName() : u"";
    // Marked only after Save has really started the sequence. An early end clears the mark and
    // leaves no new creation to take the old one's place.
    if (share && mSaveState == kSaveStart)
    {
        mReplacedKey = old;
        mbReplacePending = 1;
    }
}

// Updates the name, description and tag in the stored metadata without writing the model again. If
// no metadata can be read, nothing is stored, but the record is still made and the screen enabled.
void cAppModeEditorBase::ShareCreature()
{
    if (mpModel && mpSaveServices)
    {
        const Zo::ResourceKey key{mpModel->mKey.mInstance, kTypeMetadata, mpModel->mKey.mGroup};
        EditorCreationMetadata metadata;
        if (mpSaveServices->ReadMetadata(key, metadata))
        {
            metadata.mName = mpModel->GetName();
            metadata.mDescription = mpModel->GetDescription();
            metadata.mTag = mpSaveServices->GetTagText();
            metadata.mbUpdateStored = true;
            mpSaveServices->WriteMetadata(metadata, mpSaveServices->DatabaseForGroup(mSettings.mSaveDatabaseGroup));
            if (mpSaveServices->HasThumbnailService())
                mpSaveServices->RefreshEntry(mpModel->mKey);
        }
    }
    mLastSavedName = GetModelName() ? GetModelName() : u"";
    MakeCreatureRecord();
    mbKeepName = 0;
    mbSavedOnce = 1;
    StoreValidity();
    SetScreenEnabled(true);
}

// With make, a new live set is created and starts incomplete. Without it, the existing set is
// reset and bound to the current model again, and in paint mode baked at once unless a save's bake
// is running.
void cAppModeEditorBase::BindLiveBakeSet(bool make)
{
    if (!mSettings.mbBakeTexturesOnSave || !mpSaveServices || !mpModel)
        return;
    bool complete = false;
    if (make)
    {
        mpSaveServices->MakeLiveBakeSet();
    }
    else
    {
        if (!mpSaveServices->HasBakeSet(EditorBakeSet::kLive))
            return;
        // Read before the reset and put back after the new bake is bound, so that rebinding does
        // not lose the set's completeness.
        complete = mpSaveServices->IsComplete(EditorBakeSet::kLive);
        mpSaveServices->ResetBakeSet(EditorBakeSet::kLive);
    }
    StartConfiguredBake(*mpSaveServices, EditorBakeSet::kLive, mpModel, GetMainModelWorld(), mpConfiguration);
    if (complete)
        mpSaveServices->SetComplete(EditorBakeSet::kLive, true);
    if (!make && IsPaintMode(mSubMode) && !PendingBakeRunning())
        mpSaveServices->BakeModel(EditorBakeSet::kLive, mpModel);
}

void cAppModeEditorBase::QueueCreatureBakes()
{
    if (!mpModel || !mpSaveServices)
        return;
    const uint32_t type = mpModel->mModelType;
    // The field may hold the kind itself or a model type that maps to it; either lets a creature
    // through.
    if (type != ModelKind::kCreature && GetModelKindForModelType(type) != ModelKind::kCreature)
        return;
    Zo::ResourceKey key = mpModel->mKey;
    // Clears the low five bits of the top byte; the second request then puts 2 there. Group
    // 0x40626200 stays as it is for the first bake and becomes 0x42626200 for the second, which is
    // queued only if the first was accepted and the App property allows it.
    key.mGroup &= ~0x1F000000u;
    if (!mpSaveServices->QueueBake(key, {kBakeRequest, 1, 4, 0}))
        return;
    if (!AppPropertyList().GetBool(kAppSecondBake))
        return;
    key.mGroup = (key.mGroup & 0xE2FFFFFFu) | 0x02000000u;
    mpSaveServices->QueueBake(key, {kSecondBakeRequest, 0, 0, 2});
}

// Carries out what SaveCreature was asked to do after the save. Action 3 asks for the screen
// again, 2 makes the record and queues bakes, and 0 also sends the finished record out. Any other
// value, such as the -1 of a failed save, does nothing.
void cAppModeEditorBase::RunAfterSaveAction()
{
    switch (mAfterSaveAction)
    {
    case 3:
        mFinishWords[kFinishRequested] = 2;
        if (Zo::Messaging::MessageServer* server = GetMessageManager())
            server->Post(kMsgScreenRequestAgain, nullptr, 0);
        break;
    case 2:
        if (mpCreatureInfo)
        {
            MakeCreatureRecord();
            QueueCreatureBakes();
        }
        break;
    case 0:
        if (mpCreatureInfo)
        {
            QueueCreatureBakes();
            RefreshCreatureRecord();
            if (mpCreationRecord)
                SendMessage(kMsgEditorCreationSaved, mpCreationRecord);
            // The editor's reference is given up once the message has been sent, so the same
            // record is not sent a second time.
            zostl::IntrusivePtrReset(mpCreationRecord);
        }
        break;
    default:
        break;
    }
}

bool cAppModeEditorBase::ExportColladaFile(bool dialogOnly)
{
    if (dialogOnly)
    {
        // True once the dialog is open; without a screen nothing asks, and nothing is exported.
        if (!mpSaveServices || !mpSaveServices->HasScreen())
            return false;
        mpSaveServices->OpenExportDialog();
        return true;
    }
    if (!mpModel || !mpSaveServices)
        return false;
    // The export goes to the user's folder for this model type, not to the save database's folder,
    // and is refused when there is none.
    const std::u16string folder = mpSaveServices->GetUserFolderForType(mSettings.mEditorModelType);
    if (!mpSaveServices->HasThumbnailService() || folder.empty())
        return false;
    const std::u16string file = PathSafeFileName(mpModel->GetName());
    // The set is checked before its result. The outcome decides both whether textures are written
    // beside the file and whether the export includes the skin.
    const bool skin =
        mpSaveServices->HasBakeSet(EditorBakeSet::kLive) && mpSaveServices->HasSkinResult(EditorBakeSet::kLive);
    if (skin)
        WriteLiveTextures(*mpSaveServices, folder, file);
    return mpSaveServices->ExportCollada(mpModel, skin, folder, file);
}

void cAppModeEditorBase::BakeTexturesToFolder()
{
    if (!mpSaveServices || !mpModel)
        return;
    const std::u16string folder =
        mpSaveServices->GetFolder(mpSaveServices->DatabaseForGroup(mSettings.mSaveDatabaseGroup));
    const std::u16string file = PathSafeFileName(mpModel->GetName());
    const std::u16string path = folder + u"/" + file + u".xsf";
    mpSaveServices->ExportBakedTextures(mpModel, folder, file, mpModel->mKey);
    if (mpSaveServices->HasScreen())
        mpSaveServices->ShowStatus(u"Model saved to " + path);
    if (Zo::Messaging::MessageServer* server = GetMessageManager())
        server->Post(kMsgBakeFolderDone, nullptr, 0);
}

// ---- the time-lapse

void cAppModeEditorBase::ResetGifCapture()
{
    // A grid of 0 would leave no tiles to capture, so the default takes its place.
    uint32_t grid = AppPropertyList().GetUInt32(kAppGifGrid);
    if (grid == 0)
        grid = cEditorGifCapture::kDefaultGrid;
    mGifCapture.Reset(grid);
}

void cAppModeEditorBase::CaptureGifFrame(bool force)
{
    uint32_t tile = 0;
    // Step comes first in the condition, so it runs on every call and chooses the tile; the other
    // checks only decide whether that tile is rendered.
    if (!mGifCapture.Step(force, tile) || !mpSaveServices || !mpModel)
        return;
    std::vector<uint32_t> layers;
    // In paint mode with baked textures one baked layer shows the model; otherwise the model,
    // parts and skin layers are drawn together.
    if (IsPaintMode(mSubMode) && mSettings.mbBakeTexturesOnSave)
        layers = {kLayerBakedSaved};
    else
        layers = {kLayerModel, kLayerParts, kLayerSkin};
    tEditorVector<float> boxes;
    mpModel->GetRigblockBoxes(boxes);
    float centre[3] = {0, 0, 0};
    const PartBox box = mpModel->GetBoundingBox(false);
    if (!box.IsEmpty())
        box.GetCentre(centre);
    const std::vector<float> partBoxes(boxes.begin(), boxes.end());
    // Pending is set only when the render was accepted. Otherwise state 2 of the save would wait
    // for a tile that never comes.
    if (mpSaveServices->RenderGifTile(partBoxes, centre, ConfigFloat(mpConfiguration, kCfgCaptureDistance, 0), tile,
                                      layers, kMsgGifFrameDone))
        mGifCapture.SetPending(true);
}

std::string cAppModeEditorBase::MakeGifName()
{
    DateTime now;
    now.SetToNow(2);
    // This string has to live until MakeName returns, because name may point into it.
    cLocalizedAssetString text;
    // Without the string the capture's own fallback name stands in.
    const char16_t* name = text.Set(kGifNameTable, kGifNameString) ? text.GetText() : nullptr;
    return cEditorGifCapture::MakeName(mGifTokens, name, now.GetField(1), now.GetField(2), now.GetField(6),
                                       now.GetField(8), now.GetField(9), now.GetField(10));
}

// Returns the model type stored under a key and, if validation is given, four result words
// computed with the four mask words. The masks are read only in that case. On failure modelType
// and validation are left unchanged.
bool cAppModeEditorBase::ReadModelResource(const Zo::ResourceKey& key, uint32_t& modelType, const uint32_t masks[4],
                                           uint32_t* validation)
{
    ResourceManager* resources = ResourceManager::Get();
    IResourceObject* object = nullptr;
    if (!resources || !resources->GetResource(key, &object) || !object)
        return false;
    // A resource of another class gives null here, and the function returns false after releasing
    // it.
    auto* data = dynamic_cast<cEditorModelData*>(object);
    if (data)
    {
        modelType = data->mHeader.GetU32(ModelRecordField::kModelType);
        if (validation)
        {
            ValidationResult result;
            ValidationMask mask;
            std::copy(masks, masks + 4, mask.mWords);
            ComputeModelValidation(result, *data, mask);
            std::copy(result.mWords, result.mWords + 4, validation);
        }
    }
    object->Release();
    // The object may be gone after the release, so the pointer is only compared with null and no
    // longer followed.
    return data != nullptr;
}

// Writes only the model record, straight from the edited model and at once. There is no saved
// copy, skin, metadata or thumbnail, and the save state is not touched. The key's own type is
// ignored in favour of the model type.
void cAppModeEditorBase::SaveBinary(const Zo::ResourceKey& key)
{
    if (!mpModel || !mpSaveServices)
        return;
    cEditorModelSnapshot* resource = WriteModelSnapshot(*mpModel);
    if (!resource)
        return;
    resource->AddRef();
    mpSaveServices->WriteModelRecord(*resource, {key.mInstance, kTypeModel, key.mGroup},
                                     mpSaveServices->DatabaseForGroup(mSettings.mSaveDatabaseGroup));
    resource->Release();
}

void cAppModeEditorBase::ResetModelName()
{
    std::u16string name;
    cPropertyList::GetString16(mpConfiguration, kCfgDefaultName, name);
    SetModelName(name.c_str());
    // The GIF's name tokens take the same name, so that the next capture is not named after the
    // previous creation.
    mGifTokens.SetNameA(name.c_str());
}
