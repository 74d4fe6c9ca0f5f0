#pragma once
// The parent stack of a depth-first skeleton walk. Every bone carries a 2-bit code telling
// what becomes the parent of the next bone: 0 the bone itself, 1 the parent popped from
// the stack, 2 the bone after pushing the current parent, 3 the parent as it is. T is
// whatever a walk carries as its parent (a matrix, or a matrix with an inverse scale).

#include <cstdint>

namespace tz::anim {

template <typename T, uint32_t N>
struct tParentStack
{
    T entries[N];
    uint32_t size = 0;

    // Steps parent by code (low two bits) with bone as the bone's own value; false, with
    // parent and stack unchanged, when the code pops an empty stack or pushes past N.
    bool Step(uint32_t code, const T& bone, T* parent)
    {
        switch (code & 3) {
        case 0:
            *parent = bone;
            return true;
        case 1:
            if (size == 0)
                return false;
            *parent = entries[--size];
            return true;
        case 2:
            if (size >= N)
                return false;
            entries[size++] = *parent;
            *parent = bone;
            return true;
        default:
            return true;
        }
    }
};

} // namespace tz::anim
