#pragma once
// What the command manager tells its listeners: every command registered or removed.

#include <cstdint>

class ICommandListener
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual bool OnCommandRegistered(uint32_t id, const char16_t* name, const char16_t* help) = 0;
    virtual bool OnCommandUnregistered(uint32_t id, const char16_t* name, const char16_t* help) = 0;

protected:
    virtual ~ICommandListener() = default;
};
