/*
 * Swaps a holder's counted object, counting the new one first so that reassigning the same object
 * cannot release it.
 */
#include "Core/AxlKernel/memory/UseCounted.h"

namespace Zo {

void IntrusivePtrAssignCounted(cUseCounted*& holder, cUseCounted* p)
{
    if (p)
        ++p->mUseCount;
    cUseCounted* old = holder;
    holder = p;
    if (!old)
        return;
    if (old->mUseCount > 1)
        --old->mUseCount;
    else if (old->mpOwner)
        old->mpOwner->ReleaseObject(old);
}

} // namespace Zo
