#include "app/shell/window/InputMethodWin32.h"

#include "app/shell/window/CanvasMessage.h"
#include "app/shell/window/CanvasWindow.h"
#include "app/shell/window/CurrentInputDevice.h"
#include "app/shell/window/ime/ImeMessage.h"

#include "Core/AxlKernel/messaging/MessagePosting.h"

#include "compat/win32/imm.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

uint8_t MapAttribute(uint8_t attribute)
{
    switch (attribute) {
    case ATTR_INPUT:
        return ImeComposition::kAttributeInput;
    case ATTR_TARGET_CONVERTED:
        return ImeComposition::kAttributeTargetConverted;
    case ATTR_INPUT_ERROR:
        return ImeComposition::kAttributeInputError;
    default:
        return ImeComposition::kAttributeOther;
    }
}

// The bytes of one composition string of the context; empty on error.
std::vector<uint8_t> ReadCompositionBytes(HIMC context, DWORD index)
{
    LONG size = ImmGetCompositionStringW(context, index, nullptr, 0);
    if (size <= 0)
        return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    LONG read = ImmGetCompositionStringW(context, index, bytes.data(), DWORD(bytes.size()));
    if (read < 0)
        return {};
    bytes.resize(std::min(bytes.size(), size_t(read)));
    return bytes;
}

std::u16string TextOf(const std::vector<uint8_t>& bytes)
{
    std::u16string text(bytes.size() / sizeof(char16_t), u'\0');
    if (!text.empty())
        std::memcpy(text.data(), bytes.data(), text.size() * sizeof(char16_t));
    return text;
}

DWORD ReadDword(const std::vector<uint8_t>& bytes, size_t offset)
{
    DWORD value = 0;
    if (offset + sizeof(value) <= bytes.size())
        std::memcpy(&value, bytes.data() + offset, sizeof(value));
    return value;
}

// The zero-terminated text at the offset, cut at the end of the list.
std::u16string TextAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    std::u16string text;
    for (size_t at = offset; at + 1 < bytes.size(); at += 2) {
        char16_t unit;
        std::memcpy(&unit, bytes.data() + at, 2);
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    return text;
}

} // namespace

InputMethodWin32::InputMethodWin32() : mHandler(*this) {}

InputMethodWin32::~InputMethodWin32()
{
    if (mInitialised)
        Shutdown();
    if (mEnabled)
        SetEnabled(false);
}

template <class Action>
bool InputMethodWin32::WithContext(Action action)
{
    if (!mHandler.mWindow)
        return false;
    HIMC context = ImmGetContext(mHandler.mWindow);
    if (!context)
        return false;
    bool result = action(context);
    ImmReleaseContext(mHandler.mWindow, context);
    return result;
}

void InputMethodWin32::SetEnabled(bool enabled)
{
    if (enabled == mEnabled)
        return;
    mEnabled = enabled;
    CanvasWindow* canvas = mpWindowInterface;
    if (enabled) {
        if (!mHandler.mWindow && canvas)
            mHandler.mWindow = canvas->GetHandle();
        // Init re-applies an enable given before it: register once only, or every window
        // message would be handled (and every committed character typed) twice.
        Zo::Messaging::MessageServer* listener = canvas ? canvas->GetListener() : nullptr;
        if (listener && !mHandler.mpRegisteredWith) {
            listener->AddHandler(&mHandler, kCanvasMsgWindowMessage);
            mHandler.mpRegisteredWith = listener;
        }
        if (!mpListener)
            mpListener = GetCurrentInputDevice();
    } else {
        if (mHandler.mpRegisteredWith)
            mHandler.mpRegisteredWith->RemoveHandler(&mHandler, kCanvasMsgWindowMessage, Zo::Messaging::kPriorityAny);
        mHandler.mpRegisteredWith = nullptr;
        mHandler.mWindow = nullptr;
    }
}

bool InputMethodWin32::IsOpen()
{
    return WithContext([](HIMC context) { return ImmGetOpenStatus(context) != 0; });
}

bool InputMethodWin32::SetOpen(bool open)
{
    return WithContext([open](HIMC context) { return ImmSetOpenStatus(context, open ? 1 : 0) != 0; });
}

bool InputMethodWin32::SetComposing(bool composing)
{
    if (composing == mComposition.mComposing || composing)
        return true;
    // Ending a running composition cancels it; without an input context there is nothing to cancel.
    if (!mHandler.mWindow)
        return true;
    HIMC context = ImmGetContext(mHandler.mWindow);
    if (!context)
        return true;
    const bool cancelled = ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0) != 0;
    ImmReleaseContext(mHandler.mWindow, context);
    return cancelled;
}

bool InputMethodWin32::SetCompositionString(const char16_t* text, int32_t length)
{
    if (!mHandler.mWindow || !text || length < 0)
        return false;
    const DWORD bytes = DWORD(length) * 2;
    bool set = WithContext([&](HIMC context) {
        return ImmSetCompositionStringW(context, SCS_SETSTR, text, bytes, nullptr, 0) != 0;
    });
    if (set) {
        mComposition.mText.assign(text, size_t(length));
        mComposition.RebuildView();
    }
    return set;
}

bool InputMethodWin32::OpenCandidateList(bool open)
{
    if (open == mCandidates.mOpen)
        return true;
    return WithContext([open](HIMC context) {
        return ImmNotifyIME(context, open ? NI_OPENCANDIDATE : NI_CLOSECANDIDATE, 0, 0) != 0;
    });
}

bool InputMethodWin32::SelectCandidate(uint32_t index)
{
    if (index >= mCandidates.mTexts.size())
        return false;
    return WithContext(
        [index](HIMC context) { return ImmNotifyIME(context, NI_SELECTCANDIDATESTR, 0, index) != 0; });
}

bool InputMethodWin32::Handler::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    if (messageId != kCanvasMsgWindowMessage || !message)
        return true;
    auto* record = static_cast<CanvasMessage*>(message)->Payload<CanvasWindowMessage>();
    if (!record)
        return true;
    // A message another handler of the window took stays taken: only the input method's own
    // messages get its answer.
    if (record->handled)
        return true;
    bool handled = false;
    LRESULT answer = mOwner.HandleWindowMessage(record->window, record->message, record->wParam, record->lParam, handled);
    if (handled) {
        record->result = answer;
        record->handled = true;
    }
    return true;
}

void InputMethodWin32::Post(uint32_t id, const void* data, uintptr_t value)
{
    if (!mpServer)
        return;
    auto* message = new ImeMessage(id, data, value);
    message->AddRef();
    OV::PostBasicMessage(mpServer, id, message);
    message->Release();
}

LRESULT InputMethodWin32::HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    handled = false;
    switch (message) {
    case WM_IME_STARTCOMPOSITION:
        StartComposition(handled);
        return 1;
    case WM_IME_ENDCOMPOSITION:
        Post(kImeMsgCompositionEnd, &mComposition, mComposition.mResultPending ? 1 : 0);
        mComposition.Clear();
        mComposition.mComposing = false;
        mHandler.mCompleteOnResult = false;
        handled = true;
        return 1;
    case WM_IME_COMPOSITION:
        UpdateComposition(lParam);
        handled = true;
        return 1;
    case WM_IME_SETCONTEXT:
        handled = true; // without the system's own composition window
        return DefWindowProcA(window, message, wParam, lParam & ~ISC_SHOWUICOMPOSITIONWINDOW);
    case WM_IME_NOTIFY:
        return Notify(wParam, lParam, handled);
    case WM_IME_COMPOSITIONFULL:
    case WM_IME_CHAR:
        handled = true; // dropped: committed text arrives with the composition
        return 1;
    default:
        return 0;
    }
}

void InputMethodWin32::StartComposition(bool& handled)
{
    handled = true;
    if (mComposition.mComposing)
        return;
    mComposition.Clear();
    mComposition.mComposing = true;
    int32_t reply = 1;
    if (mpServer) {
        ImeMessage start(kImeMsgCompositionStart, &mComposition, reinterpret_cast<uintptr_t>(&reply));
        start.AddRef(); // lives on the stack: the send must not free it
        mpServer->Send(kImeMsgCompositionStart, &start);
    }
    if (reply == 1)
        return;
    WithContext([&](HIMC context) {
        if (reply == 0)
            ImmSetOpenStatus(context, 0);
        else if (reply == 2)
            mHandler.mCompleteOnResult = true;
        return true;
    });
}

void InputMethodWin32::UpdateComposition(LPARAM flags)
{
    const int32_t previousCursor = mComposition.mCursor;
    const std::u16string previousText = mComposition.mText;
    WithContext([&](HIMC context) {
        if (flags & GCS_COMPATTR) {
            std::vector<uint8_t> attributes = ReadCompositionBytes(context, GCS_COMPATTR);
            for (uint8_t& attribute : attributes)
                attribute = MapAttribute(attribute);
            mComposition.mAttributes = std::move(attributes);
        }
        if (flags & GCS_COMPSTR) {
            mComposition.mText = TextOf(ReadCompositionBytes(context, GCS_COMPSTR));
            mComposition.PadAttributes();
        }
        if (flags & GCS_RESULTSTR) {
            mComposition.mResult = TextOf(ReadCompositionBytes(context, GCS_RESULTSTR));
            mComposition.PadAttributes();
            mComposition.mResultPending = true;
        }
        if (flags & GCS_CURSORPOS) {
            LONG cursor = ImmGetCompositionStringW(context, GCS_CURSORPOS, nullptr, 0);
            mComposition.mCursor = std::clamp<int32_t>(cursor, 0, int32_t(mComposition.mText.size()));
        }
        return true;
    });
    mComposition.RebuildView();
    if (mComposition.mText != previousText)
        Post(kImeMsgCompositionChanged, &mComposition);
    if (mComposition.mCursor != previousCursor)
        Post(kImeMsgCursorMoved, &mComposition);
    if (mComposition.mResultPending) {
        if (ICanvasInputSink* device = mpListener) {
            for (char16_t unit : mComposition.mResult) {
                CanvasInputEvent event;
                event.device = CanvasInputEvent::kDeviceKeyboard;
                event.kind = CanvasInputEvent::kKindCharacter;
                event.character.unit = unit;
                event.character.modifiers = 0;
                event.character.repeat = 0;
                device->HandleInput(event);
            }
        }
        Post(kImeMsgResult, &mComposition);
        mComposition.mResultPending = false;
    } else if (mHandler.mCompleteOnResult) {
        WithContext([](HIMC context) { return ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0) != 0; });
    }
}

LRESULT InputMethodWin32::Notify(WPARAM command, LPARAM lParam, bool& handled)
{
    handled = true;
    switch (command) {
    case IMN_OPENCANDIDATE:
        RefreshCandidates(lParam);
        Post(kImeMsgCandidateOpen, nullptr);
        Post(kImeMsgCandidateChanged, &mCandidates);
        return 1;
    case IMN_CHANGECANDIDATE:
        RefreshCandidates(lParam);
        Post(kImeMsgCandidateChanged, &mCandidates);
        return 1;
    case IMN_CLOSECANDIDATE:
        Post(kImeMsgCandidateClose, &mCandidates);
        mCandidates.Clear();
        return 1;
    case IMN_CLOSESTATUSWINDOW:
    case IMN_OPENSTATUSWINDOW:
    case IMN_SETCONVERSIONMODE:
    case IMN_SETSENTENCEMODE:
    case IMN_SETOPENSTATUS:
        handled = false; // the window's own handling goes on
        return 0;
    default:
        return 1;
    }
}

void InputMethodWin32::RefreshCandidates(LPARAM lists)
{
    WithContext([&](HIMC context) {
        for (DWORD index = 0; index < 32; ++index) {
            if (!(uintptr_t(lists) & (uintptr_t(1) << index)))
                continue;
            DWORD size = ImmGetCandidateListW(context, index, nullptr, 0);
            if (size == 0)
                continue;
            std::vector<uint8_t> bytes(size, 0);
            ImmGetCandidateListW(context, index, reinterpret_cast<CANDIDATELIST*>(bytes.data()), size);
            const DWORD style = ReadDword(bytes, offsetof(CANDIDATELIST, dwStyle));
            const DWORD count = ReadDword(bytes, offsetof(CANDIDATELIST, dwCount));
            const size_t offsets = offsetof(CANDIDATELIST, dwOffset);
            std::vector<std::u16string> texts;
            if (style == IME_CAND_CODE && count == 1) {
                texts.push_back(std::u16string(1, char16_t(ReadDword(bytes, offsets))));
            } else {
                // Entries whose offsets lie outside the list are not there.
                for (DWORD i = 0; i < count && offsets + size_t(i) * 4 + 4 <= bytes.size(); ++i) {
                    const DWORD offset = ReadDword(bytes, offsets + size_t(i) * 4);
                    texts.push_back(offset < bytes.size() ? TextAt(bytes, offset) : std::u16string());
                }
            }
            mCandidates.mTexts = std::move(texts);
            mCandidates.mSelection = ReadDword(bytes, offsetof(CANDIDATELIST, dwSelection));
        }
        return true;
    });
    mCandidates.RebuildView();
}
