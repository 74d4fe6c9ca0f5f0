#include "Core/VardaSDK/include/VardaSDK/TdfEnumMap.h"

#include "Core/VardaSDK/include/VardaSDK/TdfStringCompare.h"

namespace Varda {

const char* TdfEnumMap::findByValue(int32_t value) const
{
    for (uint32_t i = 0; i < mCount; ++i)
        if (mEntries[i].mValue == value)
            return mEntries[i].mName;
    return "UNKNOWN";
}

bool TdfEnumMap::findByName(const char* name, int32_t& value) const
{
    for (uint32_t i = 0; i < mCount; ++i)
        if (TdfStringCompareIgnoreCase(mEntries[i].mName, name) == 0) {
            value = mEntries[i].mValue;
            return true;
        }
    return false;
}

} // namespace Varda
