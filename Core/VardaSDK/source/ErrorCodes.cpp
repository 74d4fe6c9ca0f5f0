#include "Core/VardaSDK/include/VardaSDK/ErrorCodes.h"

namespace Varda {

const char* GetCommonErrorName(uint32_t code)
{
    switch (code) {
#define VARDA_ERROR_CASE(name, value)                                                                              \
    case value:                                                                                                    \
        return #name;
        VARDA_FRAMEWORK_ERRORS(VARDA_ERROR_CASE)
        VARDA_SDK_ERRORS(VARDA_ERROR_CASE)
#undef VARDA_ERROR_CASE
    default:
        return "";
    }
}

} // namespace Varda
