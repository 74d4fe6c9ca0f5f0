#include "apps/quillmoor/EditorHostWorlds.h"

#include "editor/mode/game/EditorHost.h"

#include "animation/runtime/startup/EditorAnimWorlds.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/AppDirectories.h"
#include "app/kernel/PropertyListLookup.h"
#include "app/kernel/assets/AssetLookups.h"
#include "bake/BakeShaderConstants.h"
#include "bake/blockdata/BakerCommand.h"
#include "bake/blockdata/BlockDataManager.h"
#include "bake/blockdata/EditorPartSource.h"
#include "bake/blockdata/ModelGeometryInfo.h"
#include "bake/blockdata/ModelWorldParts.h"
#include "bake/blockdata/paint/PaintSystemBakes.h"
#include "bake/model/PartRenderMeshes.h"
#include "bake/stages/BakeStages.h"
#include "bake/stages/animations/PartAnimationsFactory.h"
#include "bake/stages/creature/CreatureBakes.h"
#include "bake/stages/geometry/job/GeometryBake.h"
#include "bake/stages/targets/BakeManagerRenderer.h"
#include "bake/stages/targets/BakeMeshOps.h"
#include "bake/stages/targets/BakedModelWriter.h"
#include "bake/stages/targets/GraphicsBakeTargets.h"
#include "bake/stages/targets/SpriteBake.h"
#include "app/resources/AppDatabases.h"
#include "app/resources/ResourceManager.h"
#include "editor/model/files/EditorModelData.h"
#include "editor/model/files/ModelFileResource.h"
#include "app/script/modes/AppModeManager.h"
#include "app/script/modes/ICameraManager.h"
#include "client/cameras/CameraManager.h"
#include "client/cameras/IGameCameraController.h"
#include "client/cameras/ModeCameras.h"
#include "editor/tools/EditorCamera.h"
#include "editor/mode/AppModeEditorBase.h"
#include "editor/mode/EditorModeInterfaces.h"
#include "editor/mode/IEditorServices.h"
#include "editor/model/EditorModel.h"
#include "effects/world/EffectsManager.h"
#include "effects/world/EffectsWorld.h"
#include "effects/world/OwnedEffectsWorlds.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/lighting/bake/BakeManager.h"
#include "graphics/lighting/sh/manager/LightingManager.h"
#include "graphics/lighting/sh/manager/LightingWorld.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"
#include "ui/windows/editor/EditorHostQuery.h"
#include "ui/windows/editor/EditorPaletteWidgets.h"
#include "ui/windows/root/CalloutLayer.h"
#include "ui/windows/root/UISwatchLayer.h"
#include "client/cameras/ManagedCamera.h"
#include "ui/windows/editor/EditorUIAnimator.h"
#include "editor/ui/EditorUINeighbours.h"
#include "sharing/metadata/CreationShareState.h"
#include "ui/windows/editor/EditorNamingPanel.h"
#include "ui/windows/settings/GameSettingsUI.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

cModelWorldManager* Models()
{
    return static_cast<cModelWorldManager*>(GetModelManager());
}

cLightingManager* Lighting()
{
    return static_cast<cLightingManager*>(GetLightingManager());
}

Plexa::cEffectsManager* Effects()
{
    return dynamic_cast<Plexa::cEffectsManager*>(GetEffectsManager());
}

} // namespace

int32_t cEditorHostWorlds::GetTagBit(uint32_t groupId)
{
    cModelWorldManager* models = Models();
    return models ? models->GetTagBit(groupId, nullptr) : 64;
}

bool cEditorHostWorlds::CreateLightingSet(uint32_t id)
{
    cLightingManager* lighting = Lighting();
    return lighting && lighting->CreateWorld(id, 0, 0);
}

bool cEditorHostWorlds::CreateModelWorld(uint32_t id)
{
    cModelWorldManager* models = Models();
    return models && models->CreateWorld(id, "editor", false);
}

void cEditorHostWorlds::RemoveModelWorld(uint32_t id)
{
    if (cModelWorldManager* models = Models())
        models->DestroyWorld(id);
}

void cEditorHostWorlds::SetPassLighting(uint32_t worldId, int32_t pass, uint32_t lightingSetId, bool flag)
{
    cModelWorldManager* models = Models();
    cLightingManager* lighting = Lighting();
    cModelWorld* world = models ? models->GetWorld(worldId) : nullptr;
    if (world && lighting)
        world->SetPassObject(lighting->FindWorld(lightingSetId), pass, flag);
}

void cEditorHostWorlds::SetPassTagMasks(uint32_t worldId, int32_t pass, uint64_t include, uint64_t exclude)
{
    cModelWorldManager* models = Models();
    if (cModelWorld* world = models ? models->GetWorld(worldId) : nullptr)
        world->SetPassTagMasks(include, exclude, pass);
}

bool cEditorHostWorlds::CreateEffectsWorld(uint32_t id, int32_t state)
{
    Plexa::cEffectsManager* effects = Effects();
    Plexa::cEffectsWorld* world = effects ? effects->CreateWorld(id, "editor") : nullptr;
    if (!world)
        return false;
    world->SetState(Plexa::WorldState(state));
    return true;
}

void cEditorHostWorlds::RemoveEffectsWorld(uint32_t id)
{
    if (Plexa::cEffectsManager* effects = Effects())
        effects->DestroyWorld(id);
}

bool StartEditorEffectsWorld()
{
    Plexa::cEffectsManager* effects = Effects();
    Plexa::cEffectsWorld* world = effects ? effects->GetWorld(cEditorSystem::kMainWorld) : nullptr;
    if (!world)
        return false;
    world->SetState(Plexa::WorldState::kActive);
    effects->SetDefaultWorld(world);
    AppLog("editor graphics: the editor's effects world is current");
    return true;
}

void StopEditorEffectsWorld()
{
    Plexa::cEffectsManager* effects = Effects();
    if (!effects)
        return;
    if (Plexa::cEffectsWorld* world = effects->GetWorld(cEditorSystem::kMainWorld))
        world->SetState(Plexa::WorldState::kSuspended);
    effects->SetDefaultWorld(nullptr);
}

namespace {

IEditorUIAnimator* MakeUIAnimator()
{
    auto* animator = new OV::Editor::cEditorUIAnimator;
    animator->Init();
    return animator;
}

void DestroyUIAnimator(IEditorUIAnimator* animator)
{
    auto* own = static_cast<OV::Editor::cEditorUIAnimator*>(animator);
    own->Shutdown();
    delete own;
}

// The model the current application mode edits, or null.
const cEditorModel* EditedModel()
{
    auto* modes = static_cast<AppModeManager*>(GetModeManager());
    auto* cast = dynamic_cast<ICastObject*>(modes ? modes->GetCurrentMode() : nullptr);
    auto* editor = cast ? static_cast<cAppModeEditorBase*>(cast->Cast(kAppModeEditorBaseClassId)) : nullptr;
    return editor ? editor->GetModel() : nullptr;
}

// The block data manager as the editor host runs it: started with the host, stepped once a
// frame, shut down and released with it. Its paint requests go to the editor's paint system.
class cHostedBlockData final : public IEditorHostedService
{
public:
    cHostedBlockData()
        : mpManager(new BlockData::cBlockDataManager), mCreatures(QueueJobEntry(), JobQueue()),
          mGeometry(GeometrySources()),
          mStages(mTargets, StageQueries(), &mRenderer, BakeRender::MeshLibraryOps())
    {
        mpManager->AddRef();
        // A bake draws through the graphics system's device and bake manager, a window's or the
        // headless software device alike; without them it cannot run.
        mpManager->SetBakeDevice([] {
            const cGraphicsSystem* graphics = GetGraphicsSystem();
            return graphics && graphics->GetGraphicsDevice() && GetThumbnailRenderer();
        });
        mpManager->SetPaintBakes(&mPaint);
        mpManager->SetStages(&mStages);
        mStages.GetTextureStages().SetModelWriter(&mWriter);
    }
    ~cHostedBlockData()
    {
        mpManager->SetPaintBakes(nullptr);
        if (PaintSystemSlot() == &mPaint)
            PaintSystemSlot() = nullptr;
        mpManager->SetStages(nullptr);
        mpManager->Release();
    }
    cHostedBlockData(const cHostedBlockData&) = delete;
    cHostedBlockData& operator=(const cHostedBlockData&) = delete;

    bool Init(bool) override
    {
        if (!mpManager->Initialize())
            return false;
        AppLog("block data manager: bake stages ready");
        // The editor's baked texture sets and resource store cancel their bakes through the
        // same painter.
        PaintSystemSlot() = &mPaint;
        AppLog("block data manager: the editor's bakes cancel through the bake queue's painter");
        return true;
    }
    void Update(uint32_t) override { mpManager->Update(); }
    void Shutdown() override
    {
        // The bakes' jobs reach this host and the manager's worlds: they stop before those go.
        mSprites.Cancel();
        mCreatures.Cancel();
        mGeometry.Cancel();
        mpManager->Shutdown();
        if (PaintSystemSlot() == &mPaint)
            PaintSystemSlot() = nullptr;
        // The bakes made the part animations' factory on first use; it goes with them. Their
        // saves have already written through it, and a load still running holds its own use.
        BakeStagesPath::ReleasePartAnimationsFactory();
    }
    int32_t Release() override
    {
        delete this;
        return 0;
    }
    IBlockDataManager* GetBlockDataService() override { return mpManager; }
    std::string DescribeStart() const override
    {
        const BlockData::cBlockDataStore& store = mpManager->GetStore();
        char text[128];
        std::snprintf(text, sizeof(text), ", %d block data records, %zu hull lists, %d GeomInfo maps",
                      store.GetRecordCount(), store.GetHullRecords().size(), BlockData::kGeomInfoMaps);
        return text;
    }

private:
    BakeStagesPath::sStageQueries StageQueries()
    {
        BakeStagesPath::sStageQueries queries;
        queries.mIsBaked = [this](const Zo::ResourceKey& key) { return mpManager->IsBaked(key, false); };
        queries.mIsQueued = [this](const Zo::ResourceKey& key, uint32_t id) { return mpManager->IsQueued(key, id); };
        queries.mHasSourceModel = [](const Zo::ResourceKey& key) {
            ResourceManager* resources = ResourceManager::Get();
            return resources && resources->FindRecordKey(key, nullptr, nullptr) != nullptr;
        };
        queries.mStartCreatureJob = [this](const Zo::ResourceKey& key, const Bake::BakeParams& params) {
            return mCreatures.Start(key, params);
        };
        queries.mStartGeometryBake = [this](const Zo::ResourceKey& key, const Bake::BakeParams& params,
                                            BakeStagesPath::cBakeWorkRecord& record) {
            return mGeometry.Start(key, params, record);
        };
        // Sprites are drawn from the bake renderer's own model world.
        queries.mBakeSprites = [this](cPropertyList* list, uint32_t completionId) {
            auto* bakes = static_cast<Bake::cBakeManager*>(GetThumbnailRenderer());
            return bakes && mSprites.Start(list, bakes->GetBakeWorld(), completionId);
        };
        return queries;
    }
    // The geometry bake builds into the manager's geometry world and writes into the model
    // lists the manager caches; the zpr file is named after the model the editor edits.
    BakeStagesPath::sGeometryBakeSources GeometrySources()
    {
        BakeStagesPath::sGeometryBakeSources sources;
        sources.mModelList = [this](const Zo::ResourceKey& key) {
            cPropertyList* list = mpManager->GetModelPropertyList(key.mInstance, key.mGroup);
            if (list)
                list->AddRef();
            return list;
        };
        sources.mEditedModelName = [](std::u16string& out) {
            auto* modes = static_cast<AppModeManager*>(GetModeManager());
            const cEditorModel* model = EditedModel();
            if (!modes || modes->GetCurrentModeId() != kEditorAppModeId || !model || !model->GetName())
                return false;
            out = model->GetName();
            return true;
        };
        // The application folder named by the group of the key 0x70104290 in the settings list
        // of the edited model's type.
        sources.mZprFolder = [](std::u16string& out) {
            const cEditorModel* model = EditedModel();
            const int32_t settings = model ? MapModelTypeId(model->mModelType) : -1;
            cPropertyList* list = settings != -1 ? FindPropertyList(uint32_t(settings), kModelConfigurationGroup) : nullptr;
            if (!list)
                return false;
            uint32_t folder = 0;
            const bool named = cPropertyList::GetKeyGroup(list, BakeStagesPath::kZprFolderKey, folder);
            list->Release();
            return named && FindAppDirectory(folder, out);
        };
        return sources;
    }
    BakeStagesPath::cCreatureBakes::tQueueJobEntry QueueJobEntry()
    {
        return [this](const Zo::ResourceKey& key, const Bake::BakeParams& params, cJob* job) {
            return mpManager->QueueJobEntry(key, params, job);
        };
    }
    BakeStagesPath::sCreatureJobQueue JobQueue()
    {
        BakeStagesPath::sCreatureJobQueue queue;
        queue.mEnqueueModelBake = [this](const Zo::ResourceKey& key, const Bake::BakeParams& params,
                                         cPaintBakeJob* request) {
            return mpManager->EnqueueModelBake(key, params, request);
        };
        // Each creature's parts are instanced afresh into the manager's part world.
        queue.mPartWorld = [this]() -> BlockData::IPartWorld* {
            BlockData::cModelWorldParts* parts = mpManager->GetPartWorld();
            if (parts)
                parts->Clear();
            return parts;
        };
        return queue;
    }

    BlockData::cPaintSystemBakes mPaint;
    BlockData::cBlockDataManager* mpManager;
    BakeTextures::cGraphicsBakeTargets mTargets;
    // A model's render after its geometry bake, drawn by the program's bake renderer.
    BakeRender::cBakeManagerRenderer mRenderer;
    // The baked model's writes once its maps are stored.
    BakeTextures::cBakedModelWriter mWriter;
    BakeSprites::cSpriteBake mSprites{mTargets, &SaveResourceToGraphicsCache};
    BakeStagesPath::cCreatureBakes mCreatures;
    BakeStagesPath::cGeometryBake mGeometry;
    BakeStagesPath::cBakeStages mStages;
};

// The key of the model the current application mode edits, for the "baker" command.
bool EditedModelKey(Zo::ResourceKey& out)
{
    const cEditorModel* model = EditedModel();
    if (!model)
        return false;
    out = model->mKey;
    return true;
}

// A model's data record as the geometry info reads it: its type and, per block, the part's
// key, parent, scale, position, orientation (the user orientation times the base one),
// handle values and paint instances.
bool GeometryModel(const Zo::ResourceKey& key, BlockData::sGeometryModel& out)
{
    ResourceManager* resources = ResourceManager::Get();
    IResourceObject* object = nullptr;
    if (!resources || !resources->GetResource(key, &object) || !object)
        return false;
    auto* file = dynamic_cast<cModelFileResource*>(object);
    auto* data = file ? static_cast<cEditorModelData*>(file->Cast(ModelResourceId::kModelData)) : nullptr;
    if (data)
    {
        out.mModelType = data->mHeader.GetU32(ModelRecordField::kModelType);
        for (const ModelBlockRecord& block : data->mBlocks)
        {
            BlockData::sGeometryPart part;
            part.mKey = {block.GetU32(ModelRecordField::kBlockInstanceId), 0,
                         block.GetU32(ModelRecordField::kBlockGroupId)};
            part.mParent = block.GetI32(ModelRecordField::kParentIndex);
            part.mScale = block.GetF32(ModelRecordField::kScale);
            for (uint32_t i = 0; i < 3; ++i)
                part.mPosition[i] = block.GetF32(ModelRecordField::kPosition + 4 * i);
            float base[9], user[9];
            for (uint32_t i = 0; i < 9; ++i)
            {
                base[i] = block.GetF32(ModelRecordField::kOrientation + 4 * i);
                user[i] = block.GetF32(ModelRecordField::kUserOrientation + 4 * i);
            }
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    part.mOrientation[3 * r + c] =
                        user[3 * r] * base[c] + user[3 * r + 1] * base[3 + c] + user[3 * r + 2] * base[6 + c];
            const uint32_t handles = std::min(block.GetU32(ModelRecordField::kHandleCount), kMaxHandles);
            for (uint32_t i = 0; i < handles; ++i)
                part.mHandles.push_back(block.GetF32(ModelRecordField::kHandleWeights + 4 * i));
            const uint32_t paints = std::min(block.GetU32(ModelRecordField::kPaintCount), kMaxPaints);
            for (uint32_t i = 0; i < paints; ++i)
                part.mPaints.push_back(block.GetU32(ModelRecordField::kPaintIds + 4 * i));
            out.mParts.push_back(std::move(part));
        }
    }
    object->Release();
    return data != nullptr;
}

// The graphics system's bake manager (published once the graphics start, gone after they
// stop), reached at each call.
class cAppBakeJobs final : public IThumbnailRenderer
{
public:
    bool RequestAmbientOcclusion(const AmbientOcclusionRequest& request) override
    {
        Bake::cBakeManager* bakes = Bakes();
        return bakes && bakes->RequestAmbientOcclusion(request);
    }
    void CancelPendingWork() override
    {
        if (Bake::cBakeManager* bakes = Bakes())
            bakes->CancelPendingWork();
    }
    // A swatch display's camera is framed on the box by the bake manager; a set-up id the mode
    // cameras do not know frames it from the current camera's direction.
    void FitCamera(const float box[6], IUISwatchCamera* camera, uint32_t setupId, float zoom, int32_t mode,
                   float aspect) override
    {
        Bake::cBakeManager* bakes = Bakes();
        cViewer* viewer = OV::UI::cUISwatchLayer::CameraViewerOf(camera);
        if (!bakes || !viewer)
            return;
        Bake::Box framed;
        std::copy(box, box + 3, framed.min);
        std::copy(box + 3, box + 6, framed.max);
        const uint32_t known = bakes->GetCameraSettings(setupId, nullptr, nullptr, nullptr, nullptr) ? setupId : 0;
        bakes->FrameCameraOnBox(framed, viewer, known, zoom, mode, aspect);
    }

private:
    static Bake::cBakeManager* Bakes() { return static_cast<Bake::cBakeManager*>(GetThumbnailRenderer()); }
};

IEditorHostedService* MakeBlockDataManager()
{
    BlockData::cBakerCommand::SetEditedModelKeySource(&EditedModelKey);
    // "baker -testDescribeBlocks" makes its parts as the editor does.
    static BlockData::cEditorPartSource partSource;
    BlockData::cBakerCommand::SetPartSource(&partSource);
    BlockData::cBlockDataManager::SetGeometryModelSource(&GeometryModel);
    return new cHostedBlockData;
}

} // namespace

IEditorHost* CreateEditorHost()
{
    static cEditorHostWorlds worlds;
    sEditorSystemNeighbours neighbours;
    neighbours.mpWorlds = &worlds;
    // "EditorTest", "PlayAudio" and "GetDirectory" for the plug-ins while the editor is up.
    neighbours.mpPluginHandler = OV::Editor::EditorHostQueries();
    neighbours.mMakeUIAnimator = MakeUIAnimator;
    neighbours.mDestroyUIAnimator = DestroyUIAnimator;
    neighbours.mRegisterBakeShaderConstants = &RegisterBakeShaderConstants;
    neighbours.mMakeBlockDataManager = &MakeBlockDataManager;
    // The editor's settings command opens the game settings screen.
    EditorUINeighbours().mOpenGameSettings = &OV::UI::ShowGameSettings;
    // A leave that asks for a name first puts up the editor's naming panel.
    EditorUINeighbours().mMakeNamingPanel = &OV::Editor::CreateEditorNamingPanel;
    // The palette panels' colour pickers are the window layer's, on the layouts it loads.
    static OV::Editor::cEditorPaletteWidgets paletteWidgets([]() { return EditorUINeighbours().mpLayouts; });
    EditorUINeighbours().mpPaletteWidgets = &paletteWidgets;
    // The screen's sharing button asks the creation's stored metadata record.
    EditorUINeighbours().mGetCreationShareState = &GetCreationKeyShareState;
    // The swatches' and the editor's animation worlds are the App's creature animation
    // manager's.
    static cEditorAnimWorlds animWorlds;
    EditorUINeighbours().mpAnimWorlds = &animWorlds;
    // The skin paint system plays its effects in a world of the App's effects manager, gathers
    // the rigid parts from their models and asks the graphics system's bake manager for its
    // ambient occlusion (the swatches fit their cameras through it).
    static Plexa::cOwnedEffectsWorlds paintEffects;
    EditorUINeighbours().mpPaintEffects = &paintEffects;
    static Skinner::cPartRenderMeshes partMeshes;
    EditorUINeighbours().mpPartMeshes = &partMeshes;
    static cAppBakeJobs bakeJobs;
    EditorUINeighbours().mpBakeJobs = &bakeJobs;
    // Callouts show their boxes on the window layer (its window manager at each call).
    static Zo::AxlWin::cCalloutLayer calloutLayer;
    EditorUINeighbours().mpCalloutLayer = &calloutLayer;
    // Swatches draw their models in their windows through the window layer's swatch layer
    // (its window, model world and lighting managers at each call); the swatch camera is a
    // camera of its own with the editor's controller.
    static OV::UI::cUISwatchLayer swatchLayer;
    EditorUINeighbours().mpLayer = &swatchLayer;
    static cManagedCameras swatchCameras;
    EditorUINeighbours().mpCameras = &swatchCameras;
    EditorUINeighbours().mEditorCameraFactory = &CreateEditorCamera;
    return MakeEditorHost(neighbours);
}

void InstallEditorCamera()
{
    SetCameraManagerFactory([]() -> ICameraManager* {
        // The editor's type is known before the camera lists are read; the game camera stays
        // the current one.
        return CreateModeCameraManager({{kEditorCameraTypeId, &CreateEditorCamera}});
    });
    AppLog("cameras: the editor camera (type 0x%08X) joins the mode cameras", kEditorCameraTypeId);
}
