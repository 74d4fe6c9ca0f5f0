/*
 * Shows queued callouts one at a time, each a box with an arrow flying towards a target and a
 * pulsing highlight on chosen windows. The front of mQueue is the callout on screen, and mCurrent
 * is a copy of it that the timers and the input handling work on. ProcessQueue closes the front
 * and shows the next; ShowCallout opens the box and starts the show timer, OnShowTimer places the
 * arrow and the highlight, and OnAnimTimer moves them. CloseCallout puts the windows' earlier
 * effects back. Init must run first, since it supplies the layer, the timer callbacks and the
 * animation tracks.
 */
#include "editor/ui/CalloutManager.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/script/config/ConfigManager.h"
#include "ui/flash/IUISounds.h"

#include <cmath>

namespace {

void Centre(const float area[4], float& x, float& y)
{
    x = (area[0] + area[2]) * 0.5f;
    y = (area[1] + area[3]) * 0.5f;
}

// The edges count as inside.
bool Inside(const float area[4], float x, float y)
{
    return x >= area[0] && x <= area[2] && y >= area[1] && y <= area[3];
}

// The window's screen area grown by 1 on each side.
void GrownArea(IUIWindow* window, float area[4])
{
    window->GetScreenArea(area);
    area[0] -= 1.0f;
    area[1] -= 1.0f;
    area[2] += 1.0f;
    area[3] += 1.0f;
}

} // namespace

cCalloutManager::cCalloutManager() : mWinProc(*this) {}

cCalloutManager::~cCalloutManager()
{
    if (mpHighlight)
        mpHighlight->Release();
    for (IUIInterpolator* track : mTrack)
        if (track)
            track->Release();
    mShowTimer.Stop();
    mAnimTimer.Stop();
    mQueueTimer.Stop();
}

int32_t cCalloutManager::Release()
{
    const int32_t left = --mRefCount;
    if (left <= 0)
        delete this;
    return left;
}

// The base and window procedure ids are answered with the mWinProc member, so the pointer returned
// for them is not the manager's own address.
void* cCalloutManager::Cast(uint32_t id)
{
    if (id == kCastManager)
        return this;
    if (id == kCastBase || id == kCastWinProc)
        return static_cast<IUIWinProc*>(&mWinProc);
    return nullptr;
}

void cCalloutManager::Init(ICalloutLayer* layer, nAudio::IUISounds* sounds)
{
    mpLayer = layer;
    mpSounds = sounds;
    mShowTimer.SetCallback([](void* self, int32_t, int32_t) { static_cast<cCalloutManager*>(self)->OnShowTimer(); },
                           this, nullptr);
    mAnimTimer.SetCallback(
        [](void* self, int32_t, int32_t since) { static_cast<cCalloutManager*>(self)->OnAnimTimer(since); }, this,
        nullptr);
    mQueueTimer.SetCallback([](void* self, int32_t, int32_t) { static_cast<cCalloutManager*>(self)->OnQueueTimer(); },
                            this, nullptr);
    for (auto [timer, period] : {std::pair{&mShowTimer, kShowDelay}, std::pair{&mAnimTimer, kAnimPeriod},
                                 std::pair{&mQueueTimer, kQueuePeriod}})
    {
        timer->SetPeriod(period);
        timer->SetJitter(0);
    }
    // Tracks that exist already are kept, so a second Init creates only those still missing.
    for (int i = 0; i < 4; ++i)
        if (!mTrack[i] && layer)
            mTrack[i] = layer->CreateInterpolator("CalloutTimer", kTrackEaseIn, kTrackEaseOut, kTrackSeconds[i]);
    mQueue.clear();
    if (Zo::Messaging::MessageServer* server = GetMessageManager())
        mHandlerAdded = server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgOptionsChanged);
}

void cCalloutManager::Shutdown()
{
    // The flag holds the result of AddHandler, so a handler that was not added is not removed, and
    // a second Shutdown skips this step.
    if (mHandlerAdded)
        if (Zo::Messaging::MessageServer* server = GetMessageManager())
            server->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgOptionsChanged, -9999);
    mHandlerAdded = false;
    mShowTimer.Stop();
    mAnimTimer.Stop();
    mQueueTimer.Stop();
    if (!mQueue.empty() && mQueue.front().mpBox)
        mQueue.front().mpBox->Close();
}

// Without a configuration manager callouts count as on.
bool cCalloutManager::CalloutsOn() const
{
    ConfigManager* config = GetConfigManager();
    return !config || config->GetOption(kOptionCallouts) != 0;
}

// Coordinates of -1, -1 with no target leave the search to FindTarget, which runs when the
// callout's turn comes and not here.
void cCalloutManager::QueueCallout(uint32_t instance, uint32_t type, uint32_t group, ICalloutCloseListener* onClose,
                                   IUIWindow* target, float x, float y, float extra, CalloutFindTarget findTarget)
{
    CalloutRequest request;
    request.mKey = {instance, type, group};
    request.mpOnClose = onClose;
    request.SetTarget(target);
    request.mX = x;
    request.mY = y;
    request.mExtra = extra;
    request.mHighlightDescendants = true;
    request.mpFindTarget = findTarget;
    mQueue.push_back(request);
    // Only the first request into an empty queue starts the timer; later ones wait behind the
    // callout in front.
    if (mQueue.size() == 1)
        mQueueTimer.Start(true);
}

// With startOnly the queue is left for the timer to advance. Otherwise the callout on screen is
// closed and the next that can be shown takes its place. With A on screen, B whose box fails to
// load and C behind it, A is closed, B is removed with its listener told, and C stays at the
// front. Turning callouts off empties the queue in either mode.
void cCalloutManager::ProcessQueue(bool startOnly)
{
    if (!CalloutsOn())
        ClearQueue();
    if (startOnly)
    {
        mQueueTimer.Start(true);
        return;
    }
    if (mQueue.empty())
        return;
    if (mQueue.front().mpBox)
    {
        // The request is copied and popped before it is closed, because CloseCallout calls the
        // listener and the box, and a call back into the manager must not find the old request at
        // the front.
        CalloutRequest front = mQueue.front();
        mQueue.pop_front();
        CloseCallout(front);
    }
    while (!mQueue.empty())
    {
        if (ShowCallout(mQueue.front()))
            break;
        CalloutRequest failed = mQueue.front();
        mQueue.pop_front();
        CloseCallout(failed);
    }
}

void cCalloutManager::ClearQueue()
{
    while (!mQueue.empty())
    {
        CalloutRequest front = mQueue.front();
        mQueue.pop_front();
        CloseCallout(front);
    }
}

bool cCalloutManager::HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message)
{
    (void)message;
    if (id != kMsgOptionsChanged)
        return false;
    if (!CalloutsOn())
        ClearQueue();
    return true;
}

// With callouts on this only restarts the queue timer, so the box is not closed again from inside
// its own closing notice.
void cCalloutManager::OnCalloutBoxClosed(ICalloutBox* box)
{
    (void)box;
    ProcessQueue(true);
}

// Fills in the aim point, the target, the highlight windows and the window procedure window from
// the callout's property list. Returns false when no aim point results; ShowCallout then still
// opens the box, but without arrow or highlight.
bool cCalloutManager::FindTarget(CalloutRequest& request)
{
    cPropertyList* list = nullptr;
    if (IPropertyManager* properties = GetPropertyManager())
        if (!properties->GetPropertyList(request.mKey.mInstance, request.mKey.mGroup, list))
            list = nullptr;
    IUIWindow* root = mpLayer ? mpLayer->GetMainWindow() : nullptr;
    uint32_t rootId = 0;
    // A search root named in the list replaces the main window. If that window is not found, root
    // becomes null and the searches below are skipped.
    if (list && root && cPropertyList::GetUInt32(list, kPropertySearchRoot, rootId))
        root = mpLayer->FindDescendant(root, rootId, false);

    bool ok = true;
    if (request.mX == -1.0f && request.mY == -1.0f && !request.mpTarget)
    {
        uint32_t targetId = 0;
        // The id in the property list wins; the request's own callback is asked only when the list
        // has none.
        if (!(list && cPropertyList::GetUInt32(list, kPropertyTarget, targetId)) && request.mpFindTarget)
            targetId = request.mpFindTarget(list);
        if (targetId == 0)
            ok = false;
        else
        {
            bool secondRule = false;
            if (list)
                cPropertyList::GetBool(list, kPropertySecondRule, secondRule);
            IUIWindow* target = root ? mpLayer->FindDescendant(root, targetId, secondRule) : nullptr;
            request.SetTarget(target);
            if (target)
            {
                float area[4];
                target->GetScreenArea(area);
                Centre(area, request.mX, request.mY);
                // OnAnimTimer compares the target's centre with these values to notice that the
                // target has moved.
                request.mLastX = request.mX;
                request.mLastY = request.mY;
                request.AddHighlight(target);
            }
        }
    }
    // A coordinate of -1 means unset, so a target id whose window was not found also ends in the
    // false branch.
    if (ok && request.mX != -1.0f && request.mY != -1.0f)
    {
        uint32_t count = 0;
        const uint32_t* ids = nullptr;
        if (list && root && cPropertyList::GetArrayUInt32(list, kPropertyHighlights, count, ids))
            for (uint32_t i = 0; i < count; ++i)
                request.AddHighlight(mpLayer->FindDescendant(root, ids[i], false));
        bool descendants = true;
        if (list)
            cPropertyList::GetBool(list, kPropertyHighlightDescendants, descendants);
        request.mHighlightDescendants = descendants;
        uint32_t procId = 0;
        IUIWindow* procWindow = nullptr;
        if (list && root && cPropertyList::GetUInt32(list, kPropertyWinProcWindow, procId))
        {
            procWindow = mpLayer->FindDescendant(root, procId, false);
            if (procWindow && !procWindow->CastInterface(kWinProcCast))
                procWindow = nullptr;
        }
        // The window named in the list is used only if it answers the window procedure cast;
        // otherwise the target stands in if it does, and failing both there is none.
        if (!procWindow && request.mpTarget && request.mpTarget->CastInterface(kWinProcCast))
            procWindow = request.mpTarget;
        request.SetTargetWinProc(procWindow);
    }
    else
        ok = false;
    if (list)
        list->Release();
    return ok;
}

bool cCalloutManager::ShowCallout(CalloutRequest& request)
{
    const bool found = FindTarget(request);
    ICalloutBox* box = mpLayer ? mpLayer->CreateCalloutBox(this) : nullptr;
    request.SetBox(box);
    if (box)
        box->Release(); // the request's reference remains
    // Only a missing box or a failed load makes the callout fail. mShown stays false, so
    // CloseCallout tells the listener but skips the windows and the box.
    if (!box || !box->Load(request.mKey))
    {
        request.mShown = false;
        mCurrent = request;
        return false;
    }
    if (mpSounds)
        mpSounds->StartSound(kSoundOpen, mpSounds->GetCurrentValue());
    box->Open();

    cPropertyList* list = nullptr;
    if (IPropertyManager* properties = GetPropertyManager())
        if (!properties->GetPropertyList(request.mKey.mInstance, request.mKey.mGroup, list))
            list = nullptr;
    float horizontal = 0.5f;
    float vertical = 0.5f;
    if (list)
    {
        cPropertyList::GetFloat(list, kPropertyHorizontal, horizontal);
        cPropertyList::GetFloat(list, kPropertyVertical, vertical);
    }
    std::vector<IUIWindow*> windows;
    box->GetWindows(windows);
    for (IUIWindow* window : windows)
        window->AddWindowProcedure(&mWinProc);
    float parent[4];
    if (IUIWindow* main = box->FindWindow(kBoxMainWindow); main && box->GetParentArea(parent))
    {
        float area[4];
        main->GetScreenArea(area);
        float x = area[0];
        float y = area[1];
        // The span is the room left beside the box. In a parent 1000 wide a box of 200 leaves 800,
        // and a horizontal value of 0.25 puts its left edge at 600; 0 means the far right and 1
        // the far left. A box as large as the parent or larger keeps its place on that axis.
        const float spanX = parent[2] - (area[2] - area[0]) - parent[0];
        const float spanY = parent[3] - (area[3] - area[1]) - parent[1];
        if (spanX > 0.0f)
            x = parent[0] + spanX * (1.0f - horizontal);
        if (spanY > 0.0f)
            y = parent[1] + spanY * (1.0f - vertical);
        main->SetScreenPosition(x, y);
    }
    if (found)
    {
        request.SetArrow(box->FindWindow(kArrowWindow));
        if (list)
            cPropertyList::GetString16(list, kPropertyText, request.mText);
        // The arrow stays hidden until OnShowTimer has placed it.
        if (request.mpArrow)
            request.mpArrow->SetFlag(kWindowFlagVisible, false);
        if (request.mpTargetWinProc)
            request.mpTargetWinProc->AddWindowProcedure(&mWinProc);
        mShowTimer.Start(true);
    }
    if (list)
        list->Release();
    request.mShown = true;
    // Copied last, so that the timer handlers see the box, arrow and text set above.
    mCurrent = request;
    return true;
}

void cCalloutManager::CloseCallout(CalloutRequest& request)
{
    // Capture is given back first, because the target's window procedure window is known only
    // until mCurrent is reset below.
    if (mpLayer && mCurrent.mpTargetWinProc && mpLayer->GetCapture() == mCurrent.mpTargetWinProc)
        mpLayer->ReleaseCapture(mCurrent.mpTargetWinProc);
    // The listener is told for requests that were never shown too, so each request passed here
    // gets its notice if it has a listener.
    if (request.mpOnClose)
        request.mpOnClose->OnCalloutClosed();
    mShowTimer.Stop();
    mAnimTimer.Stop();
    if (!request.mShown)
        return;
    if (mpLayer)
    {
        std::vector<IUIWindow*> windows;
        HighlightTargets(request, windows);
        for (IUIWindow* window : windows)
        {
            // Windows without the mark never received the callout's effect, for instance when it
            // closes before the show timer has run, so their own effect is left alone.
            if (!mpLayer->GetEffectProperty(window, kPropertyEffectPut))
                continue;
            mpLayer->SetWindowEffect(window, mpLayer->GetEffectProperty(window, kPropertyEffectBefore));
            mpLayer->SetEffectProperty(window, kPropertyEffectPut, nullptr);
            mpLayer->SetEffectProperty(window, kPropertyEffectBefore, nullptr);
        }
    }
    if (request.mpBox && request.mpBox == mCurrent.mpBox)
    {
        // mCurrent is emptied before the box closes, so a call back during Close finds no current
        // callout.
        mCurrent = CalloutRequest{};
        request.mpBox->Close();
    }
    request.ReleaseWindows();
    request.mShown = false;
}

// Puts the arrow on the line from the box's centre to the aim point, with its tip near the
// target's edge, and turns it to point along that line. Also sets the direction and
// mArrowDistance, from which the flight is computed.
void cCalloutManager::PlaceArrow(CalloutRequest& request)
{
    IUIWindow* main = request.mpBox ? request.mpBox->FindWindow(kBoxMainWindow) : nullptr;
    if (!main || !request.mpArrow)
        return;
    float area[4];
    main->GetScreenArea(area);
    float mx = 0.0f;
    float my = 0.0f;
    Centre(area, mx, my);
    const float dx = request.mX - mx;
    const float dy = request.mY - my;
    float d = std::sqrt(dx * dx + dy * dy);
    // An aim point at the box's centre gives no direction: the arrow keeps its place.
    if (!(d > 0.0f) || !std::isfinite(d))
        return;
    request.mDirX = dx / d;
    request.mDirY = dy / d;
    if (request.mpTarget)
    {
        float grown[4];
        GrownArea(request.mpTarget, grown);
        bool inside = Inside(grown, request.mX, request.mY);
        // Searches for the target's edge by walking from the aim point back towards the box; each
        // crossing reverses the step and quarters it. With a distance of 200 and the edge at 152,
        // it goes 180, 160, 140, then 145, 150, 155, then 153.75, 152.5, 151.25, where the step
        // falls below 1 and the search ends. The limit of 20 steps ends it in any case.
        float step = -0.1f * d;
        for (int i = 0; i < 20 && std::fabs(step) > 1.0f; ++i)
        {
            d += step;
            const bool now = Inside(grown, mx + request.mDirX * d, my + request.mDirY * d);
            if (now != inside)
            {
                step *= -0.25f;
                inside = now;
            }
        }
    }
    float arrow[4];
    request.mpArrow->GetScreenArea(arrow);
    const float width = arrow[2] - arrow[0];
    const float height = arrow[3] - arrow[1];
    // From the tip back to the arrow's centre: a distance of 151.25 and an arrow 40 wide give
    // 131.25. The width is used at any angle because the arrow is turned to lie along the line.
    d -= width * 0.5f;
    mArrowDistance = d;
    request.mpArrow->SetScreenPosition(mx + request.mDirX * d - width * 0.5f, my + request.mDirY * d - height * 0.5f);
    if (mpLayer)
        mpLayer->SetRotation(request.mpArrow, std::atan2(request.mDirY, request.mDirX));
}

void cCalloutManager::OnShowTimer()
{
    if (!mCurrent.mShown || !mCurrent.mpArrow || !mCurrent.mpBox || !mCurrent.mpBox->FindWindow(kBoxMainWindow))
        return;
    if (mpLayer)
    {
        IUIHighlightEffect* effect = mpLayer->CreateHighlightEffect(mCurrent.mText.empty() ? nullptr : &mCurrent.mText);
        if (mpHighlight)
            mpHighlight->Release();
        mpHighlight = effect;
        std::vector<IUIWindow*> windows;
        HighlightTargets(mCurrent, windows);
        for (IUIWindow* window : windows)
        {
            IUIHighlightEffect* before = mpLayer->GetWindowEffect(window);
            // A window can be listed twice, as a highlight and as a descendant of another. The
            // second time it already carries the new effect, and saving that as the earlier one
            // would make CloseCallout put the callout's own effect back.
            if (!effect || before == effect)
                continue;
            mpLayer->SetEffectProperty(window, kPropertyEffectPut, effect);
            mpLayer->SetEffectProperty(window, kPropertyEffectBefore, before);
            mpLayer->SetWindowEffect(window, effect);
        }
        if (effect)
        {
            // The effect's initial values are kept as the low point of the pulse, which starts
            // from full.
            effect->GetValues(mHighlightFrom);
            const float full[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            effect->SetValues(full);
        }
    }
    for (IUIInterpolator* track : mTrack)
        if (track)
            track->Reset();
    PlaceArrow(mCurrent);
    mCurrent.mpArrow->SetFlag(kWindowFlagVisible, true);
    // Must run after PlaceArrow and before the arrow is moved to the box, because it reads the
    // rest point from the arrow's present position.
    TakeArrowRest();
    // The first flight starts from the box's centre.
    mCurrent.mpArrow->SetScreenPosition(mArrowRest[0] - mCurrent.mDirX * mArrowDistance,
                                        mArrowRest[1] - mCurrent.mDirY * mArrowDistance);
    mFirstCycle = true;
    mAnimTimer.Start(false);
}

// Later flights start one arrow width short of the rest point: at rest at 300, 200 with direction
// 1, 0 and width 40, they start at 260, 200.
void cCalloutManager::TakeArrowRest()
{
    float arrow[4];
    mCurrent.mpArrow->GetScreenArea(arrow);
    mArrowRest[0] = arrow[0];
    mArrowRest[1] = arrow[1];
    const float width = arrow[2] - arrow[0];
    mArrowFrom[0] = mArrowRest[0] - mCurrent.mDirX * width;
    mArrowFrom[1] = mArrowRest[1] - mCurrent.mDirY * width;
}

void cCalloutManager::OnAnimTimer(int32_t elapsedMilliseconds)
{
    if (!mCurrent.mShown || !mCurrent.mpArrow || !mCurrent.mpBox || !mCurrent.mpBox->FindWindow(kBoxMainWindow))
        return;
    if (mCurrent.mpTarget)
    {
        float grown[4];
        GrownArea(mCurrent.mpTarget, grown);
        float cx = 0.0f;
        float cy = 0.0f;
        Centre(grown, cx, cy);
        // Growing the area by 1 on each side does not move its centre: 10 to 50 and 9 to 51 both
        // give 30. A difference therefore means that the target moved or changed size, and the
        // arrow is aimed again.
        if (cx != mCurrent.mLastX || cy != mCurrent.mLastY)
        {
            mCurrent.mX = mCurrent.mLastX = cx;
            mCurrent.mY = mCurrent.mLastY = cy;
            PlaceArrow(mCurrent);
            TakeArrowRest();
        }
    }
    // The four tracks work as a set: 0 moves the arrow out, 1 moves it back, 2 lowers the
    // highlight and 3 raises it. Without all of them the arrow stays where it was last put.
    if (!mTrack[0] || !mTrack[1] || !mTrack[2] || !mTrack[3])
        return;
    const float seconds = float(elapsedMilliseconds) * 0.001f;
    float x = 0.0f;
    float y = 0.0f;
    if (mTrack[0]->IsRunning())
    {
        // Out from the start point to the rest point.
        mTrack[0]->Advance(seconds);
        const float t = mTrack[0]->GetValue();
        const float startX = mFirstCycle ? mArrowRest[0] - mCurrent.mDirX * mArrowDistance : mArrowFrom[0];
        const float startY = mFirstCycle ? mArrowRest[1] - mCurrent.mDirY * mArrowDistance : mArrowFrom[1];
        x = startX + (mArrowRest[0] - startX) * t;
        y = startY + (mArrowRest[1] - startY) * t;
        // The end of the outward flight starts the return and the pulse together. From now on
        // flights start at mArrowFrom and not at the box.
        if (!mTrack[0]->IsRunning())
        {
            mFirstCycle = false;
            mTrack[1]->Reset();
            mTrack[2]->Reset();
        }
    }
    else
    {
        // Back towards the start, while the highlight pulses down and up again.
        mTrack[1]->Advance(seconds);
        const float t = mTrack[1]->GetValue();
        x = mArrowRest[0] + (mArrowFrom[0] - mArrowRest[0]) * t;
        y = mArrowRest[1] + (mArrowFrom[1] - mArrowRest[1]) * t;
        float values[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        if (mTrack[2]->IsRunning())
        {
            mTrack[2]->Advance(seconds);
            const float down = mTrack[2]->GetValue();
            // With a low point of 0.4, halfway down gives 0.5 * (0.4 - 1) + 1 = 0.7; halfway up
            // gives 0.7 as well.
            for (int i = 0; i < 4; ++i)
                values[i] = down * (mHighlightFrom[i] - 1.0f) + 1.0f;
            if (!mTrack[2]->IsRunning())
                mTrack[3]->Reset();
        }
        else if (mTrack[3]->IsRunning())
        {
            mTrack[3]->Advance(seconds);
            const float up = mTrack[3]->GetValue();
            for (int i = 0; i < 4; ++i)
                values[i] = mHighlightFrom[i] + up * (1.0f - mHighlightFrom[i]);
        }
        if (mpHighlight)
            mpHighlight->SetValues(values);
        // The return track alone decides when the next outward flight begins, whatever the state
        // of the pulse.
        if (!mTrack[1]->IsRunning())
        {
            if (mpSounds)
                mpSounds->StartSound(kSoundArrowCycle, mpSounds->GetCurrentValue());
            mTrack[0]->Reset();
        }
    }
    mCurrent.mpArrow->SetScreenPosition(x, y);
}

// Appends to the list and may add a window more than once, so callers must cope with repeats.
void cCalloutManager::HighlightTargets(const CalloutRequest& request, std::vector<IUIWindow*>& windows)
{
    for (IUIWindow* window : request.mHighlightWindows)
    {
        windows.push_back(window);
        if (request.mHighlightDescendants && mpLayer)
            mpLayer->GetDescendants(window, windows);
    }
}

bool cCalloutManager::WinProc::HandleUIMessage(IUIWindow* window, const sUIMessage& message)
{
    return mOwner.HandleUIMessage(window, message);
}

// Receives input from the box's windows and from the target's window procedure window, and does
// nothing when the current callout has no such window.
bool cCalloutManager::HandleUIMessage(IUIWindow* window, const sUIMessage& message)
{
    IUIWindow* target = mCurrent.mpTargetWinProc;
    if (!target)
        return false;
    IUIWindow* to = message.mpWindow ? message.mpWindow : window;
    if (message.mType >= kMsgMouseFirst && message.mType <= kMsgMouseLast)
    {
        // The target keeps the pointer only while it is under it, so the box and the target
        // both see the clicks meant for them.
        if (!mpLayer)
            return false;
        IUIWindow* under = mpLayer->FindWindowAt(message.mX, message.mY);
        bool resend = false;
        // Two cases switch the capture: the target holds it while the pointer is elsewhere, or the
        // pointer is over the target while the message went to another window. The message is then
        // sent again and this one consumed. Once the target has it with the pointer over it,
        // neither case applies and the message passes through.
        if (to == target && mpLayer->GetCapture() == target && under != target)
        {
            mpLayer->ReleaseCapture(target);
            resend = true;
        }
        else if (to != target && under == target)
        {
            mpLayer->SetCapture(target);
            resend = true;
        }
        if (resend)
            mpLayer->ResendInput(message);
        return resend;
    }
    // A command from the target means the user has done what the callout points at, so the queue
    // advances at once without waiting for the timer. False is returned, so the command is not
    // consumed here.
    if (message.mType == kWindowMessageCommand && to && to == mCurrent.mpTarget)
    {
        mQueueTimer.Stop();
        ProcessQueue(false);
    }
    return false;
}
