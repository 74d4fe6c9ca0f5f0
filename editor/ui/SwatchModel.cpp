/*
 * Shows a swatch's creature or plain models in one of two ways that Setup picks: through a layered
 * object that borrows the swatch manager's creature world, or in a world of its own with its own
 * animation world and, if asked for, a light. Later methods tell the two apart by which of
 * mpLayered, mpOwnWorld and mpAnimWorld is set, so Setup comes before loading. Unload drops the
 * creature but keeps that arrangement for the next one, while Shutdown also gives up the window,
 * worlds and light.
 */
#include "editor/ui/SwatchModel.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "animation/runtime/startup/IEditorAnimWorlds.h"
#include "app/kernel/PropertyList.h"
#include "client/cameras/IManagedCamera.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/ISwatchEditorModels.h"
#include "editor/ui/EditorUINeighbours.h"
#include "editor/ui/SwatchManager.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/lighting/ISharedLight.h"
#include "graphics/world/IDisplayModel.h"
#include "graphics/world/IViewer.h"
#include "ui/windows/IUISwatchLayer.h"
#include "ui/windows/IUIWindow.h"

#include <algorithm>
#include <utility>

namespace {

constexpr float kUp[3] = {0, 0, 1};
constexpr float kOrigin[3] = {0, 0, 0};
constexpr float kNoRotation[4] = {0, 0, 0, 1};
constexpr uint32_t kPropertyBox = 0x1CBB2F62u;
constexpr uint32_t kPropertyModelScale = 0x00FBA611u;
constexpr uint32_t kHandleCapacity = 32;


} // namespace

cSwatchModel::~cSwatchModel()
{
    // mpWindow is set by Setup and cleared at the end of Shutdown, so it tells whether a shutdown
    // is still due.
    if (mpWindow)
        Shutdown();
    zostl::IntrusivePtrReset(mpLight);
    zostl::IntrusivePtrReset(mpLayered);
    zostl::IntrusivePtrReset(mpAnimWorld);
    zostl::IntrusivePtrReset(mpOwnWorld);
}

void cSwatchModel::Setup(IUIWindow* window, int32_t worldValue, bool useOwnWorld, bool withLight)
{
    zostl::IntrusivePtrAssign(mpWindow, window);
    const sEditorUINeighbours& neighbours = EditorUINeighbours();
    IUISwatchLayer* layer = neighbours.mpLayer;
    if (useOwnWorld)
    {
        if (layer && !mpOwnWorld)
            mpOwnWorld = layer->CreateLayerWorld();
        void* entry = layer && layer->GetModelManager() ? layer->GetModelManager()->GetEntry0() : nullptr;
        if (mpOwnWorld)
        {
            mpOwnWorld->Setup(kOwnWorldId, kOwnWorldId, entry);
            mpOwnWorld->SetLayerValue(worldValue);
            // The world draws over the swatch window (Shutdown takes the window back).
            mpOwnWorld->SetWindow(window);
            if (neighbours.mpAnimWorlds && !mpAnimWorld)
                mpAnimWorld = neighbours.mpAnimWorlds->GetAnimWorldByName(kOwnWorldName);
            if (mpAnimWorld)
            {
                // The animation world is pointed at the own world's models before Init and then
                // added as a renderer, so that the own world draws its creatures.
                mpAnimWorld->SetModelWorld(mpOwnWorld->GetModelWorld());
                mpAnimWorld->Init(mpOwnWorld->GetModelManager(), 1, 1, 0, 0);
                mpOwnWorld->AddRenderer(mpAnimWorld, 17, 0);
            }
        }
        if (withLight && neighbours.mpSharedLight)
        {
            if (!mpLight)
            {
                mpLight = neighbours.mpSharedLight;
                mpLight->AddRef();
            }
            mpLight->PrepareA();
            mpLight->PrepareB();
            mpLight->SetMode(32);
            mpLight->Setup(entry);
            mpLight->SetModelManager(mpOwnWorld ? mpOwnWorld->GetModelManager() : nullptr, 0);
            mpLight->SetKind(ISharedLight::kSwatchKind);
            mpLight->Enable(true);
        }
        else
            zostl::IntrusivePtrReset(mpLight);
    }
    else if (layer)
    {
        if (!mpLayered)
            mpLayered = layer->CreateLayeredObject();
        if (mpLayered)
        {
            mpLayered->SetWindow(window, 0);
            mpLayered->SetSecondSetting(0);
            mpLayered->SetLayerValue(worldValue, 0);
            mpLayered->SetVisible(false);
        }
    }
    mShown = 0;
}

IUISwatchCamera* cSwatchModel::GetCamera()
{
    if (mpLayered)
        return mpLayered->GetCamera();
    return mpOwnWorld ? mpOwnWorld->GetCamera() : nullptr;
}

void cSwatchModel::Update(uint32_t elapsedMs)
{
    // Only an own animation world is advanced here; the shared one is advanced by
    // cSwatchManager::Tick. There is no cap, so 1500 ms is a step of 1.5 s.
    if (mpAnimWorld)
        mpAnimWorld->Advance(float(elapsedMs) * 0.001f, GetCamera());
    // The light is shared, so it is left alone once its kind is no longer the one Setup gave it.
    if (!mpLight || mpLight->GetKind() != ISharedLight::kSwatchKind)
        return;
    cSwatchManager* manager = GetSwatchManager();
    IManagedCamera* camera = manager ? manager->GetSwatchCamera() : nullptr;
    if (!camera || !camera->HasView())
        return;
    float position[3] = {0, 0, 0};
    if (IViewer* viewer = camera->GetViewer())
        viewer->GetAxes(position, nullptr, nullptr, nullptr);
    mpLight->SetTarget(mpCreature ? mpCreature->mPosition : kOrigin, kUp);
    mpLight->SetPosition(position);
    mpLight->SetUp(kUp);
    mpLight->Update();
}

// Creates the creature in whichever world Setup prepared, and returns null when there is none or
// creation fails. Unload has to run before a second load, because mpCreature is simply overwritten
// and holds the reference that Unload releases.
IAnimCreature* cSwatchModel::LoadCreature(const Zo::ResourceKey& modelKey, int32_t creatureMode, int32_t modelType)
{
    IAnimCreature* creature = nullptr;
    if (mpLayered)
    {
        cSwatchManager* manager = GetSwatchManager();
        creature = manager ? manager->CreateCreature(modelKey, creatureMode) : nullptr;
        if (creature)
        {
            if (IDisplayModel* model = creature->GetModel())
                mpLayered->AddModel(model);
            mpLayered->SetVisible(mShown != 0);
            if (!mpLayered->GetCreatureWorld() && manager)
                mpLayered->SetCreatureWorld(manager->GetCreatureWorld());
            for (uint32_t& flags : creature->mFlags)
                flags &= ~IAnimCreature::kFlagValue2;
        }
    }
    else if (mpAnimWorld)
    {
        creature = mpAnimWorld->CreateFromKey(modelKey, creatureMode, kOrigin, kNoRotation, 1);
        if (creature)
            mpAnimWorld->AddCreature(creature, creatureMode, 1);
    }
    if (!creature)
        return nullptr;
    mpCreature = creature;
    // Type ids travel as int32_t, so those above 0x7FFFFFFF arrive negative: 0xCCC35C46 comes in
    // as -859612090 and the cast restores it. Types not listed below keep the mode they were
    // created with.
    const uint32_t type = modelType == -1 ? creature->GetResourceModelType() : uint32_t(modelType);
    switch (type)
    {
    case 0x372E2C04u:
        creature->SetCreatureMode(5);
        break;
    case 0x65672ADEu:
    case 0xCCC35C46u:
        creature->SetCreatureMode(6);
        break;
    case 0x9EA3031Au:
        creature->SetCreatureMode(0);
        break;
    default:
        break;
    }
    return creature;
}

// Own-world models are recorded in mPlainModels, which holds their reference. Layered models are
// not, so RemoveModel and Unload take them off the layered object and leave the reference from
// creation alone.
IDisplayModel* cSwatchModel::AddModel(uint32_t instance, uint32_t group)
{
    const Zo::ResourceKey key{instance, 0, group};
    if (mpLayered)
    {
        IUISwatchLayer* layer = EditorUINeighbours().mpLayer;
        IUIModelManager* models = layer ? layer->GetModelManager() : nullptr;
        IDisplayModel* model = models ? models->CreateModel(key, kSharedModelFlags) : nullptr;
        if (!model)
            return nullptr;
        model->SetFlags(IDisplayModel::kFlagUIModel, true);
        mpLayered->AddModel(model);
        mpLayered->SetVisible(mShown != 0);
        return model;
    }
    IUIModelManager* models = mpOwnWorld ? mpOwnWorld->GetModelManager() : nullptr;
    IDisplayModel* model = models ? models->CreateModel(key, kOwnModelFlags) : nullptr;
    if (!model)
        return nullptr;
    model->SetFlags(IDisplayModel::kFlagUIModel, true);
    mPlainModels.push_back(model); // the creation's use is the vector's
    return model;
}

void cSwatchModel::RemoveModel(IDisplayModel* model)
{
    if (!model)
        return;
    if (mpLayered)
        mpLayered->RemoveModel(model);
    // Layered models are not found here, so nothing is released for them. The last entry fills the
    // gap and order is not kept: removing A from A, B, C leaves C, B.
    const auto found = std::find(mPlainModels.begin(), mPlainModels.end(), model);
    if (found == mPlainModels.end())
        return;
    *found = mPlainModels.back();
    mPlainModels.pop_back();
    model->Release();
}

// The creature leaves the world it was added to, the manager's or the own one, before its
// reference is dropped.
void cSwatchModel::Unload()
{
    if (mpLayered)
    {
        mpLayered->RemoveAllModels();
        mpLayered->SetCreatureWorld(nullptr);
        if (mpCreature)
            if (cSwatchManager* manager = GetSwatchManager())
                manager->RemoveCreature(mpCreature);
    }
    else if (mpAnimWorld)
    {
        std::vector<IDisplayModel*> models;
        models.swap(mPlainModels);
        for (IDisplayModel* model : models)
            model->Release();
        if (mpCreature)
            mpAnimWorld->RemoveCreature(mpCreature);
    }
    if (mpCreature)
        std::exchange(mpCreature, nullptr)->Release();
}

void cSwatchModel::Shutdown()
{
    if (mpLight)
    {
        mpLight->Shutdown();
        zostl::IntrusivePtrReset(mpLight);
    }
    // Runs while mpLayered and mpAnimWorld are still set, because Unload picks its branch by them.
    Unload();
    // Unload empties mPlainModels only when there is an own animation world; with an own world
    // alone the models are still here.
    for (IDisplayModel* model : std::exchange(mPlainModels, {}))
        model->Release();
    if (mpLayered)
    {
        mpLayered->SetWindow(nullptr, 0);
        if (IUISwatchLayer* layer = EditorUINeighbours().mpLayer)
            layer->RemoveLayeredObject(mpLayered);
        zostl::IntrusivePtrReset(mpLayered);
    }
    // Goes before the own world, whose model world and model manager it was given in Setup.
    if (mpAnimWorld)
    {
        mpAnimWorld->Shutdown();
        zostl::IntrusivePtrReset(mpAnimWorld);
    }
    if (mpOwnWorld)
    {
        mpOwnWorld->SetWindow(nullptr);
        mpOwnWorld->Shutdown();
        zostl::IntrusivePtrReset(mpOwnWorld);
    }
    zostl::IntrusivePtrReset(mpWindow);
    mShown = 0;
}

// In the layered case the whole object is shown or hidden and model is ignored, even when null; an
// own world switches the single model.
void cSwatchModel::ShowModelInWorld(IDisplayModel* model, bool show)
{
    if (mpLayered)
        mpLayered->SetVisible(show);
    else if (mpOwnWorld && model)
        mpOwnWorld->ShowModel(model, show);
}

void cSwatchModel::ApplyDeformationDefaults(IDisplayModel* model, const Zo::ResourceKey& itemKey)
{
    if (!model)
        return;
    sModelHandle handles[kHandleCapacity];
    // Clamped to the array, so a report of 40 handles is cut to 32 and a negative one counts as
    // none.
    const int32_t count = std::clamp(model->GetHandles(handles, int32_t(kHandleCapacity)), 0, int32_t(kHandleCapacity));
    for (int32_t i = 0; i < count; ++i)
    {
        float minimum = 0.0f;
        float maximum = 0.0f;
        model->GetHandleRange(handles[i], minimum, maximum);
        // The fraction runs along the handle's range: from -1 to 3 with 0.25 the value is -1 + 4 *
        // 0.25 = 0.
        model->SetHandleValue(handles[i], minimum + (maximum - minimum) * handles[i].mDefaultFraction);
    }
    const sEditorUINeighbours& neighbours = EditorUINeighbours();
    // Comes after the defaults, which would otherwise overwrite handle values set for the item.
    // Instance 0 skips this step.
    if (itemKey.mInstance && neighbours.mpEditorModels)
    {
        void* manager = neighbours.mpLayer ? neighbours.mpLayer->GetModelManager() : nullptr;
        neighbours.mpEditorModels->ApplyPartDeformations(model, manager, itemKey);
    }
    float box[6];
    // Bounds are recomputed only when handles were set and the property list has no box; the box
    // read here serves just as that test.
    if (count > 0 && !cPropertyList::GetBBox(model->GetPropertyList(), kPropertyBox, box))
        model->RecomputeBounds();
}

void cSwatchModel::InteractiveSetup(IDisplayModel* model, const Zo::ResourceKey& modelKey)
{
    if (!model || mpCreature)
        return;
    float scale = 0.0f;
    // Cancels the listed scale: 4 gives 0.25. A missing, zero or negative value leaves the model's
    // scale as it is, which also rules out a division by zero.
    if (cPropertyList::GetFloat(model->GetPropertyList(), kPropertyModelScale, scale) && scale > 0.0f)
        model->SetScale(1.0f / scale);
    Transform transform;
    model->GetTransform(transform);
    Matrix3 identity;
    // The rotation is set afresh before the half turn about z, so a repeated call does not add
    // another.
    transform.SetRotation(identity);
    transform.RotateZ(3.14159265f);
    float centre[3] = {0, 0, 0};
    ISwatchEditorModels* editorModels = EditorUINeighbours().mpEditorModels;
    // Zeroed again on failure, in case the call wrote part of the centre before giving up.
    if (!editorModels || !editorModels->GetEditorModelCentre(modelKey, centre))
        centre[0] = centre[1] = centre[2] = 0;
    const float position[3] = {-centre[0], -centre[1], -centre[2]};
    transform.SetPosition(position);
    model->SetTransform(transform);
}
