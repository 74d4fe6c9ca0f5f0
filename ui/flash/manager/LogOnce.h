#pragma once
// The game UI's note of a neighbour it skips: the line goes to the log the first time, while
// the flag is clear, and the flag is set.

#include "app/kernel/AppLog.h"

inline void LogOnce(bool& logged, const char* text)
{
    if (!logged)
        AppLog("%s", text);
    logged = true;
}
