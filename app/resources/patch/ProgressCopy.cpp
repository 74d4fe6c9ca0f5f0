/*
 * Copies a file block by block into a work file named after the destination plus ".copying", then
 * moves it into place. One flag, good, carries the outcome: once it is false the remaining steps
 * are skipped and the work file is removed. The two streams live in an inner scope, so both are
 * closed before the move or the removal.
 */
#include "app/resources/patch/ProgressCopy.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/FileUtil.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kBlockSize = 64 * 1024;

// An empty source counts as done, which avoids dividing 0 by 0 and reports base + scale. With base
// 0.5 and scale 0.25, 65536 of 262144 bytes give 0.5 + 0.25 x 0.25 = 0.5625.
void Report(PatchProgress progress, float base, float scale, uint64_t done, uint64_t total)
{
    if (progress == nullptr)
        return;
    const float fraction = total == 0 ? 1.0f : float(double(std::min(done, total)) / double(total));
    progress(base + scale * fraction);
}

// Streams made and released in one place.
struct File
{
    Zo::IO::FileStream* mStream;
    explicit File(const char16_t* path) : mStream(new Zo::IO::FileStream(path)) { mStream->AddRef(); }
    ~File()
    {
        mStream->Close();
        mStream->Release();
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
};

} // namespace

bool CopyFileWithProgress(const char16_t* source, const char16_t* destination, PatchProgress progress, float base,
                          float scale)
{
    if (source == nullptr || destination == nullptr)
        return false;
    const std::u16string workPath = std::u16string(destination) + u".copying";
    bool good;
    {
        File input(source);
        File output(workPath.c_str());
        good = input.mStream->Open(Zo::IO::kAccessFlagRead, Zo::IO::kDispositionOpenExisting) &&
               output.mStream->Open(Zo::IO::kAccessFlagWrite, Zo::IO::kDispositionCreateAlways);
        const uint32_t size = good ? input.mStream->GetSize() : 0;
        good = good && size != Zo::IO::kSizeTypeError;
        uint64_t done = 0;
        if (good)
            Report(progress, base, scale, 0, size);
        std::vector<uint8_t> block(kBlockSize);
        while (good && done < size) {
            // A source of 150000 bytes asks for 65536, 65536 and then 18928. A short read only
            // costs another round, because done grows by what really came.
            const uint32_t want = uint32_t(std::min<uint64_t>(kBlockSize, size - done));
            const uint32_t got = input.mStream->Read(block.data(), want);
            good = got != 0 && got != Zo::IO::kSizeTypeError && output.mStream->Write(block.data(), got);
            if (good) {
                done += got;
                Report(progress, base, scale, done, size);
            }
        }
        // Nothing more than the size read at the start: a source that grew meanwhile is
        // refused rather than cut.
        uint8_t extra = 0;
        good = good && input.mStream->Read(&extra, 1) == 0;
        // Closed here although the destructor closes too: the destructor drops the result, and a
        // close that fails must stop the move.
        good = good && output.mStream->Flush() && output.mStream->Close();
    }
    good = good && Zo::IO::FileMove(workPath.c_str(), destination, true);
    if (!good)
        Zo::IO::FileRemove(workPath.c_str());
    return good;
}
