#pragma once
// Recording fakes around windows: a window host (the manager's side a window calls) that
// keeps the focus windows and logs redraws and rebuilds, and a window procedure with a set
// priority and mask that logs the message types it is asked and can run a hook.

#include <cstdint>
#include <functional>
#include <vector>

#include "ui/controls/framework/Window.h"

namespace Zo::AxlWin::Testing {

class cRecordingWindowHost final : public IWindowHost
{
public:
    void QueueRedraw(Window& window) override { mRedraws.push_back(&window); }
    void CancelRedraw(Window& window) override { mCancelled.push_back(&window); }
    void RequestFullRebuild() override { ++mRebuilds; }
    Window* GetFocus(uint32_t index) override { return index < kFocusIndexCount ? mFocus[index] : nullptr; }
    bool SetFocus(uint32_t index, Window* window) override
    {
        if (index < kFocusIndexCount)
            mFocus[index] = window;
        return true;
    }

    Window* mFocus[kFocusIndexCount] = {};
    std::vector<Window*> mRedraws;
    std::vector<Window*> mCancelled;
    int mRebuilds = 0;
};

class cRecordingWinProc final : public IWinProc
{
public:
    cRecordingWinProc(int32_t priority, uint32_t mask) : mPriority(priority), mMask(mask) {}
    ~cRecordingWinProc() override = default;

    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override { return --mCount; }
    void* AsInterface(uint32_t id) override { return id == kIID_IWinProc ? this : nullptr; }
    int32_t GetPriority() override { return mPriority; }
    uint32_t GetEventMask() override { return mMask; }
    bool HandleMessage(WinMessage& message) override
    {
        mTypes.push_back(message.mType);
        if (mOnMessage)
            return mOnMessage(message);
        return false;
    }

    int32_t mCount = 0;
    int32_t mPriority;
    uint32_t mMask;
    std::vector<uint32_t> mTypes;
    std::function<bool(WinMessage&)> mOnMessage;
};

} // namespace Zo::AxlWin::Testing
