#include "ui/controls/framework/WindowManager.h"

#include <algorithm>

#include "ui/controls/framework/WinClassFactory.h"

namespace Zo::AxlWin {

namespace {

IRenderState* gRenderServices = nullptr;
WindowManager* gWindowManager = nullptr;

IClassObject* CreateWindowObject(ICoreAllocator* allocator)
{
    return Window::Create(allocator);
}

cWinClassFactory gWindowFactory(kCID_Window, "Window", &CreateWindowObject);

Window* AsWindow(IWindow* window)
{
    return static_cast<Window*>(window);
}

} // namespace

void SetRenderServices(IRenderState* services)
{
    gRenderServices = services;
}

IRenderState* GetRenderServices()
{
    return gRenderServices;
}

WindowManager* SetWindowManager(WindowManager* manager)
{
    WindowManager* previous = gWindowManager;
    gWindowManager = manager;
    return previous;
}

WindowManager* GetWindowManager()
{
    return gWindowManager;
}

bool RegisterCoreClasses()
{
    return RegisterWinFactory(gWindowFactory);
}

WindowManager::WindowManager() = default;

WindowManager::~WindowManager()
{
    Shutdown();
    for (Node* node : mFreeNodes)
        delete node;
}

void WindowManager::Shutdown()
{
    mQueueLock.Lock();
    std::vector<Node*> posted = std::move(mPosted);
    mPosted.clear();
    mQueueLock.Unlock();
    for (Node* node : posted)
        delete node;
    if (mpPopup)
        ClosePopup(mpPopup);
    SetMainWindow(nullptr, true);
    mModalStack.clear();
    mpModal = nullptr;
    mpModalCallback = nullptr;
}

// ---- tree ------------------------------------------------------------------------------

bool WindowManager::SetMainWindow(Window* window, bool disposeOld)
{
    if (window == mpMain)
        return true;
    if (Window* old = mpMain)
    {
        for (FocusRecord& record : mFocus)
            record = FocusRecord{};
        DetachSubtree(*old);
        mpMain = nullptr;
        if (disposeOld)
            old->Dispose();
        old->Release();
    }
    if (!window)
        return true;
    window->AddRef();
    mpMain = window;
    AttachSubtree(*window);
    if (!window->OnAttach())
    {
        DetachSubtree(*window);
        mpMain = nullptr;
        window->Release();
        return false;
    }
    window->SetArea({0.0f, 0.0f, 2.0f * mHalfWidth, 2.0f * mHalfHeight});
    for (FocusRecord& record : mFocus)
        record.mpFocus = record.mpRequested = window;
    return true;
}

void WindowManager::AttachSubtree(Window& window)
{
    window.SetHost(this);
    window.RecalcArea();
    for (Window* child : window.GetChildren())
        AttachSubtree(*child);
    mbFullRebuild = true;
    WinMessage attached = MakeMessage(kMsgAttached, &window, &window);
    Deliver(window, attached);
}

void WindowManager::DetachSubtree(Window& window)
{
    DetachOne(window);
}

void WindowManager::DetachOne(Window& window)
{
    WinMessage detached = MakeMessage(kMsgDetached, &window, &window);
    Deliver(window, detached);
    for (Window* child : window.GetChildren())
        DetachOne(*child);
    for (uint32_t index = 0; index < kFocusIndexCount; ++index)
    {
        FocusRecord& record = mFocus[index];
        if (record.mpCapture == &window)
            ReleaseCapture(index, &window);
        if (record.mpRequested == &window || record.mpFocus == &window)
        {
            Window* parent = window.GetParent();
            if (!SetFocus(index, parent))
            {
                Window* ancestor = parent ? parent->GetParent() : nullptr;
                while (ancestor && (ancestor->GetFlags() & (kWinVisible | kWinEnabled)) != (kWinVisible | kWinEnabled))
                    ancestor = ancestor->GetParent();
                if (!SetFocus(index, ancestor))
                    record.mpFocus = record.mpRequested = nullptr;
            }
        }
        if (record.mPending.mpTarget == &window || record.mPending.mpSource == &window)
            record.mPending = WinMessage{};
    }
    mQueueLock.Lock();
    std::erase_if(mPosted, [&window](Node* node) {
        const bool mine = node->mMessage.mpSource == &window || node->mMessage.mpTarget == &window;
        if (mine)
            delete node;
        return mine;
    });
    mQueueLock.Unlock();
    if (mpPopup == &window)
        ClosePopup(&window);
    // A modal window that leaves the tree stops being modal rather than being left behind as
    // a dangling window the mouse is routed to.
    if (IsModal(&window))
        PopModal(&window, 0);
    window.SetHost(nullptr);
}

// ---- delivery --------------------------------------------------------------------------

bool WindowManager::Deliver(Window& target, WinMessage& message)
{
    target.AddRef();
    const bool handled = target.RunMessage(message);
    target.Release();
    return handled;
}

bool WindowManager::SendMessage(WinMessage message, bool bubble)
{
    void* walk = Window::SuspendWalk();
    bool handled = false;
    for (Window* window = AsWindow(message.mpTarget); window && !handled;
         window = bubble ? window->GetParent() : nullptr)
        handled = Deliver(*window, message);
    Window::ResumeWalk(walk);
    return handled;
}

bool WindowManager::DeliverMessage(WinMessage message)
{
    Window* target = AsWindow(message.mpTarget);
    if (!target)
        return false;
    target->AddRef();
    const bool handled = target->ContinueMessage(message);
    target->Release();
    return handled;
}

void WindowManager::PostMessage(const WinMessage& message)
{
    mQueueLock.Lock();
    Node* node = nullptr;
    if (!mFreeNodes.empty())
    {
        node = mFreeNodes.back();
        mFreeNodes.pop_back();
    }
    else
    {
        node = new Node;
    }
    node->mMessage = message;
    mPosted.push_back(node);
    mQueueLock.Unlock();
}

void WindowManager::PostInput(WinMessage message)
{
    message.mpSource = nullptr;
    message.mpTarget = nullptr;
    PostMessage(message);
}

void WindowManager::PostScreenSize(float width, float height)
{
    WinMessage message = MakeMessage(kMsgScreenSize);
    message.SetFloat(0, width).SetFloat(1, height);
    PostMessage(message);
}

void WindowManager::ReserveNodes(uint32_t count)
{
    mQueueLock.Lock();
    while (count-- > 0 && mFreeNodes.size() < kMaxFreeNodes)
        mFreeNodes.push_back(new Node);
    mQueueLock.Unlock();
}

void WindowManager::ProcessMessages()
{
    mQueueLock.Lock();
    std::vector<Node*> batch = std::move(mPosted);
    mPosted.clear();
    const size_t freeBefore = mFreeNodes.size();
    mQueueLock.Unlock();

    void* walk = Window::SuspendWalk();
    std::vector<Node*> recycled;
    for (Node* node : batch)
    {
        WinMessage message = node->mMessage;
        if (message.mpTarget)
            Deliver(*AsWindow(message.mpTarget), message);
        else
            HandleInput(message, true);
        if (freeBefore + recycled.size() < kMaxFreeNodes)
        {
            recycled.push_back(node);
        }
        else
        {
            delete node;
            ++mNodesFreed;
        }
    }

    mQueueLock.Lock();
    mFreeNodes.insert(mFreeNodes.end(), recycled.begin(), recycled.end());
    mQueueLock.Unlock();

    for (uint32_t index = 0; index < kFocusIndexCount; ++index)
        FlushPending(index);
    Window::ResumeWalk(walk);
}

void WindowManager::FlushPending(uint32_t index)
{
    FocusRecord& record = mFocus[index];
    if (record.mPending.mType == 0)
        return;
    WinMessage pending = record.mPending;
    record.mPending = WinMessage{};
    HandleInput(pending, false);
}

bool WindowManager::HandleInput(WinMessage& message, bool mayMerge)
{
    switch (message.mType)
    {
    case kMsgScreenSize:
    {
        const float width = message.GetFloat(0);
        const float height = message.GetFloat(1);
        mHalfWidth = width * 0.5f;
        mHalfHeight = height * 0.5f;
        if (mpMain)
            mpMain->SetArea({0.0f, 0.0f, width, height});
        return true;
    }
    default:
        break;
    }
    if (!mpMain)
        return false;
    switch (message.mType)
    {
    case kMsgKeyDown:
    case kMsgKeyUp:
    case kMsgChar:
    case kMsgInput24:
    case kMsgInput25:
        return HandleKey(message);
    case kMsgFocusChanged:
        return SetFocus(message.GetUInt(0), nullptr);
    case kMsgMouseDown:
    case kMsgMouseUp:
    case kMsgMouseMove:
    case kMsgMouseWheel:
        return HandleMouse(message, mayMerge);
    default:
        return false;
    }
}

bool WindowManager::HandleKey(WinMessage& message)
{
    const uint32_t index = message.GetUInt(0);
    if (index >= kFocusIndexCount || !mFocus[index].mpFocus)
        return false;
    FlushPending(index);
    Window* focus = mFocus[index].mpFocus;
    if (!focus)
        return false;
    if (message.mType == kMsgKeyDown || message.mType == kMsgKeyUp)
    {
        // The preview runs from the root down to the focus window.
        std::vector<Window*> chain;
        for (Window* window = focus; window; window = window->GetParent())
            chain.push_back(window);
        WinMessage preview = message;
        preview.mType = message.mType == kMsgKeyDown ? kMsgPreviewKeyDown : kMsgPreviewKeyUp;
        preview.mpTarget = focus;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            if (Deliver(**it, preview))
                return true;
    }
    WinMessage bubbled = message;
    bubbled.mpTarget = focus;
    return SendMessage(bubbled, true);
}

bool WindowManager::HandleMouse(WinMessage& message, bool mayMerge)
{
    const float x = message.GetFloat(0);
    const float y = message.GetFloat(1);
    mMouse[0] = x;
    mMouse[1] = y;
    float local[2] = {0.0f, 0.0f};
    Window* hovered = FindWindowAt(x, y, local);
    if (mpModal && hovered != mpModal && !mpModal->IsAncestorOf(hovered))
    {
        hovered = mpModal;
        mpModal->ScreenToLocalChecked(x, y, local);
    }
    if (message.mType == kMsgMouseDown && mpPopup && hovered != mpPopup && !mpPopup->IsAncestorOf(hovered))
        ClosePopup(mpPopup);
    SetFocus(1, hovered);
    FocusRecord& mouse = mFocus[1];
    if (mouse.mpCapture)
    {
        mouse.mpCapture->ScreenToLocalChecked(x, y, local);
    }
    else if (message.mType == kMsgMouseDown && hovered)
    {
        if ((hovered->GetFlags() & kWinFrontOnPress) && hovered->GetParent())
            hovered->GetParent()->BringToFront(hovered);
        SetFocus(0, hovered);
    }
    Window* target = mouse.mpCapture ? mouse.mpCapture : mouse.mpFocus;
    if (!target)
        return false;

    const bool mergeable = message.mType == kMsgMouseMove || message.mType == kMsgMouseWheel;
    if (mayMerge && mergeable && (target->GetFlags() & kWinMergesMouse) &&
        (mouse.mPending.mType == 0 || mouse.mPending.mType == message.mType))
    {
        if (message.mType == kMsgMouseWheel && mouse.mPending.mType == kMsgMouseWheel)
            mouse.mPending.SetInt(3, mouse.mPending.GetInt(3) + message.GetInt(3));
        else
            mouse.mPending = message;
        return true;
    }
    if (mouse.mPending.mType != 0)
        FlushPending(1);

    WinMessage delivered = message;
    delivered.SetFloat(0, local[0]).SetFloat(1, local[1]);
    delivered.mpTarget = target;
    return Deliver(*target, delivered);
}

Window* WindowManager::FindWindowAt(float x, float y, float local[2])
{
    struct Finder
    {
        static Window* At(Window& window, float x, float y, float local[2])
        {
            if (!(window.GetFlags() & kWinVisible))
                return nullptr;
            if (!(window.GetFlags() & kWinChildrenNotHit))
                for (Window* child : window.GetChildren())
                    if (Window* found = At(*child, x, y, local))
                        return found;
            if (window.GetFlags() & kWinIgnoresMouse)
                return nullptr;
            float point[2];
            if (!window.ScreenToLocalChecked(x, y, point) || !window.HitTest(point[0], point[1]))
                return nullptr;
            local[0] = point[0];
            local[1] = point[1];
            return &window;
        }
    };
    return mpMain ? Finder::At(*mpMain, x, y, local) : nullptr;
}

// ---- focus and capture -----------------------------------------------------------------

bool WindowManager::CanTakeFocus(uint32_t index, const Window* window) const
{
    const uint32_t required = index == 1 ? kWinVisible : kWinVisible | kWinEnabled;
    if (window->GetHost() != this || (window->GetFlags() & required) != required)
        return false;
    for (const Window* ancestor = window->GetParent(); ancestor; ancestor = ancestor->GetParent())
        if (!(ancestor->GetFlags() & required))
            return false;
    return true;
}

Window* WindowManager::GetFocus(uint32_t index)
{
    return index < kFocusIndexCount ? mFocus[index].mpFocus : nullptr;
}

bool WindowManager::SetFocus(uint32_t index, Window* window)
{
    if (index >= kFocusIndexCount || (window && !CanTakeFocus(index, window)))
        return false;
    FocusRecord& record = mFocus[index];
    if (record.mpCapture)
    {
        record.mpRequested = window;
        return true;
    }
    if (window == record.mpFocus)
        return true;
    FlushPending(index);
    if (Window* old = record.mpFocus)
    {
        record.mpFocus = record.mpRequested = window;
        WinMessage changed = MakeMessage(kMsgFocusChanged, old);
        changed.SetUInt(0, index).SetPointer(3, window);
        Deliver(*old, changed);
        WinMessage lost = MakeMessage(kMsgLostFocus, old);
        lost.SetUInt(0, index).SetPointer(3, old);
        SendMessage(lost, true);
        if (record.mpFocus != window)
            return true;
    }
    record.mpFocus = record.mpRequested = window;
    if (window)
    {
        WinMessage changed = MakeMessage(kMsgFocusChanged, window);
        changed.SetUInt(0, index).SetPointer(3, window);
        Deliver(*window, changed);
        WinMessage gained = MakeMessage(kMsgGainedFocus, window);
        gained.SetUInt(0, index).SetPointer(3, window);
        SendMessage(gained, true);
    }
    return true;
}

Window* WindowManager::GetCapture(uint32_t index) const
{
    return index < kFocusIndexCount ? mFocus[index].mpCapture : nullptr;
}

void WindowManager::SetCapture(uint32_t index, Window* window)
{
    if (index >= kFocusIndexCount)
        return;
    FocusRecord& record = mFocus[index];
    if (record.mpCapture == window)
        return;
    FlushPending(index);
    if (Window* old = record.mpCapture)
    {
        record.mpCapture = nullptr;
        WinMessage changed = MakeMessage(kMsgCaptureChanged, old);
        changed.SetUInt(0, index).SetPointer(3, window);
        Deliver(*old, changed);
        if (record.mpCapture)
            return;
    }
    if (window)
    {
        SetFocus(index, window);
        if (!record.mpCapture && record.mpFocus == window)
        {
            record.mpCapture = window;
            WinMessage changed = MakeMessage(kMsgCaptureChanged, window);
            changed.SetUInt(0, index).SetPointer(3, window);
            Deliver(*window, changed);
        }
    }
    else
    {
        SetFocus(index, record.mpRequested);
    }
}

void WindowManager::ReleaseCapture(uint32_t index, Window* window)
{
    if (index < kFocusIndexCount && window && mFocus[index].mpCapture == window)
        SetCapture(index, nullptr);
}

// ---- modal windows and the pop-up ------------------------------------------------------

void WindowManager::MakeModalFront(Window* window)
{
    if (Window* parent = window->GetParent())
    {
        window->SetFlags(kWinAlwaysOnTop, true);
        parent->BringToFront(window);
        SetFocus(0, window);
    }
}

bool WindowManager::PushModal(Window* window, IModalCallback* callback)
{
    if (!window || IsModal(window))
        return false;
    if (mpModal)
        mModalStack.insert(mModalStack.begin(), ModalEntry{mpModal, mpModalCallback});
    mpModal = window;
    mpModalCallback = callback;
    MakeModalFront(window);
    if (callback)
        callback->OnModalBegin(window);
    return true;
}

bool WindowManager::PopModal(Window* window, int32_t result)
{
    if (!window)
        return false;
    IModalCallback* callback = nullptr;
    if (window == mpModal)
    {
        callback = mpModalCallback;
        if (!mModalStack.empty())
        {
            const ModalEntry front = mModalStack.front();
            mModalStack.erase(mModalStack.begin());
            mpModal = front.mpWindow;
            mpModalCallback = front.mpCallback;
            MakeModalFront(mpModal);
        }
        else
        {
            mpModal = nullptr;
            mpModalCallback = nullptr;
        }
    }
    else
    {
        const auto it = std::find_if(mModalStack.begin(), mModalStack.end(),
                                     [window](const ModalEntry& entry) { return entry.mpWindow == window; });
        if (it == mModalStack.end())
            return false;
        callback = it->mpCallback;
        mModalStack.erase(it);
    }
    if (callback)
        callback->OnModalEnd(window, result);
    return true;
}

bool WindowManager::IsModal(const Window* window) const
{
    if (!window)
        return false;
    return window == mpModal || std::any_of(mModalStack.begin(), mModalStack.end(), [window](const ModalEntry& entry) {
               return entry.mpWindow == window;
           });
}

void WindowManager::OpenPopup(Window* window, IPopupListener* listener)
{
    if (!window)
        return;
    if (mpPopup)
        ClosePopup(mpPopup);
    window->AddRef();
    mpPopup = window;
    mpPopupListener = listener;
    if (listener)
        listener->PopupOpened(window);
}

void WindowManager::ClosePopup(Window* window)
{
    if (!window || window != mpPopup)
        return;
    IPopupListener* listener = mpPopupListener;
    mpPopup = nullptr;
    mpPopupListener = nullptr;
    if (listener)
        listener->PopupClosed(window);
    window->Release();
}

// ---- drawing ---------------------------------------------------------------------------

void WindowManager::Draw(const WinRect& viewport)
{
    const float width = viewport.Width();
    const float height = viewport.Height();
    if (!(width > 0.0f) || !(height > 0.0f))
        return;
    // Without a render-services object nothing asks for the half-pixel move.
    IRenderState* services = GetRenderServices();
    const float offset = services && services->UsesHalfPixelOffset() ? 0.5f : 0.0f;
    const float sx = 2.0f / width;
    const float sy = 2.0f / height;
    const float scale[3] = {sx, -sy, 0.0f};
    const float translation[3] = {-1.0f - (viewport.mLeft + offset) * sx, 1.0f + (viewport.mTop + offset) * sy, 0.5f};
    mProjection.SetScaleTranslation(translation, scale);
}

} // namespace Zo::AxlWin
