#pragma once
// WindowManager: owns the window tree under one main window and everything that concerns
// more than one window: the message queue and its delivery modes, input routing from the
// mouse position and the focus indexes, mouse capture, modal windows, the one open pop-up and
// the projection each drawn frame uses.
//
// Pop-ups: OpenPopup makes a window the one open pop-up (a previous one closes first) and its
// listener hears PopupOpened; ClosePopup, a mouse press on a window that is neither the pop-up
// nor inside it, and Shutdown close it, and the listener hears PopupClosed exactly once.

#include <cstdint>
#include <vector>

#include "Core/AxlKernel/thread/Mutex.h"
#include "ui/controls/framework/DisplayListPools.h"
#include "ui/controls/framework/IRenderState.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WinTransform.h"

namespace Zo::AxlWin {

class IModalCallback
{
public:
    virtual ~IModalCallback() = default;
    virtual void OnModalBegin(Window* window) = 0;
    virtual void OnModalEnd(Window* window, int32_t result) = 0;
};

// The host's cursor: told the cursor id under the pointer and where to put the pointer.
class ICursorSink : public Zo::COM::IRefCount
{
public:
    virtual void SetCursor(uint32_t cursorId) = 0;
    virtual void SetCursorPosition(int32_t x, int32_t y) = 0;
};

// Told about every delivery: event 0 a send starts, 1 a queued message is about to be
// processed, 2 a DeliverMessage starts, 3 a SendNotification starts, 4 the message was
// handled (by the window given, when known), 5 it was not handled.
class IMessageHook : public Zo::COM::IRefCount
{
public:
    enum : uint32_t
    {
        kSendStarts = 0,
        kQueuedStarts = 1,
        kDeliverStarts = 2,
        kNotificationStarts = 3,
        kHandled = 4,
        kNotHandled = 5,
    };
    virtual void OnMessage(uint32_t event, IWindow* window, const WinMessage& message) = 0;
};

class WindowManager;
// What a posted callback runs: the object given to PostCallback (released afterwards) and
// the manager.
using WinCallback = void (*)(IClassObject* object, WindowManager* manager);

class IPopupListener
{
public:
    virtual ~IPopupListener() = default;
    virtual void PopupOpened(Window* window) = 0;
    virtual void PopupClosed(Window* window) = 0;
};

// The process-wide render-services object: the render state windows without their own use,
// asked once per Draw whether the projection moves by half a pixel. Null until installed.
void SetRenderServices(IRenderState* services);
IRenderState* GetRenderServices();

class WindowManager;

// The process-wide window manager the UI set-up publishes (the UI service table's slot); Set
// returns the previous one.
WindowManager* SetWindowManager(WindowManager* manager);
WindowManager* GetWindowManager();

// Registers the framework's classes with the process-wide class registry, starting with
// Window; false when no registry is installed.
bool RegisterCoreClasses();

// Draws the renderables of one display list with the drawer's current list state, beginning
// each render state as it comes and ending the one in use when the next differs (inUse is the
// render state begun and not yet ended, or null).
void DrawListEntries(PaintContext& drawer, const DisplayList& list, IRenderState*& inUse);
// Draws the lists in order, each with its current state, as the frame's replay draws lists
// without a render hook: what a render hook calls to draw its window and subtree.
void ReplayDisplayLists(PaintContext& drawer, DisplayList* const* lists, uint32_t count);

class WindowManager final : public IWindowHost
{
public:
    // Nodes kept on the free list at most.
    static constexpr uint32_t kMaxFreeNodes = 16;

    WindowManager();
    ~WindowManager() override;
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Drops posted messages, the main window (disposed), the cursor sink, the message hook
    // and every display list.
    void Shutdown();
    Window* GetMainWindow() const { return mpMain; }
    bool SetMainWindow(Window* window, bool disposeOld);

    void PostScreenSize(float width, float height);
    void PostMessage(const WinMessage& message);
    void PostInput(WinMessage message);
    // Direct delivery, or with bubble the target then each ancestor until one handles it.
    bool SendMessage(WinMessage message, bool bubble);
    // Direct delivery to the message's target that goes on with the target's open procedure
    // walk, when there is one.
    bool DeliverMessage(WinMessage& message) override;
    bool SendNotification(Window& window, WinMessage& message) override;
    // Posts RunCallback: function (object, manager) runs during ProcessMessages; the object
    // is referenced until then.
    void PostCallback(WinCallback function, IClassObject* object);
    void SetMessageHook(IMessageHook* hook);
    // Posted messages, merged mouse input, then the Update messages of the update list.
    void ProcessMessages();
    // Transforms, display lists (rebuilt, repainted or refreshed) and their hand-over to Draw.
    void Update();
    // Takes over the display lists Update handed over and replays them for the viewport
    // (left, top, right, bottom).
    void Draw(const WinRect& viewport);
    // Takes over the handed-over display lists without drawing.
    void SwapDisplayLists();
    const WinTransform& GetProjection() const { return mProjection; }
    // The draw context painters record into (the 2D draw context; null: nothing is recorded).
    void SetDrawContext(IDrawContext2D* context) { mPaint = PaintContext(context); mpDrawContext = context; }
    // The ring Draw replays (a sentinel; its lists back to front).
    const DisplayList& GetCurrentLists() const { return mCurrent; }

    void SetCursorSink(ICursorSink* sink);
    uint32_t GetCursorID() const { return mCursorId; }
    void GetMousePosition(float out[2]) const
    {
        out[0] = mMouse[0];
        out[1] = mMouse[1];
    }
    // The sink's SetCursorPosition with both values rounded to the nearest integer.
    void SetMousePosition(float x, float y);

    uint32_t SetOptions(uint32_t mask, bool on);
    bool HasOption(uint32_t mask) const { return (mOptions & mask) != 0; }
    uint8_t GetDebugByte() const { return mDebugByte; }
    void SetDebugByte(uint8_t value) { mDebugByte = value; }
    // The text-engine layout object lent to controls (installed by the UI set-up when a text
    // engine exists; not owned).
    ZoText::Typesetter* GetTextLayout() override { return mpTextLayout; }
    void SetTextLayout(ZoText::Typesetter* layout) { mpTextLayout = layout; }

    // Null when no window under the point takes it; local receives the point in its space.
    Window* FindWindowAt(float x, float y, float local[2]);

    Window* GetFocus(uint32_t index) override;
    bool SetFocus(uint32_t index, Window* window) override;
    Window* GetCapture(uint32_t index) const override;
    // Bit i set when the window is the focus window of index i.
    uint32_t GetFocusMask(const Window* window) const;
    void SetCapture(uint32_t index, Window* window) override;
    void ReleaseCapture(uint32_t index, Window* window) override;

    bool PushModal(Window* window, IModalCallback* callback);
    bool PopModal(Window* window, int32_t result);
    // PushModal then, when it succeeded, PopModal (window, 0), with the open procedure walk
    // suspended; whether the push succeeded.
    bool RunModal(Window* window, IModalCallback* callback);
    bool IsModal(const Window* window) const;
    Window* GetModalWindow() const { return mpModal; }

    void OpenPopup(Window* window, IPopupListener* listener);
    Window* GetPopup() const { return mpPopup; }
    void ClosePopup(Window* window);

    uint32_t GetFreeNodeCount() const { return static_cast<uint32_t>(mFreeNodes.size()); }
    // Puts count fresh nodes on the free list (up to the limit).
    void ReserveNodes(uint32_t count);
    uint32_t GetNodesFreed() const { return mNodesFreed; }

    // IWindowHost
    void QueueRedraw(Window& window) override;
    void CancelRedraw(Window& window) override;
    void RequestFullRebuild() override { mbFullRebuild = true; }
    bool IsFullRebuildPending() const override { return mbFullRebuild; }
    void AttachSubtree(Window& window) override;
    void DetachSubtree(Window& window) override;
    void SetUpdating(Window& window, bool on) override;
    void CursorChanged(Window& window) override;
    void QueueTransform(Window& window) override;

private:
    struct Node
    {
        WinMessage mMessage;
    };
    struct FocusRecord
    {
        Window* mpFocus = nullptr;
        Window* mpRequested = nullptr;
        Window* mpCapture = nullptr;
        WinMessage mPending;
    };
    struct ModalEntry
    {
        Window* mpWindow = nullptr;
        IModalCallback* mpCallback = nullptr;
    };

    bool Deliver(Window& target, WinMessage& message);
    void Hook(uint32_t event, IWindow* window, const WinMessage& message);
    void EvaluateCursor();
    void AttachOne(Window& window);
    // Display lists.
    void Rebuild(Window& window, uint16_t depth, DisplayList& ring);
    void DropDisplayLists(Window& window);
    bool Repaint(Window& window, uint16_t depth, DisplayList& ring, bool partial);
    DisplayList* NewListFor(Window& window, uint16_t depth, bool fresh);
    void WriteHalf(Window& window, DisplayList& list, DisplayListHalf& half, bool releaseOld);
    WinRect ScreenClipRect(const Window& window) const;
    void HandOver(DisplayList& ring, bool partial);
    void MergePartial(DisplayList& into, DisplayList& from);
    void TakeOver();
    void Collect(DisplayList* list);
    void ReleaseCollected();
    void ReleaseRing(DisplayList& ring);
    void Replay(const WinRect& viewport);
    DisplayList* HookLists(DisplayList* first, std::vector<DisplayList*>& lists);
    bool HandleInput(WinMessage& message, bool mayMerge);
    bool HandleKey(WinMessage& message);
    bool HandleMouse(WinMessage& message, bool mayMerge);
    void CloseUpdateGaps();
    // Empty the queue, giving each window's slot up.
    void ClearRedrawList();
    void ClearTransformList();
    void FlushPending(uint32_t index);
    bool CanTakeFocus(uint32_t index, const Window* window) const;
    void DetachOne(Window& window);
    void MakeModalFront(Window* window);

    Window* mpMain = nullptr;
    FocusRecord mFocus[kFocusIndexCount];
    std::vector<ModalEntry> mModalStack; // most recently displaced first
    Window* mpModal = nullptr;
    IModalCallback* mpModalCallback = nullptr;
    Window* mpPopup = nullptr;
    IPopupListener* mpPopupListener = nullptr;
    Zo::Thread::Mutex mQueueLock;
    std::vector<Node*> mPosted;
    // How many of the posted messages name a source or a target window.
    size_t mPostedNamingWindows = 0;
    std::vector<Node*> mFreeNodes;
    uint32_t mNodesFreed = 0;
    float mHalfWidth = 0.0f;
    float mHalfHeight = 0.0f;
    float mMouse[2] = {};
    bool mbFullRebuild = false;
    WinTransform mProjection;
    // Each queued window knows its slot; a cancelled one leaves it empty.
    std::vector<Window*> mRedrawList;
    size_t mRedrawsQueued = 0; // the entries not emptied
    // In the order the windows joined; a window that leaves leaves an empty slot (the last
    // slot goes), closed up before each walk of the Update messages.
    std::vector<Window*> mUpdateList;
    size_t mUpdateGaps = 0;
    std::vector<Window*> mTransformList;
    Zo::Thread::Mutex mDisplayLock;
    Zo::Thread::Mutex mDrawLock;
    bool mbReady = false;
    bool mbPartial = false;
    DisplayList mPending;  // sentinels of three rings
    DisplayList mToRelease;
    DisplayList mCurrent;
    uint16_t mBranchDepth = 0xFFFFu;
    IDrawContext2D* mpDrawContext = nullptr;
    PaintContext mPaint{nullptr};
    PaintContext mDrawer{nullptr};
    ICursorSink* mpCursorSink = nullptr;
    uint32_t mCursorId = 0;
    IMessageHook* mpHook = nullptr;
    uint32_t mNextSerial = 1;
    uint32_t mOptions = 0;
    uint8_t mDebugByte = 0;
    ZoText::Typesetter* mpTextLayout = nullptr;
};

} // namespace Zo::AxlWin
