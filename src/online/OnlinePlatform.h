#pragma once
// cOnlinePlatform: the program's online platform (sign-in, presence, party and session) as
// the game client reaches it, beside what the front end uses of it, and the program-wide
// registration of the one platform.

#include "src/online/IOnlinePlatform.h"

#include <cstdint>

namespace nOrvelNet {

class cOnlinePlatform : public IOnlinePlatform
{
public:
    virtual ~cOnlinePlatform() = default;

    // The persona name of a user id ("" when unknown).
    virtual const char* GetPersonaName(int64_t userId) const = 0;
    virtual bool IsConnected() const = 0;
    virtual void Reconnect() = 0;
    virtual void EndSession() = 0;
    virtual void CancelMatchmaking() = 0;

    // The own presence.
    virtual uint32_t GetPresenceStatus() const = 0;
    virtual void SetPresenceStatus(uint32_t status) = 0;
    virtual void SetPartySize(uint32_t size) = 0;
    virtual void SetExperience(uint32_t xp) = 0;
    virtual void SetChainProgression(uint32_t progression) = 0;
    // The "StayInParty" setting.
    virtual bool GetStayInParty() const = 0;

    // The error dialog: title and text string ids, one button.
    virtual void ShowErrorDialog(uint32_t titleStringId, uint32_t textStringId) = 0;
};

// The registered platform, or null before one registers.
cOnlinePlatform* GetOnlinePlatform();
// Null unregisters.
void RegisterOnlinePlatform(cOnlinePlatform* platform);

} // namespace nOrvelNet
