#pragma once
// The plain (not interlocked) count of log filters, formatters and reporters: they change only
// under the log server's mutex or on one thread. Release of an object whose count is 1 or
// less deletes it and returns 0.

#include <cstdint>

namespace Zo::Trace {

template <class TInterface>
class tPlainCounted : public TInterface
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        if (mRefCount <= 1)
        {
            delete this;
            return 0;
        }
        return --mRefCount;
    }
    int32_t GetRefCount() const { return mRefCount; }

protected:
    int32_t mRefCount = 0;
};

} // namespace Zo::Trace
