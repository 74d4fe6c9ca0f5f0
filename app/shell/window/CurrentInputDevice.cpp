#include "app/shell/window/CurrentInputDevice.h"

#include <atomic>

namespace {
std::atomic<ICanvasInputSink*> gCurrentInputDevice{nullptr};
}

ICanvasInputSink* SetCurrentInputDevice(ICanvasInputSink* device)
{
    return gCurrentInputDevice.exchange(device);
}

ICanvasInputSink* GetCurrentInputDevice()
{
    return gCurrentInputDevice.load();
}
