/*
 * Runs an edit from entering the editor mode to leaving it. Enter reads a configuration property
 * list, builds the screen panels, palettes, camera, budget and spine world from it, then adopts a
 * model; Exit ends the edit and drops the model. Loading, undo, redo and a new creation hand their
 * model to ReplaceModel, which drops the old one and reapplies the configured limits. The history
 * is two parallel lists, snapshots and settings, with mUndoPosition counting the steps in effect.
 * RequestSave marks the end of an edit in mFinishWords, and CompleteEdit acts on it once nothing
 * is pending.
 */
#include "editor/mode/AppModeEditorBase.h"
#include "editor/mode/EditorPartPlaces.h"
#include "editor/mode/EditorPaletteModel.h"
#include "editor/ui/IEditorPreviewWorld.h"

#include "editor/mode/EditorModeCommands.h"
#include "editor/mode/IEditorSaveServices.h"
#include "editor/mode/ModelDataSnapshot.h"
#include "editor/ui/ModelNamingSource.h"
#include "editor/mode/PaintScheme.h"
#include "editor/model/EditorModel.h"
#include "editor/model/EditorModelObserver.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/EditorTuning.h"
#include "editor/model/LoadEditorModel.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/ModelValidation.h"
#include "editor/tools/EditorCamera.h"
#include "editor/tools/EditorTelemetry.h"
#include "editor/tools/PartBudget.h"
#include "editor/tools/spine/SpinePhysicsWorld.h"
#include "editor/ui/BudgetMeterPanel.h"
#include "editor/ui/EditorBudget.h"
#include "editor/ui/EditorCounterDisplay.h"
#include "editor/ui/EditorNameBox.h"
#include "editor/ui/EditorUINeighbours.h"
#include "editor/ui/EditorSystem.h"
#include "editor/ui/MessageRollover.h"
#include "editor/ui/PalettePanel.h"
#include "editor/ui/PalettePanelContext.h"
#include "editor/ui/SellBackRollover.h"
#include "sharing/IMovieManager.h"
#include "sharing/keys/ModelKeys.h"
#include "ui/windows/IEditorUIAnimator.h"

#include "app/resources/AppDatabases.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/NeighbourServices.h"
#include "app/kernel/PropertyList.h"
#include "app/resources/IDatabase.h"
#include "app/script/console/CheatManager.h"
#include "app/script/modes/AppModeManager.h"
#include "app/script/modes/ICameraManager.h"
#include "app/script/modes/ModeSelectMessage.h"
#include "app/shell/TrundleMode.h"
#include "graphics/world/models/EditorModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/time/ProgramRand.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <algorithm>
#include <cmath>

namespace {

// The name panel: the editor screen's window, the name kind of its generator, whether the name
// can be edited, and the text shown for an empty name.
constexpr uint32_t kNamePanelWindow = 0x272EB68Eu;
constexpr uint32_t kCfgNameKind = 0x0552AB54u;
constexpr uint32_t kCfgNameEditable = 0x055ACE95u;
constexpr uint32_t kCfgNameDefaultText = 0x05371343u;

// Configuration properties read by the mode itself.
constexpr uint32_t kCfgLimit1 = 0x9187AEE3u;
constexpr uint32_t kCfgLimit2 = 0x047C1D1Bu;
constexpr uint32_t kCfgLimit3 = 0x04DBC51Fu;
constexpr uint32_t kCfgEditorFloat1 = 0x066F72AEu;
constexpr uint32_t kCfgEditorModelType = 0x100F322Fu;
constexpr uint32_t kCfgSaveDatabaseGroup = 0x70104290u;
constexpr uint32_t kCfgWheelTimeLimit = 0x4A6EA1A3u;
constexpr uint32_t kCfgWheelMoveTolerance = 0x33382A22u;
constexpr uint32_t kCfgCursorStaleDistance = 0x05107F8Au;
constexpr uint32_t kCfgEditorFloat3 = 0x0525EA2Eu;
constexpr uint32_t kCfgPartsLocked = 0x046082CAu;
constexpr uint32_t kCfgMinimumGroundHeight = 0x5E941753u;
constexpr uint32_t kCfgBakeTexturesOnSave = 0x300DE90Bu;
// The editing volume the model takes: its width (a diameter round the vertical axis), floor and
// ceiling.
constexpr uint32_t kCfgVolumeWidth = 0x700DB77Du;
constexpr uint32_t kCfgVolumeFloor = 0x44C7F29Fu;
constexpr uint32_t kCfgVolumeCeiling = 0x2704959Du;
// Whether an edit of a part is repeated on its symmetric twin; on unless the configuration says no.
constexpr uint32_t kCfgMirrorEdits = 0x05134BDFu;
constexpr uint32_t kCfgAcceptedModelTypes = 0xB0351B13u;
constexpr uint32_t kCfgPaletteList = 0x0534192Au;
constexpr uint32_t kPaletteInstanceA = 0x053419DAu;
constexpr uint32_t kPaletteInstanceB = 0x053419F1u;
constexpr uint32_t kPaletteBoolA = 0x05341B56u;
constexpr uint32_t kPaletteBoolB = 0x05341B5Au;
constexpr uint32_t kPaletteDefaultInstanceB = 0x6CA35B3Bu;
constexpr uint32_t kCfgDisplaySwitch = 0x089D1863u;
// An array of model keys. StartNewCreation loads one of them as the starting model, chosen at
// random or as the next in turn.
constexpr uint32_t kCfgStartModels = 0x503D2F60u;
// The count that counter 0 of the part budget starts with; kCfgBudgetLimit goes to the same
// counter as its limit.
constexpr uint32_t kCfgBudget = 0xB1B76A19u;
constexpr uint32_t kCfgBudgetLimit = 0x065E9BE8u;
// The status panel's layout (its instance; the layouts' type and group) and tooltip text, and
// the editor screen's windows the two panels hang under.
constexpr uint32_t kCfgStatusLayout = 0x0B0353DDu;
constexpr uint32_t kCfgStatusTooltip = 0x065238B1u;
constexpr uint32_t kHelperLayoutType = 0x0510A95Bu;
constexpr uint32_t kHelperLayoutGroup = 0x40464100u;
constexpr uint32_t kStatusPanelWindow = 0x0A57DCBCu;
constexpr uint32_t kMessagePanelWindow = 0xF383C97Du;
constexpr uint32_t kStatusCountWindow = 0x0A57D010u;
// Decides whether a spine world is made at all. kCfgSpineStartsWithModel then decides whether a
// chain is built when a model is adopted.
constexpr uint32_t kCfgSpineChain = 0x100DE9E3u;
constexpr uint32_t kCfgCamera = 0x300DB745u;
// The lowest value the part costs take counter 0 to.
constexpr uint32_t kCfgBudgetFloor = 0x0664EA09u;
constexpr uint32_t kCfgCameraAngleDrag = 0x937E6619u;
constexpr uint32_t kCfgEditorFloat2 = 0x06733247u;
constexpr uint32_t kCfgVertebraKey = 0xD112E352u;
constexpr uint32_t kCfgLinkWidth = 0xD1241C36u;
constexpr uint32_t kCfgSpineStartsWithModel = 0xD02BEDC8u;

constexpr uint32_t kModelTypeCell = 0xDFAD9F51u;
constexpr uint32_t kModelTypeCellCreature = 0x9EA3031Au;
constexpr uint32_t kKindCreature = 0x2B978C46u;

// The kinds and the configuration instance each one edits with.
constexpr std::pair<uint32_t, uint32_t> kKinds[] = {
    {0x3D97A8E4u, 0x3615A30Bu}, // "cll"
    {0x2B978C46u, 0x465C50BAu}, // "crt"
    {0x2399BE55u, 0xD817CD63u}, // "bld"
    {0x24682294u, 0x99F87089u}, // "vcl"
    {0x476A98C7u, 0x96B24187u}, // "ufo"
    {0x438F6347u, 0x1C7ECA95u}, // "flr"
};

// One key serves both ends: PostInitialize reads the record and Shutdown writes it back. Changing
// it would lose the time stored so far.
Zo::ResourceKey StatisticsKey()
{
    return Zo::ResourceKey{cAppModeEditorBase::kStatisticsInstance, cAppModeEditorBase::kStatisticsTypeGroup,
                           cAppModeEditorBase::kStatisticsTypeGroup};
}

} // namespace

// Registered by Enter and dropped by Exit, so these are handled during an edit, whereas
// kLifeMessageIds stay registered from PostInitialize to Shutdown. The array length is part of the
// type and has to follow a change of the list.
const uint32_t cAppModeEditorBase::kEditMessageIds[27] = {
    0xD1511790u, 0x685309BEu, 0x7F18F481u, 0xF058B0F2u, 0x90A03FDFu, 0x33A87F7Eu, 0x01C94703u,
    0x01C94708u, 0x90E08F60u, 0xB2E18705u, 0x044EF2B8u, 0x022D308Bu, 0x024CE123u, 0x7AA519DCu,
    0x14418C3Fu, 0x0462C656u, 0x047D7CC6u, 0x05132389u, 0x060B3D03u, 0x04519B5Fu, 0x051CC0B8u,
    0x0052F180u, 0x056D39E9u, 0x05D02A72u, 0x01EE1009u, 0x0657ABE5u, 0x0B7FA1A2u,
};
const uint32_t cAppModeEditorBase::kLifeMessageIds[4] = {0xB03BC30Cu, 0x029D57F4u, 0x03FC3F13u, 0x062628F0u};
// RegisterCheats turns the position in this list into an EditorCommandKind, so the order carries
// meaning. A new name also has to enter kCommandRemovalOrder, because Shutdown unregisters from
// that list.
const char* const cAppModeEditorBase::kCommandNames[5] = {"editor", "addDNA", "freedom", "toggleeditorbackground",
                                                          "colladaexport"};
const char* const cAppModeEditorBase::kCommandRemovalOrder[5] = {"addDNA", "editor", "freedom",
                                                                 "toggleeditorbackground", "colladaexport"};

// The paint scheme exists from construction to destruction, which is why Enter, ReplaceModel and
// MakeNewPart use it without a null test.
cAppModeEditorBase::cAppModeEditorBase() : mpPaintScheme(new cPaintScheme)
{
    mpPaintScheme->AddRef();
}

cAppModeEditorBase::~cAppModeEditorBase()
{
    // The registrations still held go first, so that no message reaches a mode half taken down.
    Unregister(mLifeRegistration);
    Unregister(mEditRegistration);
    Unregister(mBudgetRegistration);
    Unregister(mThirdRegistration);
    // The qualified name picks this class's version; by this point a derived part of the object is
    // already gone.
    cAppModeEditorBase::ReleasePalettes();
    ReleaseNamePanel();
    ReleaseEditorHelpers();
    // The name source refers back to this mode and is what the name panel reads from, so it goes
    // after ReleaseNamePanel.
    delete mpNameSource;
    mpNameSource = nullptr;
    zostl::IntrusivePtrReset(mpPreviewWorld);
    ReleasePreviewModel();
    zostl::IntrusivePtrReset(mpPaintTemplateB);
    // Then the owned objects, in a fixed order: the history's settings records, the creation
    // save record, the budget, the creature information, the history's snapshots, the pending
    // part event and the paint scheme, the spine world and only then the current tool (which
    // holds its own reference on the spine world) with the other pointer references; the
    // models go before the model world that shows them.
    for (cEditSettingsRecord* record : mSettingsRecords)
        record->Release();
    mSettingsRecords.clear();
    zostl::IntrusivePtrReset(mpCreationRecord);
    zostl::IntrusivePtrReset(mpBudget);
    zostl::IntrusivePtrReset(mpCreatureInfo);
    for (cEditorModelSnapshot* snapshot : mSnapshots)
        snapshot->Release();
    mSnapshots.clear();
    zostl::IntrusivePtrReset(mpPendingPartEvent);
    zostl::IntrusivePtrReset(mpPaintScheme);
    zostl::IntrusivePtrReset(mpSpinePhysics);
    ClearPointerState();
    zostl::IntrusivePtrReset(mpConfiguration);
    if (mpSavedCopy)
    {
        mpSavedCopy->Clear();
        zostl::IntrusivePtrReset(mpSavedCopy);
    }
    if (mpModel)
    {
        mpModel->Clear();
        zostl::IntrusivePtrReset(mpModel);
    }
    zostl::IntrusivePtrReset(mpPartLoadListener);
    // mpMainWorld carries no reference of its own. If it points at the world this mode made, it is
    // nulled before that world is released and so cannot dangle; a world from elsewhere is left
    // alone.
    if (mpMainWorld == mpOwnedMainWorld)
        mpMainWorld = nullptr;
    zostl::IntrusivePtrReset(mpOwnedMainWorld);
    ReleaseDisplacedLayers();
}

int32_t cAppModeEditorBase::Release()
{
    // The new count is kept in a local because no member may be read once the object has deleted
    // itself. The last holder gets 0 back.
    const int32_t left = --mRefCount;
    if (left <= 0)
    {
        delete this;
        return 0;
    }
    return left;
}

void* cAppModeEditorBase::Cast(uint32_t typeId)
{
    // The result is a void pointer, so the caller has to cast it back to exactly the type the id
    // names; the two branches can yield different addresses for one object. No reference is added
    // here.
    if (typeId == kCastObjectInterfaceId)
        return static_cast<ICastObject*>(this);
    if (typeId == kAppModeEditorBaseClassId)
        return this;
    return nullptr;
}

// ---- registrations

void cAppModeEditorBase::Register(Registration& registration, const uint32_t* ids, size_t count)
{
    // Dropping the old registration first keeps a second call from adding the same handlers twice.
    Unregister(registration);
    Zo::Messaging::MessageServer* server = GetMessageManager();
    if (!server)
        return;
    // The server is remembered so that removal goes to the one the handlers were added to. Only
    // accepted ids are listed, so Unregister removes exactly those.
    registration.mpServer = server;
    for (size_t i = 0; i < count; ++i)
        if (server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), ids[i]))
            registration.mIds.push_back(ids[i]);
}

void cAppModeEditorBase::Unregister(Registration& registration)
{
    // An emptied registration has no server, so a second call does nothing. The destructor relies
    // on this when Exit or Shutdown has already unregistered.
    if (registration.mpServer)
        for (const uint32_t id : registration.mIds)
            registration.mpServer->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), id, Zo::Messaging::kPriorityAny);
    registration.mpServer = nullptr;
    registration.mIds.clear();
}

// ---- life cycle

bool cAppModeEditorBase::PostInitialize(AppModeManager* manager)
{
    mpModeManager = manager;
    mKindMap.clear();
    for (const auto& [kind, instance] : kKinds)
        mKindMap[kind] = instance;
    Register(mLifeRegistration, kLifeMessageIds, std::size(kLifeMessageIds));
    AppPropertyList().SetBool(67, false);
    // One listener serves the models of successive edits, so it is reset here and not replaced.
    // Enter and ReplaceModel set it as the observer of the models they create.
    if (!mpPartLoadListener)
    {
        mpPartLoadListener = new cEditorModelObserver;
        mpPartLoadListener->AddRef();
    }
    mpPartLoadListener->Reset();
    // Made once and kept across edits. The pricing in this class uses counter 0 of the six.
    if (!mpBudget)
    {
        mpBudget = new cPartBudget;
        mpBudget->AddRef();
        mpBudget->Resize(6);
    }
    // The time spent in the editor so far: two 32-bit words of the statistics record; a
    // record shorter than 8 bytes is ignored.
    if (IDatabase* database = GetAppDatabase(kStatisticsDatabase))
    {
        IDatabaseRecord* record = nullptr;
        if (database->OpenRecord(StatisticsKey(), &record, 1, 3, true, nullptr) && record)
        {
            Zo::IO::IStream* stream = record->GetStream();
            // The first word is the low half: the words 5 and 1 give 4294967296 + 5 = 4294967301.
            // Shutdown stores the lowest byte first, which matches this on a little-endian
            // machine.
            uint32_t words[2] = {};
            if (stream && stream->GetSize() >= sizeof(words) && stream->Read(words, sizeof(words)) == sizeof(words))
                mTimeInEditor = uint64_t(words[0]) | uint64_t(words[1]) << 32;
            record->Close();
            record->Release();
        }
    }
    mSettings.mEditorFloat3 = 500.0f;
    ResetUsageFlags();
    return true;
}

bool cAppModeEditorBase::Enter()
{
    // A movie still playing (the opening one, when the editor is asked for before it ends)
    // would stay drawn over the editor: the edit ends it first.
    if (IMovieManager* movies = gNeighbourServices.mMovieManager; movies && movies->IsPlaying())
    {
        movies->Stop();
        AppLog("editor: the playing movie stopped as the editor entered");
    }
    zostl::IntrusivePtrReset(mpModel);
    // An empty model is needed this early because the spine set-up below writes its bounds to it.
    // The model adopted later replaces it.
    mpModel = new cEditorModel;
    mpModel->AddRef();
    mpModel->SetObserver(mpPartLoadListener);
    Register(mEditRegistration, kEditMessageIds, std::size(kEditMessageIds));
    // The palette budget follows the part budget's counters as they change.
    Register(mBudgetRegistration, &kMsgCounterChanged, 1);
    RegisterCheats();
    ResetGifCapture();
    RecordTelemetryValue(mModelTypeId, 0, mModelTypeId);
    ++mEnterCount;
    const int32_t category = GetCategory();
    if (category < 6 && mpCreatureInfo && mpCreatureInfo->mbUsageCounters)
        ++mCategoryEnterCounts[category];
    ShowFirstUseCallout();

    // With 0 or -1 in the creature information the mode's own type id stays. This has to come
    // before the lookup below, which finds the configuration by mModelTypeId.
    if (mpCreatureInfo && mpCreatureInfo->mModelType != 0 && mpCreatureInfo->mModelType != -1)
        mModelTypeId = uint32_t(mpCreatureInfo->mModelType);

    zostl::IntrusivePtrReset(mpConfiguration);
    // The volume and mirroring of an earlier configuration do not outlive it.
    mSettings.mVolumeWidth.reset();
    mSettings.mVolumeFloor.reset();
    mSettings.mVolumeCeiling.reset();
    mSettings.mbMirrorEdits = true;
    if (IPropertyManager* properties = GetPropertyManager())
    {
        // The list arrives with a reference, which mpConfiguration takes over. Exit leaves it
        // held, because restoring the camera still reads from it.
        cPropertyList* list = nullptr;
        if (properties->GetPropertyList(mModelTypeId, kConfigurationGroup, list))
            mpConfiguration = list;
    }
    if (mpConfiguration)
    {
        // The order matters. The settings come first, the palettes and helpers look for windows on
        // the screen that InitializeUI makes, and CreateEditorHelpers fills the part budget that
        // SyncPaletteBudget then copies.
        ReadEditorConfig();
        SetupSceneEffects();
        InitializeUI();
        BuildPalettes();
        SetupCameraControls();
        CreateEditorHelpers();
        CreateRollovers();
        // The helpers set the part budget up after the palettes were built.
        SyncPaletteBudget();

        mbSpinePhysicsReady = 0;
        mbSpineStartsWithModel = 0;
        bool startsWithModel = false;
        if (cPropertyList::GetBool(mpConfiguration, kCfgSpineStartsWithModel, startsWithModel) && startsWithModel)
            mbSpineStartsWithModel = 1;
        bool spine = false;
        if (cPropertyList::GetBool(mpConfiguration, kCfgSpineChain, spine) && spine)
        {
            // The volume the edit starts with: as wide as the configured width, from half of it
            // below to twice it above.
            if (const std::optional<float> volume = mSettings.mVolumeWidth)
            {
                // A width of 4 gives a floor of -2 and a ceiling of 8. A model adopted later gets
                // the separately configured floor and ceiling from ApplyConfiguredVolume.
                mpModel->SetBoundsWidth(*volume);
                mpModel->SetBoundsCeiling(2.0f * *volume);
                mpModel->SetBoundsFloor(-0.5f * *volume);
            }
            zostl::IntrusivePtrReset(mpSpinePhysics);
            mpSpinePhysics = MakeSpinePhysicsWorld();
            if (mpSpinePhysics)
            {
                mpSpinePhysics->AddRef();
                Zo::ResourceKey vertebra;
                if (cPropertyList::GetKey(mpConfiguration, kCfgVertebraKey, vertebra))
                {
                    // The order is instance, type, group. MakeVertebra picks positions 0 and 2 out
                    // of it again and so depends on this layout.
                    const uint32_t key[3] = {vertebra.mInstance, vertebra.mType, vertebra.mGroup};
                    mpSpinePhysics->SetVertebraResource(key);
                }
                // The loader keeps a plain pointer to the mode, so it may be called only while the
                // mode lives.
                mpSpinePhysics->SetVertebraLoader(
                    [this](cEditorModel* model, float value) { return MakeVertebra(model, value); });
                // The property holds the full width: 0.5 becomes a half width of 0.25. Without it
                // the spine world keeps its own value.
                float width = 0.0f;
                if (cPropertyList::GetFloat(mpConfiguration, kCfgLinkWidth, width))
                    mpSpinePhysics->SetLinkHalfWidth(width * 0.5f);
                // The spine world's walls are made once, round that volume; the chain itself
                // comes with the model the edit adopts.
                if (mbSpineStartsWithModel)
                {
                    // The four numbers are left, ceiling, right and floor; a configured width of 4
                    // gives -2, 8, 2 and -2. Without a configured width the empty model's own
                    // bounds are used.
                    const float s = mpModel->GetBoundsWidth();
                    const float rectangle[4] = {-s / 2, mpModel->GetBoundsCeiling(), s / 2,
                                                mpModel->GetBoundsFloor()};
                    mpSpinePhysics->CreateBoundaryOnce(rectangle);
                }
            }
            // Set whenever the configuration asks for a spine, even if no world could be made.
            // Code that uses the world therefore tests mpSpinePhysics itself.
            mbSpinePhysicsReady = 1;
        }
        MakePreviewWorldForEdit();
        BindLiveBakeSet(true);
    }
    // The paint scheme is for the kind this edit makes.
    mpPaintScheme->SetKind(mModelKindId);

    // The world has to be there before a model is loaded, since PlaceInMainWorld puts the parts
    // into it.
    TakeMainModelWorld();
    SetupGraphics();
    SetSubMode(0, true);

    // Three sources are tried in turn: the model named by the creature information, then
    // LoadStartModel, then StartNewCreation with a random start model or, failing that, an empty
    // one.
    bool loaded = false;
    if (mpCreatureInfo && !(mpCreatureInfo->mModelKey == Zo::ResourceKey()))
    {
        uint32_t masks[4];
        LoadMasks(masks);
        loaded = LoadModel(mpCreatureInfo->mModelKey, masks, true);
        // A new creature that begins as a copy of an existing model gets a fresh name and does not
        // count as shared.
        if (loaded && mpCreatureInfo->mbNewModel)
        {
            ResetModelName();
            mbLoadedShared = 0;
        }
    }
    if (!loaded && !LoadStartModel())
    {
        StartNewCreation(true);
        ResetModelName();
    }

    // Whichever source was used, the edit begins with a fresh history. ClearUndo also zeroes
    // mbModified, so the mark from the creature information can be set only afterwards.
    ClearUndo();
    if (mpCreatureInfo && mpCreatureInfo->mbModified)
        mbModified = 1;

    mModelStartTime = ReadClock();
    mEnterTime = mModelStartTime;
    mbActive = 1;
    mbFirstFrame = 1;
    // The setting is held at 0 during the edit. Exit writes the saved value back only if mbActive
    // was set, because otherwise there would be no value from this edit to restore.
    mSavedAppSetting = AppPropertyList().GetUInt32(kAppEditorSetting);
    AppPropertyList().SetInt32(kAppEditorSetting, 0);
    SetAnimationActive(false);
    return true;
}

void cAppModeEditorBase::Exit()
{
    // A save in progress may still need the model and the records, so it is finished before
    // anything is taken down.
    FinishSaveInProgress();
    ReleaseNamePanel();
    ReleaseEditorHelpers();
    const bool wasActive = mbActive != 0;
    if (wasActive)
        AppPropertyList().SetInt32(kAppEditorSetting, int32_t(mSavedAppSetting));
    mbActive = 0;
    ReleaseBackdrop();

    zostl::IntrusivePtrReset(mpCreationRecord);
    BeginTelemetryEvent(1, 0, mModelTypeId);
    if (mpCreatureInfo)
    {
        MakeCreatureRecordFromInfo();
        // The record leaves the member before it is sent, so a handler that calls back into the
        // mode finds neither record nor creature information. FinishEdit clears the information
        // beforehand, which is why the message is not sent twice.
        cEditorCreationRecord* record = mpCreationRecord;
        mpCreationRecord = nullptr;
        zostl::IntrusivePtrReset(mpCreatureInfo);
        if (record)
        {
            SendMessage(kMsgEditorCreationSaved, record);
            record->Release();
        }
    }
    if (mpModeManager)
        SetSubMode(0, true);
    UpdatePreviewSound();

    // Whatever may still refer to parts lets go first: the pointer state, the pending event and
    // the spine chain. Only then is the model cleared, and the emptied spine world is released
    // after it.
    ClearPointerState();
    zostl::IntrusivePtrReset(mpPendingPartEvent);
    if (mpSpinePhysics)
        mpSpinePhysics->Clear();
    if (mpModel)
    {
        mpModel->Clear();
        zostl::IntrusivePtrReset(mpModel);
    }
    zostl::IntrusivePtrReset(mpSpinePhysics);
    if (mpSaveServices)
    {
        mpSaveServices->ReleaseLiveBakeSet();
        mpSaveServices->ReleasePendingBakeSet();
    }
    StopGraphics();
    ShutdownPreviewWorld();
    RestoreCameraBeforeEdit();
    Unregister(mEditRegistration);
    Unregister(mBudgetRegistration);
    // mEnterTime belongs to a completed Enter, so the time is added only for an edit that was
    // active.
    if (wasActive)
        mTimeInEditor += ReadClock() - mEnterTime;
}

bool cAppModeEditorBase::Shutdown()
{
    // Exit still needs the mode manager for the sub-mode and the camera, so mpModeManager is
    // cleared after it. Exit also adds the running edit's time to the total written below.
    if (mbActive)
        Exit();
    if (CheatManager* cheats = GetCheatManager())
        for (const char* name : kCommandRemovalOrder)
            cheats->UnregisterCommand(name);
    mpModeManager = nullptr;
    Unregister(mLifeRegistration);
    Unregister(mThirdRegistration);
    if (mpModel)
    {
        mpModel->Clear();
        zostl::IntrusivePtrReset(mpModel);
    }
    if (mpMainWorld == mpOwnedMainWorld)
        mpMainWorld = nullptr;
    zostl::IntrusivePtrReset(mpOwnedMainWorld);
    // The time in editor, as one little-endian 64-bit count, replacing the record.
    if (IDatabase* database = GetAppDatabase(kStatisticsDatabase))
    {
        IDatabaseRecord* record = nullptr;
        if (database->OpenRecord(StatisticsKey(), &record, 2, 2, true, nullptr) && record)
        {
            uint8_t bytes[8];
            // Written byte by byte, so the stored order does not depend on the machine: 0x0102
            // becomes 02 01 followed by six zero bytes.
            for (int i = 0; i < 8; ++i)
                bytes[i] = uint8_t(mTimeInEditor >> (8 * i));
            if (Zo::IO::IStream* stream = record->GetStream())
                stream->Write(bytes, sizeof(bytes));
            record->Close();
            record->Release();
        }
    }
    return true;
}

// ---- input and frame: the input, hover and tool operations come with the editor's input

bool cAppModeEditorBase::OnInputNotify(uint32_t value)
{
    (void)value;
    return false;
}
bool cAppModeEditorBase::OnCalloutShown(bool shown)
{
    return shown;
}

// ---- naming

void cAppModeEditorBase::SetModelName(const char16_t* name)
{
    // A fixed name in the creature information wins: a new name is ignored here, and GetModelName
    // returns the fixed one whatever the model holds.
    if (mpCreatureInfo && mpCreatureInfo->mbFixedName)
        return;
    if (mpModel)
        mpModel->SetName(name);
}

const char16_t* cAppModeEditorBase::GetModelName()
{
    // The pointer belongs to the creature information or to the model. A caller that replaces
    // either has to copy the text first, as Redo does.
    if (mpCreatureInfo && mpCreatureInfo->mbFixedName)
        return mpCreatureInfo->mFixedName.c_str();
    return mpModel ? mpModel->GetName() : u"";
}

void cAppModeEditorBase::SetModelDescription(const char16_t* description)
{
    if (mpModel)
        mpModel->SetDescription(description);
}

const char16_t* cAppModeEditorBase::GetModelDescription()
{
    return mpModel ? mpModel->GetDescription() : u"";
}

// ---- configuration

void cAppModeEditorBase::ResetUsageFlags()
{
    for (auto& flags : mUsageFlags)
        std::fill(std::begin(flags), std::end(flags), uint8_t(0));
    std::fill(std::begin(mUsageWords), std::end(mUsageWords), 0u);
}

void cAppModeEditorBase::ReadEditorConfig()
{
    const cPropertyList* list = mpConfiguration;
    // The shared tuning gets the list before the null test, so it is called without a
    // configuration too. The mode's own settings stay untouched in that case.
    if (cEditorTuning* tuning = GetEditorTuning())
        tuning->ReadProperties(list);
    if (!list)
        return;

    // A limit configured as 0 (or not configured) is no limit.
    const auto readLimit = [list](uint32_t id, int32_t& out) {
        // value stays 0 when nothing is configured. A configured 12 gives 12, while 0 and a
        // missing property both give -1.
        int32_t value = 0;
        cPropertyList::GetInt32(list, id, value);
        out = value == 0 ? -1 : value;
    };
    readLimit(kCfgLimit1, mSettings.mLimitCount1);
    readLimit(kCfgLimit2, mSettings.mLimitCount2);
    readLimit(kCfgLimit3, mSettings.mLimitCount3);
    const auto readFloat = [list](uint32_t id, float& out, float fallback) {
        // The fallback goes in first and stands if GetFloat finds nothing to write.
        out = fallback;
        cPropertyList::GetFloat(list, id, out);
    };
    readFloat(kCfgEditorFloat1, mSettings.mEditorFloat1, 0.0f);
    // The kind is the type part of a key. mModelKindId changes only if the property exists, and
    // Enter passes it to the paint scheme afterwards.
    if (cPropertyList::GetKeyType(list, kCfgEditorModelType, mSettings.mEditorModelType))
        mModelKindId = mSettings.mEditorModelType;
    cPropertyList::GetKeyGroup(list, kCfgSaveDatabaseGroup, mSettings.mSaveDatabaseGroup);
    readFloat(kCfgWheelTimeLimit, mSettings.mWheelTimeLimit, 0.3f);
    readFloat(kCfgWheelMoveTolerance, mSettings.mWheelMoveTolerance, 10.0f);
    readFloat(kCfgCursorStaleDistance, mSettings.mCursorStaleDistance, 30.0f);
    readFloat(kCfgEditorFloat3, mSettings.mEditorFloat3, 500.0f);
    mSettings.mbPartsLockedDefault = false;
    cPropertyList::GetBool(list, kCfgPartsLocked, mSettings.mbPartsLockedDefault);
    readFloat(kCfgMinimumGroundHeight, mSettings.mMinimumGroundHeight, 0.0f);
    mSettings.mbBakeTexturesOnSave = false;
    cPropertyList::GetBool(list, kCfgBakeTexturesOnSave, mSettings.mbBakeTexturesOnSave);
    const auto readVolume = [list](uint32_t id, std::optional<float>& out) {
        // The optional is assigned only on success. Enter empties it beforehand, so an empty one
        // means that this configuration gives no value.
        float value = 0;
        if (cPropertyList::GetFloat(list, id, value))
            out = value;
    };
    readVolume(kCfgVolumeWidth, mSettings.mVolumeWidth);
    readVolume(kCfgVolumeFloor, mSettings.mVolumeFloor);
    readVolume(kCfgVolumeCeiling, mSettings.mVolumeCeiling);
    cPropertyList::GetBool(list, kCfgMirrorEdits, mSettings.mbMirrorEdits);

    uint32_t count = 0;
    const Zo::ResourceKey* keys = nullptr;
    if (cPropertyList::GetArrayKey(list, kCfgAcceptedModelTypes, count, keys))
    {
        mSettings.mAcceptedModelTypes.clear();
        // The instance of each key is the model type. The first entry has a role of its own:
        // ReplaceModel gives it to a model without a type, and SetModel forces it on a model of
        // another type if it is the sole entry.
        for (uint32_t i = 0; i < count; ++i)
            mSettings.mAcceptedModelTypes.push_back(keys[i].mInstance);
    }

    // The palette list; without one both palette switches are on.
    Zo::ResourceKey paletteKey;
    cPropertyList* palette = nullptr;
    IPropertyManager* properties = GetPropertyManager();
    if (cPropertyList::GetKey(list, kCfgPaletteList, paletteKey) && properties &&
        properties->GetPropertyList(paletteKey.mInstance, paletteKey.mGroup, palette) && palette)
    {
        // The values are copied out, because the reference to the palette list is dropped right
        // after.
        cPropertyList::GetKeyInstance(palette, kPaletteInstanceA, mSettings.mPaletteInstanceA);
        cPropertyList::GetKeyInstance(palette, kPaletteInstanceB, mSettings.mPaletteInstanceB);
        cPropertyList::GetBool(palette, kPaletteBoolA, mSettings.mbPaletteBoolA);
        cPropertyList::GetBool(palette, kPaletteBoolB, mSettings.mbPaletteBoolB);
        palette->Release();
    }
    else
    {
        mSettings.mbPaletteBoolA = true;
        mSettings.mbPaletteBoolB = true;
        mSettings.mPaletteInstanceB = kPaletteDefaultInstanceB;
    }
    cPropertyList::GetBool(list, kCfgDisplaySwitch, mSettings.mbDisplaySwitch);

    // The enabled tools: one uint32 array of tool ids.
    const uint32_t* tools = nullptr;
    // assign copies the ids, so the enabled tools do not depend on the list's memory.
    if (cPropertyList::GetArrayUInt32(list, kEnabledToolsProperty, count, tools))
        mSettings.mEnabledTools.assign(tools, tools + count);

    // The key remembered from an earlier edit is forgotten here. LoadModel sets it again when it
    // is told to remember.
    mLastSavedKey = Zo::ResourceKey();
}

uint32_t cAppModeEditorBase::GetKindConfiguration(uint32_t kindId) const
{
    // An unknown kind gives 0, and so does a call made before PostInitialize has filled the map.
    const auto found = mKindMap.find(kindId);
    return found == mKindMap.end() ? 0 : found->second;
}

void cAppModeEditorBase::CreateEditorHelpers()
{
    if (!mpBudget)
        return;
    // A missing limit is passed on as 0. Limit and starting count are set before the panels are
    // made, so these start from this edit's numbers.
    int32_t limit = 0;
    cPropertyList::GetInt32(mpConfiguration, kCfgBudgetLimit, limit);
    mpBudget->SetLimit(0, limit);
    ResetBudget();
    IUILayouts* layouts = EditorUINeighbours().mpLayouts;
    // A panel that still exists is kept. Exit releases both panels, so the next edit makes new
    // ones.
    if (!mpStatusPanel)
    {
        mpStatusPanel = new cEditorCounterDisplay;
        mpStatusPanel->AddRef();
        Zo::ResourceKey key;
        if (cPropertyList::GetKey(mpConfiguration, kCfgStatusLayout, key))
        {
            cLocalizedAssetString tooltip;
            const char16_t* tooltipText = nullptr;
            if (cPropertyList::GetText(mpConfiguration, kCfgStatusTooltip, tooltip))
                tooltipText = tooltip.GetText();
            // Only the instance is taken from the configuration; the type and group are fixed,
            // whatever the configured key says.
            const Zo::ResourceKey layoutKey{key.mInstance, kHelperLayoutType, kHelperLayoutGroup};
            // The editor shows its counts without a unit character.
            if (mpStatusPanel->Init(layouts, layoutKey, mpBudget, 0, GetScreenElement(kStatusPanelWindow), tooltipText,
                                    0, 0))
            {
                // The layout's count window shows what is left of the part budget (counter 0).
                const bool counted = mpStatusPanel->AddCounter(kStatusCountWindow, 0);
                AppLog("editor: status panel on window 0a57dcbc over the part budget (layout %08x)%s", key.mInstance,
                       counted ? ", counting the budget" : ", its layout has no count window 0a57d010");
            }
            else
                AppLog("editor: status panel over the part budget: its layout %08x did not load", key.mInstance);
        }
        else
            LogAbsentOnce(1u << 3, "status panel's layout (the configuration names none under key 0b0353dd)");
    }
    if (!mpMessagePanel)
    {
        mpMessagePanel = new cBudgetMeterPanel;
        mpMessagePanel->AddRef();
        IUIWindow* parent = GetScreenElement(kMessagePanelWindow);
        // Init runs even without a parent window. The messages below tell a missing window from a
        // layout that did not load.
        const bool shown = mpMessagePanel->Init(layouts, parent, mpBudget);
        if (!parent)
            LogAbsentOnce(1u << 6, "message panel's window (the editor screen has no window f383c97d)");
        else if (shown)
            AppLog("editor: message panel on window f383c97d over the part budget");
        else
            AppLog("editor: message panel over the part budget: its layout %08x did not load",
                   cBudgetMeterPanel::kLayoutInstance);
    }
}

void cAppModeEditorBase::UpdateEditorHelpers(float ms)
{
    // The panels take whole milliseconds, so a frame of 16.7 ms counts as 17.
    const int32_t n = int32_t(std::lround(ms));
    if (mpMessagePanel)
    {
        mpMessagePanel->SetProgress(UpdateLimits());
        mpMessagePanel->Update(n);
    }
    if (mpStatusPanel)
        mpStatusPanel->Update(n);
}

void cAppModeEditorBase::ReleaseEditorHelpers()
{
    // Exit and the destructor both call this, so it has to cope with a set that is partly built or
    // already released: the panels are tested, and deleting a null rollover does nothing. A panel
    // is shut down before its reference is dropped.
    if (mpStatusPanel)
    {
        mpStatusPanel->Shutdown();
        zostl::IntrusivePtrReset(mpStatusPanel);
    }
    if (mpMessagePanel)
    {
        mpMessagePanel->Shutdown();
        zostl::IntrusivePtrReset(mpMessagePanel);
    }
    delete mpMessageRollover;
    mpMessageRollover = nullptr;
    delete mpSellBackRollover;
    mpSellBackRollover = nullptr;
    delete mpSellBackRolloverB;
    mpSellBackRolloverB = nullptr;
}

void cAppModeEditorBase::ResetBudget()
{
    if (!mpBudget)
        return;
    // A missing property leaves a budget of 0. SetCount overwrites the counter, so costs taken off
    // earlier are forgotten and DeductPartCosts has to follow if they are to count.
    int32_t budget = 0;
    cPropertyList::GetInt32(mpConfiguration, kCfgBudget, budget);
    mpBudget->SetCount(0, budget);
    ReadLimits();
}

void cAppModeEditorBase::DeductPartCosts()
{
    if (!mpModel || !mpBudget)
        return;
    // From a count of 1000, parts at 300 and 900 take the counter to -200, and a floor of 0 lifts
    // it back to 0. With mbAvailablePartsOnly set, a part outside the palette costs nothing.
    // Calling this twice without ResetBudget in between would charge the parts twice.
    for (const cEditorRigblock* part : mpModel->GetRigblocks())
        if (part && (!mbAvailablePartsOnly || IsPartInPalette(part)))
            mpBudget->Add(0, -part->GetPrice());
    int32_t floor = 0;
    cPropertyList::GetInt32(mpConfiguration, kCfgBudgetFloor, floor);
    if (mpBudget->GetCount(0) < floor)
        mpBudget->SetCount(0, floor);
}

// ---- set-up of the edit's neighbours

void cAppModeEditorBase::LogAbsentOnce(uint32_t bit, const char* what)
{
    // Each message needs a bit of its own, because a shared bit would silence the second message.
    // Bits 0, 1, 3, 4, 5 and 6 are taken in this class.
    if (mAbsentLogged & bit)
        return;
    mAbsentLogged |= bit;
    AppLog("editor: %s absent, skipped", what);
}

void cAppModeEditorBase::SetupSceneEffects()
{
    LogAbsentOnce(1u << 0, "scene effects and editor music (no model world makes scene effect objects, and the mode "
                           "sets up no music, backdrop or background effect)");
}

void cAppModeEditorBase::InitializeUI()
{
    if (!CreateEditorUI())
        LogAbsentOnce(1u << 1, "editor screen");
    // CreateEditorUI runs on each call, but an existing name panel is kept as it is.
    if (mpNamePanel)
        return;
    IUIWindow* window = GetScreenElement(kNamePanelWindow);
    if (!window)
    {
        LogAbsentOnce(1u << 5, "name panel (the editor screen has no window 272eb68e)");
        return;
    }
    Zo::ResourceKey kind;
    if (!cPropertyList::GetKey(mpConfiguration, kCfgNameKind, kind))
        kind = Zo::ResourceKey();
    // The name can be edited unless the configuration says no; the test below restores that
    // default if the property cannot be read.
    bool editable = true;
    if (!cPropertyList::GetBool(mpConfiguration, kCfgNameEditable, editable))
        editable = true;
    // The source is made once and reused by later panels. ReleaseNamePanel leaves it in place, and
    // the destructor deletes it.
    if (!mpNameSource)
        mpNameSource = new cModelNamingSource(*this);
    mpNamePanel = new cEditorNameBox;
    mpNamePanel->AddRef();
    mpNamePanel->SetServices(mpWindows, EditorUINeighbours().mpSounds);
    mpNamePanel->Init(mpNameSource, window, editable, kind.mInstance);
    // The text for an empty name: a localized text, or plain text.
    cLocalizedAssetString text;
    std::u16string plain;
    if (cPropertyList::GetText(mpConfiguration, kCfgNameDefaultText, text))
    {
        // The property can exist and still yield no text, in which case no default text is set.
        if (const char16_t* found = text.GetText())
            mpNamePanel->SetDefaultText(found);
    }
    else if (cPropertyList::GetString16(mpConfiguration, kCfgNameDefaultText, plain))
        mpNamePanel->SetDefaultText(plain);
    AppLog("editor: name panel on window 272eb68e (%s)", editable ? "editable" : "shown only");
}

void cAppModeEditorBase::ReleaseNamePanel()
{
    if (!mpNamePanel)
        return;
    mpNamePanel->Shutdown();
    zostl::IntrusivePtrReset(mpNamePanel);
}

cEditorCamera* cAppModeEditorBase::GetEditorCamera() const
{
    ICameraManager* cameras = mpModeManager ? mpModeManager->GetCameraManager() : nullptr;
    // Null when there is no camera manager or the active camera is of another type, so the callers
    // test the result.
    return cameras ? static_cast<cEditorCamera*>(cameras->CastActiveCamera(kEditorCameraTypeId)) : nullptr;
}

void cAppModeEditorBase::SetupCameraControls()
{
    // The configuration names the camera to use.
    Zo::ResourceKey key;
    ICameraManager* cameras = mpModeManager ? mpModeManager->GetCameraManager() : nullptr;
    if (cameras && cPropertyList::GetKey(mpConfiguration, kCfgCamera, key))
    {
        // The old camera is remembered only after a real switch. If the wanted camera was already
        // active, or the switch failed, RestoreCameraBeforeEdit has nothing to undo.
        const uint32_t before = cameras->GetActiveCameraId();
        if (before != key.mInstance && cameras->SelectCameraByHash(key.mInstance))
        {
            mCameraBeforeEdit = before;
            mbRestoreCamera = 1;
        }
    }
    cEditorCamera* camera = GetEditorCamera();
    if (!camera)
        return;
    // Held keys and buttons are forgotten; the build framing, the drag mode, the settings and
    // the speed (the editor's second float, 2 without it) come from the configuration.
    camera->Deactivate();
    camera->UseOffsetSet(false);
    bool angleDrag = false;
    cPropertyList::GetBool(mpConfiguration, kCfgCameraAngleDrag, angleDrag);
    camera->SetAngleDragMode(angleDrag);
    camera->ReadProperties();
    camera->SetOffsetBFromPitch();
    float speed = 2.0f;
    cPropertyList::GetFloat(mpConfiguration, kCfgEditorFloat2, speed);
    camera->SetSpeed(speed);
}

void cAppModeEditorBase::RestoreCameraBeforeEdit()
{
    if (!mbRestoreCamera)
        return;
    // Clearing the flag first means that one switch is undone at most once. The configuration must
    // still be held, since the id of the edit's camera is read from it again.
    mbRestoreCamera = 0;
    ICameraManager* cameras = mpModeManager ? mpModeManager->GetCameraManager() : nullptr;
    Zo::ResourceKey key;
    // Only while the edit's camera is still the active one: a camera chosen since stays.
    if (cameras && cPropertyList::GetKey(mpConfiguration, kCfgCamera, key) &&
        cameras->GetActiveCameraId() == key.mInstance)
        cameras->SelectCameraByHash(mCameraBeforeEdit);
}

namespace {

constexpr uint32_t kCfgBuildPalette = 0xF5CBE065u;
constexpr uint32_t kCfgPaintPalette = 0x7A926123u;
constexpr uint32_t kBuildPaletteWindow = 0xF006F308u;
constexpr uint32_t kPaintPaletteWindow = 0xF006F309u;

// The pointer is taken by reference so that the caller's member is nulled, which is what allows
// BuildPalettes to load that palette again.
void ReleasePalette(cEditorPaletteModel*& palette)
{
    if (!palette)
        return;
    palette->ReleaseItems();
    palette->Release();
    palette = nullptr;
}

} // namespace

void cAppModeEditorBase::BuildPalettes()
{
    // Holds the addresses of the mode's members, so that one loop can fill the build and the paint
    // palette alike.
    struct sPaletteSlot
    {
        uint32_t mProperty;
        uint32_t mWindow;
        cEditorPaletteModel** mpModel;
        cPalettePanel** mpView;
        IUIWindow** mpScreenWindow;
    };
    const sPaletteSlot palettes[] = {{kCfgBuildPalette, kBuildPaletteWindow, &mpBuildPaletteModel, &mpBuildPaletteView,
                                      &mpBuildPaletteWindow},
                                     {kCfgPaintPalette, kPaintPaletteWindow, &mpPaintPaletteModel, &mpPaintPaletteView,
                                      &mpPaintPaletteWindow}};
    // The palettes ask the editor budget, kept in step with the part budget.
    if (!mpPaletteBudget)
    {
        // MakePaletteBudget returns an object without a reference, unlike MakePaletteView, whose
        // result already carries one. The budget is made once and sized to the counters that
        // SyncPaletteCounter copies.
        mpPaletteBudget = MakePaletteBudget();
        mpPaletteBudget->AddRef();
        mpPaletteBudget->Resize(uint32_t(cPartCosts::kCounters));
        mpPaletteBudget->SetBlockDataManager(GetBlockDataManager());
        AppLog("editor: the palettes ask the editor budget, %u counters in step with the part budget",
               uint32_t(cPartCosts::kCounters));
    }
    for (const sPaletteSlot& slot : palettes)
    {
        // The index comes from the element's address. That works only because slot is a reference
        // into the array; for a copy the distance would be meaningless.
        const int32_t slotIndex = int32_t(&slot - palettes);
        Zo::ResourceKey key;
        // A palette that is already loaded is passed over together with its view, and so is one
        // the configuration does not name.
        if (*slot.mpModel || !cPropertyList::GetKey(mpConfiguration, slot.mProperty, key))
            continue;
        auto* palette = new cEditorPaletteModel;
        palette->AddRef();
        if (!palette->Load(key, -1))
        {
            AppLog("editor: palette %08x has no definition, not built", key.mInstance);
            // Nothing has been stored yet, so this drops the mode's reference and the slot stays
            // empty for a later try.
            palette->Release();
            continue;
        }
        *slot.mpModel = palette;
        AppLog("editor: palette %08x: %d pages, %d items", key.mInstance, palette->CountLoadedPages(),
               palette->CountLoadedItems());
        // The model is already stored in its slot, so a missing window costs the view but not the
        // palette.
        IUIWindow* window = GetScreenElement(slot.mWindow);
        if (!window)
        {
            AppLog("editor: palette %08x: the editor screen has no window %08x, no palette view", key.mInstance,
                   slot.mWindow);
            continue;
        }
        // The view keeps the context; the mode's reference goes once the view has it.
        auto* context = new cPalettePanelContext;
        context->AddRef();
        context->SetBudget(mpPaletteBudget);
        cPalettePanel* view = MakePaletteView(slotIndex, palette, window, context);
        context->Release();
        if (!view)
        {
            AppLog("editor: palette %08x: no palette view made on window %08x", key.mInstance, slot.mWindow);
            continue;
        }
        view->SetVisible(true);
        *slot.mpView = view;
        // Kept beside the view, so that the frame's tick needs no search of the screen.
        window->AddRef();
        *slot.mpScreenWindow = window;
        AppLog("editor: palette %08x shown on window %08x: %d page views", key.mInstance, slot.mWindow,
               view->GetPageViewCount());
    }
}

cPalettePanel* cAppModeEditorBase::MakePaletteView(int32_t slot, cEditorPaletteModel* palette, IUIWindow* window,
                                                   cPalettePanelContext* context)
{
    (void)slot;
    auto* view = new cPalettePanel;
    // This reference passes to the caller: BuildPalettes stores the view in its slot, and
    // ReleasePaletteViews drops it.
    view->AddRef();
    view->Init(palette, window, context);
    return view;
}

cEditorBudget* cAppModeEditorBase::MakePaletteBudget()
{
    return new cEditorBudget;
}

void cAppModeEditorBase::ReleasePaletteViews()
{
    // The loops run over the addresses of the members so that these can be nulled. The views are
    // shut down before the references to their windows are dropped.
    for (cPalettePanel** view : {&mpBuildPaletteView, &mpPaintPaletteView})
        if (*view)
        {
            (*view)->Shutdown();
            (*view)->Release();
            *view = nullptr;
        }
    for (IUIWindow** window : {&mpBuildPaletteWindow, &mpPaintPaletteWindow})
        if (*window)
        {
            (*window)->Release();
            *window = nullptr;
        }
    mbPaintPaletteShown = 0;
    OnPaletteViewsReleased();
}

void cAppModeEditorBase::SyncPaletteBudget()
{
    if (!mpPaletteBudget || !mpBudget)
        return;
    // The copy goes one way, from the part budget to the palettes' budget. Enter calls this once
    // the helpers have set the part budget.
    for (uint32_t i = 0; i < uint32_t(cPartCosts::kCounters); ++i)
        SyncPaletteCounter(i);
}

void cAppModeEditorBase::SyncPaletteCounter(uint32_t i)
{
    // The palette budget was sized to kCounters, so an index from there on is ignored and does not
    // reach past its end.
    if (!mpPaletteBudget || !mpBudget || i >= uint32_t(cPartCosts::kCounters))
        return;
    mpPaletteBudget->SetLimit(i, mpBudget->GetLimit(i));
    mpPaletteBudget->SetLink(i, mpBudget->GetLink(i));
    mpPaletteBudget->SetCount(i, mpBudget->GetCount(i));
}

void cAppModeEditorBase::UpdatePaletteViews(float elapsed)
{
    // A view's screen window that is absent or shown (flag bit 1).
    const auto shown = [](IUIWindow* window) { return !window || (window->GetWindowFlags() & 1u) != 0; };
    // Each view ticks only while its screen window is absent or shown.
    const std::pair<cPalettePanel*, IUIWindow*> views[] = {{mpBuildPaletteView, mpBuildPaletteWindow},
                                                           {mpPaintPaletteView, mpPaintPaletteWindow}};
    for (const auto& [view, window] : views)
        if (view && shown(window))
            view->Update(elapsed);
    // The paint palette is shown while its view's screen window is (in the paint sub-mode, where
    // the screen shows it in the parts palette's place).
    if (mpPaintPaletteView)
        mbPaintPaletteShown = IsPaintMode(mSubMode) && shown(mpPaintPaletteWindow) ? 1 : 0;
}

void cAppModeEditorBase::ReleasePalettes()
{
    // The views go first because they were set up over the palette models and, through their
    // context, over the budget.
    ReleasePaletteViews();
    zostl::IntrusivePtrReset(mpPaletteBudget);
    ReleasePalette(mpBuildPaletteModel);
    ReleasePalette(mpPaintPaletteModel);
}

void cAppModeEditorBase::CreateRollovers()
{
    IUILayouts* layouts = EditorUINeighbours().mpLayouts;
    bool made = false;
    bool loaded = true;
    if (!mpMessageRollover)
    {
        mpMessageRollover = new cMessageRollover;
        mpMessageRollover->SetLayouts(layouts);
        loaded = mpMessageRollover->Load() && loaded;
        mpMessageRollover->Hide();
        made = true;
    }
    // The editor's prices carry no currency character.
    if (!mpSellBackRollover)
    {
        mpSellBackRollover = new cSellBackRollover;
        mpSellBackRollover->SetLayouts(layouts);
        // Load stands to the left of && so that it runs even after an earlier failure. The other
        // way round, one missing layout would keep the next rollover from being loaded.
        loaded = mpSellBackRollover->Load(0) && loaded;
        mpSellBackRollover->Hide();
        made = true;
    }
    if (!mpSellBackRolloverB)
    {
        mpSellBackRolloverB = new cSellBackRolloverB;
        mpSellBackRolloverB->SetLayouts(layouts);
        loaded = mpSellBackRolloverB->Load(0) && loaded;
        mpSellBackRolloverB->Hide();
        made = true;
    }
    // With the rollovers still in place from before, there is nothing new to report.
    if (!made)
        return;
    if (loaded)
        AppLog("editor: rollovers made and hidden: message (layout RolloverEditorMessage), sell-back and its "
               "second (layout RolloverEditorSellBack)");
    else
        AppLog("editor: rollovers made and hidden; a layout did not load (RolloverEditorMessage or "
               "RolloverEditorSellBack)");
}

// ---- commands

void cAppModeEditorBase::RegisterCheats()
{
    CheatManager* cheats = GetCheatManager();
    if (!cheats)
        return;
    // Each command refers to this mode, which is why Shutdown has to unregister them before the
    // mode goes.
    for (int i = 0; i < 5; ++i)
        cheats->RegisterCommand(kCommandNames[i], new cEditorModeCommand(EditorCommandKind(i), *this), true);
}

bool cAppModeEditorBase::IsGameEdit() const
{
    if (!mpCreatureInfo)
        return false;
    const ValidationMask& editable = GetValidationConfig().mEditable;
    // In each of the four words the editable bits must all be present, while extra bits do no
    // harm. For editable 0110, a mask of 0111 passes and 0101 fails.
    for (int i = 0; i < 4; ++i)
        if ((mpCreatureInfo->mMasks[i] & editable.mWords[i]) != editable.mWords[i])
            return false;
    return true;
}

void cAppModeEditorBase::ToggleBackground()
{
    // The camera framing and the scene effects come with the editor graphics; the switch and
    // its sub-mode rule hold already.
    if (!mbActive || !(IsBuildMode(mSubMode) || IsPaintMode(mSubMode)))
        return;
    mbBackgroundShown = mbBackgroundShown ? 0 : 1;
}

// ---- start and end of an edit

void cAppModeEditorBase::SetCreatureInfo(cEditorCreatureInfo* info)
{
    // The mode takes a reference of its own, so the caller still has to release the one it holds,
    // as CompleteEdit does.
    zostl::IntrusivePtrAssign(mpCreatureInfo, info);
}

void cAppModeEditorBase::SendMessage(uint32_t id, Zo::Messaging::IMessageRC* message)
{
    Zo::Messaging::MessageServer* server = GetMessageManager();
    if (!server)
        return;
    // The extra reference covers the send. A message that comes in new, without a reference, is
    // freed by the Release below unless a handler has kept it.
    if (message)
        message->AddRef();
    server->Send(id, message);
    if (message)
        message->Release();
}

void cAppModeEditorBase::SendSetAppMode(uint32_t modeId)
{
    // A mode id that no registered mode carries would leave the editor active with its
    // creature gone: go back to the game.
    if (mpModeManager && !mpModeManager->GetModeById(modeId))
    {
        AppLog("editor: no mode 0x%08x to return to; back to the game", modeId);
        modeId = kTrundleModeId;
    }
    SendMessage(kMsgSetAppMode, nModeSelectMessage::Make(modeId));
}

void cAppModeEditorBase::MakeCreationRecord(bool fromInformation)
{
    if (!mpCreatureInfo)
        return;
    zostl::IntrusivePtrReset(mpCreationRecord);
    cEditorCreationRecord* record = NewCreationRecord();
    // This reference becomes the one that mpCreationRecord holds.
    record->AddRef();
    record->mReturnMode = mpCreatureInfo->GetEndMode();
    // Without a model the value is -1, and the key falls back to the one the edit was started
    // with.
    record->mCreationValue = mpModel ? int32_t(mpModel->mModelType) : -1;
    record->mLastSavedKey = mLastSavedKey;
    record->mModelKey = mpModel ? mpModel->mKey : mpCreatureInfo->mModelKey;
    // The argument picks the name: the fixed one from the information, or the one the edit has
    // now. It is also stored in the record, where CompleteEdit reads it to decide whether the next
    // creature of a chain may follow.
    if (fromInformation)
        record->mModelName = mpCreatureInfo->mFixedName;
    else
        record->mModelName = GetModelName();
    record->mBudget = mpBudget ? mpBudget->GetCount(0) : 0;
    record->mbFromInformation = fromInformation ? 1 : 0;
    record->mEndState = mpCreatureInfo->mEndState;
    mpCreationRecord = record;
}

void cAppModeEditorBase::MakeCreatureRecordFromInfo()
{
    MakeCreationRecord(true);
}

void cAppModeEditorBase::MakeCreatureRecord()
{
    MakeCreationRecord(false);
}

bool cAppModeEditorBase::SwitchCreature(int32_t modelType, uint32_t instance, uint32_t type, uint32_t group)
{
    cEditorCreatureInfo* kept = mpCreatureInfo;
    // With the information taken out, Exit has no edit to report and sends no creation message.
    // The reference travels along in kept, or a new information object is made if there was none.
    mpCreatureInfo = nullptr;
    Exit();
    if (!kept)
    {
        kept = new cEditorCreatureInfo;
        kept->AddRef();
        kept->mEndMode = kEditorDefaultEndMode;
        kept->mReturnMode = kEditorDefaultEndMode;
        kept->mModelType = modelType;
        LoadMasks(kept->mMasks);
        kept->mEditOption0 = 1;
    }
    else
        kept->mModelType = modelType;
    // An instance of 0 marks a creature that has no stored model yet.
    kept->mbNewModel = instance == 0 ? 1 : 0;
    kept->mModelKey = Zo::ResourceKey{instance, type, group};
    mpCreatureInfo = kept; // the kept reference becomes the mode's
    return Enter();
}

void cAppModeEditorBase::CompleteEdit()
{
    // The edit completes only when it was requested and no animation, effect or save is pending.
    // Until then the call does nothing and can be repeated.
    if (mFinishWords[kFinishRequested] != 1 || mFinishWords[kFinishAnimationPending] != 0 ||
        mFinishWords[kFinishEffect] != 0 || mFinishWords[kFinishSavePending] != 0)
        return;
    cEditorCreationRecord* record = mpCreationRecord;
    // A record made from the model as edited moves on to the next creature in the chain; one made
    // from the information ends the chain.
    if (record && !record->mbFromInformation && mpCreatureInfo && mpCreatureInfo->mpNext)
    {
        cEditorCreatureInfo* next = mpCreatureInfo->mpNext;
        // SetCreatureInfo releases the old information, which may hold the last reference to next.
        // The extra one keeps next alive until the mode has its own.
        next->AddRef();
        SetCreatureInfo(next);
        next->Release();
        // A successor without a model continues with the model just finished. The record has to be
        // read before SwitchCreature, whose Exit drops it.
        if (next->mModelKey.mInstance == 0)
            next->mModelKey = record->mModelKey;
        const Zo::ResourceKey key = next->mModelKey;
        // Cleared before the switch, because RequestSave turns requests down while this is 1 and
        // the next edit could then not be ended.
        mFinishWords[kFinishRequested] = 0;
        SwitchCreature(next->mModelType, key.mInstance, key.mType, key.mGroup);
        return;
    }
    mFinishWords[kFinishRequested] = 0;
    FinishEdit(record);
}

void cAppModeEditorBase::FinishEdit(cEditorCreationRecord* record)
{
    uint32_t modeId = kEditorDefaultEndMode;
    if (record)
    {
        // A handler may cause mpCreationRecord to be dropped during the send, so the record is
        // held here until its return mode has been read.
        record->AddRef();
        // While this is set, RequestSave ignores a request that a handler of the message makes.
        mbFinishingEdit = 1;
        SendMessage(kMsgEditorCreationSaved, record);
        mbFinishingEdit = 0;
        // The return mode of the information wins unless it is 0, and the record's is the
        // fallback. Without a record the default end mode from above stands.
        modeId = mpCreatureInfo && mpCreatureInfo->mReturnMode ? mpCreatureInfo->mReturnMode : record->mReturnMode;
        record->Release();
    }
    // The records go before the switch, so that leaving the mode reports the end once.
    zostl::IntrusivePtrReset(mpCreatureInfo);
    zostl::IntrusivePtrReset(mpCreationRecord);
    SendSetAppMode(modeId);
}

void cAppModeEditorBase::ApplyEditSettings(const cEditSettingsRecord* settings)
{
    if (!settings)
        return;
    // Undo and Redo call this after ReplaceModel, which zeroes mbSavedOnce; called earlier, the
    // restored flag would be lost. mViewKind is recorded but not applied here, so a step back does
    // not switch the sub-mode.
    if (mpBudget)
        mpBudget->SetCount(0, settings->mBudget);
    mbSavedOnce = settings->mbSavedOnce;
    mbModified = settings->mbModified;
    SendEditSettingsChanged();
}

void cAppModeEditorBase::SendEditSettingsChanged()
{
    auto* message = new OV::MessageBasicRC(kMsgEditSettingsChanged, 3);
    message->SetUInt32(0, 0);
    message->SetInt32(1, -1);
    message->SetPointer(2, nullptr);
    SendMessage(kMsgEditSettingsChanged, message);
}

void cAppModeEditorBase::CaptureEditSettings(cEditSettingsRecord* settings) const
{
    if (!settings)
        return;
    // The counterpart of ApplyEditSettings: a value that undo should bring back has to be added to
    // both methods.
    settings->mBudget = mpBudget ? mpBudget->GetCount(0) : 0;
    settings->mViewKind = mSubMode;
    settings->mbSavedOnce = mbSavedOnce;
    settings->mbModified = mbModified;
}

Zo::ResourceKey cAppModeEditorBase::PickRandomBackdropKey()
{
    uint32_t count = 0;
    const Zo::ResourceKey* keys = nullptr;
    if (!cPropertyList::GetArrayKey(mpConfiguration, kCfgStartModels, count, keys) || count == 0)
        return Zo::ResourceKey();
    // The index is remembered, so PickNextBackdropKey goes on from the model drawn here.
    mBackdropPickIndex = Zo::StdC::ProgramRand() % int32_t(count);
    return keys[mBackdropPickIndex];
}

Zo::ResourceKey cAppModeEditorBase::PickNextBackdropKey()
{
    uint32_t count = 0;
    const Zo::ResourceKey* keys = nullptr;
    if (!cPropertyList::GetArrayKey(mpConfiguration, kCfgStartModels, count, keys) || count == 0)
        return Zo::ResourceKey();
    // A negative index means that nothing was picked yet and starts at 0. With three keys the
    // order runs 0, 1, 2 and back to 0. An index left from a longer list is brought into range by
    // the same remainder.
    mBackdropPickIndex = mBackdropPickIndex < 0 ? 0 : (mBackdropPickIndex + 1) % int32_t(count);
    return keys[mBackdropPickIndex];
}

uint64_t cAppModeEditorBase::ReadClock()
{
    return Zo::Time::GetTickCount();
}

// ---- model adoption and undo

bool cAppModeEditorBase::SetModel(cEditorModel* model)
{
    if (!model)
        return false;
    RefreshAllParts(model);
    // ReplaceModel takes a reference of its own, so the caller keeps the one it has and releases
    // it later, as LoadModel does.
    ReplaceModel(model);
    bool result = false;
    const auto& accepted = mSettings.mAcceptedModelTypes;
    // A type that is not accepted is replaced only if there is exactly one accepted type; with
    // several, nothing says which one fits. The return value tells whether a type was changed.
    if (!accepted.empty() && std::find(accepted.begin(), accepted.end(), model->mModelType) == accepted.end() &&
        accepted.size() == 1)
    {
        model->mModelType = accepted.front();
        mbLoadedShared = 0;
        result = true;
    }
    // The costs are taken off a fresh budget, and ClearUndo follows because its first step records
    // the count. mbModified is set after that, since ClearUndo zeroes it.
    ResetBudget();
    if (mpCreatureInfo && mpCreatureInfo->mbDeductCosts)
        DeductPartCosts();
    ClearUndo();
    mCurrentModelKey = model->mKey;
    if (AppPropertyList().GetBool(kAppLimitsOff) && model->mModelType == kModelTypeCell &&
        mSettings.mEditorModelType == kKindCreature)
    {
        model->mModelType = kModelTypeCellCreature;
        result = true;
    }
    mbModified = result ? 1 : 0;
    return result;
}

void cAppModeEditorBase::ReplaceModel(cEditorModel* model)
{
    // The reference is taken before the current model is let go, and it is the one mpModel holds
    // from then on.
    if (model)
        model->AddRef();
    // New parts take their paint from the model that is adopted.
    if (model)
        mpPaintScheme->CaptureFromModel(model);
    // The spine world lets go of the old chain while its parts are still whole.
    if (mpSpinePhysics)
        mpSpinePhysics->Clear();
    // Noted now, because model is reassigned below when none was given. The spine start needs to
    // know which case it was.
    const bool given = model != nullptr;
    if (mpModel)
    {
        mpModel->Clear();
        zostl::IntrusivePtrReset(mpModel);
    }
    mModelNameText.clear();
    // Null asks for an empty model. It is made with a reference here, so both cases reach the
    // assignment below holding exactly one for mpModel.
    if (!model)
    {
        model = new cEditorModel;
        model->AddRef();
        // A new model has no part to set up: it can be written from the start.
        model->mbRigblocksReady = 1;
        model->SetObserver(mpPartLoadListener);
    }
    mpModel = model;
    mbSavedOnce = 0;
    // The order matters: raising to the ground checks against the ceiling set here, and the spine
    // chain is built from parts that already stand at their final height.
    ApplyConfiguredVolume();
    mpModel->SetMirrorEdits(mSettings.mbMirrorEdits ? 1 : 0);
    RaiseToMinimumGround();
    StartSpineWithModel(given);
    BindLiveBakeSet(false);
    if (!mSettings.mAcceptedModelTypes.empty() && mpModel->mModelType == 0)
        mpModel->mModelType = mSettings.mAcceptedModelTypes.front();
    // Cleared after the set-up steps, so that what they moved does not count as a change by the
    // user.
    mpModel->SetRigblocksChanged(0);
    // The name panel shows the new model's name and description.
    if (mpNamePanel)
        mpNamePanel->SetSource(mpNameSource);
}

void cAppModeEditorBase::ApplyConfiguredVolume()
{
    // A value the configuration lacks leaves the model's own.
    if (mSettings.mVolumeWidth)
        mpModel->SetBoundsWidth(*mSettings.mVolumeWidth);
    if (mSettings.mVolumeFloor)
        mpModel->SetBoundsFloor(*mSettings.mVolumeFloor);
    if (mSettings.mVolumeCeiling)
        mpModel->SetBoundsCeiling(*mSettings.mVolumeCeiling);
}

float GroundRaise(float ground, float top, float minimumGround, float heightLimit)
{
    // Written as negated comparisons, so that a NaN also ends here without a raise.
    if (!(minimumGround > 0.0f) || !(ground < minimumGround))
        return 0.0f;
    // For a ground of 0.2, a top of 1.5 and a minimum of 0.5 the raise is 0.3. A limit of 2
    // accepts it, as the top reaches 1.8. A limit of 1.7 gives 0: the model is raised fully or not
    // at all.
    const float raise = minimumGround - ground;
    return heightLimit > top + raise ? raise : 0.0f;
}

void cAppModeEditorBase::RaiseToMinimumGround()
{
    if (!mpModel || mpModel->GetRigblockCount() == 0)
        return;
    const PartBox box = mpModel->GetBoundingBox(false);
    // A box whose lowest point lies above its highest one encloses nothing, so there is no ground
    // height to compare.
    if (box.mMin[2] > box.mMax[2])
        return;
    const float raise =
        GroundRaise(box.mMin[2], box.mMax[2], mSettings.mMinimumGroundHeight, mpModel->GetBoundsCeiling());
    if (raise == 0.0f)
        return;
    // Each part moves by the same amount, so the shape of the creature stays as it is.
    for (cEditorRigblock* part : mpModel->GetRigblocks())
        if (part)
            part->mPosition[2] += raise;
}

void cAppModeEditorBase::StartNewCreation(bool random)
{
    static const uint32_t kNoMasks[4] = {};
    uint32_t count = 0;
    const Zo::ResourceKey* keys = nullptr;
    bool loaded = false;
    // The last argument keeps the key of the start model from becoming the last saved key, since
    // the creation only begins as a copy of it.
    if (cPropertyList::GetArrayKey(mpConfiguration, kCfgStartModels, count, keys) && count > 0)
        loaded = LoadModel(random ? PickRandomBackdropKey() : PickNextBackdropKey(), kNoMasks, false);
    // A start model that cannot be loaded leaves the empty model.
    if (!loaded)
        ReplaceModel(nullptr);
    // Set after the load, because LoadModel writes both of these flags.
    mbLoadedShared = 0;
    mbOrigin = 1;
}

void cAppModeEditorBase::NewModel(bool random)
{
    // Needed for the fallback to an empty model, which goes straight to ReplaceModel and would
    // leave the old count. A start model that loads resets the budget once more through SetModel.
    ResetBudget();
    StartNewCreation(random);
    ClearUndo();
    ResetModelName();
    mbModified = 0;
    mbKeepName = 0;
    mLastSavedKey = Zo::ResourceKey();
    mModelStartTime = ReadClock();
}

void cAppModeEditorBase::PlaceInMainWorld(cEditorModel* model)
{
    if (!model)
        return;
    IEditorModelWorld* world = GetMainModelWorld();
    // World instances are asked for only if there is a world. Callers place a model before handing
    // it to ReplaceModel, whose ground and spine steps work on the parts.
    model->SetupRigblocks(world, mpPartLoadListener, true, world != nullptr);
}

cSpinePhysicsWorld* cAppModeEditorBase::MakeSpinePhysicsWorld()
{
    return CreateSpinePhysicsWorld();
}

void cAppModeEditorBase::StartSpineWithModel(bool modelGiven)
{
    if (!mpSpinePhysics || !mbSpineStartsWithModel || !mpModel)
        return;
    const uint32_t word = mpSpinePhysics->GetResourceWord();
    // A given model brings its own parts, and the chain is built from them. An empty one gets a
    // new chain of kNewSpineVertebrae.
    if (modelGiven)
        mpSpinePhysics->InitFromParts(mpModel, word);
    else
        mpSpinePhysics->InitFromModel(mpModel, word, kNewSpineVertebrae);
    const int count = int(mpSpinePhysics->GetBodyRecords().size());
    const cEditorRigblock* head = mpSpinePhysics->GetHead();
    const cEditorRigblock* tail = mpSpinePhysics->GetTail();
    if (head && tail)
        AppLog("editor: the spine world holds %d vertebrae of %s, from (%.2f, %.2f, %.2f) to (%.2f, %.2f, %.2f), "
               "sizes %.2f to %.2f",
               count, modelGiven ? "the model" : "a new spine", head->mPosition[0], head->mPosition[1],
               head->mPosition[2], tail->mPosition[0], tail->mPosition[1], tail->mPosition[2], head->mScale,
               tail->mScale);
    else
        AppLog("editor: the spine world holds %d vertebrae of %s", count, modelGiven ? "the model" : "a new spine");
}

cEditorRigblock* cAppModeEditorBase::MakeVertebra(cEditorModel* model, float value)
{
    if (!model || !mpSpinePhysics)
        return nullptr;
    const uint32_t* key = mpSpinePhysics->GetVertebraResource();
    // Positions 0 and 2 are the instance and the group; the type in position 1 is not passed on.
    // The side of -2 leaves it to the set-up.
    cEditorRigblock* part = MakeNewPart(model, key[0], key[2], -2, value);
    if (part)
        part->SetFlag(cEditorRigblock::kFlagBody, true);
    return part;
}

cEditorRigblock* cAppModeEditorBase::MakeNewPart(cEditorModel* model, uint32_t instance, uint32_t group,
                                                 int32_t side, float value)
{
    auto* part = new cEditorRigblock;
    // -2, the unset side, leaves the side for the set-up to find.
    if (side != -2)
        part->SetSide(side);
    IEditorModelWorld* world = GetMainModelWorld();
    // The part is set up with the observer of the model it is made for, which need not be the
    // mode's current model.
    if (!part->Setup(instance, group, world, model->GetObserver(), value, true, world != nullptr, false))
    {
        // A fresh part has no reference yet, so taking one and releasing it is what destroys the
        // part.
        part->AddRef();
        part->Release();
        return nullptr;
    }
    // Paint is applied only once Setup has succeeded. This method adds no reference of its own to
    // the part it returns.
    mpPaintScheme->ApplyToNewPart(part, cPaintScheme::kNoList);
    return part;
}

IEditorModelWorld* cAppModeEditorBase::MakeMainModelWorld()
{
    auto* models = static_cast<cModelWorldManager*>(GetModelManager());
    cModelWorld* world = models ? models->GetWorld(cEditorSystem::kMainWorld) : nullptr;
    if (!world)
    {
        LogAbsentOnce(1u << 4, "main model world");
        return nullptr;
    }
    auto* made = new cEditorModelWorld(world);
    // This reference passes to the caller; TakeMainModelWorld stores it in mpOwnedMainWorld.
    made->AddRef();
    AppLog("editor: the creature is shown in model world 0x%08X", cEditorSystem::kMainWorld);
    return made;
}

void cAppModeEditorBase::TakeMainModelWorld()
{
    // A world that is already set is kept, so later edits reuse it. Null after a failed attempt
    // means that the next Enter tries again.
    if (mpMainWorld)
        return;
    mpOwnedMainWorld = MakeMainModelWorld();
    mpMainWorld = mpOwnedMainWorld;
}

bool cAppModeEditorBase::LoadModelFromKey(const Zo::ResourceKey& key, cEditorModel*& model, uint32_t validation[4])
{
    ValidationResult record;
    const bool loaded = LoadEditorModel(key, model, record);
    // The parts take their block lists (no world instances), so the model can be written.
    if (loaded)
        model->SetupRigblocks(nullptr, nullptr, true, false);
    // The four validation words are handed out whether or not the load succeeded.
    std::copy(record.mWords, record.mWords + 4, validation);
    return loaded;
}

void cAppModeEditorBase::ShowModelCallout(const uint32_t validity[4], const uint32_t masks[4])
{
    ValidationBits result, mask;
    std::copy(validity, validity + 4, result.mWords);
    std::copy(masks, masks + 4, mask.mWords);
    const uint32_t message = SelectValidationMessage(result, mask);
    // An index from kValidationReasonCount on stands for no message. The one recorded last then
    // stays as it is.
    if (message >= kValidationReasonCount)
        return;
    mLastCalloutMessage = message;
    // The callout of each message is the editor screen's; without it the message is logged.
    AppLog("editor: validation message %u", message);
}

bool cAppModeEditorBase::LoadModel(const Zo::ResourceKey& key, const uint32_t masks[4], bool remember)
{
    // A model that did not load has no validation result, so this word goes to ShowModelCallout as
    // both result and mask.
    static const uint32_t kLoadFailure[4] = {0x04000000u, 0, 0, 0};
    cEditorModel* model = nullptr;
    uint32_t validation[4] = {};
    if (!LoadModelFromKey(key, model, validation) || !model)
    {
        ShowModelCallout(kLoadFailure, kLoadFailure);
        return false;
    }
    ValidationBits result, mask;
    std::copy(validation, validation + 4, result.mWords);
    std::copy(masks, masks + 4, mask.mWords);
    // A model that fails the masks is released before anything of the current edit has changed, so
    // the edit goes on with the model it had.
    if (!ValidationPasses(result, mask))
    {
        ShowModelCallout(validation, masks);
        model->Release();
        return false;
    }
    mbOrigin = 0;
    mbSavedOnce = 1;
    // Written before SetModel, which clears it again if it has to force the model's type.
    mbLoadedShared = Sharing::KeyOriginCode(key) == 1 ? 1 : 0;
    const std::string name = ConvertToString8FromString16(model->GetName() ? model->GetName() : u"");
    AppLog("editor: model 0x%08x!0x%08x.0x%08x loaded, %d parts, named \"%s\"", key.mGroup, key.mInstance,
           key.mType, model->GetRigblockCount(), name.c_str());
    LogPartPlaces("loaded", *model);
    PlaceInMainWorld(model);
    SetModel(model);
    if (remember)
    {
        mLastSavedKey = key;
        mModelStartTime = ReadClock();
    }
    if (cEditorCamera* camera = GetEditorCamera())
    {
        camera->ReadProperties();
        camera->SetOffsetBFromPitch();
    }
    // The mode took its own reference in SetModel, so the one that came with the loaded model
    // goes.
    model->Release();
    return true;
}

cEditorModelSnapshot* cAppModeEditorBase::WriteModelSnapshot(cEditorModel& model)
{
    eModelSaveStop stop = eModelSaveStop::kNone;
    cEditorModelSnapshot* snapshot = cModelDataSnapshot::Write(model, &stop);
    // Holds the reason of the last failed write and is null after one that succeeded.
    mpSnapshotStop = snapshot ? nullptr : ModelSaveStopText(stop);
    return snapshot;
}

cEditorModel* cAppModeEditorBase::ReadModelSnapshot(const cEditorModelSnapshot& snapshot)
{
    const auto* data = dynamic_cast<const cModelDataSnapshot*>(&snapshot);
    // A snapshot of another class gives null, which Undo and Redo treat as a step that cannot be
    // taken.
    return data ? data->Read() : nullptr;
}

void cAppModeEditorBase::PushUndo(bool captureGif, cEditSettingsRecord* settings)
{
    if (!mpModel)
        return;
    cEditorModelSnapshot* snapshot = WriteModelSnapshot(*mpModel);
    if (!snapshot)
    {
        // A step without the model would empty the creature when undone to: none is pushed.
        if (!mbSnapshotFailureLogged)
            AppLog("editor: the model could not be written; no undo step");
        mbSnapshotFailureLogged = true;
        return;
    }
    snapshot->AddRef();
    // A new step after an undo cuts off what could have been redone. With four steps and a
    // position of 2, entries 2 and 3 are released and the new step becomes the third. Both lists
    // are cut alike, because one index serves both.
    if (mUndoPosition < int32_t(mSnapshots.size()))
    {
        for (size_t i = size_t(mUndoPosition); i < mSnapshots.size(); ++i)
        {
            mSnapshots[i]->Release();
            mSettingsRecords[i]->Release();
        }
        mSnapshots.resize(size_t(mUndoPosition));
        mSettingsRecords.resize(size_t(mUndoPosition));
    }
    // The first step records the starting state and is not a change. The flag is set before the
    // capture below, so that a record made here carries it.
    if (mUndoPosition > 0)
        mbModified = 1;
    cEditSettingsRecord* record = settings;
    if (!record)
    {
        record = new cEditSettingsRecord;
        CaptureEditSettings(record);
    }
    // Given and new records alike get one reference for the list, which is released when the step
    // is dropped.
    record->AddRef();
    mSettingsRecords.push_back(record);
    mSnapshots.push_back(snapshot);
    ++mUndoPosition;
    if (mpSaveServices && mpSaveServices->HasScreen())
    {
        mpSaveServices->SetRedoButton(false);
        // Undoing takes two steps: the current state and one before it.
        if (mUndoPosition > 1)
            mpSaveServices->SetUndoButton(true);
    }
    // The newest step now matches the model, so the mark for changed parts starts over.
    mpModel->SetRigblocksChanged(0);
    StoreValidity();
    if (captureGif)
        CaptureGifFrame(false);
}

void cAppModeEditorBase::Undo(bool sendMessage, bool keepRedo)
{
    (void)sendMessage;
    // Position 1 is the starting state and has nothing before it. Only the button is brought in
    // line then.
    if (mUndoPosition < 2 || mUndoPosition > int32_t(mSnapshots.size()))
    {
        if (mpSaveServices && mpSaveServices->HasScreen())
            mpSaveServices->SetUndoButton(mUndoPosition >= 2);
        return;
    }
    mUsageFlags[0][11] = 1;
    // The current state sits at index mUndoPosition - 1, so the one before it is at - 2. From
    // position 3, entry 1 is read, the position becomes 2, and the settings come from entry 1 as
    // well. A failed read returns before the position moves.
    cEditorModel* model = ReadModelSnapshot(*mSnapshots[size_t(mUndoPosition - 2)]);
    if (!model)
        return;
    --mUndoPosition;
    cEditSettingsRecord* record = mSettingsRecords[size_t(mUndoPosition - 1)];
    // ReplaceModel empties mModelNameText, so the text and its flag are carried across the
    // exchange.
    const uint8_t keepName = mbKeepName;
    const std::u16string name = mModelNameText;
    // The restored model takes over the key of the one it replaces, so a step back does not change
    // which stored model the edit belongs to.
    if (mpModel)
        model->mKey = mpModel->mKey;
    PlaceInMainWorld(model);
    ReplaceModel(model);
    model->Release();
    mModelNameText = name;
    mbKeepName = keepName;
    ApplyEditSettings(record);
    StoreValidity();
    if (mpModel)
        LogPartPlaces("undone", *mpModel);
    AppLog("editor: undone to step %d of %zu, %d parts", mUndoPosition, mSnapshots.size(),
           mpModel ? mpModel->GetRigblockCount() : 0);
    // Unless the redo is to be kept, the steps above the new position are released and their
    // entries removed from both lists.
    if (!keepRedo)
    {
        for (size_t i = size_t(mUndoPosition); i < mSnapshots.size(); ++i)
        {
            mSnapshots[i]->Release();
            mSettingsRecords[i]->Release();
        }
        mSnapshots.resize(size_t(mUndoPosition));
        mSettingsRecords.resize(size_t(mUndoPosition));
    }
    if (mpSaveServices && mpSaveServices->HasScreen())
    {
        if (keepRedo)
            mpSaveServices->SetRedoButton(true);
        mpSaveServices->SetUndoButton(mUndoPosition != 1);
    }
}

void cAppModeEditorBase::Redo()
{
    // The next step sits at index mUndoPosition: from position 2 of 3, entry 2 is read and the
    // position becomes 3. If the read fails, the position stays.
    if (mUndoPosition >= 1 && mUndoPosition < int32_t(mSnapshots.size()))
        if (cEditorModel* model = ReadModelSnapshot(*mSnapshots[size_t(mUndoPosition)]))
        {
            ++mUndoPosition;
            // The step brings the model back, not its name, description or tag.
            const std::u16string name = GetModelName() ? GetModelName() : u"";
            // Copied as strings, because ReplaceModel clears and releases the model that the
            // returned pointers may belong to.
            const std::u16string description = GetModelDescription() ? GetModelDescription() : u"";
            const std::u16string tag = mpSaveServices ? mpSaveServices->GetTagText() : std::u16string();
            const uint8_t keepName = mbKeepName;
            if (mpModel)
                model->mKey = mpModel->mKey;
            PlaceInMainWorld(model);
            ReplaceModel(model);
            model->Release();
            SetModelName(name.c_str());
            SetModelDescription(description.c_str());
            if (mpSaveServices)
                mpSaveServices->SetTagText(tag);
            mbKeepName = keepName;
            ApplyEditSettings(mSettingsRecords[size_t(mUndoPosition - 1)]);
            StoreValidity();
            if (mpModel)
                LogPartPlaces("redone", *mpModel);
            AppLog("editor: redone to step %d of %zu, %d parts", mUndoPosition, mSnapshots.size(),
                   mpModel ? mpModel->GetRigblockCount() : 0);
            if (mpSaveServices)
                mpSaveServices->SetUndoButton(true);
        }
    // Outside the condition above, so the button is brought up to date even if no step was redone.
    if (mpSaveServices && mpSaveServices->HasScreen())
        mpSaveServices->SetRedoButton(mUndoPosition < int32_t(mSnapshots.size()));
}

void cAppModeEditorBase::ClearUndo()
{
    for (cEditorModelSnapshot* snapshot : mSnapshots)
        snapshot->Release();
    for (cEditSettingsRecord* record : mSettingsRecords)
        record->Release();
    mSnapshots.clear();
    mSettingsRecords.clear();
    mUndoPosition = 0;
    // The current model becomes step 1, so the history is left empty only if the snapshot could
    // not be written. The flags are zeroed last, which is why callers set mbModified after this
    // call.
    PushUndo(false, nullptr);
    if (mpSaveServices && mpSaveServices->HasScreen())
    {
        mpSaveServices->SetUndoButton(false);
        mpSaveServices->SetRedoButton(false);
    }
    mbModified = 0;
    mbKeepName = 0;
}

void cAppModeEditorBase::StoreValidity()
{
    // Every step that reads the newest snapshot waits for one.
    if (mSnapshots.empty() || !mpModel)
        return;
    // With validation switched off, the earlier result stays in mValidity.
    if (!AppPropertyList().GetBool(ValidationProperty::kAppValidationOff))
        IsValidModelName(mpModel->GetName(), &mValidity[0]);
}

void cAppModeEditorBase::RequestSave(int32_t kind, int32_t value, bool share)
{
    // One way out at a time: the end of an edit tells the screen, whose pending leave would
    // otherwise ask again.
    if (!mbActive || mFinishWords[kFinishRequested] == 1 || mbFinishingEdit)
        return;
    mFinishWords[kFinishRequested] = 1;
    switch (kind)
    {
    case 0:
        // Raised before SaveCreature, so that a save which ends within the call can lower it
        // again. CompleteEdit waits for as long as it is set.
        mFinishWords[kFinishSavePending] = 1;
        SaveCreature(share, value);
        break;
    case 1:
        mFinishWords[kFinishSavePending] = 0;
        // Records the model as it was edited, without a save. Case 2 records the creature
        // information instead, and CompleteEdit then does not move on to the next creature.
        MakeCreatureRecord();
        break;
    case 2:
        mFinishWords[kFinishSavePending] = 0;
        MakeCreatureRecordFromInfo();
        break;
    default:
        break;
    }
    // The screen is switched off for the time until the edit completes, so its buttons do not act
    // on an edit that is already ending.
    SetScreenEnabled(false);
    if (mSubMode == 2)
        SetSubMode(0, true);
    // The finish effect plays, but nothing reports its end to the mode, so the edit does not
    // wait for it.
    mFinishWords[kFinishEffect] = 0;
    if (mpSaveServices && mSettings.mPaletteInstanceB != 0)
        mpSaveServices->PlayEditorEffect(mSettings.mPaletteInstanceB);
    if (mSettings.mbPaletteBoolB)
        if (cEditorCamera* camera = GetEditorCamera())
            camera->ApplyZoomOffset();
    if (mSettings.mbPaletteBoolA)
        ScreenCommandA();
    // The finish animation needs the preview world, which this mode does not keep.
    mFinishWords[kFinishAnimationPending] = 0;
    // The edit completes on the mode's next frame: finishing leaves the mode and releases the
    // screen whose click asked for it, which must not happen under that click.
}

void cAppModeEditorBase::ResetCursorAnimation()
{
    // Only a cursor marked stale is faded back. The mark is cleared even when there is no
    // animator, so the call is not repeated for nothing.
    if (!mbCursorStale)
        return;
    if (IEditorUIAnimator* animator = GetEditorUIAnimator())
        animator->FadeCursor(kCursorDefault, 0.0f, 0.0f, 1);
    mbCursorStale = 0;
}
