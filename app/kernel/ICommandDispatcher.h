#pragma once
// What runs a command for the command manager: (command id, input set, output set) -> the
// command's result, 2 when it could not be run.

#include <cstdint>

class cCommandParameterSet;

class ICommandDispatcher
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    virtual int32_t Dispatch(uint32_t id, cCommandParameterSet* input, cCommandParameterSet* output) = 0;

protected:
    virtual ~ICommandDispatcher() = default;
};
