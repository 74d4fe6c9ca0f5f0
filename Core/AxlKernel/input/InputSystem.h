/*
 * Declares the object that owns all six devices together with the settings, callbacks and
 * controller bookkeeping around them. The application sets its callbacks and options, calls Init,
 * and then calls Update again and again. The keyboard reaches back through its mSystem pointer to
 * send key events through DispatchEvent, while the dead zone, press threshold and packet numbers
 * are open to callers through plain accessors.
 */
#pragma once
// Zo::Input::InputSystem: the keyboard, the mouse and four game controllers behind one
// object, polled once per frame into input events handed to the application's callback.

#include "Core/AxlKernel/input/Controller.h"
#include "Core/AxlKernel/input/Keyboard.h"
#include "Core/AxlKernel/input/Mouse.h"

namespace Zo::Input {

// Options of SetOption.
enum : int32_t
{
    // SetOption clamps this value and the press threshold to 0..1, so 1.5 is stored as 1.
    kOptionDeadZone = 1,
    kOptionPressThreshold = 2,
    kOption3 = 3,
    kOption4 = 4,
    kOptionKeyboardPolling = 5, // 0 none, 1 through the state table, other values key by key
    kOption6 = 6,
    kOptionControllersKeptConnected = 7, // controllers 0..n-1 always count as connected
};

class InputSystem
{
public:
    static constexpr uint32_t kControllerCount = 4;
    static constexpr uint32_t kProbeIntervalMs = 250;

    using ConnectionCallback = void (*)(InputDevice* device, bool connected, void* userData);
    using Callback2 = void (*)(void* userData);
    using UpdateCallback = int32_t (*)(void* userData);
    using EventCallback = int32_t (*)(const InputEvent& event, void* userData);

    InputSystem();
    virtual ~InputSystem();
    // Init stores this in every device, so the devices of a copy would point back at the original
    // system.
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    virtual bool Init();
    virtual bool Shutdown();
    virtual void SetOption(int32_t kind, float value);
    // Up to capacity records (controllers 0-3, keyboard, mouse); the number counted (at most 6).
    virtual uint32_t GetDeviceInfos(DeviceInfo* infos, uint32_t capacity);
    virtual InputDevice* GetDevice(uint32_t kind, uint32_t index);
    virtual void Reserved0() {}
    virtual int32_t Reserved1() { return 0; }
    virtual ConnectionCallback SetConnectionCallback(ConnectionCallback function, void* userData);
    virtual void NotifyConnection(InputDevice* device, bool connected);
    virtual Callback2 SetCallback2(Callback2 function, void* userData);
    virtual UpdateCallback SetUpdateCallback(UpdateCallback function, void* userData);
    virtual int32_t Update();
    virtual EventCallback SetEventCallback(EventCallback function, void* userData, uint32_t word);
    virtual int32_t DispatchEvent(const InputEvent& event);

    // The index wraps instead of failing: 5 yields controller 1, where GetDevice returns null.
    Controller& GetController(uint32_t index) { return mControllers[index % kControllerCount]; }
    Keyboard& GetKeyboard() { return mKeyboard; }
    Mouse& GetMouse() { return mMouse; }
    float GetDeadZone() const { return mDeadZone; }
    float GetPressThreshold() const { return mPressThreshold; }
    uint8_t GetControllersKeptConnected() const { return mKeptConnected; }
    uint32_t GetLastPacket(uint32_t index) const { return mLastPacket[index % kControllerCount]; }
    void SetLastPacket(uint32_t index, uint32_t packet) { mLastPacket[index % kControllerCount] = packet; }

private:
    // Each function is kept beside the userData that was registered with it; the two are replaced
    // together.
    ConnectionCallback mConnectionCallback = nullptr;
    void* mConnectionUserData = nullptr;
    Callback2 mCallback2 = nullptr;
    void* mCallback2UserData = nullptr;
    UpdateCallback mUpdateCallback = nullptr;
    void* mUpdateUserData = nullptr;
    EventCallback mEventCallback = nullptr;
    void* mEventUserData = nullptr;
    uint32_t mEventWord = 0;
    // Gates the device polling in Update and makes a repeated Init do nothing.
    bool mInitialised = false;
    uint8_t mKeptConnected = 0;
    float mDeadZone = 0.02f;
    float mPressThreshold = 0.5f;
    float mOption3 = 0.0f;
    int32_t mOption4 = 0;
    Controller mControllers[kControllerCount];
    Mouse mMouse;
    uint32_t mLastPacket[kControllerCount] = {};
    // The slot probed last. Update advances it before use, so the first probe goes to controller
    // 1, not 0.
    uint32_t mProbeIndex = 0;
    // Starts at 0, so the first Update after Init probes at once unless the tick counter is still
    // below 250.
    uint32_t mLastProbeTick = 0;
    Keyboard mKeyboard;
    // With the default of 0, Update produces no key events until kOptionKeyboardPolling is set.
    // Direct queries such as Keyboard::IsKeyDown work regardless, because they ask the input
    // source.
    uint8_t mKeyboardPolling = 0;
    uint8_t mOption6 = 0;
};

} // namespace Zo::Input
