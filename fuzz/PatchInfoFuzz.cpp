// patch.info is read by the start that applies patches; its lines come from the patches
// folder, which anyone who can write there controls.
#include "app/shell/patch/PatchInfoFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    cPatchInfo info;
    std::string error;
    if (!PatchInfoFile::Parse(text, info, error))
        return 0;
    // What was read writes back into a list that reads the same.
    cPatchInfo again;
    if (!PatchInfoFile::Parse(PatchInfoFile::Format(info), again, error) || again.mLogPath != info.mLogPath ||
        again.mInstallFolder != info.mInstallFolder || again.mBinaryStaging != info.mBinaryStaging ||
        again.mDataFolder != info.mDataFolder || again.mDataStaging != info.mDataStaging)
        std::abort();
    return 0;
}
