/*
 * Supplies the helpers beneath LineScript: comment stripping, keyword lookup, token and range
 * checks, and printf-style output to strings or a stream. Formatting goes through FormatWith,
 * which produces the text and hands it to a callback; when formatting fails the callback is not
 * run, so assigned strings stay empty, appended strings stay unchanged and stream printing returns
 * false. StripComments carries state between calls in the caller's depth counter, so the lines of
 * a script have to pass through it in order.
 */
#include "Core/AxlKernel/script/LineScriptSupport.h"

#include <cstring>
#include <memory>
#include <new>

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/MemoryHelpers.h"
#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/text/Sprintf.h"

namespace LineScript {

namespace {

constexpr size_t kStackBufferSize = 1024;

bool IsTrimSpace(char c)
{
    // Where char is signed, 0xA0 would compare as -96 without this cast.
    const unsigned char u = static_cast<unsigned char>(c);
    return u == '\t' || u == '\n' || u == '\v' || u == '\f' || u == '\r' || u == ' ' || u == 0xA0;
}

// Formats into a stack buffer, or into an exactly sized heap buffer ("cError") when the text
// needs 1,024 bytes or more; hands the text to 'use'.
template <class TUse>
void FormatWith(const char* format, va_list args, TUse use)
{
    if (!format)
        return;
    char buffer[kStackBufferSize];
    va_list copy;
    // Formatting uses up an argument list and long text needs a second pass, so each pass works on
    // its own copy and args stays with the caller.
    va_copy(copy, args);
    const int length = Zo::StdC::Vsnprintf(buffer, kStackBufferSize, format, copy);
    va_end(copy);
    if (length < 0)
        return;
    // A length of 1,023 still fits with its terminator; 1,024 needs 1,025 bytes and goes to the
    // heap.
    if (size_t(length) < kStackBufferSize)
    {
        use(buffer, size_t(length));
        return;
    }
    std::unique_ptr<char[]> heap(new (std::nothrow) char[size_t(length) + 1]);
    if (!heap)
        return;
    va_copy(copy, args);
    const int again = Zo::StdC::Vsnprintf(heap.get(), uint32_t(length) + 1, format, copy);
    va_end(copy);
    if (again >= 0)
        use(heap.get(), size_t(again) <= size_t(length) ? size_t(again) : size_t(length));
}

} // namespace

bool StripComments(const char* line, std::string& output, int32_t& depth)
{
    output.clear();
    if (!line)
        return false;
    const char* begin = line;
    const char* end = line + std::strlen(line);
    // The depth at the start of the line decides. A line that begins inside a block is not trimmed
    // even if the block ends on it: at depth 1, "#> a" leaves " a" with its space.
    if (depth == 0)
    {
        while (begin < end && IsTrimSpace(*begin))
            ++begin;
        while (end > begin && IsTrimSpace(end[-1]))
            --end;
    }
    // The trimmed line as its own terminated text for the scans.
    const std::string text(begin, end);
    const char* start = text.c_str();
    const char* stop = start + text.size();
    // Marks where text not yet copied begins; it counts only at depth 0. For "a #< b #> c" the
    // opener copies "a ", the closer moves this mark past "#>", and the end copies " c", giving "a
    // c".
    const char* kept = start;
    const char* p = start;
    while (p < stop)
    {
        p += Zo::StdC::Strcspn(p, "#\"'\\");
        if (p >= stop)
            break;
        const char c = *p;
        if (c != '#')
        {
            // Quoted parts are skipped inside block comments too, so a "#>" between quotes does
            // not close the block. With no matching quote the scan ends, and at depth 0 "don't #
            // x" is kept whole.
            const void* close = Zo::StdC::Memchr(p + 1, c, size_t(stop - (p + 1)));
            if (!close)
                break; // the rest of the line stays as it is
            p = static_cast<const char*>(close) + 1;
            continue;
        }
        if (p + 1 == stop)
        {
            stop = p;
            break;
        }
        if (p[1] == '<')
        {
            if (depth == 0)
                output.append(kept, p);
            // Blocks nest: after "#< a #< b #>" the depth is still 1, and text is copied again
            // only when the outermost block closes.
            ++depth;
            p += 2;
            continue;
        }
        if (p[1] == '>')
        {
            if (depth == 0)
                throw Zo::LineScript::cError("'#>' without matching '#<'");
            --depth;
            p += 2;
            if (depth == 0)
                kept = p;
            continue;
        }
        stop = p; // a line comment, also inside a block comment
        break;
    }
    // When the line ends inside a block there is nothing left to add, since the text before the
    // opener was copied when the block began.
    if (depth == 0 && kept < stop)
        output.append(kept, stop);
    return !output.empty();
}

bool LookupByName(const char* name, const EnumEntry* table, int32_t& value)
{
    if (!name || !table)
        return false;
    // The first match wins when names repeat, and value is written only on a match, so a caller's
    // preset survives a miss.
    for (; table->mpName; ++table)
    {
        if (Zo::StdC::Stricmp(table->mpName, name) == 0)
        {
            value = table->mValue;
            return true;
        }
    }
    return false;
}

bool LookupByName(const char* name, const EnumTextEntry* table, const char*& value)
{
    if (!name || !table)
        return false;
    for (; table->mpName; ++table)
    {
        if (Zo::StdC::Stricmp(table->mpName, name) == 0)
        {
            value = table->mpValue;
            return true;
        }
    }
    return false;
}

int32_t EnumLookup(const char* name, const EnumEntry* table)
{
    int32_t value = 0;
    // A null name or table also ends in this throw, so the initial 0 is never returned as if it
    // had been found.
    if (!LookupByName(name, table, value))
        throw Zo::LineScript::cError("Unknown enum '%s'", name ? name : "");
    return value;
}

const char* LookupByValue(int32_t value, const EnumEntry* table)
{
    if (!table)
        return nullptr;
    for (; table->mpName; ++table)
    {
        if (table->mValue == value)
            return table->mpName;
    }
    return nullptr;
}

const char* NextToken(const char* text, size_t* length, const char* delimiters)
{
    if (length)
        *length = 0;
    if (!text)
        return nullptr;
    const char* empty = "";
    // Null delimiters act as an empty set, which makes the whole text one token.
    const char* set = delimiters ? delimiters : empty;
    text += Zo::StdC::Strspn(text, set);
    const size_t count = Zo::StdC::Strcspn(text, set);
    if (count == 0)
        return nullptr;
    if (length)
        *length = count;
    // The token is not terminated; it is a pointer into the caller's text. For "  ab cd" with " "
    // it points at "ab" with length 2, and the next search can start at the result plus that
    // length.
    return text;
}

float CheckArgumentFloatInRange(float value, float minimum, float maximum)
{
    if (value < minimum || value > maximum)
        throw Zo::LineScript::cError("argument out of range: expecting [%g..%g], got %g", double(minimum),
                                     double(maximum), double(value));
    return value;
}

void FormatAssign(zostl::FixedString256& string, const char* format, va_list args)
{
    // Emptied before the arguments are read, so they must not point into this string.
    string.clear();
    FormatWith(format, args, [&](const char* text, size_t length) { string.assign(text, length); });
}

void FormatAssign(zostl::FixedString256& string, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatAssign(string, format, args);
    va_end(args);
}

void FormatAppend(zostl::FixedString256& string, const char* format, va_list args)
{
    // The text is complete in a separate buffer before the append, so here an argument may point
    // into the string being extended.
    FormatWith(format, args, [&](const char* text, size_t length) { string.append(text, length); });
}

void FormatAppend(zostl::FixedString256& string, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatAppend(string, format, args);
    va_end(args);
}

void StringFormat(std::string& string, const char* format, ...)
{
    // As in FormatAssign, the arguments must not refer to the string being emptied.
    string.clear();
    va_list args;
    va_start(args, format);
    FormatWith(format, args, [&](const char* text, size_t length) { string.append(text, length); });
    va_end(args);
}

void StringAppendFormat(std::string& string, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatWith(format, args, [&](const char* text, size_t length) { string.append(text, length); });
    va_end(args);
}

bool PrintToStream(Zo::IO::IStream* stream, const char* format, va_list args)
{
    if (!stream || !format)
        return false;
    // Stays false when formatting fails and nothing is written. Formatted text of length 0 still
    // reaches Write, whose result is then returned.
    bool result = false;
    FormatWith(format, args, [&](const char* text, size_t length) {
        result = stream->Write(text, uint32_t(length));
    });
    return result;
}

void AssignLowercase(const char* text, zostl::FixedString256& string)
{
    string.assign(text);
    char* data = string.data();
    for (size_t i = 0; i < string.size(); ++i)
        data[i] = Zo::StdC::ToLowerAscii(data[i]);
}

void AssignLowercase(const char* text, std::string& string)
{
    string.assign(text ? text : "");
    MakeLower(string);
}

void MakeLower(std::string& string)
{
    // Works in place and never changes the length, because each character is replaced by exactly
    // one.
    for (char& c : string)
        c = Zo::StdC::ToLowerAscii(c);
}

} // namespace LineScript
