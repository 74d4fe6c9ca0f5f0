#pragma once
// cPatchLog: the log of the patch step ("PatchLog", channel "Patching"). Its file is opened
// on the first write (created when missing, never emptied) and gets, at its end, the line
// "\n### YYYY-MM-DD hh:mm:ss\n" with the local time at which the log was made, then the
// text; later writes only append.

#include <string>

namespace Zo::IO {
class FileStream;
}

class cPatchLog
{
public:
    static constexpr const char* kName = "PatchLog";
    static constexpr const char* kChannel = "Patching";

    // Takes the time from the program's clock.
    explicit cPatchLog(const char16_t* path);
    ~cPatchLog();
    cPatchLog(const cPatchLog&) = delete;
    cPatchLog& operator=(const cPatchLog&) = delete;

    // False when the file cannot be opened or the text not written.
    bool Write(const std::string& text);

private:
    std::u16string mPath;
    std::string mHeader;
    Zo::IO::FileStream* mFile = nullptr;
};
