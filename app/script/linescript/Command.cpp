/*
 * Default behaviour of a script command: unless overridden, it ignores its line and has no help
 * text, while AddRef and Release keep the count that deletes it on reaching zero.
 */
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
    const int32_t left = Zo::DecrementCount(mRefCount);
    if (left == 0)
        delete this;
    return left;
}

const char* Command::GetDescription(int32_t)
{
    return nullptr;
}

} // namespace LineScript
