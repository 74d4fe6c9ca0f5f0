/*
 * Tells a number from a name by the first character alone, so "12abc" gives 12 and "-1" is looked
 * up as a name.
 */
#include "app/kernel/PropertyIdText.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"

#include <cstdlib>

uint32_t ParsePropertyId(const char* text)
{
    constexpr uint32_t kUnknown = 0xFFFFFFFFu;
    if (!text)
        return kUnknown;
    if (*text >= '0' && *text <= '9')
        return uint32_t(std::strtoul(text, nullptr, 0));
    IPropertyManager* manager = GetPropertyManager();
    const uint32_t id = manager ? manager->GetPropertyID(text) : 0;
    return id != 0 ? id : kUnknown;
}
