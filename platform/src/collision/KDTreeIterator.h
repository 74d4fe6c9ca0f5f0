#pragma once
// The two walks over a KD-tree: along a padded line (front to back) and over a box. Both
// keep fixed 32-entry stacks; a tree that would overflow them, or whose walk visits more
// branches than the tree has (a node reached twice), ends the walk as failed instead.

#include "platform/src/collision/VectorMath.h"

#include <cstdint>

namespace tz::collision {

struct KDTree;

struct alignas(16) PaddedLine
{
    Vec4 start;
    Vec4 delta;
    Vec4 recip;  // reciprocal of delta
    Vec4 margin; // per-axis margin
};
static_assert(sizeof(PaddedLine) == 64);

// Pads the segment s..e so that no axis is shorter than 1e-6 of the box's distance from
// s, with margin p (plus the growth).
void PadLineWith(PaddedLine* out, const Vec4& s, const Vec4& e, const Vec4& p, const BBox& box);
// The same with p = max(|s|, |e|) * 1e-6 per axis.
void PadLine(PaddedLine* out, const Vec4& s, const Vec4& e, const BBox& box);
// Narrows [tmin, tmax] to the part of the line inside box (widened by the margin); true
// when something is left.
bool ClipLineToBox(const PaddedLine& line, float* tmin, float* tmax, const BBox& box);

inline constexpr uint32_t kKDStackSize = 32;

struct KDLineStackEntry
{
    int32_t count; // -1 for a branch
    uint32_t index;
    float t0;
    float t1;
};

struct alignas(16) KDTreeLineIterator
{
    const KDTree* tree;
    PaddedLine line;
    KDLineStackEntry stack[kKDStackSize];
    uint32_t stackSize;
    uint32_t leafCount;
    uint32_t nextEntry;
    uint32_t descents; // branches popped so far
    uint32_t failed;   // the tree broke a walk limit

    void Init(const KDTree* tree, const Vec4& start, const Vec4& end);
    // 1 with the next entry, 0 when the line is exhausted, -1 when the walk failed.
    int Next(uint32_t* entry);
    // Drops what lies beyond the line parameter m.
    void ClipTo(float m);
    bool Descend();

private:
    bool Push(uint32_t count, uint32_t index, float t0, float t1);
};

struct alignas(16) KDTreeBBoxIterator
{
    const KDTree* tree;
    BBox box;
    uint32_t stack[kKDStackSize];
    uint32_t stackSize;
    uint32_t leafCount;
    uint32_t nextEntry;
    uint32_t descents;
    uint32_t failed;

    void Init(const KDTree* tree, const BBox& box);
    int Next(uint32_t* entry);
    bool Descend();
};

} // namespace tz::collision
