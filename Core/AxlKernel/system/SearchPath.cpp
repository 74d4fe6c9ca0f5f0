#include "Core/AxlKernel/system/SearchPath.h"

#include "Core/AxlKernel/io/FileUtil.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <cstdlib>
#include <cstring>

namespace Zo::IO {

bool FindInSearchPath(const char16_t* variable, const char16_t* fileName, std::u16string& result)
{
    result.clear();
    if (!fileName || fileName[0] == 0)
        return false;
    if (IsPathSeparator(fileName[0]))
    {
        result = fileName;
        return FileExists(fileName);
    }
    if (!variable)
        return false;
    const char* value = std::getenv(ConvertToString8(variable).c_str());
    if (!value)
        return false;
    const std::u16string list = ConvertToString16(value);
    size_t start = 0;
    while (start <= list.size())
    {
        size_t end = list.find_first_of(u":;", start);
        if (end == std::u16string::npos)
            end = list.size();
        if (end > start)
        {
            result = list.substr(start, end - start);
            if (!IsPathSeparator(result.back()))
                result.push_back(u'/');
            result += fileName;
            if (FileExists(result.c_str()))
                return true;
        }
        start = end + 1;
    }
    return false;
}

bool FindInPath(const char16_t* fileName, char16_t* destination, const char16_t* variable, size_t capacity)
{
    if (destination && capacity > 0)
        destination[0] = 0;
    std::u16string result;
    if (!FindInSearchPath(variable ? variable : u"PATH", fileName, result))
        return false;
    if (!destination || result.size() + 1 > capacity)
        return false;
    std::memcpy(destination, result.c_str(), (result.size() + 1) * sizeof(char16_t));
    return true;
}

bool FindInPath(const char* fileName, char* destination, const char* variable, size_t capacity)
{
    if (destination && capacity > 0)
        destination[0] = 0;
    if (!fileName)
        return false;
    const std::u16string name = ConvertToString16(fileName);
    const std::u16string var = ConvertToString16(variable ? variable : "PATH");
    std::u16string result;
    if (!FindInSearchPath(var.c_str(), name.c_str(), result))
        return false;
    const std::string utf8 = ConvertToString8FromString16(result);
    if (!destination || utf8.size() + 1 > capacity)
        return false;
    std::memcpy(destination, utf8.c_str(), utf8.size() + 1);
    return true;
}

} // namespace Zo::IO
