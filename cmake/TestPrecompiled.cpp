// An empty source: the target only carries the precompiled header the test executables reuse.
