#pragma once
// TdfInitialValue<Constructed, Default>: the default column of an enumeration member whose
// new records hold another value than the one the codec falls back to. A fresh record gets
// Constructed; a decoded record that lacks the member, the printer and the class information
// see Default.
//
//   M(0xB7487400, TeamsMetadataType, mMetadataType, (TdfInitialValue<1, 0>{}), 0)

#include <cstdint>
#include <type_traits>

namespace Varda {

template <int32_t Constructed, int32_t Default>
struct TdfInitialValue
{
    constexpr operator int32_t() const { return Default; }
    template <class E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
    constexpr explicit operator E() const
    {
        return static_cast<E>(Constructed);
    }
};

} // namespace Varda
