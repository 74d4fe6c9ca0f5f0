#pragma once
// The description parser as a component type's script commands reach it (the parser of the
// effects core implements it): named descriptions of a type, resource names, the options common
// to every component line and the component uses it appends to the effect being read. Command
// blocks registered by a type find it as their context.

#include <cstdint>

namespace LineScript
{
class Line;
}

namespace Plexa
{

class cDescription;

class IDescriptionParser
{
public:
    // The index of the named description of the type (name case ignored), or -1.
    virtual int32_t FindNamedDescriptionIndex(const char* name, uint32_t type) = 0;
    // The description of the type named by argument index 2; null with fewer than three
    // arguments or an unknown name.
    virtual cDescription* FindNamedDescription(const char* const* arguments, int32_t count, uint32_t type) = 0;
    // Stores the description under the name unless the name is taken (the first one wins).
    virtual void RegisterNamedDescription(const char* name, uint32_t type, cDescription* description) = 0;
    // The 64-bit id of a resource name of the kind; all bits set when unknown.
    virtual uint64_t FindResourceId(uint32_t kind, const char* name) = 0;
    // A use of the named description (nothing when the name is unknown), with the line's
    // common options.
    virtual void AddNamedComponent(LineScript::Line& line, const char* name, uint32_t type, bool ignoreLength) = 0;
    // Stores the description given on the line and adds a use of it.
    virtual void AddInlineComponent(LineScript::Line& line, uint32_t type, cDescription* description,
                                    bool ignoreLength) = 0;
    // The line parser's value conversions.
    virtual float ParseFloat(const char* text) = 0;
    virtual int32_t ParseInt(const char* text) = 0;
    virtual bool ParseBool(const char* text) = 0;
    virtual void ParseVector3(float out[3], const char* text) = 0;

protected:
    ~IDescriptionParser() = default;
};

} // namespace Plexa
