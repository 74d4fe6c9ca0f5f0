#pragma once
// cCalloutManager: queues callouts (speech-bubble boxes that point with an arrow at a window of
// the UI) and shows one at a time: it finds the window to point at, loads and places the box,
// aims the arrow from the box towards the target's edge, follows a target that moves, and
// closes a callout when it is dismissed, replaced or switched off. Its timers run on the frame
// processor of the timed callbacks.
//
// Main thread only. Reference counted (created with no reference); the last Release deletes.

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/shell/CallbackSystem.h"
#include "editor/ui/CalloutRequest.h"
#include "ui/windows/ICalloutLayer.h"
#include "ui/windows/IUIWindow.h"

#include <cstdint>
#include <deque>

namespace nAudio {
class IUISounds;
}

class cCalloutManager : public ICalloutBoxOwner, public Zo::Messaging::IHandler
{
public:
    static constexpr uint32_t kMsgOptionsChanged = 0x0670ECCD;
    static constexpr uint32_t kOptionCallouts = 0x04EA96CB;
    static constexpr uint32_t kSoundOpen = 0x2C1B3216;
    static constexpr uint32_t kSoundArrowCycle = 0x1104B3AB;
    static constexpr uint32_t kBoxMainWindow = 0x06318E78;
    static constexpr uint32_t kArrowWindow = 0x064BE838;
    static constexpr uint32_t kWindowMessageCommand = 0x287259F6;
    // UI messages of the mouse buttons (down, up, double click).
    static constexpr uint32_t kMsgMouseFirst = 6;
    static constexpr uint32_t kMsgMouseLast = 8;
    static constexpr uint32_t kWinProcCast = 0x8ED27E7A;
    static constexpr uint32_t kCastBase = 0xEE3F516E;
    static constexpr uint32_t kCastWinProc = 0x2F009DD0;
    static constexpr uint32_t kCastManager = 0x0615D289;
    static constexpr uint32_t kWindowFlagVisible = 1;
    // Window properties: the highlight put on a window and the effect it had before.
    static constexpr uint32_t kPropertyEffectPut = 0x064E5A6A;
    static constexpr uint32_t kPropertyEffectBefore = 0x064E5A6B;
    // The callout's property list.
    static constexpr uint32_t kPropertySearchRoot = 0x064BD8E9;
    static constexpr uint32_t kPropertyTarget = 0x0615A45E;
    static constexpr uint32_t kPropertySecondRule = 0x06280C2F;
    static constexpr uint32_t kPropertyHighlights = 0x064BD8E8;
    static constexpr uint32_t kPropertyHighlightDescendants = 0x064BECEE;
    static constexpr uint32_t kPropertyWinProcWindow = 0x0652468F;
    static constexpr uint32_t kPropertyHorizontal = 0x0678B195;
    static constexpr uint32_t kPropertyVertical = 0x064BD8EF;
    static constexpr uint32_t kPropertyText = 0x064BD9CA;
    // Timer periods in milliseconds.
    static constexpr int32_t kShowDelay = 500;
    static constexpr int32_t kAnimPeriod = 25;
    static constexpr int32_t kQueuePeriod = 1;
    // The arrow's tracks: out to its rest point, back, and the highlight's two halves.
    static constexpr float kTrackSeconds[4] = {0.2f, 0.8f, 0.16f, 0.48f};
    static constexpr float kTrackEaseIn = 0.0f;
    static constexpr float kTrackEaseOut = 0.1f;

    cCalloutManager();
    cCalloutManager(const cCalloutManager&) = delete;
    cCalloutManager& operator=(const cCalloutManager&) = delete;

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;

    void Init(ICalloutLayer* layer, nAudio::IUISounds* sounds);
    void Shutdown();
    void QueueCallout(uint32_t instance, uint32_t type, uint32_t group, ICalloutCloseListener* onClose,
                      IUIWindow* target, float x, float y, float extra, CalloutFindTarget findTarget);
    void ProcessQueue(bool startOnly);
    void ClearQueue();
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override;
    void OnCalloutBoxClosed(ICalloutBox* box) override;
    void* Cast(uint32_t id);

    void OnShowTimer();
    void OnAnimTimer(int32_t elapsedMilliseconds);
    void OnQueueTimer() { ProcessQueue(false); }

    const std::deque<CalloutRequest>& GetQueue() const { return mQueue; }
    const CalloutRequest& GetCurrent() const { return mCurrent; }
    IUIHighlightEffect* GetHighlight() const { return mpHighlight; }
    IUIWinProc* GetWindowProcedure() { return &mWinProc; }
    const Callback& GetShowTimer() const { return mShowTimer; }
    const Callback& GetAnimTimer() const { return mAnimTimer; }
    const Callback& GetQueueTimer() const { return mQueueTimer; }

private:
    class WinProc final : public IUIWinProc
    {
    public:
        explicit WinProc(cCalloutManager& owner) : mOwner(owner) {}
        bool HandleUIMessage(IUIWindow* window, const sUIMessage& message) override;
        cCalloutManager& mOwner;
    };

    ~cCalloutManager() override;
    bool CalloutsOn() const;
    bool FindTarget(CalloutRequest& request);
    bool ShowCallout(CalloutRequest& request);
    void CloseCallout(CalloutRequest& request);
    void PlaceArrow(CalloutRequest& request);
    // Takes the placed arrow's position as the rest of its flight and one arrow width back
    // along the callout's direction as the flight's start.
    void TakeArrowRest();
    // The highlight windows of the request and, when it asks, their descendants.
    void HighlightTargets(const CalloutRequest& request, std::vector<IUIWindow*>& windows);
    bool HandleUIMessage(IUIWindow* window, const sUIMessage& message);

    int32_t mRefCount = 0;
    std::deque<CalloutRequest> mQueue;
    CalloutRequest mCurrent;
    WinProc mWinProc;
    ICalloutLayer* mpLayer = nullptr;
    nAudio::IUISounds* mpSounds = nullptr;
    float mArrowFrom[2] = {};
    float mArrowRest[2] = {};
    float mArrowDistance = 0.0f;
    float mHighlightFrom[4] = {};
    IUIHighlightEffect* mpHighlight = nullptr;
    IUIInterpolator* mTrack[4] = {};
    bool mFirstCycle = false;
    bool mHandlerAdded = false;
    Callback mShowTimer;
    Callback mAnimTimer;
    Callback mQueueTimer;
};
