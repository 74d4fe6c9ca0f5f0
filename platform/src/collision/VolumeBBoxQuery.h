#pragma once
// A box query: which primitives may overlap a box. Laid out like the line query; every
// call starts a fresh batch of results and the walk resumes where the last call stopped.

#include "platform/src/collision/VectorMath.h"
#include "platform/src/core/MemoryRequirement.h"

#include <cstdint>

namespace tz::collision {

struct Volume;

struct alignas(16) BBoxOverlap
{
    Volume* primitive;
    Matrix4* transformPtr; // null when no transform was given
    Matrix4 transform;     // written only when a transform is given
    BBox box;              // the primitive's box in the caller's space
    uint32_t tag;
    uint8_t tagBits;
};

class alignas(16) VolumeBBoxQuery
{
public:
    static bool GetResourceDescriptor(uint32_t stackCapacity, uint32_t resultCapacity,
                                      tz::core::MemoryRequirement* out);
    static VolumeBBoxQuery* Create(void* memory, uint32_t stackCapacity, uint32_t resultCapacity);
    // Appends a result; 0 when the result array is full.
    static int AddResult(VolumeBBoxQuery* query, Volume* primitive, const Matrix4* transform, const BBox& box,
                         uint32_t tag, uint8_t tagBits);
    // The caller's settings before each query: inputs, box, cursors, iterator, tag.
    void Begin(Volume* const* inputs, uint32_t numInputs, const BBox& box);
    static uint32_t WorkAreaSize();

    Volume* const* inputs;
    void* inputAux;
    uint32_t numInputs;
    uint32_t currentInput;
    BBox box;
    uint8_t* stack;
    uint8_t unused0[12];
    uint32_t stackState;
    uint8_t unused1[124];
    uint32_t stackCount;
    uint32_t stackCapacity;
    BBoxOverlap* results;
    uint32_t numResults;
    uint32_t resultCapacity;
    Volume* volumes;
    uint32_t numVolumes;
    uint32_t volumeCapacity;
    uint32_t volumeState;
    void* workArea;
    void* iterator;
    uint32_t tag;
    uint8_t tagBits;
};

} // namespace tz::collision
