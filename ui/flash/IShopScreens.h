#pragma once
// What the game client's shop needs of the Flash UI: a script value that becomes an empty
// object with named members (the tooltip objects), and the inventory screen's naming of a loot
// item. Published once the Flash UI exists.

#include <cstdint>
#include <string>

struct cLootDescription;

// A script value of the Flash UI.
class IScriptValue
{
public:
    // Makes the value a new empty object.
    virtual void MakeEmptyObject() = 0;
    virtual void SetMember(const char* name, const std::u16string& text) = 0;
    virtual void SetMember(const char* name, double number) = 0;

protected:
    ~IScriptValue() = default;
};

class IInventoryNaming
{
public:
    // The display name of a loot item as the inventory screen builds it; false when it cannot.
    virtual bool NameLootItem(const cLootDescription& loot, std::u16string& name) = 0;

protected:
    ~IInventoryNaming() = default;
};
