/*
 * Writes formatted text through a stack buffer, or a heap buffer for long text, and expands line
 * feeds itself, which is why the file is opened in binary mode.
 */
#include "bake/export/ExportTextFile.h"

#include "Core/AxlKernel/text/TextEncoding.h"

#include <cstdarg>
#include <vector>

namespace BakeExport {

bool cExportTextFile::Open(const std::string& path)
{
    Close();
    mpFile = std::fopen(path.c_str(), "wb");
    return mpFile != nullptr;
}

void cExportTextFile::Close()
{
    if (mpFile)
        std::fclose(mpFile);
    mpFile = nullptr;
}

void cExportTextFile::Print(const char* format, ...)
{
    if (!mpFile)
        return;
    char small[512];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so a second pass over the arguments needs its own copy.
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0)
    {
        va_end(again);
        return;
    }
    std::vector<char> large;
    const char* text = small;
    // The length leaves out the closing zero: 511 characters still fit, 512 need the large buffer.
    if (static_cast<size_t>(length) >= sizeof small)
    {
        large.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(large.data(), large.size(), format, again);
        text = large.data();
    }
    va_end(again);
    // Text mode of the files' home platform: each line feed goes out as CR LF.
    const char* run = text;
    const char* end = text + length;
    for (const char* p = text; p != end; ++p)
    {
        // Callers pass bare line feeds; "a\nb" goes out as "a", CR LF, "b".
        if (*p != '\n')
            continue;
        std::fwrite(run, 1, static_cast<size_t>(p - run), mpFile);
        std::fwrite("\r\n", 1, 2, mpFile);
        run = p + 1;
    }
    std::fwrite(run, 1, static_cast<size_t>(end - run), mpFile);
}

std::string ExportFileName(const std::u16string& basePath, const char* suffix)
{
    return ConvertToString8FromString16(basePath) + suffix;
}

} // namespace BakeExport
