#include "Core/VardaSDK/include/VardaSDK/User.h"

#include "Core/VardaSDK/include/VardaSDK/CoreTypes.h"
#include "Core/VardaSDK/include/VardaSDK/SdkText.h"

#include <cinttypes>

namespace Varda {

User::User(int64_t id, const char* name, uint64_t externalId, int64_t accountId, uint32_t locale, uint32_t status)
    : mAccountId(accountId), mLocale(locale), mStatus(status), mExternalId(externalId)
{
    mPrev = mNext = this;
    setId(id);
    setName(name);
}

User::~User()
{
    if (mExtendedData)
        DestroyTdf(mExtendedData);
}

uint32_t User::getStatus() const
{
    const uint32_t bits = mStatus.getBits();
    if (!(bits & 1))
        return 0;
    return (bits & 2) ? 2 : 1;
}

void User::setId(int64_t id)
{
    mId = id;
    if (id == 0)
        mIdText[0] = 0;
    else
        SdkFormat(mIdText, sizeof mIdText, "%" PRId64, id);
}

void User::setName(const char* name) { SdkCopy(mName, sizeof mName, name); }

UserSessionExtendedData* User::extendedData()
{
    if (!mExtendedData)
        mExtendedData = NewTdf<UserSessionExtendedData>(kMemoryGroupSdk);
    return mExtendedData;
}

} // namespace Varda
