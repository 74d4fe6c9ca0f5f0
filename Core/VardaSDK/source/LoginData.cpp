#include "Core/VardaSDK/include/VardaSDK/LoginData.h"

#include <string.h>

namespace Varda {

LoginData::LoginData(MemoryGroupId group)
    : personas(group, "LoginData", "mPersonaDetailsList"), deviceAccounts(group, "LoginData", "mUserDetailsList"),
      storedCreateAccount(group)
{}

LoginData::~LoginData()
{
    wipePassword();
    storedCreateAccount.mCreateAccountParameters.mPassword.wipe();
}

void LoginData::wipePassword() { explicit_bzero(password, sizeof password); }

void LoginData::reset()
{
    wipePassword();
    storedCreateAccount.mCreateAccountParameters.mPassword.wipe();
    loginType = 0;
    loginTokenType = 0;
    personas.clear();
    deviceAccounts.clear();
    tosDocument.clear();
    tosDocument.shrink_to_fit();
    privacyDocument.clear();
    privacyDocument.shrink_to_fit();
    for (char* text : {country, tosPath, privacyPath, documentBase, platform, email, extraText, personaName, loginToken})
        text[0] = 0;
    explicit_bzero(loginToken, sizeof loginToken);
    deviceId = 0;
    dobPart1 = dobPart2 = dobPart3 = 0;
    lastLoginError = 0;
    needsLegalConfirm = accountFlagA = accountFlagB = autoLogin = loginBool1 = ageFlag3 = guestLogin = tosRequired = 0;
    settingB = 0;
    ageFlag2 = 1;
    settingA = 1;
}

} // namespace Varda
