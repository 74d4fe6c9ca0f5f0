/*
 * Writes object types and ids as text into the caller's buffer and returns that buffer; component
 * 4, type 1 and id 77 with '/' give 4/1/77.
 */
#include "Core/VardaSDK/include/VardaSDK/VardaObjectId.h"

#include "Core/AxlKernel/text/Sprintf.h"

namespace Varda {

char* VardaObjectType::toString(char* buffer, uint32_t size, char separator) const
{
    Zo::StdC::Snprintf(buffer, size, "%hu%c%hu", mComponent, separator, mType);
    return buffer;
}

char* VardaObjectId::toString(char* buffer, uint32_t size, char separator) const
{
    Zo::StdC::Snprintf(buffer, size, "%hu%c%hu%c%I64u", mType.mComponent, separator, mType.mType, separator,
                       static_cast<unsigned long long>(mId));
    return buffer;
}

} // namespace Varda
