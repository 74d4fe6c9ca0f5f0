/*
 * Connects the editor to the game's renderer and runs the game's systems for an editor frame.
 * StartEditorGameGraphics enables render features, registers the draw callbacks on whichever kind
 * of editor pipeline is found, and sends the pipeline's event to the game graphics; the callbacks
 * then forward to the IEditorDrawTarget given as their context. RunEditorGameFrame advances the
 * client, state machine, graphics and UI in a fixed order. The remaining functions work out a
 * part's highlight number, store it in a material entry and find the material to store it in. The
 * custom slots and the referenced pipeline are file-wide state, which ReleaseEditorDrawCallbacks
 * clears.
 */
#include "editor/mode/game/EditorGameGraphics.h"

#include "editor/mode/game/AppModeEditor.h"
#include "editor/mode/game/LootInventory.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/StateMachine.h"
#include "client/IGameClient.h"
#include "gameplay/SimClock.h"
#include "client/input/ITriggerSets.h"
#include "graphics/core/IRenderFeatures.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/renderer/RenderLayer.h"
#include "graphics/objects/IGameGraphics.h"
#include "ui/flash/IGameUI.h"
#include "editor/parts/EditorRigblock.h"
#include "graphics/world/models/EditorModelWorld.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/core/materials/ScriptRenderer.h"
#include "graphics/renderers/pipeline/IGameRenderPipeline.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/textures/MaterialInfo.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

float gMaterialControl[16] = {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1};
// Has static storage because PushShadowControl passes its address to SetShaderData; a local would
// be gone once the callback returns.
const uint32_t kZeroWord = 0;

IEditorDrawTarget* Target(void* context) { return static_cast<IEditorDrawTarget*>(context); }

void RenderCreatureAnim(void* context, uint32_t a, int32_t b, IViewer* const* viewers, FrameStatistics* statistics)
{
    if (context)
        Target(context)->RenderCreatureAnim(a, b, viewers, statistics);
}

void SetSkinModelColorsHack(void* context, uint32_t, int32_t, IViewer* const*, FrameStatistics*)
{
    if (context)
        Target(context)->SetSkinModelColors();
}

void SetMaterialControl(void* context, uint32_t a, int32_t, IViewer* const*, FrameStatistics*)
{
    if (!context)
        return;
    SetShaderData(kShaderMaterialControl, gMaterialControl, true);
    // Bit 0 of the first number sets the last four floats: a = 3 gives ones, a = 2 gives zeros.
    // The loop fills the first eight with ones and the next four with zeros whatever a is.
    const float group4 = (a & 1) ? 1.0f : 0.0f;
    for (int32_t i = 0; i < 4; ++i)
    {
        gMaterialControl[i] = gMaterialControl[4 + i] = 1.0f;
        gMaterialControl[8 + i] = 0.0f;
        gMaterialControl[12 + i] = group4;
    }
}

void PushShadowData(void* context, uint32_t, int32_t, IViewer* const*, FrameStatistics*)
{
    // The push and pop callbacks work in pairs on one shader data slot: the push sets the data,
    // the pop sets null. The null context test lets them be registered without a target.
    if (context)
        SetShaderData(kShaderShadowData, Target(context)->GetShadowData(), true);
}

void PopShadowData(void* context, uint32_t, int32_t, IViewer* const*, FrameStatistics*)
{
    if (context)
        SetShaderData(kShaderShadowData, nullptr);
}

void PushShadowControl(void* context, uint32_t, int32_t, IViewer* const*, FrameStatistics*)
{
    if (context)
        SetShaderData(kShaderShadowControl, &kZeroWord);
}

void PopShadowControl(void* context, uint32_t, int32_t, IViewer* const*, FrameStatistics*)
{
    if (context)
        SetShaderData(kShaderShadowControl, nullptr);
}

void DrawDebugEditor(void*, uint32_t, int32_t, IViewer* const*, FrameStatistics*) {}

// Adapts the script renderer to IEditorDrawCallbacks, so that one registration routine serves both
// kinds of pipeline.
class cPipelineCallbacks final : public IEditorDrawCallbacks
{
public:
    explicit cPipelineCallbacks(Materials::cScriptRenderer& pipeline) : mPipeline(pipeline) {}
    void RegisterCallback(const char* name, Callback function, void* context) override
    {
        mPipeline.RegisterCallback(name, function, context);
    }
    void SetStageEnabled(uint32_t stage, bool on) override { mPipeline.SetStageEnabled(stage, on); }

private:
    Materials::cScriptRenderer& mPipeline;
};

// A Lua pipeline takes the callbacks as "Custom" functions: each one's function and target
// wait in a slot of their own, which the custom function is called with.
RenderPipeline::cBoundFunction gCustomSlots[8];
RenderPipeline::IGameRenderPipeline* gCustomPipeline = nullptr; // referenced while it holds the slots

class cLuaPipelineCallbacks final : public IEditorDrawCallbacks
{
public:
    explicit cLuaPipelineCallbacks(RenderPipeline::IGameRenderPipeline& pipeline) : mPipeline(pipeline) {}
    void RegisterCallback(const char* name, Callback function, void* context) override
    {
        // There are as many slots as entries in kEditorDrawCallbacks, so one registration fills
        // them exactly. A ninth callback would be dropped without notice; a longer table needs a
        // larger gCustomSlots.
        if (mNext >= std::size(gCustomSlots))
            return;
        // The slots are file-wide because the pipeline is given the slot's address, while this
        // adapter lives just for the registration. mNext starts at 0 in a new adapter, so earlier
        // bindings have to be released before another one fills the slots.
        RenderPipeline::cBoundFunction& slot = gCustomSlots[mNext++];
        slot = {name, function, context};
        mPipeline.SetCustomFunction(name, &RenderPipeline::CallBoundFunction, &slot);
    }
    // A stage is the pipeline's option of that id (an unknown one does nothing).
    void SetStageEnabled(uint32_t stage, bool on) override { mPipeline.SetOption(stage, on); }

private:
    RenderPipeline::IGameRenderPipeline& mPipeline;
    size_t mNext = 0;
};

Materials::IRenderPipeline* FindEditorPipeline()
{
    // The cast is unchecked and relies on the manager being a cMaterialManager.
    auto* materials = static_cast<Materials::cMaterialManager*>(GetMaterialManager());
    return materials ? materials->GetPipeline(cAppModeEditor::kEditorPipeline) : nullptr;
}

} // namespace

const sEditorDrawCallback kEditorDrawCallbacks[8] = {
    {"renderCreatureAnim", &RenderCreatureAnim}, {"setSkinModelColorsHack", &SetSkinModelColorsHack},
    {"setMaterialControl", &SetMaterialControl}, {"pushShadowData", &PushShadowData},
    {"popShadowData", &PopShadowData},           {"pushShadowControl", &PushShadowControl},
    {"popShadowControl", &PopShadowControl},     {"DrawDebugEditor", &DrawDebugEditor},
};

const float* EditorMaterialControlBlock() { return gMaterialControl; }

void RegisterEditorDrawCallbacks(IEditorDrawCallbacks& pipeline, IEditorDrawTarget* target,
                                 bool hasCreatureInformation, uint32_t modelType)
{
    for (const sEditorDrawCallback& callback : kEditorDrawCallbacks)
        pipeline.RegisterCallback(callback.mName, callback.mFunction, target);
    if (hasCreatureInformation)
        pipeline.SetStageEnabled(kCreatureStage, modelType == kCreatureModelType);
}

void RegisterEditorDrawCallbacks(Materials::cScriptRenderer& pipeline, IEditorDrawTarget* target,
                                 bool hasCreatureInformation,
                                 uint32_t modelType)
{
    cPipelineCallbacks callbacks(pipeline);
    RegisterEditorDrawCallbacks(callbacks, target, hasCreatureInformation, modelType);
}

Materials::cScriptRenderer* EditorRenderPipeline()
{
    // Null both when there is no editor pipeline and when it is of another kind; the caller then
    // tries EditorScriptPipeline.
    return dynamic_cast<Materials::cScriptRenderer*>(FindEditorPipeline());
}

RenderPipeline::IGameRenderPipeline* EditorScriptPipeline()
{
    return RenderPipeline::AsGameRenderPipeline(FindEditorPipeline());
}

bool SetEditorPipelineStage(uint32_t stage, bool on)
{
    return RenderPipeline::SetPipelineSwitch(cAppModeEditor::kEditorPipeline, stage, on);
}

void RegisterEditorDrawCallbacks(RenderPipeline::IGameRenderPipeline& pipeline, IEditorDrawTarget* target,
                                 bool hasCreatureInformation, uint32_t modelType)
{
    // Clears what an earlier registration bound, on whichever pipeline that was, before the slots
    // are overwritten. Without it the old names could no longer be cleared and the old reference
    // would not be given back.
    ReleaseEditorDrawCallbacks();
    pipeline.AddRef();
    gCustomPipeline = &pipeline;
    cLuaPipelineCallbacks callbacks(pipeline);
    RegisterEditorDrawCallbacks(callbacks, target, hasCreatureInformation, modelType);
}

void ReleaseEditorDrawCallbacks()
{
    if (!gCustomPipeline)
        return;
    for (RenderPipeline::cBoundFunction& slot : gCustomSlots)
    {
        // A name marks a slot in use. The custom function is cleared before its slot is emptied,
        // since the function is called with that slot, and the pipeline is released last because
        // the loop still calls it. A second call finds no pipeline and returns.
        if (slot.mName)
            gCustomPipeline->ClearCustom(slot.mName);
        slot = {};
    }
    gCustomPipeline->Release();
    gCustomPipeline = nullptr;
}

bool StartEditorGameGraphics(IEditorDrawTarget* target, bool hasCreatureInformation, uint32_t modelType)
{
    if (IRenderFeatures* features = gNeighbourServices.mRenderFeatures)
        for (int32_t feature : kEditorRenderFeatures)
            features->SetFeatureFlags(feature, kLayerEnabled);
    Materials::cScriptRenderer* pipeline = EditorRenderPipeline();
    // The script pipeline is looked up just when the first kind is not found, so the callbacks go
    // to one pipeline at most.
    RenderPipeline::IGameRenderPipeline* script = pipeline ? nullptr : EditorScriptPipeline();
    if (pipeline)
        RegisterEditorDrawCallbacks(*pipeline, target, hasCreatureInformation, modelType);
    else if (script)
        RegisterEditorDrawCallbacks(*script, target, hasCreatureInformation, modelType);
    // The event is sent even if no pipeline took the callbacks; the return value tells the caller
    // about the callbacks, not about the graphics.
    if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
    {
        graphics->SendEvent(cAppModeEditor::kEditorPipeline);
        AppLog("editor graphics: the game graphics start on pipeline 0x38311BDC");
    }
    return pipeline != nullptr || script != nullptr;
}

void AdvanceEditorGameClock()
{
    Gameplay::AdvanceWallTime();
}

void RunEditorGameFrame()
{
    static bool sLogged = false;
    if (!sLogged)
    {
        AppLog("editor graphics: each editor frame runs the game state machine, the game graphics and the game UI");
        sLogged = true;
    }
    // This one feature is enabled again on each call, where the others are set once at the start.
    if (IRenderFeatures* features = gNeighbourServices.mRenderFeatures)
        features->SetFeatureFlags(kEditorRenderFeatures[1], kLayerEnabled);
    IGameClient* client = gNeighbourServices.mGameClient;
    // The backdrop level's objects the editor's camera sees are made (and the others put away)
    // before the game graphics draw them.
    if (client)
        client->UpdateVisibleSet();
    // The machine is left alone while it is in no state. Otherwise a pending change is applied
    // first, so that Update and PostUpdate run in the new state.
    if (cStateMachine* machine = client ? client->GetStateMachine() : nullptr;
        machine && machine->GetCurrentId() != kStateNone)
    {
        machine->ApplyPendingChange();
        machine->Update();
        machine->PostUpdate();
    }
    // Drawing comes after the state update and before the UI update. Each service is tested on its
    // own, so a missing one does not stop the rest.
    if (IGameGraphics* graphics = gNeighbourServices.mGameGraphics)
        graphics->FrameStep(0);
    if (IGameUI* ui = gNeighbourServices.mGameUI)
    {
        ui->Update();
        if (ITriggerSets* triggers = ui->GetTriggerSets())
            triggers->Update();
    }
}

namespace {

// Packs quality and state into one number in steps of 1/255: quality 3 in state 2 gives (3 + 16 +
// 1) / 255 = 20/255. The pairs stay distinct as long as quality is below 8, and the added 1 keeps
// the lowest value above zero.
float Value(uint32_t quality, uint32_t state) { return float(quality + 8 * state + 1) / 255.0f; }

// The part is one of the roles or the twin of one; the role's index, else -1.
int32_t PickedRole(const std::vector<sHighlightPart>& parts, int32_t index, const sHighlightScene& scene)
{
    // Roles are tried in the order hover, selected, current. The result is the role's own index
    // even when the part matched as its twin, so the caller looks at the picked part: if part 4 is
    // hovered and its mTwin is 7, asking for 7 returns 4.
    for (int32_t role : {scene.mHover, scene.mSelected, scene.mCurrent})
        if (role >= 0 && size_t(role) < parts.size() && (role == index || parts[size_t(role)].mTwin == index))
            return role;
    return -1;
}

} // namespace

float EditorHighlightValue(const std::vector<sHighlightPart>& parts, int32_t index, const sHighlightScene& scene)
{
    // 1.0 is the result wherever no highlight applies, including for an index outside the list.
    if (index < 0 || size_t(index) >= parts.size())
        return 1.0f;
    const sHighlightPart& part = parts[size_t(index)];
    if (part.mLootItemId != 0 && scene.mHasCreatureInformation)
    {
        const cLootTemplate* record =
            scene.mpInventory ? scene.mpInventory->FindItemTemplate(part.mLootItemId) : nullptr;
        if (!record)
            return 1.0f;
        // A matching template comes before the roles, so a hovered part whose template matches
        // still gets state 2.
        const std::vector<uint64_t>& matching = scene.mMatchingTemplates;
        if (std::find(matching.begin(), matching.end(), record->mTemplateId) != matching.end())
            return Value(record->mQuality, 2);
        for (int32_t role : {scene.mHover, scene.mSelected, scene.mCurrent})
            if (role >= 0 && size_t(role) < parts.size() && parts[size_t(role)].mLootItemId == part.mLootItemId)
                return Value(record->mQuality, 1);
        return Value(record->mQuality, 0);
    }
    // With its tool enabled, a limb or weapon part gets 9/255 when picked and 1/255 otherwise, and
    // the list of editable parts is not consulted.
    if ((scene.mLimbToolEnabled && part.mLimbFlags) || (scene.mWeaponToolEnabled && part.mWeapon))
        return Value(0, PickedRole(parts, index, scene) >= 0 ? 1 : 0);
    if (!scene.mHasCreatureAsset || !scene.mpEditableParts)
        return 1.0f;
    const int32_t role = PickedRole(parts, index, scene);
    if (role < 0)
        return 1.0f;
    const std::vector<Zo::ResourceKey>& editable = *scene.mpEditableParts;
    // Tests the asset key of the picked part, so a twin follows the part it belongs to. A picked
    // part that is not in the list stays at 1.0.
    const bool listed = std::find(editable.begin(), editable.end(), parts[size_t(role)].mAssetKey) != editable.end();
    return listed ? Value(0, 1) : 1.0f;
}

void WriteHighlightEntry(cMaterialInfo& info, float value)
{
    const float payload[4] = {value, 0.0f, 0.0f, 0.0f};
    // An existing entry is overwritten in place, so repeated calls do not pile up entries. One
    // that is not a cMIDataBlock is left as it is. The copy writes four floats, the size with
    // which the entry is created here.
    const int32_t found = info.FindData(kHighlightEntry);
    if (found < 0)
    {
        info.AddData(new cMIDataBlock(kHighlightEntry, sizeof payload, payload));
        return;
    }
    auto* block = dynamic_cast<cMIDataBlock*>(info.GetEntries()[size_t(found)]);
    if (block)
        std::memcpy(block->Bytes(), payload, sizeof payload);
}

cMaterialInfo* EditorPartMaterialInfo(const cEditorRigblock& part)
{
    auto* editorWorld = dynamic_cast<cEditorModelWorld*>(part.mpModelWorld);
    cModelWorld* world = editorWorld ? editorWorld->GetWorld() : nullptr;
    const ModelHandle handle = world && part.mpModelInstance ? editorWorld->GetModelOf(part.mpModelInstance) : kNoModel;
    if (!world || handle == kNoModel)
        return nullptr;
    // An override that is already there is reused, so a new material is made just for the first
    // request on a model.
    if (cMaterialInfo* info = world->GetMaterialOverride(handle, -1))
        return info;
    auto* info = new cMaterialInfo;
    info->AddRef();
    world->SetMaterialOverride(handle, info, -1);
    // Compared before the local reference is released, because that release destroys the material
    // if the world did not take it. The pointer returned is borrowed: the world's reference keeps
    // it alive, and the caller must not release it.
    const bool kept = world->GetMaterialOverride(handle, -1) == info;
    info->Release();
    return kept ? info : nullptr;
}

std::string EditorBackdropLevelName(const cPropertyList* editorProperties)
{
    std::string name;
    // An empty name counts as missing, so the default level is used for both.
    if (cPropertyList::GetString8(editorProperties, kBackdropLevelProperty, name) && !name.empty())
        return name;
    return kDefaultBackdropLevel;
}
