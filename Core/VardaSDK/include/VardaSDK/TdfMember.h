#pragma once
// The member-type glue of generated TDF classes: the heat2 type of a member type, how a
// member is constructed in its group, and which visitor slot visits it.

#include "Core/VardaSDK/include/VardaSDK/Heat2Type.h"
#include "Core/VardaSDK/include/VardaSDK/Tdf.h"
#include "Core/VardaSDK/include/VardaSDK/TdfBitfield.h"
#include "Core/VardaSDK/include/VardaSDK/TdfBlob.h"
#include "Core/VardaSDK/include/VardaSDK/TdfCollectionBase.h"
#include "Core/VardaSDK/include/VardaSDK/TdfEnumMap.h"
#include "Core/VardaSDK/include/VardaSDK/TdfString.h"
#include "Core/VardaSDK/include/VardaSDK/TdfUnion.h"
#include "Core/VardaSDK/include/VardaSDK/TdfVisitor.h"
#include "Core/VardaSDK/include/VardaSDK/TimeValue.h"
#include "Core/VardaSDK/include/VardaSDK/VardaObjectId.h"
#include "Core/VardaSDK/include/VardaSDK/VariableTdf.h"

#include <type_traits>

namespace Varda {

template <class T>
constexpr uint8_t Heat2TypeOf()
{
    if constexpr (std::is_same_v<T, float>)
        return HEAT2_TYPE_FLOAT;
    else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, TimeValue> ||
                       std::is_base_of_v<TdfBitfield, T>)
        return HEAT2_TYPE_INTEGER;
    else if constexpr (std::is_same_v<T, TdfString>)
        return HEAT2_TYPE_STRING;
    else if constexpr (std::is_same_v<T, TdfBlob>)
        return HEAT2_TYPE_BLOB;
    else if constexpr (std::is_base_of_v<TdfUnion, T>)
        return HEAT2_TYPE_UNION;
    else if constexpr (std::is_base_of_v<Tdf, T>)
        return HEAT2_TYPE_STRUCT;
    else if constexpr (std::is_base_of_v<TdfVectorBase, T>)
        return HEAT2_TYPE_LIST;
    else if constexpr (std::is_base_of_v<TdfMapBase, T>)
        return HEAT2_TYPE_MAP;
    else if constexpr (std::is_same_v<T, VariableTdfBase>)
        return HEAT2_TYPE_VARIABLE;
    else if constexpr (std::is_same_v<T, VardaObjectType>)
        return HEAT2_TYPE_OBJECT_TYPE;
    else {
        static_assert(std::is_same_v<T, VardaObjectId>, "not a TDF member type");
        return HEAT2_TYPE_OBJECT_ID;
    }
}

// A member constructed in group with the declared default; collections also get their name.
template <class T, class D>
T MakeMember(MemoryGroupId group, D def, const char* className, const char* memberName)
{
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
        return static_cast<T>(def);
    else if constexpr (std::is_same_v<T, TimeValue>)
        return TimeValue(static_cast<int64_t>(def));
    else if constexpr (std::is_base_of_v<TdfBitfield, T>)
        return T(static_cast<uint32_t>(def));
    else if constexpr (std::is_base_of_v<TdfVectorBase, T> || std::is_base_of_v<TdfMapBase, T>)
        return T(group, className, memberName);
    else if constexpr (std::is_same_v<T, VardaObjectId> || std::is_same_v<T, VardaObjectType>)
        return T{};
    else
        return T(group);
}

// An element of a collection, constructed in group with the default 0.
template <class T>
T MakeElement(MemoryGroupId group)
{
    return MakeMember<T>(group, 0, nullptr, nullptr);
}

// Calls the visitor slot of the member's kind.
template <class T, class D>
bool VisitMember(TdfVisitor& visitor, Tdf& root, Tdf& parent, uint32_t tag, T& value, const T& reference, D def,
                 uint32_t limit)
{
    if constexpr (std::is_enum_v<T>) {
        int32_t number = static_cast<int32_t>(value);
        const bool ok = visitor.visit(root, parent, tag, number, static_cast<int32_t>(reference),
                                      TdfEnumMapOf(T{}), static_cast<int32_t>(def));
        value = static_cast<T>(number);
        return ok;
    } else if constexpr (std::is_arithmetic_v<T>)
        return visitor.visit(root, parent, tag, value, reference, static_cast<T>(def));
    else if constexpr (std::is_same_v<T, TimeValue>)
        return visitor.visit(root, parent, tag, value, reference, TimeValue(static_cast<int64_t>(def)));
    else if constexpr (std::is_same_v<T, TdfString>)
        return visitor.visit(root, parent, tag, value, reference, "", limit);
    else if constexpr (std::is_base_of_v<TdfUnion, T>)
        return visitor.visit(root, parent, tag, static_cast<TdfUnion&>(value), static_cast<const TdfUnion&>(reference));
    else if constexpr (std::is_base_of_v<Tdf, T>)
        return visitor.visit(root, parent, tag, static_cast<Tdf&>(value), static_cast<const Tdf&>(reference));
    else if constexpr (std::is_base_of_v<TdfVectorBase, T>)
        return visitor.visit(root, parent, tag, static_cast<TdfVectorBase&>(value),
                             static_cast<const TdfVectorBase&>(reference));
    else if constexpr (std::is_base_of_v<TdfMapBase, T>)
        return visitor.visit(root, parent, tag, static_cast<TdfMapBase&>(value), static_cast<const TdfMapBase&>(reference));
    else if constexpr (std::is_base_of_v<TdfBitfield, T>)
        return visitor.visit(root, parent, tag, static_cast<TdfBitfield&>(value),
                             static_cast<const TdfBitfield&>(reference));
    else
        return visitor.visit(root, parent, tag, value, reference);
}

} // namespace Varda
