/*
 * Serves a record's bytes either from memory, after one whole load, or piecewise from the package
 * file. The constructor picks the mode, and EnsureLoaded, run by Load, Read and SetPosition, takes
 * a record out of kToLoad once: to kLoaded or, for a raw record that fails to load, to kFromFile.
 * The position lives in mMemory once loaded and in mPosition while reading from the file. Closing
 * or detaching sets mAccess to 0, which Read, SetPosition and GetAvailable test first.
 */
#include "app/resources/package/PFRecordRead.h"

#include "app/resources/package/DatabasePackedFile.h"

#include "Core/AxlKernel/io/SharedPointer.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr const char* kMemoryName = "ResourceMan/PFRecordRead";
}

PFRecordRead::PFRecordRead(DatabasePackedFile* package, const Zo::ResourceKey& key, const RecordInfo& info)
    : PFRecord(package, key, Zo::IO::kAccessFlagRead), mMemory(nullptr, 0, kMemoryName), mInfo(info)
{
    mSize = info.mCompression != 0 ? info.mMemorySize : info.mStoredSize;
    // The limit is inclusive: a raw record of 512 bytes is loaded whole, one of 513 is read
    // through the window.
    mLoadState = (info.mCompression != 0 || info.mStoredSize <= kWindowSize) ? kToLoad : kFromFile;
    mTypeId = package && package->IsBig() ? kBigType : kType;
}

// The position and window of other are not taken over. If other is still in kToLoad, there is
// nothing to share yet and this reader does its own load later.
PFRecordRead::PFRecordRead(DatabasePackedFile* package, const Zo::ResourceKey& key, const PFRecordRead& other)
    : PFRecord(package, key, Zo::IO::kAccessFlagRead), mMemory(nullptr, 0, kMemoryName), mInfo(other.mInfo),
      mSize(other.mSize), mLoadState(other.mLoadState), mLoadTried(other.mLoadTried), mBroken(other.mBroken)
{
    mTypeId = package && package->IsBig() ? kBigType : kType;
    if (other.mLoadState == kLoaded && other.mMemory.GetSharedPointer())
        mMemory.SetSharedPointer(other.mMemory.GetSharedPointer(), const_cast<PFRecordRead&>(other).mMemory.GetSize());
}

PFRecordRead::~PFRecordRead() = default;

bool PFRecordRead::Close()
{
    AddRef(); // the package may drop its reference while closing
    const bool ok = PFRecord::Close();
    // Skipped while other openings remain, and when a Detach during the close has already cleared
    // mAccess.
    if (mOpenCount.load() == 0 && mAccess != 0)
    {
        DetachResources();
        mAccess = 0;
    }
    Release();
    return ok;
}

void PFRecordRead::DetachResources()
{
    mWindow.reset();
    mWindowStart = -1;
}

void PFRecordRead::EnsureLoaded()
{
    if (mLoadState != kToLoad || !mPackage)
        return;
    mLoadTried = true;
    const bool compressed = mInfo.mCompression != 0;
    // The decoded size is judged before the buffer is allocated, so an absurd size in the index
    // never reaches SetData.
    bool ok = !compressed || DatabasePackedFile::IsDecodedSizeAcceptable(mInfo.mStoredSize, mInfo.mMemorySize);
    ok = ok && mMemory.SetData(nullptr, mSize, false, true, nullptr);
    uint8_t* data = static_cast<uint8_t*>(mMemory.GetData());
    if (ok && mSize != 0)
        ok = data && (compressed ? mPackage->ReadCompressedRecord(mInfo.mCompression, mInfo.mOffset, mInfo.mStoredSize,
                                                                  mInfo.mMemorySize, data)
                                 : mPackage->ReadAt(data, mInfo.mOffset, mSize));
    if (ok)
    {
        mMemory.SetPosition(int32_t(mPosition), Zo::IO::kPositionTypeBegin);
        mLoadState = kLoaded;
        return;
    }
    mMemory.SetData(nullptr, 0, false, true, nullptr);
    if (compressed)
    {
        // Nothing readable: a broken record, never an empty one.
        mSize = 0;
        mBroken = true;
        mLoadState = kLoaded;
        return;
    }
    // A raw record's stored bytes are its content, so they can still be read piecewise. mLoadTried
    // returns to false so that GetAvailable counts from mSize and not from the emptied mMemory.
    mLoadTried = false;
    mLoadState = kFromFile;
}

bool PFRecordRead::Load()
{
    EnsureLoaded();
    return !mBroken;
}

bool PFRecordRead::ReadThrough(uint8_t* destination, uint32_t position, uint32_t count)
{
    // Uses up what the window still holds, then reads the rest below. With mSize 2000 and a window
    // from 1000, a read of 300 at 1400 takes 112 bytes here (1512 - 1400) and leaves 188 to read
    // at 1512. Read guarantees position < mSize, so the subtraction cannot wrap.
    if (mWindow && mWindowStart >= 0 && position >= uint64_t(mWindowStart) &&
        position < uint64_t(mWindowStart) + kWindowSize)
    {
        const uint32_t inWindow = uint32_t(std::min<uint64_t>(uint64_t(mWindowStart) + kWindowSize, mSize) - position);
        const uint32_t take = std::min(count, inWindow);
        std::memcpy(destination, mWindow.get() + (position - mWindowStart), take);
        destination += take;
        position += take;
        count -= take;
        if (count == 0)
            return true;
    }
    // The strict comparison sends a read that ends at the record's last byte straight to the file,
    // as no bytes follow it that a window could serve.
    if (count < kWindowSize && uint64_t(position) + count < mSize)
    {
        if (!mWindow)
            mWindow.reset(new uint8_t[kWindowSize]);
        const uint32_t fill = std::min<uint32_t>(kWindowSize, mSize - position);
        if (!mPackage->ReadAt(mWindow.get(), mInfo.mOffset + position, fill))
        {
            // The failed read may have overwritten part of the buffer, so its old start no longer
            // holds.
            mWindowStart = -1;
            return false;
        }
        mWindowStart = position;
        std::memcpy(destination, mWindow.get(), count);
        return true;
    }
    return mPackage->ReadAt(destination, mInfo.mOffset + position, count);
}

int32_t PFRecordRead::Stream::GetPosition(int32_t positionType)
{
    PFRecordRead& r = mOwner;
    if (r.mLoadState == kFromFile)
    {
        if (positionType == Zo::IO::kPositionTypeBegin)
            return int32_t(r.mPosition);
        if (positionType == Zo::IO::kPositionTypeCurrent)
            return 0;
        // Counted back from the end, so never positive: position 1500 of 2000 gives -500.
        if (positionType == Zo::IO::kPositionTypeEnd)
            return int32_t(int64_t(r.mPosition) - r.mSize);
    }
    return r.mMemory.GetPosition(positionType);
}

bool PFRecordRead::Stream::SetPosition(int32_t offset, int32_t positionType)
{
    PFRecordRead& r = mOwner;
    if (r.mAccess == 0)
        return false;
    r.EnsureLoaded();
    if (r.mLoadState == kLoaded)
        return r.mMemory.SetPosition(offset, positionType);
    const int64_t size = r.mSize;
    int64_t position = r.mPosition;
    switch (positionType)
    {
    case Zo::IO::kPositionTypeBegin: position = offset; break;
    case Zo::IO::kPositionTypeCurrent: position += offset; break;
    // An offset of -100 in 2000 bytes gives 1900; zero or a positive offset gives the end itself.
    case Zo::IO::kPositionTypeEnd: position = offset < 0 ? size + offset : size; break;
    default: return true;
    }
    r.mPosition = uint32_t(std::clamp<int64_t>(position, 0, size));
    return true;
}

uint32_t PFRecordRead::Stream::GetAvailable()
{
    PFRecordRead& r = mOwner;
    if (r.mAccess == 0)
        return 0;
    // Does not trigger a load: before one, the answer comes from the size in the index, and after
    // a failed decode it is that of the emptied mMemory.
    if (r.mLoadTried)
        return r.mMemory.GetAvailable();
    return r.mSize - r.mPosition;
}

uint32_t PFRecordRead::Stream::Read(void* data, uint32_t size)
{
    PFRecordRead& r = mOwner;
    if (r.mAccess == 0 || !r.mPackage)
        return Zo::IO::kSizeTypeError;
    r.EnsureLoaded();
    // Must come before the kLoaded test, because a broken record is also kLoaded and would
    // otherwise read as an empty one.
    if (r.mBroken)
        return Zo::IO::kSizeTypeError;
    if (r.mLoadState == kLoaded)
        return r.mMemory.Read(data, size);
    if (r.mPosition >= r.mSize)
        return 0;
    const uint32_t count = std::min(size, r.mSize - r.mPosition);
    if (count == 0)
        return 0;
    if (!r.ReadThrough(static_cast<uint8_t*>(data), r.mPosition, count))
        return 0;
    // Moves only after the whole read succeeded, so a failed read can be repeated from the same
    // position.
    r.mPosition += count;
    return count;
}
