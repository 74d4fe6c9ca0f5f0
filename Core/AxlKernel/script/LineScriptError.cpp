/*
 * Builds an exception's message by passing the constructor's variable arguments to the shared
 * LineScript formatter.
 */
#include "Core/AxlKernel/script/LineScriptError.h"

#include <cstdarg>

#include "Core/AxlKernel/script/LineScriptSupport.h"

namespace Zo::LineScript {

cError::cError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ::LineScript::FormatAssign(mMessage, format, args);
    va_end(args);
}

} // namespace Zo::LineScript
