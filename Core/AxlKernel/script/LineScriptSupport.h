#pragma once
// Routines shared by the LineScript language and its command handlers: comment removal,
// keyword tables, range checks, message formatting into fixed strings and printing to a
// command's console output. Errors of script content throw Zo::LineScript::cError; everything
// else reports by return value.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Core/AxlKernel/io/FixedString256.h"
#include "Core/AxlKernel/script/LineScriptError.h"

namespace Zo::IO {
class IStream;
}

namespace LineScript {

class Parser;
class FileSet;
// The script watcher: a file set that re-runs its scripts when their folders change.
using Watcher = FileSet;

// A new parser (reference count 0; the caller AddRefs), or null when memory runs out.
// Defined by the script library (app/script), which every caller links.
Parser* CreateParser();
// A new script watcher (reference count 0), or null. Defined by the script library.
Watcher* CreateWatcher();

// Keyword tables end with an entry whose name is null.
struct EnumEntry
{
    const char* mpName;
    int32_t mValue;
};
struct EnumTextEntry
{
    const char* mpName;
    const char* mpValue;
};

// Removes comments from one line of a script: "#" starts a line comment, "#<" opens and "#>"
// closes a block comment (depth is kept by the caller across the lines of a file); quoted
// parts ('"', '\'' and '\\' up to the next same character) are skipped. Lines outside a block
// are trimmed of whitespace first. True when text remains in output. Throws on "#>" at
// depth 0.
bool StripComments(const char* line, std::string& output, int32_t& depth);

// The value of the entry named so (ASCII case ignored); throws "Unknown enum '%s'".
int32_t EnumLookup(const char* name, const EnumEntry* table);
bool LookupByName(const char* name, const EnumEntry* table, int32_t& value);
bool LookupByName(const char* name, const EnumTextEntry* table, const char*& value);
// The name of the first entry with the value, or null.
const char* LookupByValue(int32_t value, const EnumEntry* table);

// The next token after leading delimiters, with its length; null when it is empty.
const char* NextToken(const char* text, size_t* length, const char* delimiters);

// The value when it lies in [minimum, maximum]; throws
// "argument out of range: expecting [%g..%g], got %g" otherwise.
float CheckArgumentFloatInRange(float value, float minimum, float maximum);
// The line's argument, checked (TLine offers GetArgumentFloat(index)).
template <class TLine>
float GetArgumentFloatInRange(const TLine& line, int32_t index, float minimum, float maximum)
{
    return CheckArgumentFloatInRange(line.GetArgumentFloat(index), minimum, maximum);
}

// Replace or extend the fixed string with formatted text (of any length).
void FormatAssign(zostl::FixedString256& string, const char* format, va_list args);
void FormatAssign(zostl::FixedString256& string, const char* format, ...);
void FormatAppend(zostl::FixedString256& string, const char* format, va_list args);
void FormatAppend(zostl::FixedString256& string, const char* format, ...);
// The same for a growable string (the first empties it first).
void StringFormat(std::string& string, const char* format, ...);
void StringAppendFormat(std::string& string, const char* format, ...);

// Writes the formatted text (no terminator) in one Write; returns Write's result.
bool PrintToStream(Zo::IO::IStream* stream, const char* format, va_list args);

// False without a context or when it has no output stream (TContext offers
// GetOutputStream()); otherwise PrintToStream into that stream.
template <class TContext>
bool PrintToConsoleOutput(TContext* context, const char* format, ...)
{
    if (!context)
        return false;
    Zo::IO::IStream* stream = context->GetOutputStream();
    if (!stream)
        return false;
    va_list args;
    va_start(args, format);
    const bool result = PrintToStream(stream, format, args);
    va_end(args);
    return result;
}

// The text with every ASCII letter lowered.
void AssignLowercase(const char* text, zostl::FixedString256& string);
void AssignLowercase(const char* text, std::string& string);
void MakeLower(std::string& string);

} // namespace LineScript
