// The wheel's line count, kept apart from the view: the window layer's header and the
// graphics headers each declare the Win32 records.
#include "web/webkit/WebView.h"

#include "compat/win32/windows.h"

int32_t WebWheelLines(int32_t delta, int32_t systemLines)
{
    const int64_t lines = int64_t(delta) * systemLines / 120;
    return int32_t(lines / 2);
}

int32_t SystemWheelLines()
{
    UINT lines = 0;
    if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0))
        return 1;
    return int32_t(lines);
}
