#pragma once
// The counter that gives each new object pool its first serial (256 per pool). Repeatable
// runs (scripted matches) set it before making their pools, so that two runs in one process
// hand out the same handles. Returns the previous value.

#include <cstdint>

uint32_t SetObjectPoolCounter(uint32_t next);
