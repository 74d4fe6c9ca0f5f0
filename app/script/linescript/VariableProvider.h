#pragma once
// LineScript::VariableProvider: an optional source of variable values that the parser asks
// last, after its own and its persistent variables. Reference counted by its owner's rules;
// the parser holds one reference while it is set.

#include <cstdint>

namespace LineScript {

class VariableProvider
{
public:
    virtual ~VariableProvider() = default;
    // The value of the variable, or null. The text is used at once and not kept.
    virtual const char* Lookup(const char* name) = 0;
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
};

} // namespace LineScript
