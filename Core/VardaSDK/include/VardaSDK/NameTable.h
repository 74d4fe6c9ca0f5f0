#pragma once
// The name tables of the components: numbers (commands, notifications, error codes) with
// their names; a number a table does not hold names as "".

#include <cstddef>
#include <cstdint>

namespace Varda {

struct NumberName
{
    uint32_t number;
    const char* name;
};

template <size_t N>
const char* FindName(const NumberName (&table)[N], uint32_t number)
{
    for (const NumberName& entry : table)
        if (entry.number == number)
            return entry.name;
    return "";
}

} // namespace Varda
