#pragma once
// ILoginIdentity: what a local user's sign-in tells the rest of the SDK about who signed in.
// The login manager answers it; the user manager reads it when the user is authenticated.

#include <cstdint>

namespace Varda {

class ILoginIdentity
{
public:
    virtual ~ILoginIdentity() = default;
    // The signed-in session's user id; 0 while there is none.
    virtual int64_t getUserId() const = 0;
    // The display name of the persona in use; "" while there is none.
    virtual const char* getPersonaDisplayName() const = 0;
};

} // namespace Varda
