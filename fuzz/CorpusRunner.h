#pragma once

// The fuzz targets of one corpus runner (qm_add_fuzz in cmake/Quillmoor.cmake): each by its
// name, with its LLVMFuzzerTestOneInput, renamed in its object.

#include <cstddef>
#include <cstdint>

namespace QmFuzz {

struct sCorpusTarget {
    const char* mName;
    int (*mTestOneInput)(const uint8_t* data, size_t size);
};

// In a source generated for each runner.
extern const sCorpusTarget kCorpusTargets[];
extern const size_t kCorpusTargetCount;

} // namespace QmFuzz
