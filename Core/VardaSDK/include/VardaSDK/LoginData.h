#pragma once
// LoginData: what one user's sign-in keeps between its steps. The password is kept only
// until the request that needs it is encoded, and every reset overwrites it.

#include "Core/VardaSDK/include/VardaSDK/AuthenticationTypes.h"

#include <vector>

namespace Varda {

struct LoginData
{
    explicit LoginData(MemoryGroupId group);
    ~LoginData();
    LoginData(const LoginData&) = delete;
    LoginData& operator=(const LoginData&) = delete;

    // Everything back to its first values: lists, documents, texts, ids and flags (ageFlag2
    // and settingA become 1); the password is overwritten first.
    void reset();
    void wipePassword();

    uint32_t loginType = 0; // 1 full, 2 silent, 3 device login
    uint32_t loginTokenType = 0;
    Authentication::PersonaDetailsList personas;
    Authentication::UserDetailsList deviceAccounts;
    char country[4] = "";
    std::vector<char> tosDocument;
    std::vector<char> privacyDocument;
    char tosPath[128] = "";
    char privacyPath[128] = "";
    char documentBase[128] = "";
    char platform[20] = "";
    char email[256] = "";
    char extraText[256] = "";
    char password[64] = "";
    char personaName[256] = "";
    char loginToken[1024] = "";
    uint64_t deviceId = 0;
    int32_t dobPart1 = 0;
    int32_t dobPart2 = 0;
    int32_t dobPart3 = 0;
    uint32_t lastLoginError = 0;
    uint8_t needsLegalConfirm = 0;
    uint8_t ageFlag2 = 1;
    uint8_t settingA = 1;
    uint8_t settingB = 0;
    uint8_t accountFlagB = 0;
    uint8_t accountFlagA = 0;
    uint8_t autoLogin = 0;
    uint8_t loginBool1 = 0;
    uint8_t ageFlag3 = 0;
    uint8_t guestLogin = 0;
    uint8_t tosRequired = 0;
    Authentication::ConsoleCreateAccountRequest storedCreateAccount;
};

} // namespace Varda
