#include "app/resources/patch/cPatchLog.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <cstdio>
#include <ctime>

cPatchLog::cPatchLog(const char16_t* path) : mPath(path != nullptr ? path : u"")
{
    const std::time_t seconds = std::time_t(Zo::Time::Clock().WallTimeMicroseconds() / 1'000'000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char header[64];
    std::snprintf(header, sizeof(header), "\n### %d-%02d-%02d %02d:%02d:%02d\n", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    mHeader = header;
}

cPatchLog::~cPatchLog()
{
    if (mFile != nullptr) {
        mFile->Close();
        mFile->Release();
    }
}

bool cPatchLog::Write(const std::string& text)
{
    if (mFile == nullptr) {
        auto* file = new Zo::IO::FileStream(mPath.c_str());
        file->AddRef();
        if (!file->Open(Zo::IO::kAccessFlagWrite, Zo::IO::kDispositionOpenAlways) ||
            !file->SetPosition(0, Zo::IO::kPositionTypeEnd) ||
            !file->Write(mHeader.data(), uint32_t(mHeader.size()))) {
            file->Release();
            return false;
        }
        mFile = file;
    }
    return text.empty() || mFile->Write(text.data(), uint32_t(text.size()));
}
