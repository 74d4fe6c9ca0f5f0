#pragma once
// A line query: which primitives a segment hits, and where. One memory block sized from
// two capacities holds the query, its arrays and a work area for an aggregate's
// iterator; a walk that fills a buffer stops and resumes on the next call.

#include "platform/src/collision/LineIntersection.h"
#include "platform/src/collision/VectorMath.h"
#include "platform/src/core/MemoryRequirement.h"

#include <cstdint>

namespace tz::collision {

struct Volume;

inline constexpr uint32_t kQueryStackEntrySize = 128;

class alignas(16) VolumeLineQuery
{
public:
    // Bytes for stackCapacity walk-stack entries and resultCapacity results; false when
    // the size would not fit in 32 bits.
    static bool GetResourceDescriptor(uint32_t stackCapacity, uint32_t resultCapacity,
                                      tz::core::MemoryRequirement* out);
    // Lays the query out in memory (16-aligned, of the descriptor's size); null for null
    // or misaligned memory or capacities too large.
    static VolumeLineQuery* Create(void* memory, uint32_t stackCapacity, uint32_t resultCapacity);
    // Starts a new query of the segment start..end against the input volumes.
    void Reset(Volume* const* inputs, void* inputAux, uint32_t numInputs, const Vec4& start, const Vec4& end);
    static uint32_t WorkAreaSize();

    Volume* const* inputs;
    void* inputAux;
    uint32_t numInputs;
    uint32_t currentInput; // 1-based; 0 when no input is current
    LineIntersection* results;
    uint32_t numResults;
    uint32_t resultLimit;
    uint32_t resultCapacity;
    Vec4 start;
    Vec4 end;
    uint8_t* stack;
    uint8_t unused0[12];
    uint32_t stackState;
    uint8_t unused1[124];
    uint32_t stackCount;
    uint32_t stackCapacity;
    uint8_t* instanceStack;
    uint32_t instanceCount;
    uint32_t instanceStackCapacity;
    Volume* volumes;
    uint32_t numVolumes;
    uint32_t volumeCapacity;
    uint32_t volumeState;
    void* workArea;
    void* iterator; // the walk in progress, or null to start a new one
    float maxParam;
    uint32_t closestMode;
    uint32_t tag;
    uint8_t tagBits;
};

} // namespace tz::collision
