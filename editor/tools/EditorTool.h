#pragma once
// cEditorTool: the base of every short-lived mouse tool of the editor. The mode creates a tool
// for one press of the left button, hands it the press (MouseDown), every pointer move
// (MouseMove), one Update per frame and the release (OnMouseUp), asks HasChanged, calls End
// and drops its reference. Moves that stay within the drag threshold of the press point do not
// reach the tool until one has gone beyond it; after that every move does.

#include "editor/model/EditorAllocation.h"

#include <cstdint>
#include <vector>

class cEditorRigblock;

// The id every counted editor object answers, and the one every editor tool answers.
inline constexpr uint32_t kEditorObjectCastId = 0xEE3F516Eu;
inline constexpr uint32_t kEditorToolCastId = 0xEFDF6DA5u;

// Mouse buttons as the tools receive them.
inline constexpr int32_t kEditorButtonLeft = 1000;
inline constexpr int32_t kEditorButtonMiddle = 1001;
inline constexpr int32_t kEditorButtonRight = 1002;

class cEditorTool : public cEditorAllocated
{
public:
    static constexpr float kDefaultDragThreshold = 2.0f;

    cEditorTool() = default;
    cEditorTool(const cEditorTool&) = delete;
    cEditorTool& operator=(const cEditorTool&) = delete;

    // The new count; the Release that brings it to 0 destroys the tool.
    virtual int32_t AddRef();
    virtual int32_t Release();
    // The tool for kEditorObjectCastId and kEditorToolCastId, else null.
    virtual void* Cast(uint32_t typeId);

    virtual bool OnMouseUp(int32_t button, float x, float y, uint32_t modifiers) = 0;
    // Stores the press point, clears the dragged flag and answers OnMouseDown.
    virtual bool MouseDown(int32_t button, float x, float y, uint32_t modifiers);
    virtual bool OnMouseDown(int32_t button, float x, float y, uint32_t modifiers) = 0;
    // While the threshold applies and no move has gone beyond it, a move no farther than the
    // threshold from the press point answers true without reaching OnMouseMove.
    virtual bool MouseMove(float x, float y, uint32_t modifiers);
    virtual bool OnMouseMove(float x, float y, uint32_t modifiers) = 0;
    // Elapsed milliseconds since the last frame.
    virtual void Update(float elapsedMs) = 0;
    // The part the tool works on, or null.
    virtual cEditorRigblock* GetActivePart() = 0;
    // The parts the gesture moves (a copy).
    virtual std::vector<cEditorRigblock*> GetTouchedParts() = 0;
    virtual void End() = 0;
    virtual bool HasChanged() const { return mbChanged; }
    virtual void SetDragThresholdEnabled(bool enabled) { mbDragThreshold = enabled; }

    int32_t GetRefCount() const { return mRefCount; }
    bool IsDragged() const { return mbDragged; }
    float GetPressX() const { return mPressX; }
    float GetPressY() const { return mPressY; }

protected:
    virtual ~cEditorTool() = default;

    bool mbChanged = false;
    bool mbDragThreshold = true;
    bool mbDragged = false;
    float mDragThreshold = kDefaultDragThreshold;
    float mPressX = 0;
    float mPressY = 0;

private:
    int32_t mRefCount = 0;
};
