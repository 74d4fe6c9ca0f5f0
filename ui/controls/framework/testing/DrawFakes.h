/*
 * Stands in for the collaborators of the painting and window code, so that a test can drive that
 * code and then read what reached each fake from public fields. Answers are scripted by setting
 * fields before the run, while calls are appended to vectors in arrival order. The reference
 * counted fakes start at one and only count: Release destroys nothing, so the test owns them and
 * can check mCount for balance. Painting ties two of them together, as the drawable can mark the
 * recording draw context, whose next TakeBatch then yields a renderable.
 */
#pragma once
// Recording fakes around painting and the manager's host objects: a draw context that turns
// each painted run into a counted renderable it owns, a drawable with scripted answers, a
// cursor sink, a message hook and a render hook that log what they are told.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/controls/framework/DisplayListPools.h"
#include "ui/controls/framework/IDrawContext2D.h"
#include "ui/controls/framework/IDrawable.h"
#include "ui/controls/framework/IRenderHook.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/testing/FrameworkFakes.h"

namespace Zo::AxlWin::Testing {

class cRecordingDrawContext final : public IDrawContext2D
{
public:
    void SetColor(uint32_t argb) override
    {
        mColor = argb;
        // Only colour changes enter mLog; fills go to mFills and clip changes just update the
        // state.
        mLog.push_back("color");
    }
    uint32_t GetColor() override { return mColor; }
    bool GetClipRect(WinRect& out) override
    {
        // The rectangle is written even when clipping is off, so the return value alone tells
        // whether it applies.
        out = mClip;
        return mbClip;
    }
    void SetClipRect(bool on, const WinRect& rect) override
    {
        mbClip = on;
        // Switching clipping off keeps the last rectangle: after SetClipRect(false, r) mClip still
        // holds the earlier one, not r.
        if (on)
            mClip = rect;
    }
    void FillRect(float left, float top, float right, float bottom) override
    {
        mFills.push_back({left, top, right, bottom});
        mbOpen = true;
    }
    // A renderable for what was recorded since the last batch (the caller's reference).
    Zo::COM::IRefCount* TakeBatch() override
    {
        // An empty batch gives null. One FillRect followed by two TakeBatch calls returns a
        // renderable, then null, and mRenderables grows by one.
        if (!mbOpen)
            return nullptr;
        mbOpen = false;
        mRenderables.push_back(std::make_unique<cFakeRenderable>());
        // The context keeps ownership through the unique_ptr, so the pointer stays valid while
        // later batches grow the vector, but not after the context is destroyed.
        return mRenderables.back().get();
    }
    // Something to close into a batch (a painter's stand-in for a draw call).
    void Mark() { mbOpen = true; }

    uint32_t mColor = 0xFFFFFFFFu;
    bool mbClip = true;
    WinRect mClip{1.0f, 2.0f, 3.0f, 4.0f};
    bool mbOpen = false;
    std::vector<std::string> mLog;
    std::vector<WinRect> mFills;
    std::vector<std::unique_ptr<cFakeRenderable>> mRenderables;
};

class cFakeDrawable final : public IDrawable
{
public:
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    void* AsInterface(uint32_t id) override { return id == kIID_IDrawable ? this : nullptr; }
    void Paint(PaintContext* context, const WinRect& area, const DrawState& state) override
    {
        mPaintAreas.push_back(area);
        mPaintStates.push_back(state);
        // Both parts are needed to mark: a null context or an unset mpMarkOnPaint leaves just the
        // logged area and state.
        if (context && mpMarkOnPaint)
        {
            context->GetDrawContext(nullptr);
            // The mark lands in the context the test named, not in the one GetDrawContext returns,
            // so both must be the same object for the paint to show up in that batch.
            mpMarkOnPaint->Mark();
        }
    }
    bool HitTest(const WinRect& area, const int32_t point[2], const DrawState&) override
    {
        mHitAreas.push_back(area);
        // The coordinates are copied out, because the array belongs to the caller and may be gone
        // when the test looks.
        mHitPoints.push_back({point[0], point[1]});
        return mbHit;
    }
    bool GetDimensions(float size[2], uint32_t, uint32_t) override
    {
        size[0] = mSize[0];
        size[1] = mSize[1];
        return true;
    }
    bool GetAttribute(uint32_t id, uint32_t& value) override
    {
        // For other ids value stays untouched and the caller must go by the false result.
        if (id != kAttrDrawableHitTests)
            return false;
        value = mHitAttribute;
        return true;
    }

    int32_t mCount = 1;
    uint32_t mHitAttribute = 0;
    bool mbHit = false;
    float mSize[2] = {12.0f, 34.0f};
    cRecordingDrawContext* mpMarkOnPaint = nullptr;
    std::vector<WinRect> mPaintAreas;
    std::vector<DrawState> mPaintStates;
    std::vector<WinRect> mHitAreas;
    std::vector<std::vector<int32_t>> mHitPoints;
};

class cRecordingCursorSink final : public ICursorSink
{
public:
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    void SetCursor(uint32_t id) override { mCursors.push_back(id); }
    void SetCursorPosition(int32_t x, int32_t y) override { mPositions.push_back({x, y}); }

    int32_t mCount = 1;
    std::vector<uint32_t> mCursors;
    std::vector<std::vector<int32_t>> mPositions;
};

class cRecordingMessageHook final : public IMessageHook
{
public:
    // Keeps the message's type by value and the window as a bare pointer without a reference, fit
    // for comparing identity after the window may have gone.
    struct Event
    {
        uint32_t mEvent;
        IWindow* mpWindow;
        uint32_t mType;
    };
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    void OnMessage(uint32_t event, IWindow* window, const WinMessage& message) override
    {
        mEvents.push_back({event, window, message.mType});
    }

    int32_t mCount = 1;
    std::vector<Event> mEvents;
};

// Hands out data words 1, 2, 3...; logs the lists it is asked to draw by their windows.
class cRecordingRenderHook final : public IRenderHook
{
public:
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    bool OwnsDrawing() override { return mbOwnsDrawing; }
    // Incremented before it is returned, so the first window gets 1 and mNextData equals the last
    // word handed out.
    uint32_t GetHookData(IWindow*) override { return ++mNextData; }
    void ReleaseHookData(uint32_t data) override { mReleased.push_back(data); }
    void DrawLists(uint32_t data, PaintContext* drawer, DisplayList* const* lists, uint32_t count,
                   uint32_t flag) override
    {
        Call call{data, flag, {}};
        // Owners are copied in drawing order now, since the lists themselves need not outlive the
        // call. Lists owned by A and B give one Call with mOwners {A, B}.
        for (uint32_t i = 0; i < count; ++i)
            call.mOwners.push_back(lists[i]->mpOwner);
        mCalls.push_back(call);
        // A hook may change the drawer's tint; the manager puts it back.
        drawer->SetTint(0x80808080u);
    }

    struct Call
    {
        uint32_t mData;
        uint32_t mFlag;
        std::vector<void*> mOwners;
    };
    int32_t mCount = 1;
    bool mbOwnsDrawing = false;
    uint32_t mNextData = 0;
    std::vector<uint32_t> mReleased;
    std::vector<Call> mCalls;
};

// Logs each renderable it draws with the drawer's colour at that moment.
class cColourRecordingRenderState final : public IRenderState
{
public:
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    void* AsInterface(uint32_t id) override { return id == kIID_IRenderState ? this : nullptr; }
    void BeginRender() override { mLog.push_back("begin"); }
    // The drawer arrives untyped and is cast straight to PaintContext, so callers must pass
    // exactly that type and never null.
    void DrawRenderable(void* drawer, Zo::COM::IRefCount* renderable) override
    {
        mLog.push_back("draw");
        // The three vectors grow together: index i in mDrawn, mColours and mClips describes the
        // same draw. Two draws between begin and end leave four entries in mLog but two in each of
        // these.
        mDrawn.push_back(renderable);
        mColours.push_back(static_cast<PaintContext*>(drawer)->GetColor());
        mClips.push_back(static_cast<PaintContext*>(drawer)->GetClipRect());
    }
    void EndRender() override { mLog.push_back("end"); }
    bool UsesHalfPixelOffset() override { return false; }

    int32_t mCount = 1;
    std::vector<std::string> mLog;
    std::vector<Zo::COM::IRefCount*> mDrawn;
    std::vector<uint32_t> mColours;
    std::vector<WinRect> mClips;
};

} // namespace Zo::AxlWin::Testing
