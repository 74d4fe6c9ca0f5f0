#pragma once
// CascadeEffect: when its window's visibility changes, shows (first to last) or hides (last
// to first) the window's children one at a time, after a delay and then one per interval,
// keeping the window drawn meanwhile. A change while it runs turns it back from where it is.
// Its place in the child list is a position checked against the current children at every
// step, so children removed meanwhile shorten the walk instead of leaving it on a lost child.

#include <cstddef>
#include <cstdint>

#include "Core/AxlKernel/time/Stopwatch.h"
#include "ui/controls/framework/WinProcBase.h"

namespace Zo::AxlWin {

inline constexpr uint32_t kCID_CascadeEffect = 0x0F90A5AEu;
inline constexpr uint32_t kIID_CascadeParameters = 0x6F90A535u;
inline constexpr uint32_t kPropCascadeDelay = 0x4F2B0000u;
inline constexpr uint32_t kPropCascadeInterval = 0x4F2B0001u;

class ICascadeEffect : public IClassObject
{
public:
    virtual IWinProc* GetProcedure() = 0;
    virtual float GetDelay() = 0;
    // A negative value stores 0.
    virtual void SetDelay(float seconds) = 0;
    virtual float GetInterval() = 0;
    virtual void SetInterval(float seconds) = 0;
};

struct CascadeFields
{
    float mDelay = 0.0f;
    float mInterval = 0.1f;
};

class CascadeEffect final : public WinProcBase, public ICascadeEffect
{
public:
    static const TypeRecord& Record();

    int32_t AddRef() override { return WinProcBase::AddRef(); }
    int32_t Release() override { return WinProcBase::Release(); }
    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_CascadeEffect; }
    uint32_t GetEventMask() override { return kMaskProperty | kMaskUpdate; }
    bool HandleMessage(WinMessage& message) override;

    IWinProc* GetProcedure() override { return this; }
    float GetDelay() override { return mF.mDelay; }
    void SetDelay(float seconds) override { mF.mDelay = seconds > 0.0f ? seconds : 0.0f; }
    float GetInterval() override { return mF.mInterval; }
    void SetInterval(float seconds) override { mF.mInterval = seconds > 0.0f ? seconds : 0.0f; }

    // 0 idle, 1 showing, -1 hiding.
    int32_t GetDirection() const { return mDirection; }

private:
    void Start(IWindow* window);
    void Step(IWindow* window, uint64_t now);
    void Stop(IWindow* window);

    CascadeFields mF;
    Zo::StdC::Stopwatch mStopwatch{Zo::StdC::Stopwatch::kUnitsMilliseconds};
    int32_t mDirection = 0;
    size_t mPosition = 0;
    bool mbWaiting = false;
    bool mbShow = false;
};

bool RegisterCascadeEffect();

} // namespace Zo::AxlWin
