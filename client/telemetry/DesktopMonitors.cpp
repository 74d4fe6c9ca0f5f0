/*
 * Walks the Win32 display adapters and counts the monitors flagged as attached to the desktop.
 */
#include "client/telemetry/DesktopMonitors.h"

#include "compat/win32/windows.h"

int32_t CountDesktopMonitors()
{
    int32_t count = 0;
    DISPLAY_DEVICEW adapter{};
    // EnumDisplayDevicesW needs the structure size in cb before the call.
    adapter.cb = sizeof adapter;
    for (DWORD a = 0; EnumDisplayDevicesW(nullptr, a, &adapter, 0); ++a)
    {
        DISPLAY_DEVICEW monitor{};
        monitor.cb = sizeof monitor;
        for (DWORD m = 0; EnumDisplayDevicesW(adapter.DeviceName, m, &monitor, 0); ++m)
            if (monitor.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)
                ++count;
    }
    return count;
}
