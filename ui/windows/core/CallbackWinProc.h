#pragma once
// cCallbackWinProc: a window procedure that hands its window's messages to a plain function
// with the user data it was given, under the priority and event mask it was given.

#include "ui/controls/framework/WinProcBase.h"

#include <cstdint>

using UIWindowCallback = bool (*)(Zo::AxlWin::IWindow* window, Zo::AxlWin::WinMessage& message, void* userData);

class cCallbackWinProc final : public Zo::AxlWin::WinProcBase
{
public:
    static constexpr uint32_t kClassId = 0x04A61AF2;

    cCallbackWinProc(UIWindowCallback callback, uint32_t eventMask, int32_t priority, void* userData)
        : mpCallback(callback), mpUserData(userData), mPriority(priority), mEventMask(eventMask)
    {
    }

    void* AsInterface(uint32_t id) override;
    uint32_t GetClassID() override { return kClassId; }
    int32_t GetPriority() override { return mPriority; }
    uint32_t GetEventMask() override { return mEventMask; }
    // The framework's own procedure messages are the base's; every other one goes to the
    // callback (false without one).
    bool HandleMessage(Zo::AxlWin::WinMessage& message) override;

private:
    UIWindowCallback mpCallback;
    void* mpUserData;
    int32_t mPriority;
    uint32_t mEventMask;
};

// Nothing for a null window or callback, or when the allocation fails.
void AttachCallbackWinProc(Zo::AxlWin::IWindow* window, UIWindowCallback callback, uint32_t eventMask,
                           int32_t priority, void* userData);
