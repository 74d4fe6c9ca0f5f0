#pragma once
// The backing store of a property group: where the lists of a group (the preferences among
// them) are written so that they outlast the run. A store is found by the group's id: one
// registered under it, else the App database opened under that id. A list is stored under its
// name; its key is (FNV-1 of the lower-cased name, property-list type, group).

#include <cstdint>

class cPropertyList;

class IPropertyGroupStore
{
public:
    // Writes the list under the name (the list takes that key); false when it was not written.
    virtual bool WriteList(cPropertyList& list, const char16_t* name) = 0;
    // Drops the list of the name; false when the store had none or could not drop it.
    virtual bool RemoveList(const char16_t* name) = 0;

protected:
    ~IPropertyGroupStore() = default;
};

// The instance id of a list stored under the name.
uint32_t PropertyListInstanceOfName(const char16_t* name);
// Null unregisters. The store is borrowed.
void RegisterPropertyGroupStore(uint32_t groupId, IPropertyGroupStore* store);
// The store registered under the id, else one over the App database of that id; null when
// there is neither.
IPropertyGroupStore* FindPropertyGroupStore(uint32_t groupId);
