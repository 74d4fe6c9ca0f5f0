// Hover, selection and the choice of tool: the part references of the pointer, the handle a
// press picked, the tool the chooser makes for a press, hints, and the mode's pointer moves.

#include "editor/mode/AppModeEditorBase.h"
#include "graphics/world/IViewer.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include "editor/model/EditorModel.h"
#include "editor/model/handles/EditorAxisHandle.h"
#include "editor/model/handles/EditorPartHandle.h"
#include "editor/model/placement/ModelPartOperations.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/mode/DeformSliderHandle.h"
#include "editor/mode/EditorToolOperations.h"
#include "editor/mode/LiveSkinSurface.h"
#include "editor/mode/PartRotationHandle.h"
#include "editor/model/handles/EditorDeformHandle.h"
#include "editor/model/placement/HandleOcclusion.h"
#include "editor/tools/AimPartTool.h"
#include "editor/tools/EditorPointerRay.h"
#include "editor/tools/EditorSounds.h"
#include "editor/tools/FreeMovePartTool.h"
#include "editor/tools/MovePartTool.h"
#include "editor/tools/PartDragTool.h"
#include "editor/tools/PlacePartTool.h"
#include "editor/tools/RotatePartTool.h"
#include "editor/tools/SkinPartTool.h"
#include "editor/tools/SlidePartTool.h"
#include "editor/tools/SliderHandleTool.h"
#include "editor/tools/SurfaceDragTool.h"
#include "editor/tools/EditorTool.h"
#include "editor/tools/NullTool.h"
#include "editor/tools/spine/MoveCreatureTool.h"
#include "editor/tools/spine/SpineDragTool.h"
#include "editor/tools/spine/SpineEndHandle.h"
#include "editor/tools/spine/SpinePhysicsWorld.h"

#include "app/kernel/AppLog.h"
#include "app/script/modes/AppModeManager.h"

#include <algorithm>
#include <cmath>

namespace {

namespace K = EditorToolKinds;
namespace H = EditorHandleKinds;

constexpr uint32_t kSoundHover = 0xBB58117Eu;
constexpr uint32_t kSoundRollover = 0xE5469985u;
constexpr uint32_t kSoundHandle = 0xD2CFE2ADu;
constexpr float kStillClickPixels = 3.0f;

} // namespace

void cAppModeEditorBase::PlaySound(uint32_t soundId)
{
    PlayEditorSound(soundId);
}

void cAppModeEditorBase::SetCurrentPart(cEditorRigblock* part)
{
    zostl::IntrusivePtrAssign(mpCurrentPart, part);
}

void cAppModeEditorBase::ReleaseCurrentTool()
{
    if (!mpCurrentTool)
        return;
    cEditorTool* tool = mpCurrentTool;
    mpCurrentTool = nullptr;
    tool->End();
    tool->Release();
    mToolParts.clear();
}

void cAppModeEditorBase::ClearPointerState()
{
    ReleaseCurrentTool();
    EndGrab();
    zostl::IntrusivePtrReset(mpHoverPart);
    zostl::IntrusivePtrReset(mpPickedHandle);
    zostl::IntrusivePtrReset(mpPreviousPickedHandle);
    zostl::IntrusivePtrReset(mpSelectedPart);
    zostl::IntrusivePtrReset(mpPreviousSelectedPart);
    zostl::IntrusivePtrReset(mpRolloverPart);
    zostl::IntrusivePtrReset(mpCurrentPart);
    zostl::IntrusivePtrReset(mpWheelPart);
    zostl::IntrusivePtrReset(mpWheelHandle);
    mbWheelGesture = 0;
    mHeldButton = 0;
    mbHoverExists = 0;
    for (cEditorRigblock* part : mHighlightedParts)
        part->Release();
    mHighlightedParts.clear();
}

cEditorToolOperations* cAppModeEditorBase::ToolOperations()
{
    if (!mpToolOperations)
        mpToolOperations = std::make_shared<cEditorToolOperations>([this] { return GetLiveSkins(); });
    return mpToolOperations.get();
}

cEditorTool* cAppModeEditorBase::MakeTool(const cEditorToolRequest& request)
{
    // The tools live no longer than the mode that made them.
    EditorPointerRay ray = [this](float x, float y, float origin[3], float direction[3]) {
        float end[3];
        if (!GetPickRay(x, y, origin, end))
            return false;
        float length = 0;
        for (int i = 0; i < 3; ++i)
        {
            direction[i] = end[i] - origin[i];
            length += direction[i] * direction[i];
        }
        length = std::sqrt(length);
        if (length <= 0)
            return false;
        for (int i = 0; i < 3; ++i)
            direction[i] /= length;
        return true;
    };
    cEditorToolOperations* operations = ToolOperations();
    cEditorRigblock* part = request.mpPart;
    const float x = request.mX, y = request.mY, z = request.mZ;

    cEditorTool* tool = nullptr;
    switch (request.mKind)
    {
    case K::kNull:
        tool = new cNullTool;
        break;
    case K::kMoveCreature:
        if (mpModel)
        {
            auto* move = new cMoveCreatureTool;
            move->Setup(mpModel, mpSpinePhysics, ray);
            tool = move;
        }
        break;
    case K::kMovePart:
        if (part)
        {
            auto* move = new cMovePartTool(operations, ray);
            move->Setup(part, x, y, z, request.mByteA != 0);
            tool = move;
        }
        break;
    case K::kSlide:
        // Carries the part (or every root part) through a plane facing the camera.
        if (part)
        {
            auto* move = new cFreeMovePartTool(operations, ray);
            move->Setup(part, x, y, z, request.mByteA != 0, request.mByteB != 0);
            tool = move;
        }
        break;
    case K::kFreeMove:
        // Slides the part level, or only up and down.
        if (part)
        {
            auto* slide = new cSlidePartTool(operations, ray);
            slide->Setup(part, x, y, z, request.mByteA != 0);
            tool = slide;
        }
        break;
    case K::kAim:
        if (part)
        {
            auto* aim = new cAimPartTool(operations, ray);
            aim->Setup(part, x, y, z);
            tool = aim;
        }
        break;
    case K::kPlace:
        if (part)
        {
            auto* place = new cPlacePartTool(operations, ray, EditorScreenProjection{}, mpWindows);
            place->Setup(part, x, y, z, nullptr, request.mByteA != 0);
            tool = place;
        }
        break;
    case K::kSkinPart:
        if (part)
        {
            cLiveSkinSurface* surface = cLiveSkinSurface::Make(GetLiveSkins());
            auto* skin = new cSkinPartTool(operations, ray);
            skin->Setup(part, x, y, z, surface, request.mByteA != 0, request.mByteB != 0);
            if (surface)
                surface->Release(); // the tool holds its own
            tool = skin;
        }
        break;
    case K::kUiPartDrag:
        if (part)
        {
            auto* drag = new cSurfaceDragTool(operations, ray);
            drag->SetUp(part, x, y, z);
            tool = drag;
        }
        break;
    case K::kPartDrag:
        // A limb part (or an aim handle's part) dragged through its chain; the drag plane turns
        // with the main viewer's up vector.
        if (part || request.mpHandle)
        {
            auto* drag = new cPartDragTool(operations, ray, [this](float up[3]) {
                IViewer* viewer = mpModeManager ? mpModeManager->GetViewer() : nullptr;
                if (!viewer)
                    return false;
                float eye[3], forward[3], right[3];
                viewer->GetAxes(eye, forward, up, right);
                return true;
            });
            drag->Setup(request.mpHandle, part, nullptr, x, y, z, GetModifierWord());
            tool = drag;
        }
        break;
    case K::kSlider:
        // A deform knob slides its channel's weight.
        if (request.mpHandle && request.mpHandle->GetTypeId() == cEditorPartHandle::kDeformHandleTypeId)
            if (cDeformSliderHandle* slider =
                    cDeformSliderHandle::Make(static_cast<cEditorDeformHandle*>(request.mpHandle)))
            {
                auto* slide = new cSliderHandleTool(operations, ray);
                slide->Setup(slider, x, y, z);
                slider->Release(); // the tool holds its own
                tool = slide;
            }
        break;
    case K::kRotate:
        // An axis handle turns the part about its ring, the direction handle as a ball.
        if (cPartRotationHandle* rotation = cPartRotationHandle::Make(request.mpHandle))
        {
            auto* rotate = new cRotatePartTool(operations, ray);
            rotate->Setup(rotation, x, y, z, request.mHit[0], request.mHit[1], request.mHit[2]);
            rotation->Release(); // the tool holds its own
            tool = rotate;
        }
        break;
    case K::kSpineDrag:
        // An end handle of the spine bends the spine, and pulled out or pushed in it adds or
        // takes away a vertebra at its end. The live skins are no baked set the tool can cast
        // against, so a limb in the way is neither highlighted nor snapped back onto the skin.
        // The grab offset is the handle's own place minus the point pressed, so that the press
        // itself puts the drag point on the handle and changes nothing.
        if (part && mpSpinePhysics && request.mpHandle && request.mpHandle->GetTypeId() == cSpineEndHandle::kKindId)
        {
            float at[3];
            static_cast<const cSpineEndHandle*>(request.mpHandle)->GetWorldPosition(at);
            auto* drag = new cSpineDragTool;
            drag->Setup(part, at[0] - request.mHit[0], at[1] - request.mHit[1], at[2] - request.mHit[2],
                        mpSpinePhysics, nullptr, mpBudget, ray);
            tool = drag;
        }
        break;
    default:
        break;
    }
    if (!tool)
    {
        // The spine handles have no model counterpart the tools can drive yet.
        if (!mbToolMakerLogged)
            AppLog("editor: no tool for the spine presses yet; they go on without a tool");
        mbToolMakerLogged = true;
        return nullptr;
    }
    tool->AddRef();
    return tool;
}

bool cAppModeEditorBase::CanMirror() const
{
    if (!mpModel || !mpModel->GetMirrorEdits())
        return false;
    if (!mbAsymmetricPress)
        return true;
    return !(mpCurrentPart && mpCurrentPart->HasFlag(1));
}

cEditorRigblock* cAppModeEditorBase::GetActivePart() const
{
    cEditorRigblock* part = mpHoverPart;
    if (!part && mpPickedHandle)
    {
        cEditorRigblock* owner = mpPickedHandle->GetPart();
        if (owner && CastToPartHandle(owner->mpSizeHandle) == mpPickedHandle)
            part = owner;
    }
    return part && part->HasFlag(7) ? nullptr : part;
}

void cAppModeEditorBase::ShowHint(int32_t kind)
{
    mHintKind = kind;
    if (kind == 0)
        mCursorFlags |= 0x60;
    else if (kind == 1)
        mCursorFlags = (mCursorFlags & ~0x40u) | 0x20u;
    else if (kind == 2)
        mCursorFlags = (mCursorFlags & ~0x20u) | 0x40u;
}

void cAppModeEditorBase::DropDeadReferences()
{
    if (mpHoverPart && mpHoverPart->HasFlag(1))
        SetHoverPart(nullptr, -1);
    if (mpPickedHandle && (!mpPickedHandle->GetPart() || mpPickedHandle->GetPart()->HasFlag(1)))
        SetPickedHandle(nullptr, true);
}

void cAppModeEditorBase::SetHoverPart(cEditorRigblock* part, int32_t side)
{
    if (part == mpHoverPart && (!part || side == mHoverSide[0]))
        return;
    mHoverSide[0] = mHoverSide[1] = side;
    if (part != mpHoverPart)
    {
        if (mpHoverPart)
            mpHoverPart->SetHoveredTree(false, false);
        if (!part)
            zostl::IntrusivePtrReset(mpHoverPart);
        else if (!part->HasFlag(1))
        {
            zostl::IntrusivePtrAssign(mpHoverPart, part);
            const bool highlight = IsPaintMode(mSubMode) ? mbPaintPaletteShown != 0
                                                         : !(part->HasFlag(10) && part->HasFlag(11));
            if (highlight)
            {
                PlaySound(kSoundHover);
                part->SetHoveredTree(true, false);
                LogShownKnobs(*part);
                if (IsPaintMode(mSubMode) && mpModel)
                {
                    const auto& parts = mpModel->GetRigblocks();
                    AppLog("editor: the pointer is over part %d to paint it",
                           int32_t(std::find(parts.begin(), parts.end(), part) - parts.begin()));
                }
            }
        }
    }
    mbHoverExists = mpHoverPart ? 1 : 0;
}

// Where the hovered part's deform knobs show: the knob's point on its segment at its weight,
// through the main viewer onto the window (a knob without a model shows nowhere).
void cAppModeEditorBase::LogShownKnobs(const cEditorRigblock& part) const
{
    for (int32_t i = 0; i < part.GetDeformHandleCount(); ++i)
    {
        const cEditorDeformHandle* knob = part.GetDeformHandle(i);
        if (!knob)
            continue;
        if (!knob->GetModelA())
        {
            AppLog("editor: handle %d (channel %08x) of part %08x has no knob to show", i, knob->mSpec.mChannelId,
                   part.mBlockInstanceId);
            continue;
        }
        float point[3], end[3], x = 0, y = 0, endX = 0, endY = 0;
        knob->GetPointAt(-1.0f, point);
        knob->GetPointAt(1.0f, end);
        if (ProjectToScreen(point, x, y) && ProjectToScreen(end, endX, endY))
            AppLog("editor: handle %d (channel %08x) of part %08x shown at (%.2f, %.2f, %.2f), on the window at "
                   "(%.0f, %.0f), weight %.3f; its weight-1 end at (%.0f, %.0f)",
                   i, knob->mSpec.mChannelId, part.mBlockInstanceId, point[0], point[1], point[2], x, y, knob->mWeight,
                   endX, endY);
    }
}

void cAppModeEditorBase::SetPickedHandle(cEditorPartHandle* handle, bool silent)
{
    (void)silent;
    if (!handle && !mbHandleChanged)
        mbHandleChanged = 1;
    if (handle == mpPickedHandle && (!handle || !handle->GetPart()))
        return;
    if (mpPreviousPickedHandle && mpPreviousPickedHandle != handle)
    {
        mbHandleChanged = 1;
        zostl::IntrusivePtrReset(mpPreviousPickedHandle);
    }
    if (handle == mpPickedHandle)
        return;
    if (handle && handle->GetPart() && handle->GetPart()->HasFlag(11))
        mbHandleChanged = 0;
    if (mpPickedHandle)
    {
        mpPickedHandle->SetState(cEditorPartHandle::kStateFlashed, true);
        if (mbSliderHandleActive && mpPickedHandle->GetTypeId() == H::kSlider)
        {
            if (cEditorRigblock* owner = mpPickedHandle->GetPart())
            {
                const int32_t index = owner->IndexOfDeformHandle(mpPickedHandle);
                if (index >= 0)
                    owner->ResetHandle(uint32_t(index), true);
            }
            mbSliderHandleActive = 0;
        }
    }
    zostl::IntrusivePtrAssign(mpPickedHandle, handle);
    if (!handle)
        return;
    PlaySound(kSoundHandle);
    SetHoverPart(nullptr, -1);
    handle->SetState(0, true);
    // Where a spine end handle picked under the pointer shows on the window.
    if (handle->GetTypeId() == H::kSpine && mpSpinePhysics)
    {
        float at[3], shownX = 0, shownY = 0;
        static_cast<const cSpineEndHandle*>(handle)->GetWorldPosition(at);
        if (ProjectToScreen(at, shownX, shownY))
            AppLog("editor: the spine's %s end handle picked, shown at (%.0f, %.0f) on the window",
                   handle->GetPart() == mpSpinePhysics->GetHead() ? "head" : "tail", shownX, shownY);
    }
    // Where a rotation ring picked under the pointer turns its part: the part's place on the window.
    if (cEditorRigblock* owner = handle->GetPart(); owner && handle->GetTypeId() == H::kRotationRing)
    {
        float shownX = 0, shownY = 0;
        if (ProjectToScreen(owner->mPosition, shownX, shownY))
            AppLog("editor: ring %08x of part %08x picked, round (%.0f, %.0f) on the window",
                   static_cast<const cEditorAxisHandle*>(handle)->mWhichAxis, owner->mBlockInstanceId, shownX, shownY);
    }
    if (cEditorRigblock* owner = handle->GetPart(); owner && handle->GetTypeId() == H::kSlider)
    {
        const auto* knob = static_cast<const cEditorDeformHandle*>(handle);
        AppLog("editor: handle %d (channel %08x) of part %08x picked at weight %.3f",
               owner->IndexOfDeformHandle(handle), knob->mSpec.mChannelId, owner->mBlockInstanceId, knob->mWeight);
    }
    // A slider handle picked anew is held in its active state: the weight it had is kept as
    // the part's base, which it goes back to when it is let go without a drag.
    if (handle->GetTypeId() == H::kSlider && mbHandleChanged)
    {
        if (cEditorRigblock* owner = handle->GetPart())
            owner->StartWobble(owner->IndexOfDeformHandle(handle));
        mbSliderHandleActive = 1;
    }
}

void cAppModeEditorBase::SetSelectedPart(cEditorRigblock* part, bool redraw)
{
    (void)redraw;
    if (part)
    {
        mbHighlightFlagB = 0;
        if (mbHighlightFlagA)
        {
            EndGrab();
            mbHighlightFlagA = 0;
        }
        if (!mbPartsLocked)
            part->HideHandles(nullptr, false);
    }
    if (part == mpSelectedPart)
    {
        if (part)
            part->RevealHandles();
        return;
    }
    if (mpSelectedPart && !mpSelectedPart->HasFlag(1))
    {
        if (mpPickedHandle && mpPickedHandle->GetPart() == mpSelectedPart)
            SetPickedHandle(nullptr, true);
        mpSelectedPart->SetSelectedTree(false);
    }
    if (!part)
    {
        zostl::IntrusivePtrReset(mpSelectedPart);
        return;
    }
    if (part->HasFlag(10) && part->SelfOrAncestorHasFlags())
        return;
    zostl::IntrusivePtrAssign(mpSelectedPart, part);
    part->SetSelectedTree(true);
    if (part != mpPreviousSelectedPart)
        part->RevealHandles();
}

void cAppModeEditorBase::SetRolloverPart(cEditorRigblock* part, bool force)
{
    if (part)
    {
        PlaySound(kSoundRollover);
        force = false;
    }
    else if (force)
        PlaySound(kSoundRollover);
    zostl::IntrusivePtrAssign(mpRolloverPart, part);
    mbRolloverForced = force ? 1 : 0;
    zostl::IntrusivePtrAssign(mpPreviousSelectedPart, mpSelectedPart);
}

void cAppModeEditorBase::ChooseTool(int32_t event, uint32_t flags, const float point[3], const cEditorPickRecord& hit,
                                    bool option, cEditorPartHandle* handle)
{
    cEditorRigblock* part = mpCurrentPart;
    const uint8_t asymmetricOrOption = (mbAsymmetricPress || option) ? 1 : 0;
    auto request = [&](uint32_t kind, cEditorRigblock* target, cEditorPartHandle* withHandle) {
        cEditorToolRequest made;
        made.mKind = kind;
        made.mpPart = target;
        made.mpHandle = withHandle;
        made.mX = point[0];
        made.mY = point[1];
        made.mZ = point[2];
        for (int i = 0; i < 3; ++i)
            made.mHit[i] = hit.mPoint[i];
        made.mFlags = flags;
        return made;
    };
    auto make = [&](const cEditorToolRequest& made, int32_t usageFlag) {
        ReleaseCurrentTool();
        mpCurrentTool = MakeTool(made);
        if (usageFlag >= 0)
            SetUsageFlag(uint32_t(usageFlag), 1);
    };
    auto prepare = [&](cEditorRigblock* rollover, bool force, bool deselect) {
        SetRolloverPart(rollover, force);
        if (deselect)
            SetSelectedPart(nullptr, true);
    };

    // Limb parts go to the part-drag tool or to nothing.
    if (IsToolEnabled(K::kPartDrag) && part && part->HasFlag(11))
    {
        if (part->mpSizeHandle && IsInLimb(part))
        {
            prepare(nullptr, false, true);
            make(request(K::kPartDrag, part, handle), -1);
        }
        return;
    }
    // Only presses start a gesture.
    if (event != kEditorButtonLeft)
        return;
    // Copy and free-move presses.
    if (flags & 0x1)
    {
        prepare(part, false, true);
        if (part)
        {
            if (IsToolEnabled(K::kFreeMove))
                make(request(K::kFreeMove, part, nullptr), 15);
            else if (IsToolEnabled(K::kSlide) && !mbCopyPress)
            {
                cEditorToolRequest made = request(K::kSlide, part, nullptr);
                made.mByteA = 1;
                make(made, 17);
            }
        }
    }
    if (!mpCurrentTool && (flags & 0x2) && part && IsToolEnabled(K::kFreeMove))
    {
        prepare(part, false, true);
        cEditorToolRequest made = request(K::kFreeMove, part, nullptr);
        made.mByteA = 1;
        make(made, 16);
    }
    if (mpCurrentTool)
        return;
    // Presses on the skin with no part, and on spine parts.
    if (IsToolEnabled(K::kMoveCreature) && !part && hit.mbSkin)
    {
        prepare(nullptr, true, true);
        make(request(K::kMoveCreature, nullptr, nullptr), 8);
    }
    // The press of a part just made from the palette (the asymmetric press) goes to a tool that
    // places it, a body part too: the tools for presses on the body place nothing, and a part
    // left unplaced goes at the release of the next gesture.
    // A press on a spine end handle is the handle's, not its vertebra's.
    const bool bodyPress = part && !hit.mpHandle && part->HasFlag(7) && !mbAsymmetricPress;
    if (IsToolEnabled(K::kNull) && ((!part && hit.mbSkin) || bodyPress))
    {
        prepare(nullptr, true, true);
        make(request(K::kNull, nullptr, nullptr), -1);
        return;
    }
    // A press on a part.
    if (!hit.mpHandle && part)
    {
        if (IsToolEnabled(K::kSpinePhysicsDrag) && bodyPress)
        {
            prepare(nullptr, true, true);
            make(request(K::kSpinePhysicsDrag, part, nullptr), 10);
            return;
        }
        prepare(part, false, true);
        if (IsToolEnabled(K::kPlace) && part->HasFlag(0) && !part->HasFlag(44))
        {
            cEditorToolRequest made = request(K::kPlace, part, nullptr);
            made.mByteA = (!mbAsymmetricPress && part->HasFlag(41)) ? 1 : 0;
            make(made, -1);
        }
        else if (IsToolEnabled(K::kSkinPart) && part->HasFlag(0))
        {
            cEditorToolRequest made = request(K::kSkinPart, part, nullptr);
            made.mByteA = mSettings.mbBakeTexturesOnSave ? 1 : 0;
            made.mByteB = mbAsymmetricPress ? 0 : 1;
            make(made, -1);
        }
        else if (IsToolEnabled(K::kUiPartDrag))
            make(request(K::kUiPartDrag, part, nullptr), -1);
        else if (IsToolEnabled(K::kMovePart))
        {
            cEditorToolRequest made = request(K::kMovePart, part, nullptr);
            made.mByteA = asymmetricOrOption;
            make(made, -1);
        }
        else if (IsToolEnabled(K::kSlide))
        {
            cEditorToolRequest made = request(K::kSlide, part, nullptr);
            made.mByteB = asymmetricOrOption;
            make(made, -1);
        }
        return;
    }
    // A press on a handle.
    if (!handle || !hit.mpHandle)
        return;
    handle->AddRef();
    zostl::IntrusivePtrAssign(mpPreviousPickedHandle, mpPickedHandle);
    mbHandleChanged = 0;
    SetPickedHandle(nullptr, false);
    SetCurrentPart(handle->GetPart());
    cEditorRigblock* handlePart = mpCurrentPart;
    const uint32_t kind = handle->GetTypeId();
    if (IsToolEnabled(K::kPartDrag) && kind == H::kAim && !mbAsymmetricPress)
    {
        prepare(nullptr, false, true);
        make(request(K::kPartDrag, nullptr, handle), -1);
    }
    else if (IsToolEnabled(K::kAim) && kind == H::kAim && !mbAsymmetricPress)
    {
        prepare(nullptr, false, false);
        cEditorRigblock* parent = handlePart ? handlePart->GetParent() : nullptr;
        if (parent && parent->HasFlag(11))
            make(request(K::kAim, parent, nullptr), -1);
    }
    else if (IsToolEnabled(K::kSlider) && kind == H::kSlider)
    {
        prepare(handlePart, false, false);
        make(request(K::kSlider, handlePart, handle), 3);
    }
    else if (IsToolEnabled(K::kSpineDrag) && kind == H::kSpine)
    {
        prepare(nullptr, true, false);
        make(request(K::kSpineDrag, handlePart, handle), 9);
        if (mpCurrentTool && mpSpinePhysics)
            AppLog("editor: the spine's %s end handle pressed, %d vertebrae",
                   handlePart == mpSpinePhysics->GetHead() ? "head" : "tail", mpSpinePhysics->GetVertebraCount());
    }
    else if (IsToolEnabled(K::kRotate) && (kind == H::kRotationBall || kind == H::kRotationRing))
    {
        if (mpModel && mpModel->GetMirrorEdits() && handlePart)
        {
            // Turning starts from a plain pair: this part on the left, its twin on the right.
            handlePart->SetSide(-1);
            if (cEditorRigblock* twin = handlePart->GetTwin())
            {
                twin->SetSide(1);
                handlePart->SetTwin(twin);
                twin->SetTwin(handlePart);
            }
        }
        prepare(handlePart, false, false);
        make(request(K::kRotate, handlePart, handle), -1);
    }
    handle->Release();
}

bool cAppModeEditorBase::OnMouseMove(int32_t x, int32_t y, uint32_t modifiers)
{
    if (mbInputBlocked)
        return false;
    mLastMouseX = x;
    mLastMouseY = y;
    mLastMouseFlags = modifiers;
    mbMouseMoved = 1;
    if (mbSkipNextMove)
    {
        mbSkipNextMove = 0;
        return true;
    }
    // A move of more than a few pixels from the press point ends a still click. The other two
    // buttons turn the camera, so their moves are left to it; the first button's moves go on to
    // the tool that owns its drag, each of them, however many come in one frame.
    if ((mLastMouseEvent == kEditorButtonLeft && mpCurrentTool) || mLastMouseEvent == kEditorButtonMiddle ||
        mLastMouseEvent == kEditorButtonRight)
    {
        if (std::fabs(float(x) - mPressX) > kStillClickPixels || std::fabs(float(y) - mPressY) > kStillClickPixels)
            mbStillClick = 0;
        if (mLastMouseEvent != kEditorButtonLeft)
            return false;
    }
    if (IsPaintMode(mSubMode) || !IsBuildMode(mSubMode) || !mpCurrentTool)
        return true;
    const bool handled = mpCurrentTool->MouseMove(float(x), float(y), modifiers);
    if (mpCurrentTool)
        mToolParts = mpCurrentTool->GetTouchedParts();
    if (mpModel)
        mpModel->SetRigblocksChanged(1);
    return handled;
}
