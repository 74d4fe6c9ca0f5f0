#pragma once
// Zo::LineScript::cError: the exception that LineScript parsing and command handlers throw
// (by value); catching code reads the formatted message.

#include "Core/AxlKernel/io/FixedString256.h"

namespace Zo::LineScript {

class cError
{
public:
    cError() = default;
    // The message formatted as LineScript::FormatAssign does.
    explicit cError(const char* format, ...);

    const char* GetMessage() const { return mMessage.c_str(); }
    const zostl::FixedString256& Message() const { return mMessage; }
    zostl::FixedString256& Message() { return mMessage; }

private:
    zostl::FixedString256 mMessage;
};

} // namespace Zo::LineScript
