#pragma once
// The mesh operations run on job threads and give the processor away between phases: a
// sleep of 0 ms through the clock seam, so that tests running on virtual time see every
// yield.

void MeshYield();
