#include "AxlNetwork/KeldSDK/KeldText.h"

#include "Core/AxlKernel/text/CString.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

int KeldFormat(char* buffer, int size, const char* format, ...)
{
    if (!buffer || size <= 0)
        return 0;
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(buffer, size_t(size), format, arguments);
    va_end(arguments);
    if (length < 0 || length >= size) {
        buffer[0] = 0;
        return 0;
    }
    return length;
}

void KeldStrCopy(char* destination, const char* source, int size)
{
    if (!destination || size <= 0)
        return;
    int i = 0;
    if (source)
        for (; i < size - 1 && source[i]; ++i)
            destination[i] = source[i];
    destination[i] = 0;
}

int KeldStrCat(char* destination, const char* source, int size)
{
    if (!destination || size <= 0)
        return 0;
    int length = int(strnlen(destination, size_t(size - 1)));
    if (source)
        for (; length < size - 1 && *source; ++length)
            destination[length] = *source++;
    destination[length] = 0;
    return length;
}

int KeldStrCopyN(char* destination, int destinationSize, const char* source, int count)
{
    if (!destination || destinationSize <= 0)
        return 0;
    int i = 0;
    if (source)
        for (; i < count && i < destinationSize - 1 && source[i]; ++i)
            destination[i] = source[i];
    destination[i] = 0;
    return i;
}

int KeldStrNCaseCmp(const char* a, const char* b, int n)
{
    return n > 0 ? Zo::StdC::Strnicmp(a, b, size_t(n)) : 0;
}

const char* KeldStrCaseFind(const char* text, const char* pattern)
{
    if (!text || !pattern || !*text || !*pattern)
        return nullptr;
    return Zo::StdC::Stristr(text, pattern);
}

const char* KeldIntText(int32_t value)
{
    thread_local char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return buffer;
}
