#pragma once
// Where the description parser keeps the descriptions it is given: the effect collection being
// built. A description is addressed by (type, index); the store holds one reference to each.

#include <cstdint>

namespace Plexa
{

class cDescription;

class IDescriptionStore
{
public:
    // Appends a reference to the type's list; the new index (-1 for a type outside the table).
    virtual int32_t AddDescription(uint32_t type, cDescription* description) = 0;
    // The description at (type, index), no reference added; null outside the lists.
    virtual cDescription* GetDescription(int32_t index, uint32_t type) const = 0;
    virtual int32_t AddResourceDescription(uint32_t type, cDescription* description) = 0;
    virtual cDescription* GetResourceDescription(int32_t index, uint32_t type) const = 0;

protected:
    ~IDescriptionStore() = default;
};

} // namespace Plexa
