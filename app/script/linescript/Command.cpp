#include "app/script/linescript/Command.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"

namespace LineScript {

void Command::ParseLine(Line&)
{
}

const char* Command::Description(const char*, int32_t mode)
{
    return GetDescription(mode);
}

void Command::SetParser(Parser* parser, void*)
{
    mpParser = parser;
}

int32_t Command::AddRef()
{
    return Zo::IncrementCount(mRefCount);
}

int32_t Command::Release()
{
    if (Zo::ReleaseCount(mRefCount))
    {
        delete this;
        return 0;
    }
    return mRefCount;
}

const char* Command::GetDescription(int32_t)
{
    return nullptr;
}

} // namespace LineScript
