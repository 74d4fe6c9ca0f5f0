/*
 * Starts, ticks and stops the services the creature editor runs on, and publishes them through
 * global setters and the neighbour slots where other code finds them. Create makes the early
 * registrations, Initialize builds or adopts each service in dependency order, Update passes the
 * elapsed time on, and PreShutdown followed by Shutdown takes it all down. A service that
 * something else already published is used but not owned, so the members and the mbFilled flags
 * record what this object must undo. An absent optional neighbour is logged and skipped and does
 * not make the start fail.
 */
#include "editor/ui/EditorSystem.h"

#include "Core/AxlKernel/system/SharedLibraryRegistry.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/NeighbourServices.h"
#include "editor/model/EditorEffectPlayer.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/EditorTuning.h"
#include "editor/ui/CalloutManager.h"
#include "editor/ui/EditorUINeighbours.h"
#include "ui/windows/ICalloutLayer.h"
#include "editor/ui/HintManager.h"
#include "editor/ui/SwatchManager.h"
#include "skinner/paint/PaintSystem.h"
#include "skinner/paint/SkinPaintRegistration.h"
#include "sharing/assets/ThumbnailLibrary.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include "Core/AxlKernel/system/Clipboard.h"
#include "app/resources/ResourceManager.h"
#include "app/shell/window/clipboard/ClipboardOperations.h"
#include "bake/EditorPageList.h"
#include "editor/parts/ModelValidation.h"
#include "editor/model/EditorCatalogList.h"
#include "editor/model/EditorUIHelper.h"
#include "ui/controls/framework/TextureResource.h"

namespace {

// One row of the table in SetUpWorlds: a pass number and the groups whose tag bits make up its
// mask. The list only refers to its elements, so a row must not be copied out to outlive the table
// it is written in.
struct sPassGroups
{
    int32_t mPass;
    std::initializer_list<uint32_t> mGroups;
};

} // namespace

// SetUpWorlds asks for one tag bit per entry and finds it again by position. A group named in its
// pass table has to be listed here too, otherwise it is silently left out of the mask.
const uint32_t cEditorSystem::kGroups[kGroupCount] = {
    0x9138FD8Du, 0x04FE3913u, 0x513CDFC1u, 0x0FE39DE0u, 0x026F3933u, 0x0FEB8DF2u, 0x71257E8Bu,
    0x4FF4AF74u, 0x900C6ADDu, 0x900C6AE5u, 0x900C6CDDu, 0x01BA53EAu, 0x01BA53EBu, 0x31390732u,
    0x31390733u, 0x31390734u, 0x509991E6u, 0x509991E7u, 0x0223E8E0u, 0x022FFF11u, 0x023008D4u};

int32_t cEditorSystem::Release()
{
    // The count goes into a local because no member may be read once the object has deleted
    // itself.
    const int32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

// Gives back whatever is still held when the object dies. Shutdown nulls each of these pointers as
// it releases them, so after a normal stop the tests fail and nothing is released twice.
cEditorSystem::~cEditorSystem()
{
    RemoveRegistration();
    DropPageList();
    if (mpCalloutManager)
        mpCalloutManager->Release();
    if (mpHintManager)
        mpHintManager->Release();
    if (mpPaintSystem)
        mpPaintSystem->Release();
    if (mpBlockDataManager)
        mpBlockDataManager->Release();
    if (mpEffectPlayer)
        mpEffectPlayer->Release();
    if (mpSwatchManager)
        mpSwatchManager->Release();
    if (mpCreatureAnimManager)
        mpCreatureAnimManager->Release();
    if (mpWindowTextures)
        mpWindowTextures->Release();
}

bool cEditorSystem::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    (void)messageId;
    (void)message;
    return false;
}

// Takes this handler off every message id it was registered for. Both Shutdown and the destructor
// call it; clearing the server pointer at the end turns the second call into a no-op.
void cEditorSystem::RemoveRegistration()
{
    if (!mpRegistrationServer)
        return;
    for (uint32_t i = 0; i < mRegistrationCount; ++i)
        mpRegistrationServer->RemoveHandler(this, mpRegistrationIds[i], Zo::Messaging::kPriorityAny);
    mpRegistrationServer = nullptr;
}

// Makes the registrations that need none of the services from Initialize. Both neighbours are
// optional and their absence is only logged, so the result is true in every case.
bool cEditorSystem::Create()
{
    if (Axl::SharedLibraryRegistry* registry = Axl::GetSharedLibraryRegistry(); registry && mNeighbours.mpPluginHandler)
    {
        // Shutdown removes this same handler from the registry again.
        registry->AddHostCallback(mNeighbours.mpPluginHandler);
        AppLog("editor host: plug-in command handler registered");
    }
    else
        AppLog("editor host: plug-in command handler: absent, skipped");
    if (mNeighbours.mRegisterBakeShaderConstants)
    {
        mNeighbours.mRegisterBakeShaderConstants();
        AppLog("editor host: bake shader constants registered");
    }
    else
        AppLog("editor host: bake shader constants: absent, skipped");
    Skinner::RegisterSkinPaintComponents();
    AppLog("editor host: skin paint types clear, distribute, particle and flood registered");
    mbCreated = true;
    return true;
}

// Frees the page list only if Initialize made it. The result tells Shutdown whether there was
// anything to drop, and so whether to log it.
bool cEditorSystem::DropPageList()
{
    if (!mpPageList)
        return false;
    // The global is cleared before the delete so that it does not dangle, and only while it still
    // points to this list; a list published by someone else stays.
    if (GetEditorCatalogList() == mpPageList)
        SetEditorCatalogList(nullptr);
    delete mpPageList;
    mpPageList = nullptr;
    return true;
}

// Brings the services up one after another. The order matters where a later step reads a slot or
// global filled by an earlier one: layouts before the hint manager, sounds before the callout
// manager, the sharing client before the thumbnails. Missing pieces are skipped, so it returns
// true in every case.
bool cEditorSystem::Initialize()
{
    AppLog("editor host: started");
    // A list that is already published is kept. mpPageList then stays null, which stops
    // DropPageList from deleting a list this object does not own.
    if (GetEditorCatalogList())
        AppLog("editor host: page list kept");
    else
    {
        mpPageList = new cEditorCatalogList;
        LoadEditorPages(*mpPageList);
        SetEditorCatalogList(mpPageList);
        AppLog("editor host: page list of %zu pages published", mpPageList->mEntries.size());
    }
    // The App registers the editor's model resource factory with the resource manager and
    // publishes it before the editor starts; it also takes it down.
    if (GetModelDataFactory())
        AppLog("editor host: model resource factory of the App in use");
    else
        AppLog("editor host: model resource factory: absent, skipped");
    // The window layer's layouts, once the UI root has published them.
    if (!EditorUINeighbours().mpLayouts && gNeighbourServices.mUILayouts)
    {
        EditorUINeighbours().mpLayouts = gNeighbourServices.mUILayouts;
        // Records that the slot was filled here, so Shutdown empties it only in that case.
        mbFilledLayouts = true;
        AppLog("editor host: UI layouts of the window layer in use");
    }

    if (!EditorUINeighbours().mpSounds)
    {
        // The slot points into this object, so it must be emptied before the object goes away;
        // Shutdown does that.
        EditorUINeighbours().mpSounds = &mUISounds;
        mbFilledSounds = true;
        AppLog("editor host: UI sounds through the App's sound system");
    }

    if (EditorUINeighbours().mOpenGameSettings)
        AppLog("editor host: game settings screen in use");
    else
        AppLog("editor host: game settings screen: absent, skipped");

    if (EditorUINeighbours().mpPaletteWidgets)
        AppLog("editor host: the window layer's palette widgets in use (colour pickers)");
    else
        AppLog("editor host: palette widgets: absent, skipped");

    if (EditorUINeighbours().mMakeNamingPanel)
        AppLog("editor host: naming panel in use");
    else
        AppLog("editor host: naming panel: absent, skipped");

    // A client found here belongs to someone else: mpSharingClient stays null and Shutdown leaves
    // it running. Only a client made by the callback is stored and later released.
    if (GetSeedvaultClient())
        AppLog("editor host: content-sharing client kept");
    else if (void* client = mNeighbours.mMakeSharingClient ? mNeighbours.mMakeSharingClient() : nullptr)
    {
        mpSharingClient = client;
        SetSeedvaultClient(client);
        AppLog("editor host: content-sharing client started");
    }
    else
        AppLog("editor host: content-sharing client: absent, skipped");

    // As with the sharing client, an existing manager is used without being stored, so Update does
    // not tick it and Shutdown does not stop it.
    if (GetCreatureAnimManager())
        AppLog("editor host: creature animation manager of the App in use");
    else if (IEditorHostedService* manager = mNeighbours.mMakeAnimationManager ? mNeighbours.mMakeAnimationManager() : nullptr)
    {
        mpCreatureAnimManager = manager;
        if (!manager->Init(AppPropertyList().GetBool(kPropertyDemo)))
        {
            // The member is cleared before the release, so neither Update nor the destructor can
            // reach a manager that failed to start.
            mpCreatureAnimManager = nullptr;
            manager->Release();
            AppLog("editor host: creature animation manager did not start, skipped");
        }
        else
            AppLog("editor host: creature animation manager started");
    }
    else
        AppLog("editor host: creature animation manager: absent, skipped");

    mpHintManager = new HintManager;
    // This reference is the one Shutdown gives back; the other counted managers made below follow
    // the same pattern.
    mpHintManager->AddRef();
    mpHintManager->Init(EditorUINeighbours().mpLayouts);
    SetHintManager(mpHintManager);
    AppLog("editor host: hint manager started, %zu hints", mpHintManager->GetHints().size());

    InitValidationConfig();
    AppLog("editor host: part settings loaded");

    // The App's block data takes precedence and is only borrowed. mpBlockDataManager stays null on
    // this path, so Update, PreShutdown and the release in Shutdown pass it by.
    if (gNeighbourServices.mBlockData)
    {
        mpAppBlockData = gNeighbourServices.mBlockData;
        SetBlockDataManager(mpAppBlockData);
        if (!EditorUINeighbours().mpBlocks)
        {
            // A slot that is already filled is left alone; the flag separates the two cases for
            // Shutdown.
            EditorUINeighbours().mpBlocks = mpAppBlockData;
            mbFilledBlocks = true;
        }
        AppLog("editor host: block-data manager of the App in use");
    }
    else if (IEditorHostedService* blocks = mNeighbours.mMakeBlockDataManager ? mNeighbours.mMakeBlockDataManager() : nullptr)
    {
        mpBlockDataManager = blocks;
        blocks->Init(true);
        // Published for the editor, its screens and the front end while the host runs.
        if (IBlockDataManager* service = blocks->GetBlockDataService())
        {
            // Kept apart from the manager that provides it, so Shutdown can compare it with each
            // published pointer before clearing that one.
            mpOwnBlockData = service;
            SetBlockDataManager(service);
            if (!EditorUINeighbours().mpBlocks)
            {
                EditorUINeighbours().mpBlocks = service;
                mbFilledBlocks = true;
            }
            // Shutdown has to clear this again, or a later Initialize would take the service for
            // one of the App's and use it after its manager is gone.
            gNeighbourServices.mBlockData = service;
        }
        AppLog("editor host: block-data manager started%s", blocks->DescribeStart().c_str());
    }
    else
        AppLog("editor host: block-data manager: absent, skipped");

    mpSwatchManager = new cSwatchManager;
    mpSwatchManager->AddRef();
    mpSwatchManager->Setup();
    SetSwatchManager(mpSwatchManager);
    AppLog("editor host: swatch manager started");
    if (!EditorUINeighbours().mpLayer)
        AppLog("editor host: swatch layer of the window layer: absent, skipped (swatches show no models)");
    else
        AppLog("editor host: swatches show their models through the window layer's swatch layer");
    // Slots no program owner fills yet: each says what goes without it.
    const sEditorUINeighbours& slots = EditorUINeighbours();
    AppLog(slots.mpSharedLight ? "editor host: the App's shared light lights the swatch models"
                               : "editor host: shared light of the App: absent, skipped (swatch models are not lit by it)");
    AppLog(slots.mpEditorModels
               ? "editor host: swatch parts take their deformations and centres from the editor models"
               : "editor host: editor models of the swatches: absent, skipped (swatch parts show no deformations)");
    AppLog(slots.mpCreatureTools
               ? "editor host: the animation world takes its chooser and records from the creature tools"
               : "editor host: creature tools of the animation world: absent, skipped (no animation chooser or records)");
    AppLog(slots.mpCreatureBuilder
               ? "editor host: the animation world builds its creatures through the bake's creature builder"
               : "editor host: creature builder of the animation world: absent, skipped (it builds no creatures)");

    mpEffectPlayer = new cEditorEffectPlayer;
    mpEffectPlayer->AddRef();
    SetEditorEffectPlayer(mpEffectPlayer);
    AppLog("editor host: effect player started");

    if (IEditorUIAnimator* animator = mNeighbours.mMakeUIAnimator ? mNeighbours.mMakeUIAnimator() : nullptr)
    {
        // No member keeps the animator; Shutdown fetches it back from the global. The tuning
        // record below is handled the same way.
        SetEditorUIAnimator(animator);
        AppLog("editor host: UI animator started");
    }
    else
        AppLog("editor host: UI animator: absent, skipped");

    SetEditorTuning(new cEditorTuning);
    AppLog("editor host: tuning record started");

    mpPaintSystem = new Skinner::PaintSystem;
    mpPaintSystem->AddRef();
    Skinner::PaintSystemServices services;
    // The three slots are read once, at this point. Any of them may be null, and one filled later
    // is not passed on from here.
    services.mBakeJobs = EditorUINeighbours().mpBakeJobs;
    services.mEffects = EditorUINeighbours().mpPaintEffects;
    services.mPartMeshes = EditorUINeighbours().mpPartMeshes;
    mpPaintSystem->Init(services);
    Skinner::SetPaintSystem(mpPaintSystem);
    AppLog("editor host: paint system started, effects world 0x%08X %s, part meshes %s",
           Skinner::kPaintEffectWorldId, mpPaintSystem->HasEffectsWorld() ? "made" : "absent",
           services.mPartMeshes ? "from the parts' models" : "absent");
    if (!services.mBakeJobs)
        AppLog("editor host: bake-job manager of the paint system: absent, skipped (no ambient occlusion)");

    // After the content-sharing client: imports go into its catalog.
    mpThumbnails = new cImportExport;
    // Published only once Init has succeeded. On failure the object is deleted at once and the
    // member nulled, so Shutdown skips it.
    if (mpThumbnails->Init(false))
    {
        SetThumbnailImportExport(mpThumbnails);
        AppLog("editor host: thumbnail import and export started, %s, %u files",
               ConvertToString8FromString16(mpThumbnails->GetCreatureFolder()).c_str(), mpThumbnails->GetFileCount());
    }
    else
    {
        delete mpThumbnails;
        mpThumbnails = nullptr;
        AppLog("editor host: thumbnail import and export: no user-data folder, skipped");
    }

    Clipboard& clipboard = GetClipboard();
    // The mode is chosen before the clipboard is initialised.
    ClipboardSetMode(clipboard, kClipboardModeSystem);
    ClipboardInit(clipboard);
    // Lets Shutdown stop the clipboard only if it was started here.
    mbClipboardStarted = true;
    AppLog("editor host: clipboard started");

    mpCalloutManager = new cCalloutManager;
    mpCalloutManager->AddRef();
    // The layer may be null, in which case callouts queue without a box. The sounds slot is filled
    // by now, if need be with this object's own sounds.
    mpCalloutManager->Init(EditorUINeighbours().mpCalloutLayer, EditorUINeighbours().mpSounds);
    SetCalloutManager(mpCalloutManager);
    AppLog("editor host: callout manager started");
    if (!EditorUINeighbours().mpCalloutLayer)
        AppLog("editor host: callout layer of the window layer: absent, skipped (callouts queue but show no box)");
    else
        AppLog("editor host: callouts show their boxes through the window layer's callout layer");

    SetUpWorlds();

    if (ResourceManager* resources = ResourceManager::Get())
    {
        auto* textures = new Zo::AxlWin::TZTextureFactory;
        textures->AddRef(); // held until shutdown, which unregisters it
        // The first argument selects the direction: true registers the factory here, and Shutdown
        // passes false with the same pointer to unregister it.
        resources->RegisterFactory(true, textures, 0);
        mpWindowTextures = textures;
        AppLog("editor host: window texture factory registered");
    }
    else
        AppLog("editor host: window texture factory: no resource manager, skipped");
    return true;
}

// Gets a tag bit for each group, creates the three model worlds, assigns lighting to their passes
// and gives the main world's passes their group masks. Without a worlds service it logs that and
// does nothing.
void cEditorSystem::SetUpWorlds()
{
    IEditorSystemWorlds* worlds = mNeighbours.mpWorlds;
    if (!worlds)
    {
        AppLog("editor host: model worlds: absent, skipped");
        return;
    }
    // Runs parallel to kGroups: bits[i] is the tag bit of kGroups[i].
    int32_t bits[kGroupCount];
    for (int32_t i = 0; i < kGroupCount; ++i)
        bits[i] = worlds->GetTagBit(kGroups[i]);
    AppLog("editor host: %d model groups registered", kGroupCount);
    const auto bitOf = [&](uint32_t group) {
        for (int32_t i = 0; i < kGroupCount; ++i)
            if (kGroups[i] == group)
                return bits[i];
        // One past the last bit of a 64-bit mask, so the range test in the mask loop drops an
        // unknown group instead of shifting too far.
        return 64;
    };

    // Created first because every SetPassLighting call below refers to this id, those for the
    // second and third worlds included.
    worlds->CreateLightingSet(kMainWorld);
    int32_t made = 0;
    // Counts the worlds that were really made, for the log only; the setup carries on with the
    // remaining calls even if one fails.
    for (uint32_t id : {kMainWorld, kSecondWorld, kThirdWorld})
        made += worlds->CreateModelWorld(id) ? 1 : 0;
    AppLog("editor host: %d model worlds started", made);

    // Only passes 0, 2, 3 and 7 of the main world get lighting here. Passes 1 and 5 appear in the
    // mask table below but have no lighting call.
    worlds->SetPassLighting(kMainWorld, 0, kMainWorld, true);
    for (int32_t pass : {2, 3, 7})
        worlds->SetPassLighting(kMainWorld, pass, kMainWorld, false);
    worlds->SetPassLighting(kSecondWorld, 0, kMainWorld, false);
    worlds->SetPassLighting(kThirdWorld, 0, kMainWorld, true);

    // A group may stand in several rows and then belongs to each of those passes: 0x9138FD8D is in
    // passes 1, 7 and 0. Row order does not matter, as each row sets the mask of a different pass.
    const sPassGroups passes[] = {
        {1, {0x9138FD8Du, 0x04FE3913u, 0x0FE39DE0u, 0x0FEB8DF2u, 0x509991E6u}},
        {2, {0x022FFF11u}},
        {3, {0x023008D4u}},
        {7, {0x9138FD8Du}},
        {0,
         {0x9138FD8Du, 0x04FE3913u, 0x0FEB8DF2u, 0x0FE39DE0u, 0x900C6CDDu, 0x31390733u, 0x31390732u, 0x01BA53EAu,
          0x31390734u}},
        {5, {0x509991E6u}},
    };
    for (const sPassGroups& row : passes)
    {
        // Starts empty for each row, so no groups carry over from the previous pass. With groups
        // on bits 3 and 5 the mask becomes 8 | 32 = 40.
        uint64_t mask = 0;
        for (uint32_t group : row.mGroups)
            if (const int32_t bit = bitOf(group); bit >= 0 && bit < 64)
                mask |= uint64_t(1) << bit;
        worlds->SetPassTagMasks(kMainWorld, row.mPass, mask, 0);
    }

    if (worlds->CreateEffectsWorld(kMainWorld, 2))
        AppLog("editor host: effects world started");
    else
        AppLog("editor host: effects world: absent, skipped");
}

// Gives the block-data manager started here its notice ahead of Shutdown, while the other services
// are still up. A borrowed App manager gets no such call.
bool cEditorSystem::PreShutdown()
{
    if (mpBlockDataManager)
        mpBlockDataManager->PrepareShutdown();
    return true;
}

// Undoes Create and Initialize. Steps guarded by a member or flag clear it as they go, so a second
// call skips them, while the removal of the worlds and of the plug-in handler is requested on
// every call. Published pointers are withdrawn before the objects behind them are destroyed.
bool cEditorSystem::Shutdown()
{
    if (mpWindowTextures)
    {
        // The resource manager may already be gone; the reference held here is released either
        // way.
        if (ResourceManager* resources = ResourceManager::Get())
            resources->RegisterFactory(false, mpWindowTextures, 0);
        // The member is nulled before the release so that nothing running during it can reach the
        // dying object through this class. The managers below are let go in the same way.
        IResourceFactory* textures = mpWindowTextures;
        mpWindowTextures = nullptr;
        textures->Release();
        AppLog("editor host: window texture factory unregistered");
    }
    if (IEditorSystemWorlds* worlds = mNeighbours.mpWorlds)
    {
        // Removal is requested for all three ids, whatever CreateModelWorld answered for them.
        for (uint32_t id : {kMainWorld, kSecondWorld, kThirdWorld})
            worlds->RemoveModelWorld(id);
        worlds->RemoveEffectsWorld(kMainWorld);
    }
    if (mpCalloutManager)
    {
        // Withdrawn before it is stopped, so no caller can fetch a manager that is half shut down.
        SetCalloutManager(nullptr);
        mpCalloutManager->Shutdown();
        cCalloutManager* callouts = mpCalloutManager;
        mpCalloutManager = nullptr;
        callouts->Release();
        // Done last, when the manager that puts callouts on this layer is gone.
        if (ICalloutLayer* layer = EditorUINeighbours().mpCalloutLayer)
            layer->DropWindows();
        AppLog("editor host: callout manager stopped");
    }
    if (mpHintManager)
    {
        SetHintManager(nullptr);
        mpHintManager->Shutdown();
        HintManager* hints = mpHintManager;
        mpHintManager = nullptr;
        hints->Release();
        AppLog("editor host: hint manager stopped");
    }
    if (mpThumbnails)
    {
        // Another object may have been published since; only this one's own entry is withdrawn.
        if (GetThumbnailImportExport() == mpThumbnails)
            SetThumbnailImportExport(nullptr);
        mpThumbnails->Shutdown();
        delete mpThumbnails;
        mpThumbnails = nullptr;
        AppLog("editor host: thumbnail import and export stopped");
    }
    if (mpPaintSystem)
    {
        Skinner::SetPaintSystem(nullptr);
        mpPaintSystem->Shutdown();
        Skinner::PaintSystem* paint = mpPaintSystem;
        mpPaintSystem = nullptr;
        paint->Release();
        AppLog("editor host: paint system stopped");
    }
    // The App's manager is neither shut down nor released, as it was only borrowed; just the
    // pointers to it are withdrawn.
    if (mpAppBlockData)
    {
        if (GetBlockDataManager() == mpAppBlockData)
            SetBlockDataManager(nullptr);
        // The slot is emptied only if Initialize filled it; a value that was there before stays.
        if (mbFilledBlocks)
            EditorUINeighbours().mpBlocks = nullptr;
        mbFilledBlocks = false;
        mpAppBlockData = nullptr;
        AppLog("editor host: block-data manager of the App let go");
    }
    // The service comes from mpBlockDataManager, so it has to leave the global, the slot and the
    // neighbour table before that manager is released in the next step.
    if (mpOwnBlockData)
    {
        if (GetBlockDataManager() == mpOwnBlockData)
            SetBlockDataManager(nullptr);
        if (mbFilledBlocks)
            EditorUINeighbours().mpBlocks = nullptr;
        mbFilledBlocks = false;
        if (gNeighbourServices.mBlockData == mpOwnBlockData)
            gNeighbourServices.mBlockData = nullptr;
        mpOwnBlockData = nullptr;
    }
    // Tested separately from the service, because a manager that offered no service must still be
    // stopped and released.
    if (mpBlockDataManager)
    {
        mpBlockDataManager->Shutdown();
        IEditorHostedService* blocks = mpBlockDataManager;
        mpBlockDataManager = nullptr;
        blocks->Release();
        AppLog("editor host: block-data manager stopped");
    }
    if (mpSwatchManager)
    {
        SetSwatchManager(nullptr);
        mpSwatchManager->Shutdown();
        cSwatchManager* swatches = mpSwatchManager;
        mpSwatchManager = nullptr;
        swatches->Release();
        AppLog("editor host: swatch manager stopped");
    }
    if (mpEffectPlayer)
    {
        SetEditorEffectPlayer(nullptr);
        // Running effects are stopped while the player still exists.
        mpEffectPlayer->StopAllEffects();
        cEditorEffectPlayer* player = mpEffectPlayer;
        mpEffectPlayer = nullptr;
        player->Release();
        AppLog("editor host: effect player stopped");
    }
    // Taken from the global, since no member holds it, and destroyed through the callback that
    // pairs with the one that made it.
    if (IEditorUIAnimator* animator = GetEditorUIAnimator(); animator && mNeighbours.mDestroyUIAnimator)
    {
        SetEditorUIAnimator(nullptr);
        mNeighbours.mDestroyUIAnimator(animator);
        AppLog("editor host: UI animator stopped");
    }
    if (cEditorTuning* tuning = GetEditorTuning())
    {
        SetEditorTuning(nullptr);
        delete tuning;
        AppLog("editor host: tuning record stopped");
    }
    // Nothing in this class creates this object, yet it is freed here if one is published. Its
    // windows and contents go before the object itself.
    if (cEditorUIHelper* panel = GetEditorUIHelper())
    {
        SetEditorUIHelper(nullptr);
        panel->ReleaseWindows();
        panel->ClearContents();
        delete panel;
        AppLog("editor host: screen panel object freed");
    }
    if (mpCreatureAnimManager)
    {
        mpCreatureAnimManager->Shutdown();
        IEditorHostedService* animation = mpCreatureAnimManager;
        mpCreatureAnimManager = nullptr;
        animation->Release();
        AppLog("editor host: creature animation manager stopped");
    }
    // Comes after the thumbnail step because imports go into this client's catalog.
    if (mpSharingClient)
    {
        if (GetSeedvaultClient() == mpSharingClient)
            SetSeedvaultClient(nullptr);
        // Only a client made by Initialize gets this far, so one that was merely kept is never
        // released here.
        if (mNeighbours.mReleaseSharingClient)
            mNeighbours.mReleaseSharingClient(mpSharingClient);
        mpSharingClient = nullptr;
        AppLog("editor host: content-sharing client stopped");
    }
    if (mbClipboardStarted)
    {
        ClipboardShutdown(GetClipboard());
        mbClipboardStarted = false;
        AppLog("editor host: clipboard stopped");
    }
    if (Axl::SharedLibraryRegistry* registry = Axl::GetSharedLibraryRegistry(); registry && mNeighbours.mpPluginHandler)
        registry->RemoveHostCallback(mNeighbours.mpPluginHandler);
    if (DropPageList())
        AppLog("editor host: page list stopped");
    if (mbFilledLayouts)
        EditorUINeighbours().mpLayouts = nullptr;
    mbFilledLayouts = false;
    // The slot is emptied only while it still points to this object's sounds; a replacement set by
    // someone else survives.
    if (mbFilledSounds && EditorUINeighbours().mpSounds == &mUISounds)
        EditorUINeighbours().mpSounds = nullptr;
    mbFilledSounds = false;
    RemoveRegistration();
    return true;
}

// Passes the elapsed milliseconds to the services that need a tick. Swatches are reached through
// the global, the others through members, so animation and block-data managers owned by the App
// are not ticked here.
void cEditorSystem::Update(uint32_t elapsedMs)
{
    if (cSwatchManager* swatches = GetSwatchManager())
        swatches->Tick(elapsedMs);
    if (mpCreatureAnimManager)
        mpCreatureAnimManager->Update(elapsedMs);
    if (mpBlockDataManager)
        mpBlockDataManager->Update(elapsedMs);
    // The paint system takes a signed time. Ordinary frame times such as 16 pass unchanged; only
    // values above 2147483647 would not fit.
    if (mpPaintSystem)
        mpPaintSystem->Update(int32_t(elapsedMs));
}
