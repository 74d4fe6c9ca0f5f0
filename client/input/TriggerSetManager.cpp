/*
 * Turns keyboard, mouse and controller input into triggers. OnInput and PollControllers pass
 * events to Dispatch, which asks each pooled binding table for a match and records the trigger ids
 * in two sorted lists, held and pressed this frame. Update begins a new frame: it clears the
 * presses and the wheel, drops held triggers whose inputs are all up and polls the controllers.
 * Questions about this frame must therefore be asked after the events arrive and before the next
 * Update.
 */
#include "client/input/TriggerSetManager.h"

#include "client/game/ClientNeighbours.h"

#include "app/kernel/AppServiceTables.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"
#include "app/kernel/IMainWindow.h"
#include "ui/windows/IUIWindowManager.h"

#include "Core/AxlKernel/input/BindingTable.h"
#include "Core/AxlKernel/input/BindingText.h"
#include "Core/AxlKernel/input/InputSystem.h"
#include "Core/AxlKernel/input/Keyboard.h"
#include "Core/AxlKernel/input/Mouse.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/GlobalNew.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/trace/TraceHelper.h"

#include "compat/win32/windows.h"

#include <algorithm>
#include <limits>
#include <new>

namespace {

using Zo::Input::BindingTable;
using Zo::Input::InputEvent;

// A pool record: the pool's handle word, then the set built in place.
struct TriggerSetRecord
{
    uint32_t mHandle;
    // Raw storage: CreateTriggerSet constructs the table here, and it must be destroyed by hand
    // before its slot goes back to the pool.
    alignas(BindingTable) unsigned char mStorage[sizeof(BindingTable)];

    // The launder is needed because a pointer to the byte array does not by itself point to the
    // object built in it.
    BindingTable* Table() { return std::launder(reinterpret_cast<BindingTable*>(mStorage)); }
};

constexpr const char* kTextTag = "OV_OrvelTarn";
constexpr uint32_t kKeyEventModifierBits = 0xFF;
constexpr uint32_t kNoInput = 0xFFFFFFFFu;
// The modifier bits a binding can ask for: shift, control, alt and the Windows key.
constexpr uint16_t kModifierMask = 0x17;

cTriggerSetManager* gCurrentManager = nullptr;

void InsertSorted(std::vector<uint32_t>& list, uint32_t id)
{
    // Keeps the list sorted and free of duplicates, which the binary searches and the single erase
    // in Dispatch rely on. Adding 5 to {3, 9} gives {3, 5, 9}; adding 9 again changes nothing.
    const auto at = std::lower_bound(list.begin(), list.end(), id);
    if (at == list.end() || *at != id)
        list.insert(at, id);
}

bool ContainsSorted(const std::vector<uint32_t>& list, uint32_t id)
{
    return std::binary_search(list.begin(), list.end(), id);
}

bool IsControllerButton(uint32_t code)
{
    return code >= cTriggerSetManager::kFirstControllerButton && code <= cTriggerSetManager::kLastControllerButton;
}

bool IsMouseButtonCode(uint32_t code)
{
    return code >= Zo::Input::kInputIdMouseLeft && code <= Zo::Input::kInputIdMouseX2;
}

InputEvent MakeEvent(uint32_t deviceKind, uint32_t deviceIndex, uint32_t inputType, uint32_t code, uint32_t state,
                     bool pressed)
{
    InputEvent event{};
    event.mDeviceKind = deviceKind;
    event.mDeviceIndex = deviceIndex;
    event.mInputType = inputType;
    event.mInputId = code;
    event.mKey.mModifiers = uint8_t(state & kKeyEventModifierBits);
    event.mKey.mPressed = pressed ? 1 : 0;
    return event;
}

HWND MainWindowHandle()
{
    const IMainWindow* window = MainWindowInterface();
    return window ? window->GetHandle() : nullptr;
}

// Reads the whole record into a terminated buffer; false (nothing kept) when its reported size
// does not fit a buffer with its terminator, the buffer cannot be had, or it reads short.
bool ReadWholeRecord(Zo::IO::IStream& stream, char*& text, uint32_t& length)
{
    const uint32_t size = stream.GetSize();
    // With this size, adding the terminator would wrap to 0 where size_t has 32 bits.
    if (size == std::numeric_limits<uint32_t>::max())
        return false;
    char* buffer = static_cast<char*>(Zo::TaggedAlloc(size_t(size) + 1, kTextTag, 0));
    if (!buffer)
        return false;
    uint32_t done = 0;
    while (done < size)
    {
        // A stream may hand over less than asked, so reading goes on until the record is full. A
        // count above the remainder ends the loop, which keeps size - done from wrapping.
        const uint32_t got = stream.Read(buffer + done, size - done);
        if (got == 0 || got > size - done)
            break;
        done += got;
    }
    if (done != size)
    {
        Zo::TaggedFree(buffer);
        return false;
    }
    buffer[size] = '\0';
    // From here the caller owns the buffer and must release it with Zo::TaggedFree.
    text = buffer;
    length = size;
    return true;
}

uint64_t NextFrameNumber()
{
    // The counter is shared by all managers, so a new manager never repeats a frame number an
    // earlier one had. The first number is 1.
    static uint64_t sLast = 0; // main thread only, like the managers
    return ++sLast;
}

} // namespace

bool GameHasInputFocus()
{
    const HWND main = MainWindowHandle();
    // The main window must be in the foreground and, when there is a window manager, the focus
    // must be on its root window. A focused text field thus silences the key and button queries.
    if (!main || GetForegroundWindow() != main)
        return false;
    IUIWindowManager* windows = gClientNeighbours.mUIWindows;
    return !windows || windows->IsFocusOnRootWindow();
}

cTriggerSetManager* cTriggerSetManager::Create()
{
    // Null when the memory cannot be had. The caller owns the manager, and creating it does not
    // make it current.
    return new (std::nothrow) cTriggerSetManager;
}

cTriggerSetManager::cTriggerSetManager()
    : mFrameNumber(NextFrameNumber())
{
    mPool.Init(sizeof(TriggerSetRecord), kPoolCapacity, kPoolTag);
    mHeldTriggers.reserve(32);
    mPressedTriggers.reserve(32);
}

cTriggerSetManager::~cTriggerSetManager()
{
    int32_t index = 0;
    while (auto* record = static_cast<TriggerSetRecord*>(mPool.Next(index)))
    {
        // The handle is copied out while the record is still live, since Free needs it after the
        // table is gone.
        const uint32_t handle = record->mHandle;
        record->Table()->~BindingTable();
        mPool.Free(handle);
    }
    mPool.Release();
    // SetCurrent clears both globals, so neither is left pointing at this manager. If another
    // manager is current, it stays so.
    if (gCurrentManager == this)
        SetCurrent(nullptr);
}

cTriggerSetManager* cTriggerSetManager::GetCurrent()
{
    return gCurrentManager;
}

void cTriggerSetManager::SetCurrent(cTriggerSetManager* manager)
{
    // The two pointers name the same manager, once by its class and once by its interface, and
    // must change together.
    gCurrentManager = manager;
    gCurrentTriggerSets = manager;
}

BindingTable* cTriggerSetManager::FindTriggerSet(uint32_t handle) const
{
    auto* record = static_cast<TriggerSetRecord*>(mPool.Find(handle));
    return record ? record->Table() : nullptr;
}

void cTriggerSetManager::Update()
{
    // These zeros become the position when the system cursor cannot be read.
    float x = 0.0f;
    float y = 0.0f;
    GetCursorPosition(x, y);
    // The delta is the old position minus the new one, so a move from x 100 to x 110 gives -10. It
    // has to be taken before the old position is overwritten.
    mMouseDelta[0] = mMousePosition[0] - x;
    mMouseDelta[1] = mMousePosition[1] - y;
    mMousePosition[0] = x;
    mMousePosition[1] = y;

    mWheelDelta = 0.0f;
    std::fill(std::begin(mMouseButtonPressed), std::end(mMouseButtonPressed), false);
    std::fill(std::begin(mKeyPressed), std::end(mKeyPressed), false);
    mPressedTriggers.clear();

    // A held trigger stays while any input bound to it in any set is still down. The inputs
    // are read without the focus test, so that a trigger held when a text field takes the
    // focus is let go only when its keys are.
    std::vector<uint32_t> kept;
    kept.reserve(mHeldTriggers.size());
    // kNoInput as the exception leaves no input out. Walking the list in order keeps the result
    // sorted, as the lookups need.
    for (uint32_t id : mHeldTriggers)
        if (AnyBoundInputDown(id, kNoInput))
            kept.push_back(id);
    mHeldTriggers.swap(kept);

    // Polled after the clearing above, so that controller presses belong to the frame now
    // starting; polled earlier, they would be wiped at once.
    PollControllers();
    mFrameNumber = NextFrameNumber();
}

bool cTriggerSetManager::AnyBoundInputDown(uint32_t triggerId, uint32_t except) const
{
    // Looks through all the sets, because the held list stores trigger ids without the set they
    // came from. The input in except is skipped: Dispatch passes the one just released, which must
    // not keep its own trigger held.
    int32_t index = 0;
    while (auto* record = static_cast<TriggerSetRecord*>(mPool.Next(index)))
    {
        BindingTable& set = *record->Table();
        for (const auto* binding = set.FindByCommand(int32_t(triggerId)); binding;
             binding = set.FindByCommand(int32_t(triggerId), binding))
            if (binding->mInputId != except && InputStillDown(binding->mInputId))
                return true;
    }
    return false;
}

bool cTriggerSetManager::InputStillDown(uint32_t code) const
{
    // The code's range decides which device is asked: mouse button, controller button, or else
    // keyboard key.
    if (IsMouseButtonCode(code))
        return Zo::Input::IsMouseButtonDown(code);
    if (IsControllerButton(code))
    {
        // Controller buttons are down while any connected controller holds them.
        auto* system = static_cast<Zo::Input::InputSystem*>(GetInputDeviceManager());
        for (uint32_t index = 0; system && index < kControllerCount; ++index)
        {
            const Zo::Input::Controller& controller = system->GetController(index);
            if (controller.IsConnected() && controller.GetValue(code, true) != 0.0f)
                return true;
        }
        return false;
    }
    return Zo::Input::IsKeyPressedWithModifiers(code, kAnyModifiers);
}

void cTriggerSetManager::PollControllers()
{
    auto* system = static_cast<Zo::Input::InputSystem*>(GetInputDeviceManager());
    if (!system)
        return;
    for (uint32_t index = 0; index < kControllerCount; ++index)
    {
        Zo::Input::Controller& controller = system->GetController(index);
        if (!controller.IsConnected())
            continue;
        for (uint32_t code = kFirstControllerButton; code <= kLastControllerButton; ++code)
        {
            // The press is offered before the release, so a button that reports both in one poll
            // counts as pressed this frame but is not left held by that tap.
            for (const bool pressed : {true, false})
            {
                if (!controller.HasChanged(code, pressed))
                    continue;
                Dispatch(MakeEvent(Zo::Input::kDeviceKindController, index, Zo::Input::kInputTypeControllerButton,
                                   code, 0, pressed),
                         pressed, false);
            }
        }
    }
}

uint32_t cTriggerSetManager::CreateTriggerSet()
{
    const uint32_t handle = mPool.Alloc();
    // Handle 0 means that no set could be made, so callers can use it as "no set".
    if (handle == 0)
        return 0;
    auto* record = static_cast<TriggerSetRecord*>(mPool.Find(handle));
    new (record->mStorage) BindingTable;
    return handle;
}

bool cTriggerSetManager::LoadTriggerSet(uint32_t handle, const char* name)
{
    BindingTable* set = FindTriggerSet(handle);
    ResourceManager* resources = ResourceManager::Get();
    if (!set || !name || !resources)
        return false;
    Zo::ResourceKey key;
    const std::u16string wide = ConvertToString16(name);
    if (!resources->ParseKey(key, wide.c_str(), kTriggerSetType, kTriggerSetGroup))
        return false;
    // Type and group are set again after parsing, so a name that spells out others is still looked
    // up as a trigger set.
    key.mType = kTriggerSetType;
    key.mGroup = kTriggerSetGroup;
    IDatabase* database = resources->FindDatabase(key);
    IDatabaseRecord* record = nullptr;
    if (!database || !database->OpenRecord(key, &record, 1, 6, true, nullptr) || !record)
        return false;
    char* text = nullptr;
    uint32_t length = 0;
    bool ok = false;
    if (Zo::IO::IStream* stream = record->GetStream(); stream && ReadWholeRecord(*stream, text, length))
    {
        // Parse into a scratch table first: a text that fails leaves the set as it was.
        BindingTable parsed;
        Zo::Input::BindingParseError error;
        // An empty text counts as loaded and adds nothing.
        if (length == 0 || Zo::Input::ParseBindingText(parsed, text, length, kSection, &error) >= 0)
        {
            // Entries are added to what the set already holds, so loading a second file extends
            // the set instead of replacing it.
            for (const Zo::Input::Binding& binding : parsed.GetBindings())
                set->AddBinding(binding);
            for (const Zo::Input::Chord& chord : parsed.GetChords())
                set->AddChord(chord.mId, chord.mMembers, BindingTable::kMaxChordMembers);
            ok = true;
        }
        else
        {
            ZO_TRACE("TriggerSets", 100, "Trigger set \"%s\" not loaded: line %d: %s\n", name, int(error.mLine),
                     error.mMessage);
        }
        Zo::TaggedFree(text);
    }
    else
    {
        ZO_TRACE("TriggerSets", 100, "Trigger set \"%s\" not loaded: its text cannot be read whole\n", name);
    }
    // Reached whether or not the text loaded, and only after the last use of the record's stream.
    record->Close();
    record->Release();
    return ok;
}

void cTriggerSetManager::AddBinding(uint32_t handle, uint32_t triggerId, uint32_t inputCode, uint32_t modifiers)
{
    BindingTable* set = FindTriggerSet(handle);
    if (!set)
        return;
    // A binding with modifiers asks for exactly those; without (0 or 1023), any state matches.
    const uint16_t bits = modifiers == kAnyModifiers ? 0 : uint16_t(modifiers & kModifierMask);
    // Modifiers 0x11 give bits 0x11 under mask 0x17, so 0x01 and 0x10 must be set while 0x02 and
    // 0x04 must be clear. Bits outside the mask are dropped: 0x08 alone leaves 0, and the binding
    // then matches any state.
    set->AddBinding(Zo::Input::Binding{inputCode, int32_t(triggerId), bits, uint16_t(bits ? kModifierMask : 0), 0});
}

void cTriggerSetManager::AddBinding(uint32_t handle, uint32_t triggerId, uint32_t inputCode)
{
    AddBinding(handle, triggerId, inputCode, 0);
}

void cTriggerSetManager::DestroyTriggerSet(uint32_t& handle)
{
    // The held list is not touched here: the next Update drops a trigger that no remaining set
    // binds to an input still down. A handle the pool does not know is just zeroed.
    if (auto* record = static_cast<TriggerSetRecord*>(mPool.Find(handle)))
    {
        record->Table()->~BindingTable();
        mPool.Free(handle);
    }
    handle = 0;
}

bool cTriggerSetManager::IsTriggerPressed(uint32_t triggerId) const
{
    // Unlike the key and button queries, the two trigger queries make no focus test of their own.
    return ContainsSorted(mPressedTriggers, triggerId);
}

bool cTriggerSetManager::IsTriggerDown(uint32_t triggerId) const
{
    return ContainsSorted(mHeldTriggers, triggerId);
}

bool cTriggerSetManager::WasKeyPressed(uint32_t key)
{
    // The range test must come before the array access. Focus is judged when the question is
    // asked, not when the key went down.
    return key < kKeyCount && mKeyPressed[key] && GameHasInputFocus();
}

bool cTriggerSetManager::IsKeyDown(uint32_t key)
{
    // Reads the keyboard's present state and not the recorded events, so it can change within a
    // frame.
    return Zo::Input::IsKeyPressedWithModifiers(key, kAnyModifiers) && GameHasInputFocus();
}

bool cTriggerSetManager::WasMouseButtonPressed(uint32_t button)
{
    // For a button below the first one the unsigned subtraction wraps to a huge slot; the range
    // tests stop such a value before it is used as an index.
    const uint32_t slot = button - kFirstMouseButton;
    return button >= kFirstMouseButton && slot < kMouseButtonFlags && mMouseButtonPressed[slot] && GameHasInputFocus();
}

bool cTriggerSetManager::IsMouseButtonDown(uint32_t button)
{
    return Zo::Input::IsMouseButtonDown(button) && GameHasInputFocus();
}

bool cTriggerSetManager::ModifiersMatch(uint32_t mask) const
{
    // The match is exact: mask 0x01 fails while the modifiers are 0x03. A mask of 0 asks for no
    // modifiers at all, whereas in AddBinding 0 accepts any. The state compared is that of the
    // last key event, as mouse events do not update it.
    return mask == kAnyModifiers || mask == mCurrentModifiers;
}

void cTriggerSetManager::GetMousePosition(float& x, float& y) const
{
    x = mMousePosition[0];
    y = mMousePosition[1];
}

void cTriggerSetManager::GetMouseDelta(float& x, float& y) const
{
    x = mMouseDelta[0];
    y = mMouseDelta[1];
}

void cTriggerSetManager::GetCursorPosition(float& x, float& y)
{
    if (IUIWindowManager* windows = gClientNeighbours.mUIWindows)
    {
        windows->GetCursorPosition(x, y);
        return;
    }
    POINT point{};
    // On failure x and y keep what the caller put in them.
    if (!GetCursorPos(&point))
        return;
    // Without a main window the values stay in screen coordinates.
    if (const HWND main = MainWindowHandle())
        ScreenToClient(main, &point);
    x = float(point.x);
    y = float(point.y);
}

void cTriggerSetManager::ReleaseHeld(bool keep)
{
    // The presses of this frame stay either way. A key still down can bring its trigger back
    // through its next auto-repeat.
    if (!keep)
        mHeldTriggers.clear();
}

uint32_t cTriggerSetManager::MatchEvent(BindingTable& set, const InputEvent& event)
{
    // The result is the bound trigger id, and Dispatch takes 0 as no match, so a trigger with id 0
    // would not be noticed.
    const Zo::Input::BindingQuery query{event.mInputId, uint16_t(event.mKey.mModifiers)};
    return uint32_t(set.FindBinding(query, nullptr, nullptr));
}

bool cTriggerSetManager::Dispatch(const InputEvent& event, bool press, bool repeat)
{
    bool matched = false;
    int32_t index = 0;
    // The walk does not stop at a match: one key can fire a different trigger in each set, but at
    // most one per set.
    while (auto* record = static_cast<TriggerSetRecord*>(mPool.Next(index)))
    {
        const uint32_t id = MatchEvent(*record->Table(), event);
        if (id == 0)
            continue;
        matched = true;
        if (press)
        {
            InsertSorted(mHeldTriggers, id);
            // An auto-repeat keeps the trigger held without counting as a new press.
            if (!repeat)
                InsertSorted(mPressedTriggers, id);
        }
        else if (!AnyBoundInputDown(id, event.mInputId))
        {
            // A trigger on several inputs stays held while another of them is down.
            const auto at = std::lower_bound(mHeldTriggers.begin(), mHeldTriggers.end(), id);
            if (at != mHeldTriggers.end() && *at == id)
                mHeldTriggers.erase(at);
        }
    }
    // A release that matches nothing, for instance because a modifier was let go first, leaves its
    // trigger held until Update finds the inputs up.
    return matched;
}

bool cTriggerSetManager::OnKeyDown(uint32_t key, uint32_t modifiers)
{
    // Controller buttons come in through PollControllers, so a key event carrying one of their
    // codes is refused.
    if (IsControllerButton(key))
        return false;
    const bool repeat = (modifiers & kAutoRepeat) != 0;
    // Codes outside the 256 key flags still reach the sets, but set no flag.
    if (!repeat && key < kKeyCount)
        mKeyPressed[key] = true;
    // The repeat flag is taken off, or the exact comparison in ModifiersMatch would fail during
    // auto-repeat.
    mCurrentModifiers = modifiers & ~kAutoRepeat;
    return Dispatch(MakeEvent(Zo::Input::kDeviceKindKeyboard, 0, Zo::Input::kInputTypeKey, key, mCurrentModifiers, true),
                    true, repeat);
}

bool cTriggerSetManager::OnKeyUp(uint32_t key, uint32_t modifiers)
{
    if (IsControllerButton(key))
        return false;
    // The release leaves the key's pressed flag alone, so a key tapped within one frame still
    // reads as pressed.
    mCurrentModifiers = modifiers & ~kAutoRepeat;
    return Dispatch(MakeEvent(Zo::Input::kDeviceKindKeyboard, 0, Zo::Input::kInputTypeKey, key, mCurrentModifiers, false),
                    false, false);
}

bool cTriggerSetManager::OnMouseDown(uint32_t button, uint32_t modifiers)
{
    const bool matched =
        Dispatch(MakeEvent(Zo::Input::kDeviceKindMouse, 0, Zo::Input::kInputTypeKey, button, modifiers, true), true, false);
    // The flag is set whether or not a set took the button, so WasMouseButtonPressed also works
    // for unbound buttons.
    const uint32_t slot = button - kFirstMouseButton;
    if (button >= kFirstMouseButton && slot < kMouseButtonFlags)
        mMouseButtonPressed[slot] = true;
    return matched;
}

bool cTriggerSetManager::OnMouseUp(uint32_t button, uint32_t modifiers)
{
    return Dispatch(MakeEvent(Zo::Input::kDeviceKindMouse, 0, Zo::Input::kInputTypeKey, button, modifiers, false), false,
                    false);
}

void cTriggerSetManager::OnMouseWheel(float amount)
{
    // Several wheel events can arrive in one frame, so they add up until Update zeroes the sum.
    mWheelDelta += amount;
}

bool cTriggerSetManager::OnInput(const cInputEvent& event)
{
    switch (event.mKind)
    {
    case cInputEvent::kKeyDown:
        return OnKeyDown(event.mCode, event.mModifiers);
    case cInputEvent::kKeyUp:
        return OnKeyUp(event.mCode, event.mModifiers);
    case cInputEvent::kMouseDown:
        return OnMouseDown(event.mCode, event.mModifiers);
    case cInputEvent::kMouseUp:
        return OnMouseUp(event.mCode, event.mModifiers);
    case cInputEvent::kMouseWheel:
        // Wheel movement is not offered to the trigger sets, and the event is reported as not
        // taken.
        OnMouseWheel(float(event.mDelta));
        return false;
    default:
        return false;
    }
}
