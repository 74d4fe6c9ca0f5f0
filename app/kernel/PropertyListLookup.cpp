/*
 * Asks the manager for the list and passes the reference it hands out straight on to the caller.
 */
#include "app/kernel/PropertyListLookup.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"

cPropertyList* FindPropertyList(uint32_t instance, uint32_t group)
{
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (!properties || !properties->GetPropertyList(instance, group, list))
        return nullptr;
    return list;
}
