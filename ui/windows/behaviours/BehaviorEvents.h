#pragma once
// Behaviour events: a window's message handler that watches something about the window (its
// visibility, enabled state, button state, focus, a click) and, when triggered and its
// predicates agree, starts up to four actions. Window events turn framework notifications
// into behaviour messages (parameter 0 the source window, 1 the value, 2 its control id, 3
// whether the message tells the state at attach time); the bool-state event reacts to its
// message by a mode. The broadcaster that relays behaviour messages on the message bus exists
// while some event is attached.
//
// Main thread only.

#include "ui/windows/behaviours/BehaviorPredicates.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "ui/controls/framework/WinProcBase.h"

#include <cstdint>
#include <string>

namespace OV {
class MessageBasicRC;
}
namespace Zo {
class IClassFactory;
}

namespace OV::UI {

inline constexpr uint32_t kCID_BehaviorEventBase = 0x024BA741u;
inline constexpr uint32_t kCID_BehaviorWinEventBase = 0x0255E38Eu;
inline constexpr uint32_t kCID_BehaviorWinBoolStateEvent = 0x025611EDu;
inline constexpr uint32_t kIID_BehaviorWinEvent = 0x0255E38Du;
inline constexpr uint32_t kIID_BehaviorAction = 0x02439C2Fu;

// Layout properties of events: predicate slots 0-3, action slots 0-3 (objects); the window
// event's message id, source control id and broadcast; the bool-state event's mode.
inline constexpr uint32_t kPropEventPredicate0 = 0x03335C12u;
inline constexpr uint32_t kPropEventAction0 = 0x03335C41u;
inline constexpr uint32_t kPropWinEventMessageId = 0x0255EAF8u;
inline constexpr uint32_t kPropWinEventSourceId = 0x0255EAFAu;
inline constexpr uint32_t kPropWinEventBroadcast = 0x0255EAF9u;
inline constexpr uint32_t kPropBoolStateMode = 0x03339952u;

// Behaviour message ids.
inline constexpr uint32_t kBehaviorFocus1 = 0x0249F699u;
inline constexpr uint32_t kBehaviorFocus0 = 0x025A5F5Au;
inline constexpr uint32_t kBehaviorVisible = 0x025A5F84u;
inline constexpr uint32_t kBehaviorEnabled = 0x025C8CB3u;
inline constexpr uint32_t kBehaviorButton8 = 0x025A5F8Eu;
inline constexpr uint32_t kBehaviorButton2 = 0x025A5F95u;
inline constexpr uint32_t kBehaviorButton4 = 0x025A5F9Au;
inline constexpr uint32_t kBehaviorClick = 0x025A61C5u;
inline constexpr uint32_t kBehaviorStateValue = 0x024F6EFAu;
inline constexpr uint32_t kBehaviorText = 0x024F6EFBu;

// An action as events drive it (the actions themselves are their own classes).
class IUIBehaviorAction
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // Starts (true) or stops the action.
    virtual void Trigger(bool on) = 0;
    virtual bool IsRunning() = 0;
    // 0x80: wants the event's ticks; 0x100: wants the messages of type 20.
    virtual uint32_t GetFlags() = 0;
    virtual void SetOwner(IUIBehaviorOwner* owner) = 0;
    // The event's behaviour messages (state value, text) and forwarded framework messages.
    virtual void OnBehaviorMessage(uint32_t id, OV::MessageBasicRC* message) = 0;
    virtual void OnWindowMessage(Zo::AxlWin::WinMessage& message) = 0;

protected:
    ~IUIBehaviorAction() = default;
};

// Relays behaviour messages on the program's message server.
class PluginBroadcasterProc
{
public:
    // Ids below 28 and the eight window behaviour ids: sent at once (immediate) or posted.
    bool Broadcast(uint32_t id, OV::MessageBasicRC* message, bool immediate);
};
// The one broadcaster, while some behaviour event is attached (null otherwise).
PluginBroadcasterProc* GetBehaviorBroadcaster();

class cOVUIBehaviorEventBase : public Zo::AxlWin::WinProcBase, public IUIBehaviorOwner, public IUIBehaviorFields
{
public:
    static const Zo::AxlWin::TypeRecord& Record();

    cOVUIBehaviorEventBase();
    ~cOVUIBehaviorEventBase() override;

    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(Zo::AxlWin::ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_BehaviorEventBase; }
    void* FieldAddress(uint32_t id) override;
    bool SetObjectProperty(uint32_t id, Zo::IClassObject* object) override;
    // Owner of its predicates and actions again.
    void AfterLoad() override;

    int32_t GetPriority() override { return 0x7FFFFFFF; }
    // Every category but ticks, and ticks while active.
    uint32_t GetEventMask() override { return mActive ? 0xFFFFFFFFu : ~uint32_t(Zo::AxlWin::kMaskUpdate); }
    bool HandleMessage(Zo::AxlWin::WinMessage& message) override;

    bool AddPredicate(cOVUIBehaviorPredicateBase* predicate);
    bool RemovePredicate(cOVUIBehaviorPredicateBase* predicate);
    void RemoveAllPredicates();
    bool AddAction(IUIBehaviorAction* action);
    bool RemoveAction(IUIBehaviorAction* action);
    void RemoveAllActions();
    cOVUIBehaviorPredicateBase* GetPredicate(uint32_t slot) const { return slot < 4 ? mPredicates[slot] : nullptr; }
    IUIBehaviorAction* GetAction(uint32_t slot) const { return slot < 4 ? mActions[slot] : nullptr; }
    virtual void Trigger(bool on);
    bool IsActive() const { return mActive; }
    void SetStateValue(uint32_t value);
    const std::u16string& GetText() const { return mText; }
    void SetText(const std::u16string& text);
    virtual bool WatchesVisibility() const { return false; }

    // IUIBehaviorOwner
    Zo::AxlWin::IWindow* GetOwnerWindow() override { return mpWindow; }
    Zo::AxlWin::IWindow* GetSourceWindow() override { return mpSource; }
    uint32_t GetStateValue() override { return mStateValue; }

    // A behaviour message for this event (its own delivery or the message server).
    virtual void OnBehaviorMessage(uint32_t id, OV::MessageBasicRC* message) { (void)id, (void)message; }

protected:
    virtual const Zo::AxlWin::TypeRecord& GetRecord() { return Record(); }
    bool CombinedPredicates() { return CombinePredicates(mPredicates, mPredicateCount); }
    void SetSourceWindow(Zo::AxlWin::IWindow* window);
    virtual void OnAttach(Zo::AxlWin::IWindow* window) { (void)window; }
    virtual void OnDetach() {}
    // Framework messages below 28 other than the event's own.
    virtual void OnNotification(Zo::AxlWin::WinMessage& message) { (void)message; }
    void SendToActions(uint32_t id, OV::MessageBasicRC* message);

    Zo::AxlWin::IWindow* mpWindow = nullptr;

private:
    // The event's view on the message server.
    class cHandler final : public Zo::Messaging::IHandler
    {
    public:
        explicit cHandler(cOVUIBehaviorEventBase& owner) : mOwner(owner) {}
        bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override;

    private:
        cOVUIBehaviorEventBase& mOwner;
    };

protected:
    cHandler mHandler{*this};

private:
    void Own(bool own);

    cOVUIBehaviorPredicateBase* mPredicates[4] = {};
    int32_t mPredicateCount = -1;
    IUIBehaviorAction* mActions[4] = {};
    bool mActive = false;
    uint32_t mStateValue = 0;
    std::u16string mText;
    Zo::AxlWin::IWindow* mpSource = nullptr;
    bool mCounted = false;
};

class cOVUIBehaviorWinEventBase : public cOVUIBehaviorEventBase
{
public:
    static const Zo::AxlWin::TypeRecord& Record();

    ~cOVUIBehaviorWinEventBase() override;
    void* AsInterface(uint32_t id) override;
    uint32_t GetClassID() override { return kCID_BehaviorWinEventBase; }
    void* FieldAddress(uint32_t id) override;
    // Registers again for the loaded ids and starts inactive.
    void AfterLoad() override;
    void SetMessageId(uint32_t id);
    uint32_t GetMessageId() const { return mMessageId; }
    uint32_t GetSourceControlId() const { return mSourceControlId; }
    bool GetBroadcast() const { return mBroadcast; }
    void SetSourceControlId(uint32_t id);
    void SetBroadcast(bool broadcast) { mBroadcast = broadcast; }
    bool WatchesVisibility() const override { return mMessageId == kBehaviorVisible; }
    bool IsRegistered() const { return mRegistered; }
    // Whether the control id names the event's source.
    bool IsSource(uint32_t controlId) const;
    // The behaviour message of the id for the event's window, from the notification (null:
    // the current state); null when the conditions fail. One reference for the caller.
    OV::MessageBasicRC* MakeBehaviorMessage(uint32_t id, const Zo::AxlWin::WinMessage* notification);

protected:
    const Zo::AxlWin::TypeRecord& GetRecord() override { return Record(); }
    void OnAttach(Zo::AxlWin::IWindow* window) override;
    void OnDetach() override;
    void OnNotification(Zo::AxlWin::WinMessage& message) override;
    bool RememberedVisible() const { return mVisible; }

private:
    void Register(bool on);
    bool WantsRegistration() const;

    bool mRegistered = false;
    uint32_t mRegisteredId = 0;
    bool mVisible = false;
    bool mBroadcast = false;
    uint32_t mMessageId = 10;
    uint32_t mSourceControlId = kBehaviorAnyControl;
};

class cOVUIBehaviorWinBoolStateEvent final : public cOVUIBehaviorWinEventBase
{
public:
    static const Zo::AxlWin::TypeRecord& Record();

    void* AsInterface(uint32_t id) override;
    uint32_t GetClassID() override { return kCID_BehaviorWinBoolStateEvent; }
    void* FieldAddress(uint32_t id) override;
    void SetMode(uint32_t mode) { mMode = mode; }
    uint32_t GetMode() const { return mMode; }
    void OnBehaviorMessage(uint32_t id, OV::MessageBasicRC* message) override;
    void Trigger(bool on) override;
    // The mode's answer for the value (and whether it is the initial message).
    bool Evaluate(bool value, bool initial);

protected:
    const Zo::AxlWin::TypeRecord& GetRecord() override { return Record(); }

private:
    uint32_t mMode = 3;
};

// The factories of the three event classes for the game's class table.
Zo::IClassFactory* BehaviorEventBaseFactory();
Zo::IClassFactory* BehaviorWinEventBaseFactory();
Zo::IClassFactory* BehaviorWinBoolStateEventFactory();

} // namespace OV::UI
