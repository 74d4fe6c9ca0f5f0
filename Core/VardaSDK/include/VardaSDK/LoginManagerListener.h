#pragma once
// LoginManagerListener: what the game hears from a user's sign-in, always on the hub's idle
// thread. Every operation does nothing unless overridden.

#include <cstdint>

namespace Varda {

namespace Authentication {
class CreateAccountParameters;
class FieldValidateErrorList;
class PersonaDetails;
} // namespace Authentication
template <class T>
class TdfStructVector;

class LoginManagerListener
{
public:
    using PersonaList = TdfStructVector<Authentication::PersonaDetails>;

    virtual ~LoginManagerListener() = default;
    virtual void onAgeCheckRequired() {}
    // Either text may be null while its document is unavailable.
    virtual void onTosRequired(const char*, const char*) {}
    virtual void onCreateAccountRequired(const Authentication::CreateAccountParameters&) {}
    virtual void onCreateAccountPreparationFailed(uint32_t) {}
    virtual void onCreateAccountFailed(uint32_t, const Authentication::FieldValidateErrorList*) {}
    virtual void onLoginRequired() {}
    virtual void onAccountPending() {}
    virtual void onLoginFailure(uint32_t) {}
    virtual void onAccountFlagsUpdated(uint32_t) {}
    virtual void onAccountUpdated(uint32_t) {}
    virtual void onPasswordForgotDone(uint32_t) {}
    virtual void onSelectPersona(const PersonaList&) {}
    virtual void onCreatePersonaFailed(uint32_t) {}
    virtual void onLoginPersonaFailed(uint32_t) {}
    virtual void onDisablePersonaFailed(uint32_t) {}
    virtual void onSdkError(uint32_t) {}
};

} // namespace Varda
