#pragma once
// "nTimeManager": the current simulator's frame time in seconds and whether its clock is paused
// (0 and false without a simulator).

void AddTimeManagerNamespace();
