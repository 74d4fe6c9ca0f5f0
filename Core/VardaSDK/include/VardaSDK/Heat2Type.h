#pragma once
// The heat2 type codes of a field header.

#include <cstdint>

namespace Varda {

enum Heat2Type : uint8_t {
    HEAT2_TYPE_INTEGER = 0,
    HEAT2_TYPE_STRING = 1,
    HEAT2_TYPE_BLOB = 2,
    HEAT2_TYPE_STRUCT = 3,
    HEAT2_TYPE_LIST = 4,
    HEAT2_TYPE_MAP = 5,
    HEAT2_TYPE_UNION = 6,
    HEAT2_TYPE_VARIABLE = 7,
    HEAT2_TYPE_OBJECT_TYPE = 8,
    HEAT2_TYPE_OBJECT_ID = 9,
    HEAT2_TYPE_FLOAT = 10,
    HEAT2_TYPE_RESERVED = 11,
};

} // namespace Varda
