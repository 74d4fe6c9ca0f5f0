#pragma once
// The two halves of the sign-in: the online layer's login service, which holds the login and
// account-creation dialogue with the online service, and the sign-in screen it calls back.

#include <cstdint>
#include <string>

namespace nOrvelNet {

class ILoginService
{
public:
    // Signs in with the typed account. The texts are only read during the call.
    virtual void Login(const std::string& name, const std::string& password) = 0;
    // Back to the login prompt after an error.
    virtual void RestartLogin() = 0;
    virtual void AcceptTermsOfService() = 0;

protected:
    ~ILoginService() = default;
};

class ILoginUI
{
public:
    // The login prompt may be shown; the service stays valid until the screen ends the login.
    virtual void OnLoginServiceReady(ILoginService* service) = 0;
    virtual void ShowTermsOfService(int32_t a, int32_t b) = 0;
    virtual void OpenCreateAccountPage() = 0;
    // Account creation: the persona and finishing pages, with the registration token.
    virtual void ShowPersonaPage(const std::string& token) = 0;
    virtual void ShowFinishPage(const std::string& token) = 0;
    // A ready-made error text; the screen shows it and sends the service back to the prompt.
    virtual void ShowLoginError(const std::u16string& text) = 0;
    virtual const char* GetMovieName() const = 0;

protected:
    ~ILoginUI() = default;
};

} // namespace nOrvelNet
