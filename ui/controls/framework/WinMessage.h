#pragma once
// The window message record: source and target windows, a type and four pointer-wide
// parameter slots read and written through typed accessors (integer, float, pointer), never
// by raw word. Records are copied by value; pointers in parameters are valid only while the
// message is being delivered.

#include <bit>
#include <cstdint>
#include <cstring>

namespace Zo::AxlWin {

class IWindow;

enum : uint32_t
{
    kMsgKeyDown = 1,
    kMsgKeyUp = 2,
    kMsgPreviewKeyDown = 3,
    kMsgPreviewKeyUp = 4,
    kMsgChar = 5,
    kMsgMouseDown = 6,
    kMsgMouseUp = 7,
    kMsgMouseMove = 8,
    kMsgMouseWheel = 9,
    kMsgFocusChanged = 10,
    kMsgCaptureChanged = 11,
    kMsgUpdate = 12,
    kMsgPaint = 13,
    kMsgPropertyChanged = 14,
    kMsgComputeArea = 15,
    kMsgAttached = 16,
    kMsgDetached = 17,
    kMsgStateChanged = 18,
    kMsgHitTest = 19,
    kMsgApplyTransform = 20,
    kMsgPreferredSize = 21,
    kMsgCommand = 22,
    kMsgToggleCommand = 23,
    kMsgInput24 = 24,
    kMsgInput25 = 25,
    kMsgGainedFocus = 26,
    kMsgLostFocus = 27,
    kMsgFirstFree = 28,
    kMsgWinProcAdded = 0x1000,
    kMsgWinProcRemoved = 0x1001,
    kMsgScreenSize = 0x4ECD5687u,
    kMsgRunCallback = 0x0074D2E9u,
};

// Event-mask bits of procedures (and the summary bits of a window's procedures).
enum : uint32_t
{
    kMaskInput = 0x1,
    kMaskUpdate = 0x2,
    kMaskPaint = 0x4,
    kMaskProperty = 0x8,
    kMaskState = 0x10,
    kMaskHitTest = 0x20,
    kMaskFocus = 0x40,
    kMaskCustom = 0x80,
    kMaskLayout = 0x100,
    kMaskTransform = 0x200,
    kMaskAttach = 0x400,
};

// Mouse buttons and the modifier and held-button bits of input messages.
inline constexpr int32_t kMouseButtonPrimary = 1000;
inline constexpr int32_t kMouseButtonMiddle = 1001;
inline constexpr int32_t kMouseButtonSecondary = 1002;
inline constexpr uint32_t kHeldPrimary = 0x8;
inline constexpr uint32_t kHeldMiddle = 0x10;
inline constexpr uint32_t kHeldSecondary = 0x20;
inline constexpr uint32_t kKeyRepeat = 0x40;
// Set on a mouse message that stands for several merged ones.
inline constexpr uint32_t kMessageMerged = 0x80;

namespace detail {
inline constexpr uint32_t kMaskByType[kMsgFirstFree] = {
    0,                                                                                // 0
    kMaskInput, kMaskInput, kMaskInput, kMaskInput, kMaskInput,                       // 1-5
    kMaskInput, kMaskInput, kMaskInput, kMaskInput,                                   // 6-9
    kMaskFocus, kMaskFocus,                                                           // 10, 11
    kMaskUpdate, kMaskPaint, kMaskProperty, kMaskProperty | kMaskLayout,              // 12-15
    kMaskAttach, kMaskAttach, kMaskState, kMaskHitTest, kMaskTransform, kMaskHitTest, // 16-21
    kMaskInput, kMaskInput, kMaskInput, kMaskInput,                                   // 22-25
    kMaskFocus, kMaskFocus,                                                           // 26, 27
};
} // namespace detail

// The mask bit a procedure needs in its event mask to be asked about a message type
// (0 for type 0; 0x80 for every type from 28 up). Inline: every step of a procedure walk asks.
inline uint32_t EventMaskForType(uint32_t type)
{
    return type < kMsgFirstFree ? detail::kMaskByType[type] : kMaskCustom;
}
// Whether a procedure with this event mask is asked about the type. The procedure messages
// 0x1000 and 0x1001 pass every mask, 0 included.
inline bool MaskAccepts(uint32_t eventMask, uint32_t type)
{
    if (type == kMsgWinProcAdded || type == kMsgWinProcRemoved)
        return true;
    return (eventMask & EventMaskForType(type)) != 0;
}

struct WinMessage
{
    IWindow* mpSource = nullptr;
    IWindow* mpTarget = nullptr;
    uint32_t mType = 0;
    uintptr_t mParams[4] = {};

    int32_t GetInt(int index) const { return static_cast<int32_t>(static_cast<uint32_t>(mParams[index])); }
    uint32_t GetUInt(int index) const { return static_cast<uint32_t>(mParams[index]); }
    float GetFloat(int index) const { return std::bit_cast<float>(GetUInt(index)); }
    void* GetPointer(int index) const { return reinterpret_cast<void*>(mParams[index]); }
    template <typename T>
    T* Get(int index) const
    {
        return static_cast<T*>(GetPointer(index));
    }

    WinMessage& SetInt(int index, int32_t value)
    {
        mParams[index] = static_cast<uint32_t>(value);
        return *this;
    }
    WinMessage& SetUInt(int index, uint32_t value)
    {
        mParams[index] = value;
        return *this;
    }
    WinMessage& SetFloat(int index, float value) { return SetUInt(index, std::bit_cast<uint32_t>(value)); }
    WinMessage& SetPointer(int index, const void* value)
    {
        mParams[index] = reinterpret_cast<uintptr_t>(value);
        return *this;
    }
    // A 64-bit value in one slot (the program is 64-bit only).
    uint64_t GetUInt64(int index) const
    {
        static_assert(sizeof(uintptr_t) >= sizeof(uint64_t));
        return static_cast<uint64_t>(mParams[index]);
    }
    WinMessage& SetUInt64(int index, uint64_t value)
    {
        mParams[index] = static_cast<uintptr_t>(value);
        return *this;
    }
};

// The manager reads the performance counter once a frame and gives that reading to every
// Update message of the frame in parameter 0, so that every effect of a frame steps to the
// same time and none reads the clock itself. An Update sent by anyone else carries 0 there;
// FrameCounterOf then reads the counter.
inline constexpr int kUpdateCounterParam = 0;
uint64_t FrameCounterOf(const WinMessage& update);

// A message of the type to the target, parameters 0.
inline WinMessage MakeMessage(uint32_t type, IWindow* target = nullptr, IWindow* source = nullptr)
{
    WinMessage message;
    message.mType = type;
    message.mpTarget = target;
    message.mpSource = source;
    return message;
}

} // namespace Zo::AxlWin
