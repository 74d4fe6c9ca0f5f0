#include "graphics/world/RenderClock.h"

#include "Core/AxlKernel/time/ClockSource.h"
#include "gameplay/SimClock.h"
#include "graphics/core/materials/RenderTime.h"

double GetRenderClock()
{
    // Under a fixed frame step the renderer's time moves by the step each frame, whatever the
    // frame took; the render clock is that time then.
    if (Gameplay::GetFixedWallStep() != 0)
        return double(GetRenderTimeSeconds());
    Zo::Time::IClockSource& clock = Zo::Time::Clock();
    const uint64_t frequency = clock.PerformanceFrequency();
    if (frequency == 0)
        return 0.0;
    const uint64_t counter = clock.PerformanceCounter();
    // Whole seconds and the remainder apart, so a large counter keeps its fraction.
    return double(counter / frequency) + double(counter % frequency) / double(frequency);
}
