#pragma once
// User: what the SDK knows of one user (a local one or another player): ids, persona name,
// locale, status bits and the extended session data. The user manager owns every User and
// hands them out with a hold count.

#include "Core/VardaSDK/include/VardaSDK/TdfBitfield.h"
#include "Core/VardaSDK/include/VardaSDK/VardaObjectId.h"

#include <cstdint>

namespace Varda {

class UserSessionExtendedData;

// The object type of users: UserSessions component, type 1.
constexpr VardaObjectType kUserObjectType{0x7802, 1};

class User
{
public:
    static constexpr uint32_t kNameLength = 255;

    virtual ~User();
    User(const User&) = delete;
    User& operator=(const User&) = delete;

    VardaObjectId getObjectId() const { return VardaObjectId{mId, kUserObjectType}; }
    int64_t getId() const { return mId; }
    // The id as signed decimal text; "" while the id is 0.
    const char* getIdText() const { return mIdText; }
    const char* getPersonaName() const { return mName; }
    int64_t getAccountId() const { return mAccountId; }
    uint64_t getExternalId() const { return mExternalId; }
    uint32_t getLocale() const { return mLocale; }
    uint16_t getHoldCount() const { return mHolds; }
    uint16_t getOwnerMask() const { return mOwnerMask; }
    uint32_t getLastRefresh() const { return mLastRefresh; }
    const TdfBitfield& getStatusFlags() const { return mStatus; }
    // 0 when bit 0 is clear, 2 when bits 0 and 1 are set, else 1.
    uint32_t getStatus() const;
    // None until the server sent some.
    const UserSessionExtendedData* getExtendedData() const { return mExtendedData; }

private:
    friend class UserManager;
    User(int64_t id, const char* name, uint64_t externalId, int64_t accountId, uint32_t locale, uint32_t status);
    void setId(int64_t id);
    void setName(const char* name);
    // Made on first need; null only when memory runs out.
    UserSessionExtendedData* extendedData();

    User* mPrev = nullptr;
    User* mNext = nullptr;
    User* mHashNext = nullptr;
    int64_t mId = 0;
    uint16_t mHolds = 0;
    uint16_t mOwnerMask = 0;
    int64_t mAccountId = 0;
    uint32_t mLocale = 0;
    uint32_t mLastRefresh = 0;
    TdfBitfield mStatus;
    char mName[kNameLength + 1] = {};
    char mIdText[32] = {};
    UserSessionExtendedData* mExtendedData = nullptr;
    uint64_t mExternalId = 0;
};

} // namespace Varda
