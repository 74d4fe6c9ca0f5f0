/*
 * Holds one Tdf and destroys it on replacement or release only if owned; setting the same pointer
 * again just updates ownership, and creating with id 0 changes nothing.
 */
#include "Core/VardaSDK/include/VardaSDK/VariableTdf.h"

#include "Core/VardaSDK/include/VardaSDK/Tdf.h"
#include "Core/VardaSDK/include/VardaSDK/TdfFactory.h"

namespace Varda {

void VariableTdfBase::set(Tdf* tdf, bool owned)
{
    if (tdf != mTdf)
        release();
    mTdf = tdf;
    mOwned = owned;
}

void VariableTdfBase::create(uint32_t tdfId, bool owned)
{
    if (tdfId == 0)
        return;
    release();
    mTdf = TdfFactory::create(tdfId, mGroup);
    mOwned = owned;
}

void VariableTdfBase::release()
{
    if (mOwned)
        DestroyTdf(mTdf);
    mTdf = nullptr;
}

} // namespace Varda
