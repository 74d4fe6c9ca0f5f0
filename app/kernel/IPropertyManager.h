#pragma once
// What the property lists need of the property manager (App service slot 7): the declared
// type of a property id and the list of a resource key.

#include <cstdint>
#include <vector>

class cPropertyList;

class IPropertyManager
{
public:
    // The declared type code of the id (bit 31: an array of that type); 0 when undeclared.
    virtual uint32_t GetPropertyType(uint32_t id) = 0;
    // The list (instance, group); on success the caller receives one reference.
    virtual bool GetPropertyList(uint32_t instance, uint32_t group, cPropertyList*& list) = 0;
    // Registers the list under (instance, group), holding it and releasing a list registered
    // there before; false when the manager keeps no lists of its own.
    virtual bool AddPropertyList(cPropertyList* list, uint32_t instance, uint32_t group)
    {
        (void)list;
        (void)instance;
        (void)group;
        return false;
    }
    // The id declared for the name (any case); 0 when the name is not known.
    virtual uint32_t GetPropertyID(const char* name)
    {
        (void)name;
        return 0;
    }
    // The name declared for the id, as spelled; null when the id has none.
    virtual const char* GetPropertyName(uint32_t id) const
    {
        (void)id;
        return nullptr;
    }
    // The instances of the lists of a group; false when the manager cannot list them.
    virtual bool GetPropertyListIDs(uint32_t group, std::vector<uint32_t>& instances)
    {
        (void)group;
        (void)instances;
        return false;
    }

protected:
    ~IPropertyManager() = default;
};
