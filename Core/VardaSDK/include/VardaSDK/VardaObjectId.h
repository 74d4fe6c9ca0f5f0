#pragma once
// Object types (component id, type id) and object ids (64-bit id of a type), with their
// text forms: "component<sep>type" and "component<sep>type<sep>id" (4/1/12345).

#include <cstdint>

namespace Varda {

struct VardaObjectType
{
    uint16_t mComponent = 0;
    uint16_t mType = 0;
    bool operator==(const VardaObjectType&) const = default;
    // Writes the text into buffer (always terminated); returns buffer.
    char* toString(char* buffer, uint32_t size, char separator) const;
};

struct VardaObjectId
{
    int64_t mId = 0;
    VardaObjectType mType;
    bool operator==(const VardaObjectId&) const = default;
    char* toString(char* buffer, uint32_t size, char separator) const;
};

} // namespace Varda
