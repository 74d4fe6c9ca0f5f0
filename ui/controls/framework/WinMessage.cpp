#include "ui/controls/framework/WinMessage.h"

#include "Core/AxlKernel/time/ClockSource.h"

namespace Zo::AxlWin {

namespace {

constexpr uint32_t kMaskByType[kMsgFirstFree] = {
    0,                                                                             // 0
    kMaskInput, kMaskInput, kMaskInput, kMaskInput, kMaskInput,                    // 1-5
    kMaskInput, kMaskInput, kMaskInput, kMaskInput,                                // 6-9
    kMaskFocus, kMaskFocus,                                                        // 10, 11
    kMaskUpdate, kMaskPaint, kMaskProperty, kMaskProperty | kMaskLayout,           // 12-15
    kMaskAttach, kMaskAttach, kMaskState, kMaskHitTest, kMaskTransform, kMaskHitTest, // 16-21
    kMaskInput, kMaskInput, kMaskInput, kMaskInput,                                // 22-25
    kMaskFocus, kMaskFocus,                                                        // 26, 27
};

} // namespace

uint32_t EventMaskForType(uint32_t type) { return type < kMsgFirstFree ? kMaskByType[type] : kMaskCustom; }

bool MaskAccepts(uint32_t eventMask, uint32_t type)
{
    if (type == kMsgWinProcAdded || type == kMsgWinProcRemoved)
        return true;
    return (eventMask & EventMaskForType(type)) != 0;
}

uint64_t FrameCounterOf(const WinMessage& update)
{
    const uint64_t reading = update.GetUInt64(kUpdateCounterParam);
    return reading != 0 ? reading : Zo::Time::GetPerformanceCounter();
}

} // namespace Zo::AxlWin
