#pragma once
// A 32-bit slot of an animation record that names another record by its signed byte
// distance from the slot itself. Records that travel together (in one arena or one
// block) keep their links when the whole moves; a target too far away for 32 bits is
// refused when the slot is set.

#include <cstdint>

#include "Core/AxlKernel/memory/tRelativePointer.h"

namespace tz::anim {

template <class T>
class tSelfOffset : public Zo::tRelativePointer<T>
{
public:
    bool Set(const T* target) { return this->SetFromSelf(target); }
    T* Get() const { return this->GetFromSelf(); }
    int32_t Raw() const { return int32_t(this->Offset()); }
    uint32_t Word() const { return this->Offset(); }
    void SetWord(uint32_t w) { this->SetOffset(w); }
};

static_assert(sizeof(tSelfOffset<int>) == 4);

} // namespace tz::anim
