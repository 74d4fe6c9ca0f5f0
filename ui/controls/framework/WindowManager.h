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
#include "ui/controls/framework/IRenderState.h"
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

// The process-wide window manager the UI set-up publishes; Set returns the previous one.
WindowManager* SetWindowManager(WindowManager* manager);
WindowManager* GetWindowManager();

// Registers the framework's classes with the process-wide class registry, starting with
// Window; false when no registry is installed.
bool RegisterCoreClasses();

class WindowManager final : public IWindowHost
{
public:
    // Nodes kept on the free list at most.
    static constexpr uint32_t kMaxFreeNodes = 16;

    WindowManager();
    ~WindowManager() override;
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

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
    bool DeliverMessage(WinMessage message);
    void ProcessMessages();
    // Builds the frame's projection for the viewport (left, top, right, bottom).
    void Draw(const WinRect& viewport);
    const WinTransform& GetProjection() const { return mProjection; }

    // Null when no window under the point takes it; local receives the point in its space.
    Window* FindWindowAt(float x, float y, float local[2]);

    Window* GetFocus(uint32_t index) override;
    bool SetFocus(uint32_t index, Window* window) override;
    Window* GetCapture(uint32_t index) const;
    void SetCapture(uint32_t index, Window* window);
    void ReleaseCapture(uint32_t index, Window* window);

    bool PushModal(Window* window, IModalCallback* callback);
    bool PopModal(Window* window, int32_t result);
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
    void QueueRedraw(Window&) override {}
    void CancelRedraw(Window&) override {}
    void RequestFullRebuild() override { mbFullRebuild = true; }
    void AttachSubtree(Window& window) override;
    void DetachSubtree(Window& window) override;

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
    bool HandleInput(WinMessage& message, bool mayMerge);
    bool HandleKey(WinMessage& message);
    bool HandleMouse(WinMessage& message, bool mayMerge);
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
    std::vector<Node*> mFreeNodes;
    uint32_t mNodesFreed = 0;
    float mHalfWidth = 0.0f;
    float mHalfHeight = 0.0f;
    float mMouse[2] = {};
    bool mbFullRebuild = false;
    WinTransform mProjection;
};

} // namespace Zo::AxlWin
