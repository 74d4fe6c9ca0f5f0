#include "AxlNetwork/KeldSDK/KeldTick.h"

#include "Core/AxlKernel/time/ClockSource.h"

uint32_t KeldTick() { return Zo::Time::GetTickCount(); }
