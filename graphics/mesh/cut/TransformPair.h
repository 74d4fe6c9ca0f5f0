#pragma once
// A local transform and the world transform derived from it and a parent. Inheritance
// flags: 1 multiplies the parent's scale by the local one, 2 adds the parent's position.

#include "graphics/core/maths/Transform.h"

#include <cstdint>

namespace OV {

class TransformPair
{
public:
    static constexpr int32_t kInheritScale = 1;
    static constexpr int32_t kInheritPosition = 2;

    int32_t mInherit = 0;
    Transform mLocal;
    Transform mWorld;

    // The world transform from the local one and parent: the parent's scale (times the local
    // scale with kInheritScale), the local position (plus the parent's with
    // kInheritPosition), the local rotation followed by the parent's. Its change count is 1
    // plus one per part taken over.
    void Update(const Transform& parent);
};

} // namespace OV
