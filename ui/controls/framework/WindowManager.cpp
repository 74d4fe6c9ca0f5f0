/*
 * Drives a tree of windows frame by frame: it delivers messages, decides which windows hold focus,
 * capture, modality or the pop-up, and records windows into display lists for drawing.
 * ProcessMessages works through posted messages, routes input and sends Update messages; Update
 * refreshes transforms, records repaints and hands the new lists over; Draw takes them over and
 * replays them. Lists pass through the rings mPending, mCurrent and mToRelease, which are relinked
 * under mDisplayLock, while collected lists are released outside it. Windows store their own queue
 * slot numbers, so a queue and those slots must change together.
 */
#include "ui/controls/framework/WindowManager.h"

#include "ui/controls/framework/AnimationCurves.h"
#include "ui/controls/framework/Drawables.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/TextureResource.h"

#include <algorithm>
#include <cmath>

#include "Core/AxlKernel/time/ClockSource.h"
#include "app/kernel/AppServiceTables.h"
#include "ui/controls/framework/IRenderHook.h"
#include "ui/controls/framework/WinClassFactory.h"

namespace Zo::AxlWin {

namespace {

IRenderState* gRenderServices = nullptr;

IClassObject* CreateWindowObject(ICoreAllocator* allocator)
{
    // Window has two bases, so the cast names the one whose IClassObject is handed out. A null
    // window stays null through it.
    return static_cast<IWindow*>(Window::Create(allocator));
}

cWinClassFactory gWindowFactory(kCID_Window, "Window", &CreateWindowObject);

Window* AsWindow(IWindow* window)
{
    return static_cast<Window*>(window);
}

// One of the window's slots in the manager's queues (update, redraw, transform): each queued
// window knows its place, so that queueing twice and leaving take no search.
struct QueueSlot
{
    uint32_t (Window::*get)() const;
    void (Window::*set)(uint32_t);
};
// A window may wait in all three queues at once, so each queue has its own slot on the window.
// Using one queue's vector with another's slot pair would empty an unrelated entry.
constexpr QueueSlot kUpdateQueue{&Window::GetUpdateSlot, &Window::SetUpdateSlot};
constexpr QueueSlot kRedrawQueue{&Window::GetRedrawSlot, &Window::SetRedrawSlot};
constexpr QueueSlot kTransformQueue{&Window::GetTransformSlot, &Window::SetTransformSlot};

// The window joins the end of the queue unless it is in it already; true when it joined.
bool JoinQueue(std::vector<Window*>& queue, Window& window, QueueSlot slot)
{
    if ((window.*slot.get)() != Window::kNoUpdateSlot)
        return false;
    (window.*slot.set)(static_cast<uint32_t>(queue.size()));
    // The slot is the size before the push: with three entries queued, the new window gets slot 3
    // and lands at index 3.
    queue.push_back(&window);
    return true;
}

// The window's slot is emptied (the queue keeps its order); true when it was queued.
bool LeaveQueue(std::vector<Window*>& queue, Window& window, QueueSlot slot)
{
    const uint32_t at = (window.*slot.get)();
    if (at == Window::kNoUpdateSlot)
        return false;
    // Emptied and not erased, because erasing would shift the later windows away from the slot
    // numbers they hold. With A, B and C queued and B leaving, C stays at slot 2. Whoever walks a
    // queue has to skip nulls.
    queue[at] = nullptr;
    (window.*slot.set)(Window::kNoUpdateSlot);
    return true;
}

// Every window of the queue gives its slot up; the queue itself stays as it is.
void GiveUpSlots(const std::vector<Window*>& queue, QueueSlot slot)
{
    // Needed whenever a queue is cleared or moved away: a slot left set would make JoinQueue take
    // the window for queued and refuse it.
    for (Window* window : queue)
        if (window)
            (window->*slot.set)(Window::kNoUpdateSlot);
}

} // namespace

void SetRenderServices(IRenderState* services)
{
    // Only the pointer is kept, with no reference taken, so the object has to outlive its use here
    // or be replaced first.
    gRenderServices = services;
}

IRenderState* GetRenderServices()
{
    return gRenderServices;
}

// The one process-wide pointer is the UI service table's slot.
WindowManager* SetWindowManager(WindowManager* manager)
{
    // The leading :: selects the global functions; without it these calls would come back to the
    // functions of this namespace.
    WindowManager* previous = ::GetWindowManager();
    ::SetWindowManager(manager);
    return previous;
}

WindowManager* GetWindowManager()
{
    return ::GetWindowManager();
}

bool RegisterCoreClasses()
{
    // Each result goes into its own variable, so one failed registration does not keep the later
    // ones from being tried, as chaining the calls with && would.
    const bool window = RegisterWinFactory(gWindowFactory);
    const bool image = RegisterImageClass();
    const bool curve = RegisterAnimationCurve();
    const bool path = RegisterAnimationPath2D();
    const bool drawables = RegisterDrawableClasses();
    return window && image && curve && path && drawables;
}

WindowManager::WindowManager() = default;

WindowManager::~WindowManager()
{
    Shutdown();
    // Shutdown deletes the nodes still posted; those kept for reuse stay in mFreeNodes until here.
    for (Node* node : mFreeNodes)
        delete node;
}

namespace {

// The object a RunCallback message holds a reference to.
void ReleaseCallbackObject(const WinMessage& message)
{
    if (message.mType == kMsgRunCallback)
        if (auto* object = message.Get<IClassObject>(1))
            object->Release();
}

} // namespace

void WindowManager::Shutdown()
{
    mQueueLock.Lock();
    std::vector<Node*> posted = std::move(mPosted);
    mPosted.clear();
    mPostedNamingWindows = 0;
    mQueueLock.Unlock();
    // The posted callbacks are not run, but the reference PostCallback took for each object is
    // still given back. This happens after the queue lock is released, as Release may run other
    // code.
    for (Node* node : posted)
    {
        ReleaseCallbackObject(node->mMessage);
        delete node;
    }
    if (mpPopup)
        ClosePopup(mpPopup);
    // Detaching sends messages, pops modal windows and gives queue slots up, so the tree goes
    // while the rest of the manager still works. The lines below clear what remains.
    SetMainWindow(nullptr, true);
    mModalStack.clear();
    mpModal = nullptr;
    mpModalCallback = nullptr;
    SetCursorSink(nullptr);
    SetMessageHook(nullptr);
    ClearRedrawList();
    ClearTransformList();
    GiveUpSlots(mUpdateList, kUpdateQueue);
    mUpdateList.clear();
    mUpdateGaps = 0;
    mDisplayLock.Lock();
    mbReady = false;
    // Collect moves the first list over to mToRelease, so the ring shrinks until its head links to
    // itself.
    while (mCurrent.mpNext != &mCurrent)
        Collect(mCurrent.mpNext);
    while (mPending.mpNext != &mPending)
        Collect(mPending.mpNext);
    mDisplayLock.Unlock();
    ReleaseCollected();
}

void WindowManager::Hook(uint32_t event, IWindow* window, const WinMessage& message)
{
    if (mpHook)
        mpHook->OnMessage(event, window, message);
}

void WindowManager::SetMessageHook(IMessageHook* hook)
{
    // The new hook is referenced before the old one is released, so setting the same hook again
    // cannot drop its last reference in between. SetCursorSink keeps the same order.
    if (hook)
        hook->AddRef();
    IMessageHook* old = mpHook;
    mpHook = hook;
    if (old)
        old->Release();
}

void WindowManager::SetCursorSink(ICursorSink* sink)
{
    if (sink)
        sink->AddRef();
    ICursorSink* old = mpCursorSink;
    mpCursorSink = sink;
    if (old)
        old->Release();
    // EvaluateCursor reports changes only, so a sink set later has to be told the cursor already
    // chosen.
    if (sink && mCursorId != 0)
        sink->SetCursor(mCursorId);
}

void WindowManager::SetMousePosition(float x, float y)
{
    // lround rounds halves away from zero: 10.5 becomes 11 and -10.5 becomes -11. The stored mouse
    // position is left alone; it changes when a mouse message is handled.
    if (mpCursorSink)
        mpCursorSink->SetCursorPosition(static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y)));
}

uint32_t WindowManager::SetOptions(uint32_t mask, bool on)
{
    // With options 0x5, mask 0x4 switched off leaves 0x1; the result after the change is returned,
    // not the earlier value.
    mOptions = on ? mOptions | mask : mOptions & ~mask;
    return mOptions;
}

void WindowManager::EvaluateCursor()
{
    Window* hovered = mFocus[1].mpFocus;
    // With nothing under the mouse the last cursor stays.
    if (!hovered)
        return;
    uint32_t id = 0;
    // The nearest window with a non-zero id decides, so 0 on a window means that it takes its
    // parent's cursor. If the whole chain has 0, the sink is given 0.
    for (Window* w = hovered; w && id == 0; w = w->GetParent())
        id = w->GetCursorID();
    if (id == mCursorId)
        return;
    mCursorId = id;
    if (mpCursorSink)
        mpCursorSink->SetCursor(id);
}

void WindowManager::CursorChanged(Window& window)
{
    Window* hovered = mFocus[1].mpFocus;
    // Only the hovered window and its ancestors take part in the choice, so a change on any other
    // window needs no new evaluation.
    if (hovered && (hovered == &window || window.IsAncestorOf(hovered)))
        EvaluateCursor();
}

void WindowManager::SetUpdating(Window& window, bool on)
{
    if (on)
    {
        JoinQueue(mUpdateList, window, kUpdateQueue);
        return;
    }
    // The last slot goes; any other is emptied, so that the walk of the Update messages goes
    // on with the window that followed (the gaps are closed before the next walk).
    const bool last = window.GetUpdateSlot() + 1 == mUpdateList.size();
    if (!LeaveQueue(mUpdateList, window, kUpdateQueue))
        return;
    if (last)
        mUpdateList.pop_back();
    else
        ++mUpdateGaps;
}

void WindowManager::CloseUpdateGaps()
{
    // Moves the windows down over the gaps in their order and renumbers them: A, null, C becomes
    // A, C with slots 0 and 1. It must not run during the Update walk, whose cursor is an index
    // into this list.
    size_t kept = 0;
    for (Window* window : mUpdateList)
        if (window)
        {
            window->SetUpdateSlot(static_cast<uint32_t>(kept));
            mUpdateList[kept++] = window;
        }
    mUpdateList.resize(kept);
    mUpdateGaps = 0;
}

void WindowManager::QueueRedraw(Window& window)
{
    if (mbFullRebuild)
        return;
    if (!window.GetDisplayList())
    {
        // Without a display list the window has no known place in the drawing order, so a single
        // repaint could not be inserted; the rebuild finds the place by walking the tree.
        mbFullRebuild = true;
        return;
    }
    if (JoinQueue(mRedrawList, window, kRedrawQueue))
        ++mRedrawsQueued;
}

void WindowManager::CancelRedraw(Window& window)
{
    // The repaint walk skips the emptied slot.
    if (LeaveQueue(mRedrawList, window, kRedrawQueue))
        --mRedrawsQueued;
}

void WindowManager::QueueTransform(Window& window)
{
    JoinQueue(mTransformList, window, kTransformQueue);
}

void WindowManager::ClearRedrawList()
{
    GiveUpSlots(mRedrawList, kRedrawQueue);
    mRedrawList.clear();
    mRedrawsQueued = 0;
}

void WindowManager::ClearTransformList()
{
    GiveUpSlots(mTransformList, kTransformQueue);
    mTransformList.clear();
}

uint32_t WindowManager::GetFocusMask(const Window* window) const
{
    uint32_t mask = 0;
    // One bit for each focus index: a window focused at indices 0 and 3 gives 1 + 8 = 9, and null
    // gives 0.
    for (uint32_t index = 0; index < kFocusIndexCount; ++index)
        if (window && mFocus[index].mpFocus == window)
            mask |= 1u << index;
    return mask;
}

// ---- tree ------------------------------------------------------------------------------

bool WindowManager::SetMainWindow(Window* window, bool disposeOld)
{
    if (window == mpMain)
        return true;
    if (Window* old = mpMain)
    {
        // Focus and capture are wiped before the detach; otherwise DetachOne would pass the focus
        // from window to window up the old tree, with messages at each step.
        for (FocusRecord& record : mFocus)
            record = FocusRecord{};
        DetachSubtree(*old);
        mpMain = nullptr;
        if (disposeOld)
            old->Dispose();
        // Gives back the reference taken when this window became the main one. It comes last,
        // since the detach and Dispose still use the window.
        old->Release();
    }
    if (!window)
        return true;
    window->AddRef();
    mpMain = window;
    AttachSubtree(*window);
    // Asked once the tree is attached, so that OnAttach can already use the manager. A refusal
    // detaches the tree again and leaves no main window, because the old one has gone by then.
    if (!window->OnAttach())
    {
        DetachSubtree(*window);
        mpMain = nullptr;
        window->Release();
        return false;
    }
    // The root covers the whole screen: half sizes 400 and 300 give the area 0, 0, 800, 600.
    window->SetArea({0.0f, 0.0f, 2.0f * mHalfWidth, 2.0f * mHalfHeight});
    // Every focus index starts on the new root. The records are written directly, so no focus
    // messages are sent.
    for (FocusRecord& record : mFocus)
        record.mpFocus = record.mpRequested = window;
    return true;
}

void WindowManager::AttachSubtree(Window& window)
{
    AttachOne(window);
}

void WindowManager::AttachOne(Window& window)
{
    // The bit may be left from an earlier attachment. Cleared here, it lets the test below decide
    // afresh whether this window needs a repaint.
    window.ClearStateBits(kStateRedrawQueued);
    window.SetHost(this);
    window.SetDisplayList(nullptr);
    window.SetSerial(mNextSerial++);
    window.ClearStateBits(kStateTransformOld | kStateShadeOld);
    window.ComputeRealArea();
    if (!(window.GetStateBits() & (kStateHidden | kStateRedrawQueued)))
    {
        // The state bit matters more than the queue here: a new window has no display list, so
        // QueueRedraw turns to a full rebuild, and Rebuild uses the bit to know that the window
        // must be painted.
        window.SetStateBits(kStateRedrawQueued);
        QueueRedraw(window);
    }
    window.MarkTransformOld();
    window.MarkShadeOld();
    SetUpdating(window, (window.GetSummary() & kSummaryUpdates) || (window.GetFlags() & kWinUpdates));
    mbFullRebuild = true;
    // Children are attached before this window hears of it, so Attached and PropertyChanged reach
    // the deepest windows first and a handler finds its whole subtree attached.
    for (Window* child : window.GetChildren())
        AttachOne(*child);
    WinMessage attached = MakeMessage(kMsgAttached, &window, &window);
    Deliver(window, attached);
    WinMessage changed = MakeMessage(kMsgPropertyChanged, &window, &window);
    changed.SetInt(0, -1);
    Deliver(window, changed);
}

void WindowManager::DetachSubtree(Window& window)
{
    DetachOne(window);
}

void WindowManager::DetachOne(Window& window)
{
    // The window is told while its host, focus and children are still in place. Detached therefore
    // goes from the parent down, while the clean-up below runs from the children up.
    WinMessage detached = MakeMessage(kMsgDetached, &window, &window);
    Deliver(window, detached);
    for (Window* child : window.GetChildren())
        DetachOne(*child);
    for (uint32_t index = 0; index < kFocusIndexCount; ++index)
    {
        FocusRecord& record = mFocus[index];
        // Capture goes first: while it is held, SetFocus would merely note the request and leave
        // the focus where it is.
        if (record.mpCapture == &window)
            ReleaseCapture(index, &window);
        if (record.mpRequested == &window || record.mpFocus == &window)
        {
            Window* parent = window.GetParent();
            // The focus goes to the parent, or else to the nearest higher ancestor that is both
            // visible and enabled. If no ancestor is left, null is passed, which clears the focus.
            if (!SetFocus(index, parent))
            {
                Window* ancestor = parent ? parent->GetParent() : nullptr;
                while (ancestor && (ancestor->GetFlags() & (kWinVisible | kWinEnabled)) != (kWinVisible | kWinEnabled))
                    ancestor = ancestor->GetParent();
                if (!SetFocus(index, ancestor))
                    record.mpFocus = record.mpRequested = nullptr;
            }
        }
        // A merged mouse message kept back for later must not name a window that has left.
        if (record.mPending.mpTarget == &window || record.mPending.mpSource == &window)
            record.mPending = WinMessage{};
    }
    // Only messages naming a window can name this one: with none queued there is nothing to
    // search.
    mQueueLock.Lock();
    if (mPostedNamingWindows != 0)
        std::erase_if(mPosted, [this, &window](Node* node) {
            const bool mine = node->mMessage.mpSource == &window || node->mMessage.mpTarget == &window;
            if (mine)
            {
                // The count has to fall with each deleted node, as a zero count is what lets a
                // later detach skip the search.
                --mPostedNamingWindows;
                delete node;
            }
            return mine;
        });
    mQueueLock.Unlock();
    if (mpPopup == &window)
        ClosePopup(&window);
    // A modal window that leaves the tree stops being modal rather than being left behind as
    // a dangling window the mouse is routed to.
    if (IsModal(&window))
        PopModal(&window, 0);
    SetUpdating(window, false);
    LeaveQueue(mTransformList, window, kTransformQueue);
    CancelRedraw(window);
    // A window that leaves brings no new list to take the place of its old one, so a partial
    // update could not remove it from the drawing.
    if (window.GetDisplayList() && !mbFullRebuild)
        mbFullRebuild = true;
    window.SetDisplayList(nullptr);
    // Cleared last, since the steps above still go through the manager. From here on CanTakeFocus
    // refuses the window, so the focus cannot return to it while its ancestors are detached.
    window.SetHost(nullptr);
}

// ---- delivery --------------------------------------------------------------------------

bool WindowManager::Deliver(Window& target, WinMessage& message)
{
    // The walk holds the window for as long as it runs.
    return target.RunMessage(message);
}

bool WindowManager::SendMessage(WinMessage message, bool bubble)
{
    Hook(IMessageHook::kSendStarts, message.mpTarget, message);
    // The open procedure walk is set aside so that this message starts at the first procedure of
    // each window, even when it is sent from inside a procedure. ResumeWalk must follow on every
    // path.
    void* walk = Window::SuspendWalk();
    Window* handler = nullptr;
    // Without bubbling the loop ends after the target. With it the message climbs through the
    // parents until one handles it; mpTarget still names the first window.
    for (Window* window = AsWindow(message.mpTarget); window && !handler;
         window = bubble ? window->GetParent() : nullptr)
        if (Deliver(*window, message))
            handler = window;
    Window::ResumeWalk(walk);
    if (handler)
        Hook(IMessageHook::kHandled, handler, message);
    else
        Hook(IMessageHook::kNotHandled, nullptr, message);
    return handler != nullptr;
}

bool WindowManager::DeliverMessage(WinMessage& message)
{
    Hook(IMessageHook::kDeliverStarts, message.mpTarget, message);
    Window* target = AsWindow(message.mpTarget);
    bool handled = false;
    if (target)
    {
        target->AddRef();
        // ContinueMessage, unlike the RunMessage behind SendMessage, goes on after the procedure
        // that is running, so a procedure can pass its own message along without being called
        // again. This is why the walk is not suspended here.
        handled = target->ContinueMessage(message);
        target->Release();
    }
    Hook(handled ? IMessageHook::kHandled : IMessageHook::kNotHandled, handled ? target : nullptr, message);
    return handled;
}

bool WindowManager::SendNotification(Window& window, WinMessage& message)
{
    message.mpSource = &window;
    message.mpTarget = window.GetParent();
    Hook(IMessageHook::kNotificationStarts, &window, message);
    window.AddRef();
    // The window's own procedures come first, without its HandleMessage. If none handles the
    // notification, it goes to the parent and bubbles up from there; a window without a parent
    // then reports it as not handled.
    bool handled = window.RunProcedures(message);
    window.Release();
    if (handled)
    {
        Hook(IMessageHook::kHandled, &window, message);
        return true;
    }
    return message.mpTarget && SendMessage(message, true);
}

void WindowManager::PostCallback(WinCallback function, IClassObject* object)
{
    // The queue holds this reference until the message runs. HandleInput gives it back after the
    // call, and Shutdown does so for messages that never ran.
    if (object)
        object->AddRef();
    WinMessage message = MakeMessage(kMsgRunCallback);
    message.SetPointer(0, reinterpret_cast<const void*>(function)).SetPointer(1, object);
    PostMessage(message);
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
    // DetachOne relies on this count to know whether the queue must be searched for a window that
    // leaves.
    if (message.mpSource || message.mpTarget)
        ++mPostedNamingWindows;
    mPosted.push_back(node);
    mQueueLock.Unlock();
}

void WindowManager::PostInput(WinMessage message)
{
    // With no target, ProcessMessages sends the message to HandleInput, which chooses the window
    // when the message is handled and not when it is posted.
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
    // Stops at kMaxFreeNodes even if more were asked for; PostMessage allocates a node when the
    // pool is empty.
    while (count-- > 0 && mFreeNodes.size() < kMaxFreeNodes)
        mFreeNodes.push_back(new Node);
    mQueueLock.Unlock();
}

void WindowManager::ProcessMessages()
{
    mQueueLock.Lock();
    // The batch is moved out so that handlers run without the lock and can post. What they post
    // lands in the new queue and is handled by the next call.
    std::vector<Node*> batch = std::move(mPosted);
    mPosted.clear();
    mPostedNamingWindows = 0;
    const size_t freeBefore = mFreeNodes.size();
    mQueueLock.Unlock();

    void* walk = Window::SuspendWalk();
    std::vector<Node*> recycled;
    for (Node* node : batch)
    {
        WinMessage message = node->mMessage;
        Hook(IMessageHook::kQueuedStarts, message.mpTarget, message);
        bool handled = false;
        if (message.mpTarget)
            handled = Deliver(*AsWindow(message.mpTarget), message);
        else
            handled = HandleInput(message, true);
        Hook(handled ? IMessageHook::kHandled : IMessageHook::kNotHandled, handled ? message.mpTarget : nullptr,
             message);
        // Limits the pool by its size before the batch plus the nodes already kept from it. The
        // kept nodes join the pool in one go below, so the lock is not taken for each message.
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

    // Moves and wheel turns merged during the batch are delivered now, so a window that merges
    // them gets the combined message before its Update.
    for (uint32_t index = 0; index < kFocusIndexCount; ++index)
        FlushPending(index);

    // Update messages, all with the frame's one counter reading; a window that leaves the list
    // during its own Update does not stop the walk.
    if (mUpdateGaps)
        CloseUpdateGaps();
    const uint64_t frameCounter = mUpdateList.empty() ? 0 : Zo::Time::GetPerformanceCounter();
    // The size is read again on each pass, because an Update may add windows at the end, which
    // then get their Update in this same frame, or remove the last one.
    for (size_t cursor = 0; cursor < mUpdateList.size();)
    {
        Window* window = mUpdateList[cursor++];
        if (!window)
            continue;
        WinMessage update = MakeMessage(kMsgUpdate, window);
        update.SetUInt64(kUpdateCounterParam, frameCounter);
        Deliver(*window, update);
    }
    Window::ResumeWalk(walk);
}

void WindowManager::FlushPending(uint32_t index)
{
    FocusRecord& record = mFocus[index];
    if (record.mPending.mType == 0)
        return;
    WinMessage pending = record.mPending;
    // Emptied before handling, because HandleInput may come back here through SetFocus or
    // HandleMouse and would deliver the message twice.
    record.mPending = WinMessage{};
    // Merging is off, or the message would go straight back into mPending and not be delivered.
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
    case kMsgRunCallback:
    {
        auto function = reinterpret_cast<WinCallback>(message.GetPointer(0));
        auto* object = message.Get<IClassObject>(1);
        if (function)
            function(object, this);
        // The reference from PostCallback is given back even when the function is null.
        if (object)
            object->Release();
        return false;
    }
    default:
        break;
    }
    // Screen sizes and callbacks are handled above, so they work without a main window; key, focus
    // and mouse messages need one.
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
        // A posted FocusChanged without a target clears the focus of the index in parameter 0.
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
    // A mouse message kept back for this index happened before the key, so it goes first.
    // Delivering it may move the focus, which is why the focus is read again.
    FlushPending(index);
    Window* focus = mFocus[index].mpFocus;
    if (!focus)
        return false;
    if (message.mType == kMsgKeyDown || message.mType == kMsgKeyUp)
    {
        // The preview runs from the root down to the focus window.
        std::vector<Window*> chain;
        // Held for the walk: a handler may take a window of the chain out of the tree.
        for (Window* window = focus; window; window = window->GetParent())
        {
            window->AddRef();
            chain.push_back(window);
        }
        WinMessage preview = message;
        preview.mType = message.mType == kMsgKeyDown ? kMsgPreviewKeyDown : kMsgPreviewKeyUp;
        preview.mpTarget = focus;
        Hook(IMessageHook::kSendStarts, focus, preview);
        void* walk = Window::SuspendWalk();
        Window* handler = nullptr;
        // The chain was gathered from the focus window upwards, so walking it backwards starts at
        // the root. The first window to handle the preview stops the walk, and the key message
        // itself is then not sent.
        for (auto it = chain.rbegin(); it != chain.rend() && !handler; ++it)
            if (Deliver(**it, preview))
                handler = *it;
        Window::ResumeWalk(walk);
        Hook(handler ? IMessageHook::kHandled : IMessageHook::kNotHandled, handler, preview);
        for (Window* window : chain)
            window->Release();
        if (handler)
            return true;
    }
    // The preview may have moved the focus (or taken its window away).
    focus = mFocus[index].mpFocus;
    if (!focus)
        return false;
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
    // While a window is modal, a hit outside its subtree, or no hit at all, counts as a hit on the
    // modal window, with the point converted to its coordinates.
    if (mpModal && hovered != mpModal && !mpModal->IsAncestorOf(hovered))
    {
        hovered = mpModal;
        mpModal->ScreenToLocalChecked(x, y, local);
    }
    // A press outside the pop-up closes it, and the press then goes on to the window it hit.
    if (message.mType == kMsgMouseDown && mpPopup && hovered != mpPopup && !mpPopup->IsAncestorOf(hovered))
        ClosePopup(mpPopup);
    // While the mouse is captured this only notes the hovered window as the requested focus;
    // SetCapture applies it when the capture ends.
    SetFocus(1, hovered);
    FocusRecord& mouse = mFocus[1];
    if (mouse.mpCapture)
    {
        // The local point belongs to the window that was hit, so it is worked out again for the
        // window that holds the capture.
        mouse.mpCapture->ScreenToLocalChecked(x, y, local);
    }
    else if (message.mType == kMsgMouseDown && hovered)
    {
        // Only a press made without a capture raises the window and gives it focus index 0.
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
        // Wheel amounts are added, so turns of 1 and 2 arrive as one of 3; a newer move replaces
        // the older one. The point is kept in screen coordinates, because FlushPending sends the
        // message through the hit test again.
        if (message.mType == kMsgMouseWheel && mouse.mPending.mType == kMsgMouseWheel)
            mouse.mPending.SetInt(3, mouse.mPending.GetInt(3) + message.GetInt(3));
        else
            mouse.mPending = message;
        return true;
    }
    // Reached when the new message cannot join the one kept back, such as a press after a move.
    // The older one goes first, so the order of input is kept.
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
            // Children are listed topmost first and are tried before their parent, so the front
            // window wins. An invisible window hides its whole subtree from the mouse, while
            // kWinIgnoresMouse passes over the window alone and leaves its children to be hit.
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
    // Index 1 follows the mouse, and a disabled window can still be hovered, so it asks for
    // visibility alone.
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
        // A capture pins the focus. The request is remembered, and true means accepted, not that
        // the focus has moved.
        record.mpRequested = window;
        return true;
    }
    if (window == record.mpFocus)
        return true;
    FlushPending(index);
    if (Window* old = record.mpFocus)
    {
        // Stored before the old window is told, so that its handlers already read the new focus.
        record.mpFocus = record.mpRequested = window;
        WinMessage changed = MakeMessage(kMsgFocusChanged, old);
        // FocusChanged goes to the window alone, while LostFocus and GainedFocus bubble up to its
        // ancestors.
        changed.SetUInt(0, index).SetPointer(3, window);
        Deliver(*old, changed);
        WinMessage lost = MakeMessage(kMsgLostFocus, old);
        lost.SetUInt(0, index).SetPointer(3, old);
        SendMessage(lost, true);
        // A handler moved the focus elsewhere. That nested call has already sent its own messages,
        // so announcing this window now would be out of date.
        if (record.mpFocus != window)
            return true;
    }
    record.mpFocus = record.mpRequested = window;
    EvaluateCursor();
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
        // Cleared first, so that a handler of the old window can take a capture of its own; the
        // check after the delivery then lets that one stand.
        record.mpCapture = nullptr;
        WinMessage changed = MakeMessage(kMsgCaptureChanged, old);
        changed.SetUInt(0, index).SetPointer(3, window);
        Deliver(*old, changed);
        if (record.mpCapture)
            return;
    }
    if (window)
    {
        // The focus moves first, as it could not once the capture is set. If the window is
        // refused, or a handler moves the focus on, no capture is taken: a captured window is also
        // the focus when its capture begins.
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
        // Catches up with the focus asked for during the capture, such as the window the mouse
        // moved over meanwhile.
        SetFocus(index, record.mpRequested);
    }
}

void WindowManager::ReleaseCapture(uint32_t index, Window* window)
{
    // Giving back a capture that another window holds does nothing, so a late call cannot take it
    // from its new holder.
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
        // The callback is read before the entry below is restored over it. Popping C from C with
        // stack B, A makes B modal, brings it to the front again and leaves A.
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
        // A covered window can leave from the middle of the stack; the current modal window stays.
        const auto it = std::find_if(mModalStack.begin(), mModalStack.end(),
                                     [window](const ModalEntry& entry) { return entry.mpWindow == window; });
        if (it == mModalStack.end())
            return false;
        callback = it->mpCallback;
        mModalStack.erase(it);
    }
    // Called once the stack is settled, so the callback sees the new modal window and may push
    // another.
    if (callback)
        callback->OnModalEnd(window, result);
    return true;
}

bool WindowManager::RunModal(Window* window, IModalCallback* callback)
{
    if (!window)
        return false;
    window->AddRef();
    void* walk = Window::SuspendWalk();
    const bool pushed = PushModal(window, callback);
    if (pushed)
        PopModal(window, 0);
    Window::ResumeWalk(walk);
    window->Release();
    return pushed;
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
    // The manager holds the pop-up until ClosePopup, which releases it after the listener has been
    // told.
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
    // Cleared before the listener runs, so a nested ClosePopup for the same window returns at once
    // and the reference is released a single time.
    mpPopup = nullptr;
    mpPopupListener = nullptr;
    if (listener)
        listener->PopupClosed(window);
    window->Release();
}

// ---- display lists ---------------------------------------------------------------------

namespace {

// Moves list from wherever it is linked to the end of ring.
void MoveTo(DisplayList& ring, DisplayList* list)
{
    list->mpPrev->mpNext = list->mpNext;
    list->mpNext->mpPrev = list->mpPrev;
    list->mpNext = list->mpPrev = list;
    LinkDisplayList(&ring, list);
}

// Puts list where old is in old's ring; old is left unlinked.
void Replace(DisplayList* old, DisplayList* list)
{
    list->mpPrev->mpNext = list->mpNext;
    list->mpNext->mpPrev = list->mpPrev;
    list->mpPrev = old->mpPrev;
    list->mpNext = old->mpNext;
    // list has already taken over old's links, so its neighbours can be pointed at it. Linking old
    // to itself lets MoveTo unlink it again without harm.
    old->mpPrev->mpNext = list;
    old->mpNext->mpPrev = list;
    old->mpNext = old->mpPrev = old;
}

// from's renderables become list's; from keeps none.
void TakeRenderables(DisplayList& list, DisplayList& from)
{
    list.mFirstChunk = from.mFirstChunk;
    // The chunks after the first belong to list from now on; left linked in from as well, they
    // would be reached from both lists.
    from.mFirstChunk.mpNext = nullptr;
    from.mFirstChunk.mCount = 0;
}

bool InRing(const DisplayList& ring, const DisplayList* list)
{
    for (const DisplayList* l = ring.mpNext; l != &ring; l = l->mpNext)
        if (l == list)
            return true;
    return false;
}

} // namespace

WinRect WindowManager::ScreenClipRect(const Window& window) const
{
    WinRect clip{-10000.0f, -10000.0f, 10000.0f, 10000.0f};
    for (const Window* w = &window; w; w = w->GetParent())
    {
        if (w->GetFlags() & kWinClips)
        {
            const float corners[2][3] = {{0.0f, 0.0f, 0.0f}, {w->GetRealArea().Width(), w->GetRealArea().Height(), 0.0f}};
            float a[3];
            float b[3];
            w->GetWorldTransform().TransformPoint(a, corners[0]);
            w->GetWorldTransform().TransformPoint(b, corners[1]);
            // The two corners are sorted by min and max, since a mirroring transform can swap left
            // and right or top and bottom.
            const WinRect box{std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]), std::max(a[1], b[1])};
            const WinRect cut{std::max(clip.mLeft, box.mLeft), std::max(clip.mTop, box.mTop),
                              std::min(clip.mRight, box.mRight), std::min(clip.mBottom, box.mBottom)};
            // Each clipping window narrows the result: 0 to 100 cut with 60 to 200 leaves 60 to
            // 100. When nothing is left, the empty rectangle stands in.
            clip = (cut.mLeft < cut.mRight && cut.mTop < cut.mBottom) ? cut : WinRect{};
        }
        // Climbing ends at the first window whose state says that nothing above clips it.
        if (!(w->GetStateBits() & kStateClipped))
            break;
    }
    return clip;
}

void WindowManager::WriteHalf(Window& window, DisplayList& list, DisplayListHalf& half, bool releaseOld)
{
    half.mWorld = window.GetWorldTransform();
    half.mClip = ScreenClipRect(window);
    half.mShade = window.GetEffectiveShade();
    if (list.mpRenderHook)
    {
        // A new list has no hook data to give back and passes false; a half that is written again
        // has to release its earlier data before it takes new.
        if (releaseOld && half.mHookData != 0)
            list.mpRenderHook->ReleaseHookData(half.mHookData);
        half.mHookData = list.mpRenderHook->GetHookData(&window);
    }
}

DisplayList* WindowManager::NewListFor(Window& window, uint16_t depth, bool fresh)
{
    DisplayList* list = AllocateDisplayList();
    if (!list)
        return nullptr;
    list->mpOwner = &window;
    list->mpPrevious = window.GetDisplayList();
    // Not fresh means that the list carries a new place and transform but no drawing of its own.
    // HandOver or TakeOver moves the renderables over from the list in mpPrevious.
    list->mFresh = fresh ? 1 : 0;
    list->mDepth = depth;
    list->mBranchDepth = std::min(mBranchDepth, depth);
    if (IRenderHook* hook = window.GetRenderHook())
    {
        hook->AddRef();
        list->mpRenderHook = hook;
    }
    WriteHalf(window, *list, list->mHalves[0], false);
    return list;
}

bool WindowManager::Repaint(Window& window, uint16_t depth, DisplayList& ring, bool partial)
{
    DisplayList* list = AllocateDisplayList();
    if (!list)
        return false;
    IRenderState* state = window.GetRenderState() ? window.GetRenderState() : GetRenderServices();
    mPaint.BeginRecording(list, state);
    // Painting is an ordinary message, so procedures can draw or handle it before the window's own
    // Paint. The paint context travels in parameter 3.
    WinMessage paint = MakeMessage(kMsgPaint, &window, &window);
    paint.SetPointer(3, &mPaint);
    Deliver(window, paint);
    mPaint.EndRecording();
    // A hooked window keeps its list even if it drew nothing, because the hook does the drawing.
    const bool keep = list->HasRenderables() || window.GetRenderHook();
    // A repaint that drew nothing still stands in the ring for the list it replaces, so that
    // Draw takes the old one out.
    if (!keep && !(partial && window.GetDisplayList()))
    {
        ReleaseDisplayListRing(list);
        FreeDisplayList(list);
        window.SetDisplayList(nullptr);
        return false;
    }
    list->mpOwner = &window;
    list->mpPrevious = window.GetDisplayList();
    list->mFresh = 1;
    list->mDepth = depth;
    // A list repainted in place keeps the branch depth of the one it replaces.
    list->mBranchDepth = partial && list->mpPrevious ? list->mpPrevious->mBranchDepth : std::min(mBranchDepth, depth);
    if (IRenderHook* hook = window.GetRenderHook())
    {
        hook->AddRef();
        list->mpRenderHook = hook;
    }
    WriteHalf(window, *list, list->mHalves[0], false);
    LinkDisplayList(&ring, list);
    window.SetDisplayList(keep ? list : nullptr);
    return true;
}

void WindowManager::DropDisplayLists(Window& window)
{
    window.SetDisplayList(nullptr);
    // Marks the subtree as done, so later rebuilds of a window that stays hidden do not walk it
    // again.
    window.SetStateBits(kStateNoDisplayList);
    window.ClearStateBits(kStateRedrawQueued);
    for (Window* child : window.GetChildren())
        DropDisplayLists(*child);
}

void WindowManager::Rebuild(Window& window, uint16_t depth, DisplayList& ring)
{
    // The branch depth is the smallest depth visited since the last window that got a list. After
    // a list at depth 3, passing an unlisted window at depth 1 gives its listed child at depth 2 a
    // branch depth of 1, which shows HookLists that the subtree of another window has begun.
    mBranchDepth = std::min(mBranchDepth, depth);
    if (window.IsHiddenNow())
    {
        if (!(window.GetStateBits() & kStateNoDisplayList))
            DropDisplayLists(window);
        return;
    }
    bool listed = false;
    if (window.GetStateBits() & kStateRedrawQueued)
    {
        listed = Repaint(window, depth, ring, false);
    }
    else if (window.GetDisplayList())
    {
        if (DisplayList* list = NewListFor(window, depth, false))
        {
            LinkDisplayList(&ring, list);
            window.SetDisplayList(list);
            listed = true;
        }
    }
    // Starts the minimum again for the windows that follow; 0xFFFF is above any depth the tree
    // allows.
    if (listed)
        mBranchDepth = 0xFFFFu;
    window.ClearStateBits(kStateNoDisplayList | kStateRedrawQueued);
    const auto& children = window.GetChildren();
    // Children are listed topmost first, so the walk runs backwards to put the back ones earlier
    // in the ring, after their parent, and the front ones are drawn over them.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        Rebuild(**it, static_cast<uint16_t>(depth + 1), ring);
}

void WindowManager::Collect(DisplayList* list)
{
    MoveTo(mToRelease, list);
}

void WindowManager::ReleaseRing(DisplayList& ring)
{
    for (DisplayList* list = ring.mpNext; list != &ring; list = list->mpNext)
    {
        if (IRenderHook* hook = list->mpRenderHook)
        {
            // Either half may hold hook data once a transform was refreshed, so both are looked at
            // before the reference to the hook is given back.
            for (DisplayListHalf& half : list->mHalves)
                if (half.mHookData != 0)
                    hook->ReleaseHookData(half.mHookData);
            list->mpRenderHook = nullptr;
            hook->Release();
        }
    }
    ReleaseDisplayListRing(&ring);
}

void WindowManager::ReleaseCollected()
{
    DisplayList ring;
    mDisplayLock.Lock();
    if (mToRelease.mpNext != &mToRelease)
    {
        // The whole ring moves to a local head under the lock, and the release follows without it,
        // so the hooks' code does not run while the lock is held.
        ring.mpNext = mToRelease.mpNext;
        ring.mpPrev = mToRelease.mpPrev;
        ring.mpNext->mpPrev = &ring;
        ring.mpPrev->mpNext = &ring;
        mToRelease.mpNext = mToRelease.mpPrev = &mToRelease;
    }
    mDisplayLock.Unlock();
    ReleaseRing(ring);
}

void WindowManager::MergePartial(DisplayList& into, DisplayList& from)
{
    // Each new list takes its predecessor's place (and its predecessor link and consumed
    // mark); one that brings nothing leaves with its predecessor.
    while (from.mpNext != &from)
    {
        DisplayList* list = from.mpNext;
        DisplayList* previous = list->mpPrevious;
        const bool placed = previous && previous != list && InRing(into, previous);
        if (list->HasRenderables() || list->mpRenderHook)
        {
            if (placed)
            {
                Replace(previous, list);
                // The replaced list may itself still wait for its predecessor, so that link and
                // its consumed mark pass on with the place in the ring.
                list->mpPrevious = previous->mpPrevious;
                list->mConsumed = previous->mConsumed;
                Collect(previous);
            }
            else
            {
                MoveTo(into, list);
            }
        }
        else
        {
            if (placed)
            {
                DisplayList* after = previous->mpNext;
                if (after != &into && previous->mDepth < after->mBranchDepth)
                    after->mBranchDepth = previous->mDepth;
                Collect(previous);
            }
            Collect(list);
        }
    }
}

void WindowManager::HandOver(DisplayList& ring, bool partial)
{
    if (!mbReady)
    {
        // Nothing is waiting to be drawn, so the new ring simply becomes the pending one.
        while (ring.mpNext != &ring)
            MoveTo(mPending, ring.mpNext);
        mbPartial = partial;
    }
    else if (!mbPartial && partial)
    {
        // A full set still waits and only some windows were repainted: their lists are put into
        // that set, which stays full.
        MergePartial(mPending, ring);
    }
    else
    {
        for (DisplayList* list = ring.mpNext; list != &ring; list = list->mpNext)
        {
            DisplayList* previous = list->mpPrevious;
            if (!previous || previous->mConsumed || !InRing(mPending, previous))
                continue;
            // The earlier list will not be drawn, so the link skips it and points at the one
            // before, which may be the list on screen.
            list->mpPrevious = previous->mpPrevious;
            if (previous->mFresh && !list->mFresh)
            {
                // The earlier list was a repaint not yet shown, while the new one only moved the
                // window. Without this step the repaint would be lost and older content drawn.
                TakeRenderables(*list, *previous);
                list->mFresh = 1;
            }
            Collect(previous);
        }
        // Two partial sets are joined, with the waiting lists of other windows put behind the new
        // ones. A full set replaces all that was waiting.
        if (partial)
            while (mPending.mpNext != &mPending)
                MoveTo(ring, mPending.mpNext);
        else
            while (mPending.mpNext != &mPending)
                Collect(mPending.mpNext);
        while (ring.mpNext != &ring)
            MoveTo(mPending, ring.mpNext);
        mbPartial = partial;
    }
    mbReady = true;
}

void WindowManager::Update()
{
    // Runs first, because the lists recorded below copy the world transform, clip and shade of
    // each window.
    if (mpMain)
        mpMain->TransformPass(false, false);

    DisplayList ring;
    bool built = false;
    bool partial = false;
    if (mbFullRebuild)
    {
        // Reset before the rebuild, so a request made while windows paint is kept for the next
        // Update.
        mbFullRebuild = false;
        // The rebuild goes by the windows' state bits, so the queued single repaints are not
        // needed.
        ClearRedrawList();
        if (mpMain)
        {
            mBranchDepth = 0xFFFFu;
            Rebuild(*mpMain, 0, ring);
        }
        built = true;
    }
    else if (mRedrawsQueued != 0)
    {
        // Every slot is given up before any repaint: a window queued again meanwhile joins the
        // next queue.
        std::vector<Window*> redraw = std::move(mRedrawList);
        mRedrawList.clear();
        mRedrawsQueued = 0;
        GiveUpSlots(redraw, kRedrawQueue);
        for (Window* window : redraw)
        {
            if (!window)
                continue;
            window->ClearStateBits(kStateRedrawQueued);
            uint16_t depth = 0;
            for (Window* w = window->GetParent(); w; w = w->GetParent())
                ++depth;
            mBranchDepth = depth;
            Repaint(*window, depth, ring, true);
        }
        built = true;
        partial = true;
    }

    mDisplayLock.Lock();
    for (Window* window : mTransformList)
        if (DisplayList* list = window ? window->GetDisplayList() : nullptr)
        {
            // The idle half is written and then made current by the flip, so the earlier values
            // are not overwritten. This way a moved window needs no new recording.
            WriteHalf(*window, *list, list->Idle(), true);
            list->mHalf ^= 1;
        }
    ClearTransformList();
    if (built)
        HandOver(ring, partial);
    mDisplayLock.Unlock();
    ReleaseCollected();
}

void WindowManager::TakeOver()
{
    if (!mbReady)
        return;
    mbReady = false;
    if (!mbPartial)
    {
        for (DisplayList* list = mPending.mpNext; list != &mPending; list = list->mpNext)
        {
            // This window was not repainted, so its content is still in the list shown so far. It
            // has to be moved before mCurrent is collected below.
            if (!list->mFresh && list->mpPrevious && list->mpPrevious->mConsumed)
                TakeRenderables(*list, *list->mpPrevious);
            list->mConsumed = 1;
            list->mFresh = 0;
            list->mpPrevious = nullptr;
        }
        while (mCurrent.mpNext != &mCurrent)
            Collect(mCurrent.mpNext);
        while (mPending.mpNext != &mPending)
            MoveTo(mCurrent, mPending.mpNext);
        return;
    }
    // In a partial set only the repainted windows have lists. They take the places of their
    // predecessors in mCurrent, and the others stay as they are.
    MergePartial(mCurrent, mPending);
    for (DisplayList* list = mCurrent.mpNext; list != &mCurrent; list = list->mpNext)
    {
        list->mConsumed = 1;
        list->mFresh = 0;
        list->mpPrevious = nullptr;
    }
}

void WindowManager::SwapDisplayLists()
{
    mDisplayLock.Lock();
    TakeOver();
    mDisplayLock.Unlock();
    ReleaseCollected();
}

DisplayList* WindowManager::HookLists(DisplayList* first, std::vector<DisplayList*>& lists)
{
    lists.clear();
    lists.push_back(first);
    const uint16_t depth = first->mDepth;
    DisplayList* list = first->mpNext;
    // Gathers the window's own list and those that start directly below it. For a window at depth
    // 2 followed by branch depths 3, 4, 3 and 2, it takes both lists with 3, passes over the 4 and
    // stops at the 2, which is returned as the place to go on.
    for (; list != &mCurrent && list->mBranchDepth > depth; list = list->mpNext)
        if (list->mBranchDepth == depth + 1)
            lists.push_back(list);
    return list;
}

void WindowManager::Replay(const WinRect& viewport)
{
    std::vector<DisplayList*> lists;
    mDrawer.SetViewport(viewport);
    mDrawer.SetProjection(&mProjection);
    mDrawer.SetTint(PaintContext::kNoTint);
    // A first round with last argument 1 goes to hooks that own their drawing, before anything is
    // drawn in the second round. It steps list by list, so hooks below other hooks are reached
    // too.
    for (DisplayList* list = mCurrent.mpNext; list != &mCurrent; list = list->mpNext)
        if (list->mpRenderHook && list->mpRenderHook->OwnsDrawing())
        {
            HookLists(list, lists);
            DisplayListHalf& half = list->Current();
            mDrawer.SetListState(half.mWorld, half.mShade, half.mClip);
            list->mpRenderHook->DrawLists(half.mHookData, &mDrawer, lists.data(), uint32_t(lists.size()), 1);
            mDrawer.SetProjection(&mProjection);
            mDrawer.SetTint(PaintContext::kNoTint);
        }

    IRenderState* inUse = nullptr;
    for (DisplayList* list = mCurrent.mpNext; list != &mCurrent;)
    {
        DisplayListHalf& half = list->Current();
        mDrawer.SetListState(half.mWorld, half.mShade, half.mClip);
        if (IRenderHook* hook = list->mpRenderHook)
        {
            // What was drawn before the hook is finished first: a hook may draw through the
            // device itself, over the windows behind it.
            if (inUse)
                inUse->EndRender();
            inUse = nullptr;
            DisplayList* next = HookLists(list, lists);
            const WinTransform* projection = mDrawer.GetProjection();
            const uint32_t tint = mDrawer.GetTint();
            hook->DrawLists(half.mHookData, &mDrawer, lists.data(), uint32_t(lists.size()), 0);
            // The hook may have changed the projection or the tint, so both are put back for the
            // lists that follow.
            mDrawer.SetProjection(projection);
            mDrawer.SetTint(tint);
            // The lists below a hooked window are skipped here, as drawing them is up to the hook.
            list = next;
            continue;
        }
        DrawListEntries(mDrawer, *list, inUse);
        list = list->mpNext;
    }
    if (inUse)
        inUse->EndRender();
}

void DrawListEntries(PaintContext& drawer, const DisplayList& list, IRenderState*& inUse)
{
    for (const RenderableListChunk* chunk = &list.mFirstChunk; chunk; chunk = chunk->mpNext)
        for (int32_t i = 0; i < chunk->mCount; ++i)
        {
            const RenderableListChunk::Entry& entry = chunk->mEntries[i];
            // A renderable recorded without a render state has nobody to draw it here.
            if (!entry.mpRenderState || !entry.mpRenderable)
                continue;
            // A render state stays open across entries and lists until another is needed. Entries
            // using A, A, B give begin A, two draws, end A, begin B, one draw; B stays open in
            // inUse, and the caller has to end it.
            if (entry.mpRenderState != inUse)
            {
                if (inUse)
                    inUse->EndRender();
                inUse = entry.mpRenderState;
                inUse->BeginRender();
            }
            inUse->DrawRenderable(&drawer, entry.mpRenderable);
        }
}

void ReplayDisplayLists(PaintContext& drawer, DisplayList* const* lists, uint32_t count)
{
    // Starts and ends its own render state, so no state may be left open around the call. Replay
    // closes its own before it calls a hook.
    IRenderState* inUse = nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!lists[i])
            continue;
        DisplayListHalf& half = lists[i]->Current();
        drawer.SetListState(half.mWorld, half.mShade, half.mClip);
        DrawListEntries(drawer, *lists[i], inUse);
    }
    if (inUse)
        inUse->EndRender();
}

void WindowManager::Draw(const WinRect& viewport)
{
    // Texture uploads and releases asked for since the last frame run here, on the thread
    // that draws.
    RunTextureWork();
    mDisplayLock.Lock();
    // Done before the size check, so that waiting lists are taken over and old ones released even
    // when the viewport is empty.
    TakeOver();
    mDisplayLock.Unlock();
    ReleaseCollected();

    const float width = viewport.Width();
    const float height = viewport.Height();
    // Written with a negated comparison so that a NaN size is turned away as well as zero or less;
    // the divisions below need a positive size.
    if (!(width > 0.0f) || !(height > 0.0f))
        return;
    // Without a render-services object nothing asks for the half-pixel move.
    IRenderState* services = GetRenderServices();
    const float offset = services && services->UsesHalfPixelOffset() ? 0.5f : 0.0f;
    const float sx = 2.0f / width;
    const float sy = 2.0f / height;
    const float scale[3] = {sx, -sy, 0.0f};
    // Maps the viewport to -1 to 1 with y pointing up. For 800 by 600 at the origin without
    // offset, x 0 gives -1 and x 800 gives 1, while y 0 gives 1 and y 600 gives -1. The z scale of
    // 0 puts every point at depth 0.5.
    const float translation[3] = {-1.0f - (viewport.mLeft + offset) * sx, 1.0f + (viewport.mTop + offset) * sy, 0.5f};
    mProjection.SetScaleTranslation(translation, scale);

    // A separate lock covers the replay, so mDisplayLock is free meanwhile and Update can hand
    // over its next lists without waiting for the drawing.
    mDrawLock.Lock();
    Replay(viewport);
    mDrawLock.Unlock();
}

} // namespace Zo::AxlWin
