#pragma once
// The physical shape of a monitor (a window-layer monitor handle): its width / height in
// millimetres from its display device context; 0 when the monitor or its context cannot be
// reached, or when it reports a side of 0.

float MeasureMonitorAspect(void* monitor);
