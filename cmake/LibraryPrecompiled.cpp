// An empty source: the target only carries the precompiled header the libraries reuse.
