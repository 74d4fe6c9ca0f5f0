// The view of each sub-mode (camera framing and the model's render layer), the interaction the
// pointer holds on the model, the cursor of the pointer's state and the preview sub-mode's sound.

#include "editor/mode/AppModeEditorBase.h"
#include "editor/mode/IEditorGraphics.h"
#include "editor/mode/IEditorHeldInteraction.h"
#include "editor/mode/IEditorSaveServices.h"

#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/tools/EditorCamera.h"

#include "app/kernel/PropertyList.h"
#include "app/kernel/assets/ICursorManager.h"
#include "app/kernel/NeighbourServices.h"
#include "audio/game/ISoundSystem.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"

namespace {

// The model's render layer outside the preview, drawn as the pass of value 2.
constexpr uint32_t kModelLayer = 29;
constexpr uint32_t kModelLayerValue = 2;
// The preview sound of a part's data and its weight.
constexpr uint32_t kPartPreviewSound = 0x046D0560u;
constexpr uint32_t kPartPreviewSoundWeight = 0x046D0572u;
// Cursors: the wait cursor, the plain one, the paint ones, and those that other owners show
// (the busy cursor and the fading gesture cursors), which are left alone.
constexpr uint32_t kCursorWait = 0x1003u;
constexpr uint32_t kCursorPlain = 0x1002u;
constexpr uint32_t kCursorPaintAlt = 0x1010u;
constexpr uint32_t kCursorPaint = 0x100Fu;
constexpr uint32_t kCursorBusy = 0x1001u;
constexpr uint32_t kCursorOwnFirst = 0x1012u;
constexpr uint32_t kCursorOwnLast = 0x101Au;

} // namespace

void cAppModeEditorBase::ApplySubModeView()
{
    const bool build = IsBuildMode(mSubMode);
    if (cEditorCamera* camera = GetEditorCamera())
    {
        if (build)
            camera->UseOffsetSet(false);
        else if (IsPaintMode(mSubMode))
            camera->UseOffsetSet(true);
        else if (mSubMode == 2)
            camera->ApplyZoomOffset();
    }
    // The scene's backdrop and the main world's collision masks of the sub-mode come with the
    // scene object and the model world's collision filter, which this program does not have.
    if (mbNoRender)
        return;
    IEditorGraphics* graphics = Graphics();
    if (!graphics)
        return;
    IRenderLayer* hook = GetRenderHook();
    IRenderLayer* there = graphics->GetLayer(kModelLayer);
    if (build && !mbPreviewBuilt)
    {
        if (there == hook)
            return;
        KeepDisplacedLayer(*graphics, kModelLayer);
        graphics->SetLayer(hook, kModelLayer, kModelLayerValue);
    }
    else if (there == hook)
        graphics->RemoveLayer(kModelLayer);
}

void cAppModeEditorBase::EndGrab()
{
    IEditorHeldInteraction* held = mpHeldInteraction;
    if (!held)
        return;
    mpHeldInteraction = nullptr;
    held->End(0);
    held->Release();
}

void cAppModeEditorBase::SetHeldInteraction(IEditorHeldInteraction* held)
{
    if (held == mpHeldInteraction)
        return;
    if (held)
        held->AddRef();
    EndGrab();
    mpHeldInteraction = held;
}

ICursorManager* cAppModeEditorBase::GetCursors() const
{
    return GetCursorManagerInterface();
}

void cAppModeEditorBase::UpdateCursor()
{
    // The busy and the gesture cursors stay, and so does the stale byte of a gesture's cursor.
    ICursorManager* cursors = GetCursors();
    if (!cursors)
        return;
    const uint32_t current = cursors->GetActiveCursorID();
    if (current == kCursorBusy || (current >= kCursorOwnFirst && current <= kCursorOwnLast))
        return;
    bool dragging = false;
    if (GetScreenDragState(dragging))
    {
        uint32_t wanted = kCursorWait;
        if (dragging)
        {
            if (HasMouseCapture())
                wanted = kCursorPlain;
            else if (mCursorFlags & 0x10u)
                wanted = kCursorPaintAlt;
            else if (mCursorFlags & 0x1u)
                wanted = kCursorPaint;
            else
                wanted = mpSaveServices && mpSaveServices->IsBaking(EditorBakeSet::kLive) ? kCursorWait : kCursorPlain;
        }
        if (wanted != current)
            cursors->SetActiveCursor(wanted);
    }
    mbCursorStale = 0;
}

uint32_t cAppModeEditorBase::StartPreviewVoice(uint32_t soundId)
{
    ISoundSystem* sound = gNeighbourServices.mSoundSystem;
    const uint32_t voice = sound ? sound->NewVoice() : 0;
    if (voice != 0)
        sound->StartSoundOnVoice(soundId, voice);
    return voice;
}

void cAppModeEditorBase::StopPreviewVoice(uint32_t voice)
{
    if (ISoundSystem* sound = gNeighbourServices.mSoundSystem)
        sound->StopVoice(voice, 0);
}

void cAppModeEditorBase::UpdatePreviewSound()
{
    const bool preview = mSubMode == 2;
    uint32_t wanted = 0;
    if (preview && mpModel)
    {
        float best = 0;
        bool found = false;
        for (const cEditorRigblock* part : mpModel->GetRigblocks())
        {
            if (!part || !part->GetParent())
                continue;
            uint32_t soundId = 0;
            float weight = 0;
            if (!cPropertyList::GetUInt32(part->mpPropList, kPartPreviewSound, soundId) ||
                !cPropertyList::GetFloat(part->mpPropList, kPartPreviewSoundWeight, weight))
                continue;
            // A part whose scale cannot change weighs by its scale alone.
            const float range = part->mMaxScale - part->mMinScale;
            const float score = (range > 0 ? part->mScale / range : part->mScale) * weight;
            if (!found || score > best)
            {
                best = score;
                wanted = soundId;
                found = true;
            }
        }
    }
    if (mPreviewVoice != 0 && (!preview || wanted != mPreviewSoundId))
    {
        StopPreviewVoice(mPreviewVoice);
        mPreviewVoice = 0;
        mPreviewSoundId = 0;
    }
    if (mPreviewVoice == 0 && wanted != 0)
    {
        mPreviewVoice = StartPreviewVoice(wanted);
        mPreviewSoundId = mPreviewVoice != 0 ? wanted : 0;
    }
}
