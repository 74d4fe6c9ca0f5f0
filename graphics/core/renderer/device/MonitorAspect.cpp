#include "graphics/core/renderer/device/MonitorAspect.h"

#include "compat/win32/windows.h"

float MeasureMonitorAspect(void* monitor)
{
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    if (!monitor || !GetMonitorInfoW(static_cast<HMONITOR>(monitor), &info))
        return 0.0f;
    HDC dc = CreateDCW(u"DISPLAY", info.szDevice, nullptr, nullptr);
    if (!dc)
        return 0.0f;
    const int width = GetDeviceCaps(dc, HORZSIZE);
    const int height = GetDeviceCaps(dc, VERTSIZE);
    DeleteDC(dc);
    // A side the monitor does not report measures 0: no physical shape, as when it is absent.
    if (width <= 0 || height <= 0)
        return 0.0f;
    return float(width) / float(height);
}
