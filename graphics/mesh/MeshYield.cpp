#include "graphics/mesh/MeshYield.h"

#include "Core/AxlKernel/thread/Thread.h"
#include "Core/AxlKernel/time/ClockSource.h"

void MeshYield()
{
    // On the system clock an alertable 0 ms sleep; a clock installed by a test sleeps itself.
    if (&Zo::Time::Clock() == &Zo::Time::SystemClock())
        Zo::Thread::ThreadSleep(0);
    else
        Zo::Time::Clock().Sleep(0);
}
