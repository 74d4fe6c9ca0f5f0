#pragma once
// The events of the main window: ids on the message bus, the records they carry, and the
// message that carries them. A CanvasMessage lives on the sender's stack for one synchronous
// send; receivers read it and must not keep it.

#include "Core/AxlKernel/messaging/MessageRC.h"

#include "compat/win32/windows.h"

#include <cstdint>

class CanvasWindow;

inline constexpr uint32_t kCanvasMsgInput = 0x1EE1001;              // CanvasInputEvent
// Posted (no payload) after Alt+Enter asked the window to switch full screen.
inline constexpr uint32_t kCanvasMsgFullScreenToggled = 0x062752D3;
inline constexpr uint32_t kCanvasMsgMouseLeave = 0x1EE1002;
inline constexpr uint32_t kCanvasMsgRectChanged = 0x1EE1003;        // CanvasRectChange
inline constexpr uint32_t kCanvasMsgCreated = 0x1EE1004;
inline constexpr uint32_t kCanvasMsgDestroying = 0x1EE1005;
inline constexpr uint32_t kCanvasMsgAppActivated = 0x1EE1006;
inline constexpr uint32_t kCanvasMsgAppDeactivated = 0x1EE1007;
inline constexpr uint32_t kCanvasMsgActivatedMinimized = 0x1EE1008;
inline constexpr uint32_t kCanvasMsgCloseRequest = 0x1EE1009;       // bool allow
// 0x1EE100A is kMsgAppPaint (AppMessages.h).
inline constexpr uint32_t kCanvasMsgQueuedMessage = 0x1EE100B;      // CanvasQueuedMessage
inline constexpr uint32_t kCanvasMsgWindowMessage = 0x1EE100C;      // CanvasWindowMessage
inline constexpr uint32_t kCanvasMsgDisplayChanged = 0x1EE100D;
inline constexpr uint32_t kCanvasMsgActivated = 0x1EE100E;
inline constexpr uint32_t kCanvasMsgDeactivated = 0x1EE100F;
inline constexpr uint32_t kCanvasMsgCaptionActivated = 0x1EE1010;
inline constexpr uint32_t kCanvasMsgCaptionDeactivated = 0x1EE1011;

struct CanvasInputEvent
{
    enum : uint32_t
    {
        kDeviceController = 1,
        kDeviceMouse = 2,
        kDeviceKeyboard = 4,
    };
    enum : uint32_t
    {
        kKindKey = 1,
        kKindCharacter = 2,
        kKindControllerButton = 3,
        kKindMouseButton = 5,
        kKindWheel = 6,
        kKindMouseMove = 7,
    };
    enum : uint8_t
    {
        kModifierShift = 0x01,
        kModifierControl = 0x02,
        kModifierAlt = 0x04,
        kModifierWindows = 0x10,
    };

    struct Key
    {
        uint32_t virtualKey;
        uint8_t modifiers;
        uint8_t pressed; // 1 down, 0 up
        uint16_t repeat; // 2 for an auto-repeated press, 1 otherwise
    };
    struct Character
    {
        uint32_t unit; // UTF-16 code unit
        uint8_t modifiers;
        uint16_t repeat;
    };
    // A game-controller button or trigger as the input devices report it: the input id
    // (2000 + slot) and the value, pressed from 0.5 on.
    struct ControllerButton
    {
        uint32_t button;
        float value;
        uint16_t counter;
    };
    struct MouseButton
    {
        uint32_t button; // 1000 left, 1001 middle, 1002 right
        uint32_t pressed;
        int32_t x, y;
        uint8_t modifiers;
    };
    struct Wheel
    {
        int32_t delta; // multiples of 120
        float lines;
        int32_t x, y;
        uint8_t modifiers;
    };
    struct MouseMove
    {
        int32_t x, y, dx, dy;
        uint8_t modifiers;
    };

    uint32_t device = 0;
    uint32_t index = 0; // the device's index (a controller's 0-3; 0 for the others)
    uint32_t kind = 0;
    union
    {
        Key key;
        Character character;
        ControllerButton controller;
        MouseButton button;
        Wheel wheel;
        MouseMove move;
    };

    CanvasInputEvent() : key{} {}
};

struct CanvasRectChange
{
    enum : uint32_t
    {
        kMoved = 0x01,
        kSized = 0x02,
        kMaximized = 0x04,
        kMinimized = 0x08, // the rectangle is then all zero
        kInSizeMove = 0x10,
        kSizeMoveEnd = 0x20,
    };
    uint32_t flags = 0;
    RECT rect{}; // the client area on screen
};

struct CanvasQueuedMessage
{
    MSG* message = nullptr;
    bool handled = false;
};

struct CanvasWindowMessage
{
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool handled = false;
};

// A window event: id, sender and the record (null for events without one).
class CanvasMessage final : public Zo::Messaging::IMessageRC
{
public:
    CanvasMessage(uint32_t id, CanvasWindow* sender, void* payload) : mId(id), mpSender(sender), mpPayload(payload) {}
    // Lives on the stack of the send: counting does nothing.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }

    uint32_t GetId() const { return mId; }
    CanvasWindow* GetSender() const { return mpSender; }
    void* GetPayload() const { return mpPayload; }
    template <class T>
    T* Payload() const
    {
        return static_cast<T*>(mpPayload);
    }

private:
    uint32_t mId;
    CanvasWindow* mpSender;
    void* mpPayload;
};

// A receiver of input events only (the canvas's input sink, the input-device object).
class ICanvasInputSink
{
public:
    virtual ~ICanvasInputSink() = default;
    virtual void HandleInput(const CanvasInputEvent& event) = 0;
};
