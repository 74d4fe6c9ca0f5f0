/*
 * Turns messages from a window, or behaviour messages that arrive through the message server, into
 * the start of up to four actions. A change becomes a behaviour message in MakeBehaviorMessage,
 * goes to OnBehaviorMessage and, when broadcasting is on, to the server for other events; the
 * bool-state event then picks a state value by its mode and calls Trigger. Update messages drive
 * the running actions, and when none runs the event goes inactive. Attaching comes first, since
 * the window, the registration and the shared broadcaster are taken then and given up on
 * detaching.
 */
#include "ui/windows/behaviours/BehaviorEvents.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "app/kernel/AppServiceTables.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "ui/controls/framework/Window.h"
#include "ui/windows/core/GameWindowClasses.h"
#include "ui/controls/framework/WindowManager.h"

#include <iterator>

namespace OV::UI {

namespace {

using Zo::AxlWin::IWindow;
using Zo::AxlWin::WinMessage;

constexpr uint32_t kMsgCommand = 0x287259F6u;
constexpr uint32_t kIID_WinControl = 0x8ED27E7Au;

int32_t gAttachedEvents = 0;
PluginBroadcasterProc* gBroadcaster = nullptr;

Zo::Messaging::MessageServer* Server()
{
    if (Zo::Messaging::MessageServer* server = ::GetMessageManager())
        return server;
    return Zo::Messaging::GetMessageServer();
}

// The same ids that MakeBehaviorMessage can build. An id of 28 or more added there but not here
// would be handled by its own event and dropped by Broadcast.
bool IsWindowBehaviorId(uint32_t id)
{
    switch (id) {
    case kBehaviorFocus1:
    case kBehaviorFocus0:
    case kBehaviorVisible:
    case kBehaviorEnabled:
    case kBehaviorButton8:
    case kBehaviorButton2:
    case kBehaviorButton4:
    case kBehaviorClick: return true;
    default: return false;
    }
}

// The first attach takes the count from 0 to 1 and creates the broadcaster, the last detach takes
// it from 1 to 0 and deletes it. Callers guard each call with mCounted, so one event cannot count
// twice.
void CountAttached(int32_t delta)
{
    gAttachedEvents += delta;
    if (gAttachedEvents > 0 && !gBroadcaster)
        gBroadcaster = new PluginBroadcasterProc;
    if (gAttachedEvents <= 0) {
        gAttachedEvents = 0;
        delete gBroadcaster;
        gBroadcaster = nullptr;
    }
}

using namespace Zo::AxlWin;

const PropertyDescriptor kEventProperties[] = {
    {nullptr, &kWinProcBaseLink, 0, kTypeBaseLink, 0, 0},
    {"Predicate0", &kBehaviorObjectAccessor, kPropEventPredicate0, kTypeObject, 0, 1},
    {"Predicate1", &kBehaviorObjectAccessor, kPropEventPredicate0 + 1, kTypeObject, 0, 1},
    {"Predicate2", &kBehaviorObjectAccessor, kPropEventPredicate0 + 2, kTypeObject, 0, 1},
    {"Predicate3", &kBehaviorObjectAccessor, kPropEventPredicate0 + 3, kTypeObject, 0, 1},
    {"Action0", &kBehaviorObjectAccessor, kPropEventAction0, kTypeObject, 0, 1},
    {"Action1", &kBehaviorObjectAccessor, kPropEventAction0 + 1, kTypeObject, 0, 1},
    {"Action2", &kBehaviorObjectAccessor, kPropEventAction0 + 2, kTypeObject, 0, 1},
    {"Action3", &kBehaviorObjectAccessor, kPropEventAction0 + 3, kTypeObject, 0, 1},
};
const TypeRecord kEventRecord{kRecordClass, kCID_BehaviorEventBase, 0, kEventProperties,
                              uint32_t(std::size(kEventProperties)), nullptr, nullptr, &BehaviorPostLoad};
const StructAccessor kEventLink = MakeStructAccessor(&kEventRecord);

const PropertyDescriptor kWinEventProperties[] = {
    {nullptr, &kEventLink.mAccessor, 0, kTypeBaseLink, 0, 1},
    {"MessageId", &kBehaviorFieldAccessor, kPropWinEventMessageId, kTypeUInt32, 0, 1},
    {"SourceControlId", &kBehaviorFieldAccessor, kPropWinEventSourceId, kTypeUInt32, 0, 1},
    {"Broadcast", &kBehaviorFieldAccessor, kPropWinEventBroadcast, kTypeBool, 0, 1},
};
const TypeRecord kWinEventRecord{kRecordClass, kCID_BehaviorWinEventBase, 0, kWinEventProperties,
                                 uint32_t(std::size(kWinEventProperties)), nullptr, nullptr, &BehaviorPostLoad};
const StructAccessor kWinEventLink = MakeStructAccessor(&kWinEventRecord);

const PropertyDescriptor kBoolStateProperties[] = {
    {nullptr, &kWinEventLink.mAccessor, 0, kTypeBaseLink, 0, 1},
    {"Mode", &kBehaviorFieldAccessor, kPropBoolStateMode, kTypeUInt32, 0, 1},
};
const TypeRecord kBoolStateRecord{kRecordClass, kCID_BehaviorWinBoolStateEvent, 0, kBoolStateProperties,
                                  uint32_t(std::size(kBoolStateProperties)), nullptr, nullptr, &BehaviorPostLoad};

tGameWindowClassFactory<cOVUIBehaviorEventBase> gEventFactory(kCID_BehaviorEventBase, "cOVUIBehaviorEventBase",
                                                              "AxlWin/cOVUIBehaviorEventBase", 8, kIID_IWinProc);
tGameWindowClassFactory<cOVUIBehaviorWinEventBase> gWinEventFactory(kCID_BehaviorWinEventBase,
                                                                    "cOVUIBehaviorWinEventBase",
                                                                    "AxlWin/cOVUIBehaviorWinEventBase", 8,
                                                                    kIID_IWinProc);
tGameWindowClassFactory<cOVUIBehaviorWinBoolStateEvent> gBoolStateFactory(kCID_BehaviorWinBoolStateEvent,
                                                                          "cOVUIBehaviorWinBoolStateEvent",
                                                                          "AxlWin/cOVUIBehaviorWinBoolStateEvent",
                                                                          8, kIID_IWinProc);

} // namespace

Zo::IClassFactory* BehaviorEventBaseFactory()
{
    return &gEventFactory;
}

Zo::IClassFactory* BehaviorWinEventBaseFactory()
{
    return &gWinEventFactory;
}

Zo::IClassFactory* BehaviorWinBoolStateEventFactory()
{
    return &gBoolStateFactory;
}

const TypeRecord& cOVUIBehaviorEventBase::Record()
{
    return kEventRecord;
}

const TypeRecord& cOVUIBehaviorWinEventBase::Record()
{
    return kWinEventRecord;
}

const TypeRecord& cOVUIBehaviorWinBoolStateEvent::Record()
{
    return kBoolStateRecord;
}

// The casts are explicit because the caller gets a bare void pointer and the class has more than
// one base: each id has to yield the address of its own base.
void* cOVUIBehaviorEventBase::AsInterface(uint32_t id)
{
    if (id == kIID_BehaviorObject)
        return static_cast<ISerializable*>(this);
    if (id == kCID_BehaviorEventBase)
        return static_cast<cOVUIBehaviorEventBase*>(this);
    return WinProcBase::AsInterface(id);
}

void cOVUIBehaviorEventBase::GetClassDescriptor(ClassValueRef& out)
{
    DescribeBehavior(out, GetRecord(), this);
}

void* cOVUIBehaviorEventBase::FieldAddress(uint32_t id)
{
    if (id >= kPropEventPredicate0 && id < kPropEventPredicate0 + 4)
        return &mPredicates[id - kPropEventPredicate0];
    if (id >= kPropEventAction0 && id < kPropEventAction0 + 4)
        return &mActions[id - kPropEventAction0];
    return nullptr;
}

bool cOVUIBehaviorEventBase::SetObjectProperty(uint32_t id, Zo::IClassObject* object)
{
    if (id >= kPropEventPredicate0 && id < kPropEventPredicate0 + 4) {
        cOVUIBehaviorPredicateBase*& slot = mPredicates[id - kPropEventPredicate0];
        if (slot)
            slot->SetOwner(nullptr);
        ReplaceBehaviorSlot(slot, object, kIID_BehaviorPredicate);
        if (slot)
            slot->SetOwner(this);
        return true;
    }
    if (id >= kPropEventAction0 && id < kPropEventAction0 + 4) {
        // An action set this way is not triggered even if the event is active, unlike one given to
        // AddAction.
        IUIBehaviorAction*& slot = mActions[id - kPropEventAction0];
        if (slot)
            slot->SetOwner(nullptr);
        ReplaceBehaviorSlot(slot, object, kIID_BehaviorAction);
        if (slot)
            slot->SetOwner(this);
        return true;
    }
    return false;
}

void cOVUIBehaviorEventBase::AfterLoad()
{
    Own(true);
}

void* cOVUIBehaviorWinEventBase::AsInterface(uint32_t id)
{
    if (id == kIID_BehaviorWinEvent || id == kCID_BehaviorWinEventBase)
        return static_cast<cOVUIBehaviorWinEventBase*>(this);
    return cOVUIBehaviorEventBase::AsInterface(id);
}

void* cOVUIBehaviorWinEventBase::FieldAddress(uint32_t id)
{
    switch (id) {
    case kPropWinEventMessageId: return &mMessageId;
    case kPropWinEventSourceId: return &mSourceControlId;
    case kPropWinEventBroadcast: return &mBroadcast;
    default: return cOVUIBehaviorEventBase::FieldAddress(id);
    }
}

// Loading can write the message id and source straight into the fields through FieldAddress, so a
// registration made for the old values may still stand. It is removed by the remembered id and
// made again for the new ones. The final Trigger(false) leaves the event idle, with no source
// window.
void cOVUIBehaviorWinEventBase::AfterLoad()
{
    cOVUIBehaviorEventBase::AfterLoad();
    Register(false);
    if (mpWindow && WantsRegistration())
        Register(true);
    Trigger(false);
}

void* cOVUIBehaviorWinBoolStateEvent::AsInterface(uint32_t id)
{
    if (id == kCID_BehaviorWinBoolStateEvent)
        return this;
    return cOVUIBehaviorWinEventBase::AsInterface(id);
}

void* cOVUIBehaviorWinBoolStateEvent::FieldAddress(uint32_t id)
{
    if (id == kPropBoolStateMode)
        return &mMode;
    return cOVUIBehaviorWinEventBase::FieldAddress(id);
}

bool PluginBroadcasterProc::Broadcast(uint32_t id, OV::MessageBasicRC* message, bool immediate)
{
    Zo::Messaging::MessageServer* server = Server();
    // Other ids are dropped without a sign: the result is true either way, so it does not tell
    // whether anything was sent.
    if (server && (id < 28 || IsWindowBehaviorId(id))) {
        if (immediate)
            server->Send(id, message);
        else
            server->Post(id, message, 0);
    }
    return true;
}

PluginBroadcasterProc* GetBehaviorBroadcaster()
{
    return gBroadcaster;
}

bool cOVUIBehaviorEventBase::cHandler::HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message)
{
    mOwner.OnBehaviorMessage(id, dynamic_cast<OV::MessageBasicRC*>(message));
    return false;
}

cOVUIBehaviorEventBase::cOVUIBehaviorEventBase() = default;

// An event destroyed without a detach message still gives back its window and its count here.
// OnDetach is virtual and cannot reach a derived class any more at this point, so the derived
// destructor has to undo its own registration.
cOVUIBehaviorEventBase::~cOVUIBehaviorEventBase()
{
    RemoveAllPredicates();
    RemoveAllActions();
    SetSourceWindow(nullptr);
    if (mpWindow)
        mpWindow->Release();
    if (mCounted)
        CountAttached(-1);
}

void cOVUIBehaviorEventBase::Own(bool own)
{
    for (cOVUIBehaviorPredicateBase* p : mPredicates)
        if (p)
            p->SetOwner(own ? this : nullptr);
    for (IUIBehaviorAction* a : mActions)
        if (a)
            a->SetOwner(own ? this : nullptr);
}

void cOVUIBehaviorEventBase::SetSourceWindow(IWindow* window)
{
    zostl::IntrusivePtrAssign(mpSource, window);
}

bool cOVUIBehaviorEventBase::HandleMessage(WinMessage& message)
{
    switch (message.mType) {
    case Zo::AxlWin::kMsgWinProcAdded:
    case Zo::AxlWin::kMsgWinProcRemoved: return WinProcBase::HandleMessage(message);
    case Zo::AxlWin::kMsgUpdate: {
        if (!mActive)
            return false;
        bool running = false;
        for (IUIBehaviorAction* a : mActions)
            if (a && a->IsRunning()) {
                // Noted before the message is passed on, so an action that finishes in this update
                // still counts, and the event goes inactive at the next one.
                running = true;
                // 0x80 is kActionWantsTicks, and 0x100 in the transform case is kActionWantsDraws,
                // both from BehaviorActions.h.
                if (a->GetFlags() & 0x80)
                    a->OnWindowMessage(message);
            }
        if (!running)
            Trigger(false);
        return false;
    }
    case Zo::AxlWin::kMsgAttached: {
        IWindow* window = message.mpTarget;
        if (!window || window == mpWindow)
            return false;
        // The new window is referenced before the old one is released. mpWindow changes before
        // Own, because an interpolator action asks its owner for the window as soon as it is given
        // one. A direct move to a second window does not count again, as mCounted is already set.
        window->AddRef();
        if (mpWindow)
            mpWindow->Release();
        mpWindow = window;
        Own(true);
        if (!mCounted) {
            mCounted = true;
            CountAttached(1);
        }
        OnAttach(window);
        return false;
    }
    case Zo::AxlWin::kMsgDetached:
        // The actions let go of this event first, while the window is still held; an interpolator
        // action clears its interpolator's window in the same step.
        Own(false);
        OnDetach();
        SetSourceWindow(nullptr);
        if (mpWindow) {
            mpWindow->Release();
            mpWindow = nullptr;
        }
        if (mCounted) {
            mCounted = false;
            CountAttached(-1);
        }
        return false;
    case Zo::AxlWin::kMsgApplyTransform:
        if (mActive)
            for (IUIBehaviorAction* a : mActions)
                if (a && (a->GetFlags() & 0x100))
                    a->OnWindowMessage(message);
        return false;
    default:
        if (message.mType < 28)
            OnNotification(message);
        return false;
    }
}

bool cOVUIBehaviorEventBase::AddPredicate(cOVUIBehaviorPredicateBase* predicate)
{
    if (!predicate)
        return false;
    for (cOVUIBehaviorPredicateBase*& slot : mPredicates)
        if (!slot) {
            predicate->AddRef();
            predicate->SetOwner(this);
            slot = predicate;
            return true;
        }
    return false;
}

bool cOVUIBehaviorEventBase::RemovePredicate(cOVUIBehaviorPredicateBase* predicate)
{
    for (cOVUIBehaviorPredicateBase*& slot : mPredicates)
        if (slot && slot == predicate) {
            slot->SetOwner(nullptr);
            slot->Release();
            slot = nullptr;
            return true;
        }
    return false;
}

void cOVUIBehaviorEventBase::RemoveAllPredicates()
{
    for (cOVUIBehaviorPredicateBase* p : mPredicates)
        if (p)
            RemovePredicate(p);
}

bool cOVUIBehaviorEventBase::AddAction(IUIBehaviorAction* action)
{
    if (!action)
        return false;
    for (IUIBehaviorAction*& slot : mActions)
        if (!slot) {
            action->AddRef();
            action->SetOwner(this);
            slot = action;
            // An action added to an active event starts at once, since the event's own start has
            // already passed.
            if (mActive)
                action->Trigger(true);
            return true;
        }
    return false;
}

bool cOVUIBehaviorEventBase::RemoveAction(IUIBehaviorAction* action)
{
    for (IUIBehaviorAction*& slot : mActions)
        if (slot && slot == action) {
            slot->SetOwner(nullptr);
            slot->Release();
            slot = nullptr;
            return true;
        }
    return false;
}

void cOVUIBehaviorEventBase::RemoveAllActions()
{
    for (IUIBehaviorAction* a : mActions)
        if (a)
            RemoveAction(a);
}

void cOVUIBehaviorEventBase::Trigger(bool on)
{
    const bool was = mActive;
    mActive = on && CombinedPredicates();
    // Idle actions are started; running ones go on undisturbed and learn of a change of direction
    // through the state value message.
    if (mActive)
        for (IUIBehaviorAction* a : mActions)
            if (a && !a->IsRunning())
                a->Trigger(true);
    if (!mActive)
        SetSourceWindow(nullptr);
    // The update message lets HandleMessage look at the actions again: if they finished their work
    // within Trigger, none is running by then and the event can go inactive.
    if (was != mActive && mpWindow) {
        // The event's place among the window's procedures takes its new message mask.
        mpWindow->AddWinProc(this);
        if (Zo::AxlWin::WindowManager* manager = Zo::AxlWin::GetWindowManager())
            manager->SendMessage(Zo::AxlWin::MakeMessage(Zo::AxlWin::kMsgUpdate, mpWindow), false);
    }
}

void cOVUIBehaviorEventBase::SendToActions(uint32_t id, OV::MessageBasicRC* message)
{
    for (IUIBehaviorAction* a : mActions)
        if (a)
            a->OnBehaviorMessage(id, message);
}

// Slot 1 carries the new value and slot 2 the old one. The message goes out even when they are
// equal, and mStateValue is already new by then, so the member and the message agree while the
// actions react.
void cOVUIBehaviorEventBase::SetStateValue(uint32_t value)
{
    const uint32_t old = mStateValue;
    mStateValue = value;
    auto* message = new OV::MessageBasicRC(kBehaviorStateValue, 4);
    message->AddRef();
    message->SetUInt32(1, value);
    message->SetUInt32(2, old);
    SendToActions(kBehaviorStateValue, message);
    message->Release();
}

void cOVUIBehaviorEventBase::SetText(const std::u16string& text)
{
    mText = text;
    auto* message = new OV::MessageBasicRC(kBehaviorText, 4);
    message->AddRef();
    message->SetStringParam(1, ConvertToString8FromString16(text).c_str());
    SendToActions(kBehaviorText, message);
    message->Release();
}

cOVUIBehaviorWinEventBase::~cOVUIBehaviorWinEventBase()
{
    Register(false);
}

// kBehaviorAnyControl stands for the event's own window, not for any control at all. With source
// id 7 just control 7 matches; without a window the own-window form matches nothing.
bool cOVUIBehaviorWinEventBase::IsSource(uint32_t controlId) const
{
    if (mSourceControlId == kBehaviorAnyControl)
        return mpWindow && controlId == mpWindow->GetControlID();
    return controlId == mSourceControlId;
}

// The event's own window reports through HandleMessage, so the server is needed just for another
// control. Source 7 on window 5 registers; source 7 on window 7 does not, or a change would be
// handled twice when broadcasting is on.
bool cOVUIBehaviorWinEventBase::WantsRegistration() const
{
    return mSourceControlId != kBehaviorAnyControl && (!mpWindow || mpWindow->GetControlID() != mSourceControlId);
}

void cOVUIBehaviorWinEventBase::Register(bool on)
{
    Zo::Messaging::MessageServer* server = Server();
    if (on == mRegistered || !server)
        return;
    // The id is stored at registration, because mMessageId may have changed by the time the
    // handler is removed.
    if (on)
        server->AddHandler(&mHandler, mRegisteredId = mMessageId);
    else
        server->RemoveHandler(&mHandler, mRegisteredId, Zo::Messaging::kPriorityAny);
    mRegistered = on;
}

void cOVUIBehaviorWinEventBase::SetMessageId(uint32_t id)
{
    Register(false);
    mMessageId = id;
    if (mpWindow && WantsRegistration())
        Register(true);
}

void cOVUIBehaviorWinEventBase::SetSourceControlId(uint32_t id)
{
    Register(false);
    mSourceControlId = id;
    if (mpWindow && WantsRegistration())
        Register(true);
}

// With n null it reports the state as it is now; with a notification it answers a change that
// concerns this id and gives null for others. Slot 0 holds the window, 1 the value, 2 the control
// id and 3 whether this is the initial state. The caller receives one reference and has to release
// it.
OV::MessageBasicRC* cOVUIBehaviorWinEventBase::MakeBehaviorMessage(uint32_t id, const WinMessage* n)
{
    IWindow* window = mpWindow;
    if (!window)
        return nullptr;
    uint32_t value = 0;
    switch (id) {
    case kBehaviorFocus1:
    case kBehaviorFocus0: {
        const uint32_t slot = id == kBehaviorFocus1 ? 1 : 0;
        IWindow* holder = nullptr;
        if (n) {
            if (n->mType != Zo::AxlWin::kMsgFocusChanged || n->GetUInt(0) != slot)
                return nullptr;
            holder = n->Get<IWindow>(3);
        } else if (Zo::AxlWin::WindowManager* manager = Zo::AxlWin::GetWindowManager()) {
            holder = manager->GetFocus(slot);
        }
        // Every change of this focus slot is reported, also one between two other windows, which
        // gives 0.
        value = holder == window ? 1 : 0;
        break;
    }
    case kBehaviorVisible:
    case kBehaviorEnabled: {
        // Flags going from 0x3 to 0x2 differ by 0x1: a kBehaviorVisible event gets a message with
        // value 0, a kBehaviorEnabled event gets none. The value is the masked bit, so enabled
        // gives 2; readers have to test for non-zero, not for 1.
        const uint32_t bit = id == kBehaviorVisible ? 0x1 : 0x2;
        if (n && (n->mType != Zo::AxlWin::kMsgPropertyChanged || n->GetInt(0) != 1 ||
                  ((n->GetUInt(1) ^ n->GetUInt(2)) & bit) == 0))
            return nullptr;
        value = window->GetFlags() & bit;
        break;
    }
    case kBehaviorButton8:
    case kBehaviorButton2:
    case kBehaviorButton4: {
        const uint32_t bit = id == kBehaviorButton8 ? 0x8 : id == kBehaviorButton2 ? 0x2 : 0x4;
        if (!window->AsInterface(kIID_WinControl))
            return nullptr;
        if (n && (n->mType != Zo::AxlWin::kMsgStateChanged || ((n->GetUInt(0) ^ n->GetUInt(1)) & bit) == 0))
            return nullptr;
        value = window->GetState() & bit;
        break;
    }
    // A click is a moment and not a state, so without a notification there is nothing to report.
    case kBehaviorClick:
        if (!n || n->mType != kMsgCommand)
            return nullptr;
        value = 1;
        break;
    default: return nullptr;
    }
    auto* message = new OV::MessageBasicRC(id, 4);
    message->AddRef();
    message->SetObjectParam(0, window);
    message->SetUInt32(1, value);
    message->SetUInt32(2, window->GetControlID());
    message->SetUInt32(3, 0);
    return message;
}

void cOVUIBehaviorWinEventBase::OnAttach(IWindow* window)
{
    if (WantsRegistration())
        Register(true);
    // Read before the window may be hidden below, because this is the visibility that the
    // bool-state event restores later.
    mVisible = (window->GetFlags() & Zo::AxlWin::kWinVisible) != 0;
    OV::MessageBasicRC* initial = nullptr;
    if (IsSource(window->GetControlID()))
        initial = MakeBehaviorMessage(mMessageId, nullptr);
    if (!initial) {
        // With the state in another control there is nothing to start from yet, so the window is
        // hidden until an initial message comes in; otherwise it could show for a moment in the
        // wrong state.
        window->SetFlags(Zo::AxlWin::kWinVisible, false);
        return;
    }
    // The mark lets receivers set a starting state value without taking it for a change. The
    // message is then posted instead of sent, which gives events attached a little later a chance
    // to have registered.
    initial->SetUInt32(3, 1);
    OnBehaviorMessage(mMessageId, initial);
    if (mBroadcast && gBroadcaster)
        gBroadcaster->Broadcast(mMessageId, initial, false);
    initial->Release();
}

void cOVUIBehaviorWinEventBase::OnDetach()
{
    Register(false);
}

void cOVUIBehaviorWinEventBase::OnNotification(WinMessage& notification)
{
    if (!mpWindow || !IsSource(mpWindow->GetControlID()))
        return;
    OV::MessageBasicRC* message = MakeBehaviorMessage(mMessageId, &notification);
    if (!message)
        return;
    OnBehaviorMessage(mMessageId, message);
    if (mBroadcast && gBroadcaster)
        gBroadcaster->Broadcast(mMessageId, message, true);
    message->Release();
}

// Modes 0 and 2 turn the value round, 1 and 3 keep it; 0 and 1 fire on one side, 2 and 3 on both.
// In mode 1 a true value sets state 1 and fires; a false one does not fire, and sets state 0 when
// initial but otherwise leaves the state alone.
bool cOVUIBehaviorWinBoolStateEvent::Evaluate(bool value, bool initial)
{
    if (!CombinedPredicates())
        return false;
    switch (mMode) {
    case 0:
        if (!value || initial)
            SetStateValue(value ? 0 : 1);
        return !value;
    case 1:
        if (value || initial)
            SetStateValue(value ? 1 : 0);
        return value;
    case 2: SetStateValue(value ? 0 : 1); return true;
    case 3: SetStateValue(value ? 1 : 0); return true;
    default: return false;
    }
}

void cOVUIBehaviorWinBoolStateEvent::OnBehaviorMessage(uint32_t id, OV::MessageBasicRC* message)
{
    if (id != GetMessageId() || !message)
        return;
    const bool initial = message->GetUInt32(3) != 0;
    if (IsSource(message->GetUInt32(2))) {
        // The control that caused the change is kept as the source window while the event is
        // active; the base Trigger drops it when the event goes inactive.
        if (!initial)
            SetSourceWindow(message->GetObjectParam<IWindow>(0));
    } else if (!initial) {
        return;
    }
    // Undoes the hiding done in OnAttach before the actions start, so an action that changes
    // visibility has the last word.
    if (initial && mpWindow) {
        const bool visible = (mpWindow->GetFlags() & Zo::AxlWin::kWinVisible) != 0;
        if (visible != RememberedVisible())
            mpWindow->SetFlags(Zo::AxlWin::kWinVisible, RememberedVisible());
    }
    if (Evaluate(message->GetUInt32(1) != 0, initial))
        Trigger(true);
}

void cOVUIBehaviorWinBoolStateEvent::Trigger(bool on)
{
    // Clicks report 1 and no release, so the end of the event has to bring the state back. In mode
    // 3 the click set 1 and this sets 0; in mode 2 it set 0 and this sets 1. It comes before the
    // base call, so the actions hear of it while the source window is still held.
    if (!on && GetMessageId() == kBehaviorClick && CombinedPredicates()) {
        if (mMode == 0 || mMode == 2)
            SetStateValue(1);
        else if (mMode == 3)
            SetStateValue(0);
    }
    cOVUIBehaviorEventBase::Trigger(on);
}

} // namespace OV::UI
