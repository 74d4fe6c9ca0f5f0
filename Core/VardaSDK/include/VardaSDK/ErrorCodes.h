#pragma once
// Error codes: (code << 16) | component id; 0 is success. Framework errors (from the server,
// component 0, codes from 0x4001) and the SDK's own errors (component 0, from 0x8001).

#include <cstdint>

namespace Varda {

#define VARDA_FRAMEWORK_ERRORS(M)                                                                                  \
    M(ERR_SYSTEM, 0x40010000u)                                                                                     \
    M(ERR_COMPONENT_NOT_FOUND, 0x40020000u)                                                                        \
    M(ERR_COMMAND_NOT_FOUND, 0x40030000u)                                                                          \
    M(ERR_AUTHENTICATION_REQUIRED, 0x40040000u)                                                                    \
    M(ERR_TIMEOUT, 0x40050000u)                                                                                    \
    M(ERR_DISCONNECTED, 0x40060000u)                                                                               \
    M(ERR_DUPLICATE_LOGIN, 0x40070000u)                                                                            \
    M(ERR_AUTHORIZATION_REQUIRED, 0x40080000u)                                                                     \
    M(ERR_CANCELED, 0x40090000u)                                                                                   \
    M(ERR_CUSTOM_REQUEST_HOOK_FAILED, 0x400A0000u)                                                                 \
    M(ERR_CUSTOM_RESPONSE_HOOK_FAILED, 0x400B0000u)                                                                \
    M(ERR_STRING_TOO_LONG, 0x400C0000u)                                                                            \
    M(ERR_INVALID_ENUM_VALUE, 0x400D0000u)

#define VARDA_SDK_ERRORS(M)                                                                                        \
    M(SDK_ERR_INVALID_STATE, 0x80010000u)                                                                          \
    M(SDK_ERR_RPC_SEND_FAILED, 0x80020000u)                                                                        \
    M(SDK_ERR_IN_PROGRESS, 0x80030000u)                                                                            \
    M(SDK_ERR_RPC_TIMEOUT, 0x80040000u)                                                                            \
    M(SDK_ERR_RPC_CANCELED, 0x80050000u)                                                                           \
    M(SDK_ERR_NOT_CONNECTED, 0x80060000u)                                                                          \
    M(SDK_ERR_INVALID_LOGIN_ACTION, 0x80070000u)                                                                   \
    M(SDK_ERR_INVALID_USER_INDEX, 0x80080000u)                                                                     \
    M(SDK_ERR_NO_CONSOLE_ID, 0x80090000u)                                                                          \
    M(SDK_ERR_NO_CONSOLE_USERNAME, 0x800A0000u)                                                                    \
    M(SDK_ERR_TOS_UNAVAILABLE, 0x800B0000u)                                                                        \
    M(SDK_ERR_NO_MEM, 0x800C0000u)                                                                                 \
    M(SDK_ERR_CONN_FAILED, 0x800D0000u)                                                                            \
    M(SDK_ERR_SERVER_DISCONNECT, 0x800E0000u)                                                                      \
    M(SDK_ERR_DISCONNECT_OVERFLOW, 0x800F0000u)                                                                    \
    M(SDK_ERR_KELDSOCK_UNINITIALIZED, 0x80100000u)                                                                 \
    M(SDK_ERR_NO_MULTIPLAYER_PRIVILEGE, 0x80110000u)                                                               \
    M(SDK_ERR_MINIMUM_AGE_CHECK_FAILED, 0x80120000u)                                                               \
    M(SDK_ERR_USER_EXTENDED_DATA_NOT_AVAILABLE, 0x80130000u)                                                       \
    M(SDK_ERR_NO_CLIENT_NAME_PROVIDED, 0x80140000u)                                                                \
    M(SDK_ERR_NO_CLIENT_VERSION_PROVIDED, 0x80150000u)                                                             \
    M(SDK_ERR_NO_CLIENT_SKU_ID_PROVIDED, 0x80160000u)                                                              \
    M(SDK_ERR_NO_SERVICE_NAME_PROVIDED, 0x80170000u)                                                               \
    M(SDK_ERR_VARDA_HUB_ALREADY_INITIALIZED, 0x80180000u)                                                          \
    M(SDK_ERR_QOS_PINGSITE_NOT_INITIALIZED, 0x80190000u)                                                           \
    M(SDK_ERR_KS_VERSION_MISMATCH, 0x801A0000u)

#define VARDA_ERROR_CONSTANT(name, value) name = value,
enum VardaError : uint32_t {
    ERR_OK = 0,
    VARDA_FRAMEWORK_ERRORS(VARDA_ERROR_CONSTANT) VARDA_SDK_ERRORS(VARDA_ERROR_CONSTANT)
};
#undef VARDA_ERROR_CONSTANT

// The 32-bit error of a reply header: a framework error when bit 0x4000 of the error half
// is set ((half << 16), component 0), else a component error ((half << 16) | component).
constexpr uint32_t MakeReplyError(uint16_t errorHalf, uint16_t component)
{
    return (errorHalf & 0x4000u) ? (uint32_t(errorHalf) << 16) : ((uint32_t(errorHalf) << 16) | component);
}

// The framework or SDK name of code, or "" when it is neither.
const char* GetCommonErrorName(uint32_t code);

} // namespace Varda
