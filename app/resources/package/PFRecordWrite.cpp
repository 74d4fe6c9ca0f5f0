/*
 * Gathers the new bytes of one record in a growing memory stream or, for a large existing record,
 * in a staging file. A load call may fill it first, the stream then edits whichever store is in
 * use through Target, and CopyContent or WriteContent takes the result out. A non-null mSpill
 * alone decides that the file holds the content; mMemory is ignored while it is set. Detaching or
 * destroying the record deletes the staging file, so the content must be taken out before.
 */
#include "app/resources/package/PFRecordWrite.h"

#include "app/resources/package/DatabasePackedFile.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/FileUtil.h"
#include "Core/AxlKernel/io/TempFileName.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {
constexpr const char* kMemoryName = "ResourceMan/PFRecordWrite";

// A new file in the system's temporary folder named after the record.
bool TemporaryFolderName(const Zo::ResourceKey& key, std::u16string& name)
{
    // The text takes 25 characters (7 + 8 + 1 + 8 + 1) and a terminator, so it fits in 40. It is
    // plain ASCII, so each char widens to one UTF-16 unit.
    char text[40];
    std::snprintf(text, sizeof text, "Record_%08x_%08x_", key.mType, key.mInstance);
    char16_t prefix[40];
    for (size_t i = 0;; ++i)
    {
        prefix[i] = char16_t(text[i]);
        if (!text[i])
            break;
    }
    char16_t path[260];
    if (!Zo::IO::MakeTempFileName(path, nullptr, prefix, nullptr, 260))
        return false;
    name = path;
    return true;
}
} // namespace

PFRecordWrite::PFRecordWrite(DatabasePackedFile* package, const Zo::ResourceKey& key)
    : PFRecord(package, key, Zo::IO::kAccessFlagReadWrite), mMemory(nullptr, 0, kMemoryName)
{
    mMemory.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    mMemory.SetOption(Zo::IO::MemoryStream::kOptionGrowthFactor, 1.5f);
    mMemory.SetOption(Zo::IO::MemoryStream::kOptionGrowthIncrement, 1024.0f);
}

PFRecordWrite::~PFRecordWrite()
{
    DeleteSpill();
}

bool PFRecordWrite::LoadFromPackage(uint64_t offset, uint32_t size)
{
    if (size == 0)
        return true;
    // A failed spill is not an error: CreateSpill leaves mSpill null and the record is loaded into
    // memory instead. Records of a big package go to memory at any size.
    if (size > kSpillThreshold && !mPackage->IsBig() && CreateSpill(offset, size))
        return true;
    if (!mMemory.SetData(nullptr, size, false, true, nullptr))
        return false;
    if (!mPackage->ReadAt(mMemory.GetData(), offset, size))
        return false;
    return mMemory.SetPosition(0, Zo::IO::kPositionTypeBegin);
}

bool PFRecordWrite::LoadFromBuffer(const void* data, uint32_t size)
{
    if (size == 0)
        return true;
    return mMemory.SetData(const_cast<void*>(data), size, false, true, nullptr) &&
           mMemory.SetPosition(0, Zo::IO::kPositionTypeBegin);
}

bool PFRecordWrite::CreateSpill(uint64_t offset, uint32_t size)
{
    mSpillTried = true;
    // Beside the package, so that a kill leaves nothing in the system's temporary folder and
    // the package's next opening for writing clears what it left; a package without a file
    // of its own stages in the temporary folder.
    mSpillPath = mPackage->NewStagingPath();
    if (mSpillPath.empty() && !TemporaryFolderName(mKey, mSpillPath))
        return false;
    mSpill = new Zo::IO::FileStream(mSpillPath.c_str());
    // This reference is the one DeleteSpill gives back.
    mSpill->AddRef();
    bool ok = mSpill->Open(Zo::IO::kAccessFlagReadWrite, Zo::IO::kDispositionCreateAlways, Zo::IO::kShareRead, 0);
    std::unique_ptr<uint8_t[]> chunk(new uint8_t[kChunkSize]);
    // Copies in chunks so that the record is never held whole in memory: 2,000,001 bytes take 122
    // chunks of 16,384 and a last one of 1,153.
    for (uint32_t done = 0; ok && done < size;)
    {
        const uint32_t take = std::min(kChunkSize, size - done);
        ok = mPackage->ReadAt(chunk.get(), offset + done, take) && mSpill->Write(chunk.get(), take);
        done += take;
    }
    if (ok && mSpill->SetPosition(0, Zo::IO::kPositionTypeBegin))
        return true;
    DeleteSpill();
    return false;
}

void PFRecordWrite::DeleteSpill()
{
    if (!mSpill)
        return;
    // Closed before the file is removed, and the path is cleared last because the removal needs
    // it. The null mSpill makes a second call, as from the destructor after Detach, do nothing.
    mSpill->Close();
    mSpill->Release();
    mSpill = nullptr;
    Zo::IO::FileRemove(mSpillPath.c_str());
    mSpillPath.clear();
}

uint32_t PFRecordWrite::GetTypeId() const
{
    // Asked of the package at each call, so a detached record reports kType even if its package
    // was big.
    return mPackage && mPackage->IsBig() ? kBigType : kType;
}

Zo::IO::IStream& PFRecordWrite::Stream::Target()
{
    if (mOwner.mSpill)
        return *mOwner.mSpill;
    return mOwner.mMemory;
}

uint32_t PFRecordWrite::GetContentSize()
{
    return mSpill ? mSpill->GetSize() : mMemory.GetSize();
}

bool PFRecordWrite::CopyContent(uint8_t* buffer)
{
    if (!mSpill)
    {
        if (mMemory.GetSize() != 0)
            std::copy_n(static_cast<const uint8_t*>(mMemory.GetData()), mMemory.GetSize(), buffer);
        return true;
    }
    // The stream's user shares this file position, so it is put back after the copy, also when the
    // read fails.
    const int32_t saved = mSpill->GetPosition(Zo::IO::kPositionTypeBegin);
    const uint32_t size = mSpill->GetSize();
    bool ok = mSpill->SetPosition(0, Zo::IO::kPositionTypeBegin) && mSpill->Read(buffer, size) == size;
    mSpill->SetPosition(saved, Zo::IO::kPositionTypeBegin);
    return ok;
}

bool PFRecordWrite::WriteContent(uint64_t offset, uint32_t size)
{
    if (mAccess == 0 || !mPackage)
        return false;
    if (!mSpill)
        return mPackage->WriteAt(mMemory.GetData(), offset, std::min(size, mMemory.GetSize()));
    // A larger request is cut, not refused: 3,000,000 asked of a content of 2,500,000 writes
    // 2,500,000 and still returns true. The caller must compare with GetContentSize to notice.
    size = std::min(size, mSpill->GetSize());
    std::unique_ptr<uint8_t[]> chunk(new uint8_t[kChunkSize]);
    const int32_t saved = mSpill->GetPosition(Zo::IO::kPositionTypeBegin);
    bool ok = mSpill->SetPosition(0, Zo::IO::kPositionTypeBegin);
    for (uint32_t done = 0; ok && done < size;)
    {
        const uint32_t take = std::min(kChunkSize, size - done);
        ok = mSpill->Read(chunk.get(), take) == take && mPackage->WriteAt(chunk.get(), offset + done, take);
        done += take;
    }
    mSpill->SetPosition(saved, Zo::IO::kPositionTypeBegin);
    return ok;
}
