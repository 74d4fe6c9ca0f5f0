// The game's editor mode as its editor screen asks it: the screen's questions and requests
// answered from the mode itself (its model, state, undo history, camera, input handlers,
// model types, save and leave operations). The creation keys and the drop of another creation
// belong to the content-sharing keys, which this mode does not keep: those questions get the
// answers of a mode without them (nothing to compare, nothing loaded by key).

#include "editor/mode/game/GameEditorScreen.h"

#include "editor/mode/game/AppModeEditor.h"
#include "editor/model/EditorModel.h"
#include "editor/tools/EditorCamera.h"
#include "editor/tools/EditorTool.h"

#include <cmath>
#include <limits>

namespace {

// The whole pointer coordinates the mode's handlers take; a value that is no number or lies
// outside the 32-bit range counts as 0.
int32_t PointerCoordinate(float value)
{
    if (!std::isfinite(value) || value < float(std::numeric_limits<int32_t>::min()) ||
        value >= float(std::numeric_limits<int32_t>::max()))
        return 0;
    return int32_t(value);
}

uint32_t PointerWord(float value)
{
    if (!std::isfinite(value) || value < 0.0f || value >= 4294967296.0f)
        return 0;
    return uint32_t(value);
}

} // namespace

bool cGameEditorScreenSource::HasBakedCreature()
{
    const cEditorModel* model = mMode.GetModel();
    return model && !model->GetRigblocks().empty();
}

cPaletteTabs* cGameEditorScreenSource::GetPaletteTabs(int32_t index)
{
    return mMode.GetPaletteTabs(index);
}

bool cGameEditorScreenSource::HasCameraController()
{
    return mMode.GetEditorCamera() != nullptr;
}

void cGameEditorScreenSource::ZoomCamera(float step)
{
    if (cEditorCamera* camera = mMode.GetEditorCamera())
        camera->Zoom(step);
}

void cGameEditorScreenSource::TurnCamera(float step)
{
    if (cEditorCamera* camera = mMode.GetEditorCamera())
        camera->Turn(step);
}

// The values of a pointer message: x, y and the message's value (the modifiers of a press,
// release or move, the wheel's delta).
bool cGameEditorScreenSource::OnButtonDown(const float values[3])
{
    return mMode.OnMouseDown(uint32_t(kEditorButtonLeft), PointerCoordinate(values[0]), PointerCoordinate(values[1]),
                             PointerWord(values[2]));
}

bool cGameEditorScreenSource::OnButtonUp(const float values[3])
{
    return mMode.OnMouseUp(uint32_t(kEditorButtonLeft), PointerCoordinate(values[0]), PointerCoordinate(values[1]),
                           PointerWord(values[2]));
}

void cGameEditorScreenSource::OnPointerMoved(const float values[3])
{
    mMode.OnMouseMove(PointerCoordinate(values[0]), PointerCoordinate(values[1]), PointerWord(values[2]));
}

void cGameEditorScreenSource::OnWheel(uint32_t button, const float values[3])
{
    mMode.OnMouseWheel(PointerCoordinate(values[2]), PointerCoordinate(values[0]), PointerCoordinate(values[1]),
                       button);
}

// The types offered are the configuration's accepted model types; without that list only the
// edited model's own type.
int32_t cGameEditorScreenSource::GetModelTypeCount()
{
    const size_t count = mMode.GetSettings().mAcceptedModelTypes.size();
    return count == 0 ? 1 : int32_t(count);
}

uint32_t cGameEditorScreenSource::GetModelTypeId(int32_t index)
{
    const auto& types = mMode.GetSettings().mAcceptedModelTypes;
    if (types.empty())
        return index == 0 ? GetModelType() : 0;
    return index >= 0 && size_t(index) < types.size() ? types[size_t(index)] : 0;
}

uint32_t cGameEditorScreenSource::GetModelType()
{
    const cEditorModel* model = mMode.GetModel();
    return model ? model->mModelType : 0;
}

void cGameEditorScreenSource::SetModelType(uint32_t type)
{
    if (cEditorModel* model = mMode.GetModel())
        model->mModelType = type;
}

// 0 to 2 unsaved (valid, not playable, not valid), 3 and 4 saved, 5 over the budget.
int32_t cGameEditorScreenSource::GetState()
{
    return mMode.CheckModel();
}

void cGameEditorScreenSource::ResetTool(int32_t value)
{
    (void)value;
    mMode.ReleaseCurrentTool();
}

bool cGameEditorScreenSource::GetNoPromptFlag()
{
    // The mode has no setting that turns the save prompt off.
    return false;
}

sEditorCreationKey cGameEditorScreenSource::GetCurrentKey()
{
    return {};
}

void cGameEditorScreenSource::RunPendingUIAnimation()
{
    mMode.ResetCursorAnimation();
}

// Way 0 saves first (value: the after-save action), 1 hands back the last save's record, 2 the
// creature information's.
void cGameEditorScreenSource::Leave(int32_t way, int32_t value, bool modified)
{
    mMode.RequestSave(way, value, modified);
}

void cGameEditorScreenSource::Confirm(bool modified, int32_t value)
{
    mMode.SaveCreature(modified, value);
}

int32_t cGameEditorScreenSource::CompareWithSecondKey(const sEditorCreationKey& key)
{
    (void)key;
    return 28;
}

void cGameEditorScreenSource::ActivateKeyHint(int32_t code)
{
    (void)code;
}

void cGameEditorScreenSource::TestStoredKey(const sEditorCreationKey& key, bool& a, bool& b)
{
    (void)key;
    a = b = false;
}

bool cGameEditorScreenSource::IsCreation(const Zo::ResourceKey& key)
{
    uint32_t modelType = 0;
    const uint32_t masks[4] = {};
    return mMode.ReadModelResource(key, modelType, masks, nullptr);
}

void cGameEditorScreenSource::ActivateComparisonHint() {}

void cGameEditorScreenSource::RunModelExport()
{
    mMode.ExportColladaFile(false);
}

uint32_t cGameEditorScreenSource::GetFlagWord()
{
    return 0;
}

void cGameEditorScreenSource::RefreshFromScreen() {}

bool cGameEditorScreenSource::TestDroppedCreationKey(const Zo::ResourceKey& key)
{
    (void)key;
    return false;
}

uint32_t cGameEditorScreenSource::GetCreationModelType(const Zo::ResourceKey& key)
{
    uint32_t modelType = 0;
    const uint32_t masks[4] = {};
    if (!mMode.ReadModelResource(key, modelType, masks, nullptr))
        return 0;
    return modelType;
}

bool cGameEditorScreenSource::AllowsLoadingCreation(const Zo::ResourceKey& key)
{
    (void)key;
    return false;
}

bool cGameEditorScreenSource::AcceptsLoading()
{
    return false;
}

void cGameEditorScreenSource::LoadCreation(uint32_t modelKind, const Zo::ResourceKey& key)
{
    (void)modelKind;
    uint32_t masks[4] = {};
    mMode.ValidationMasks(masks);
    mMode.LoadModel(key, masks, true);
}

void cGameEditorScreenSource::LoadWithReferenceKey(const Zo::ResourceKey& key)
{
    (void)key;
}

// The two action buttons step the undo history back (with its message, keeping the redo step)
// and forward.
void cGameEditorScreenSource::OnActionButton1(int32_t a, int32_t b)
{
    mMode.Undo(a != 0, b != 0);
}

void cGameEditorScreenSource::OnActionButton2()
{
    mMode.Redo();
}
