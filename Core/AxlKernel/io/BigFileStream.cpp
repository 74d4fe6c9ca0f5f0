/*
 * Presents a row of size-limited files as one stream, translating 64-bit positions and sizes into
 * a part and an offset inside it. Open finds the parts on disk and opens them in order; Read and
 * Write then run from one part into the next, while AddPart and RemoveLastPart change the length
 * of the row. The position lives in mCurrent and mPosition, which have to agree with the position
 * the current FileStream holds itself. The size arithmetic rests on each part before the last
 * being exactly mPartSize long.
 */
#include "Core/AxlKernel/io/BigFileStream.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/FileUtil.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Zo::IO {

BigFileStream::BigFileStream(const char* path)
{
    if (path)
    {
        mPath = ConvertToString16(path);
        SplitPath();
    }
}

BigFileStream::~BigFileStream()
{
    CloseParts();
}

// Refused while parts are open, because AddPart and RemoveLastPart derive file names from mPath.
// True does not mean the path was kept: SplitPath empties an overlong one.
bool BigFileStream::SetPath(const char16_t* path)
{
    if (!mParts.empty())
        return false;
    mPath = path ? path : u"";
    SplitPath();
    return true;
}

// The upper limit keeps the later casts lossless: an offset within a part must fit int32_t, and a
// part's size uint32_t.
bool BigFileStream::SetPartSize(uint64_t partSize)
{
    if (!mParts.empty() || partSize == 0 || partSize > kDefaultPartSize)
        return false;
    mPartSize = partSize;
    return true;
}

void BigFileStream::SplitPath()
{
    if (mPath.size() > kMaxPathLength)
        mPath.clear(); // never kept cut: Open then reports the invalid name
    // An empty path leaves the previous split as it was.
    if (mPath.empty())
        return;
    mPathWithoutExtension = mPath;
    mExtension.clear();
    mHasExtension = false;
    for (size_t i = mPath.size(); i > 0; --i)
    {
        const char16_t c = mPath[i - 1];
        // A dot in a directory name starts no extension: dir.d/data has none, so its part 1 is
        // dir.d/data.001.
        if (c == u'/' || c == u'\\')
            break;
        if (c == u'.')
        {
            mPathWithoutExtension = mPath.substr(0, i - 1);
            mExtension = mPath.substr(i);
            mHasExtension = true;
            break;
        }
    }
}

// mHasExtension, not the text of mExtension, decides on the second dot: "data." has an empty
// extension and its part 1 is "data.001.", whereas "data" gives "data.001".
std::u16string BigFileStream::PartPath(uint32_t partIndex) const
{
    if (partIndex == 0)
        return mPath;
    char16_t digits[4];
    digits[0] = char16_t(u'0' + (partIndex / 100) % 10);
    digits[1] = char16_t(u'0' + (partIndex / 10) % 10);
    digits[2] = char16_t(u'0' + partIndex % 10);
    digits[3] = 0;
    std::u16string name = (mHasExtension ? mPathWithoutExtension : mPath) + u"." + digits;
    if (mHasExtension)
        name += u"." + mExtension;
    return name;
}

// The result is the full length without terminator even when nothing was copied, so a null
// destination can be used to measure.
size_t BigFileStream::GetPartPath(char16_t* destination, size_t capacity, uint32_t partIndex) const
{
    const std::u16string name = PartPath(partIndex);
    if (destination && capacity > 0)
    {
        if (name.size() < capacity)
            std::memcpy(destination, name.c_str(), (name.size() + 1) * sizeof(char16_t));
        else
            destination[0] = 0;
    }
    return name.size();
}

bool BigFileStream::Fail(int32_t state)
{
    mState = state;
    return false;
}

// Has to run before the part is released, since the code is read from the part itself.
void BigFileStream::TakeState(FileStream* part)
{
    mState = part ? part->GetState() : kStateNotOpen;
}

// After a failed call the part may stand elsewhere than mPosition says, so its own position is
// taken over. A negative answer leaves mPosition alone.
void BigFileStream::RereadPosition()
{
    if (mCurrent < mParts.size())
    {
        const int32_t position = mParts[mCurrent]->GetPosition(kPositionTypeBegin);
        if (position >= 0)
            mPosition = uint64_t(position);
    }
}

bool BigFileStream::Writable() const
{
    return (mAccessFlags & kAccessFlagWrite) != 0;
}

// Release gives back the reference taken with AddRef at opening. Clearing the vector is what marks
// the stream as closed. mState is kept, so a state taken just before this call survives.
void BigFileStream::CloseParts()
{
    for (FileStream* part : mParts)
    {
        part->Close();
        part->Release();
    }
    mParts.clear();
    mCurrent = 0;
    mPosition = 0;
}

// A failed call leaves no part open. On a stream already open it returns true and ignores the
// arguments, so a change of mode needs Close first.
bool BigFileStream::Open(int32_t accessFlags, int32_t disposition, int32_t sharing, int32_t usageHints)
{
    if (!mParts.empty())
        return true;
    if ((accessFlags & kAccessFlagReadWrite) == 0)
        return false;
    const bool writing = (accessFlags & kAccessFlagWrite) != 0;
    if (disposition == kDispositionDefault)
        disposition = writing ? kDispositionOpenAlways : kDispositionOpenExisting;
    if (mPath.empty() || mPath.size() >= kMaxPathLength)
        return Fail(kStateInvalidName);

    // The parts already on disk: a continuation counts while the part before it is whole.
    uint32_t count = 1;
    if (FileExists(mPath.c_str()))
    {
        if (disposition == kDispositionCreateNew)
            return Fail(kStateFileExists);
        // Sizes are examined before the first part is opened, because a truncating open would
        // empty it. With a part size of 4, files of 4, 4 and 2 bytes count as three parts; with 4,
        // 3 and 4 the count stops at two.
        bool whole = GetFileSize(mPath.c_str()) == mPartSize;
        for (uint32_t k = 1; k < kMaxParts && whole; ++k)
        {
            const std::u16string part = PartPath(k);
            if (!FileExists(part.c_str()))
                break;
            ++count;
            whole = GetFileSize(part.c_str()) == mPartSize;
        }
    }
    else if (disposition == kDispositionOpenExisting || disposition == kDispositionTruncateExisting)
        return Fail(kStateFileNotFound);

    auto* first = new (std::nothrow) FileStream(mPath.c_str());
    if (!first)
        return Fail(ENOMEM);
    first->AddRef();
    if (!first->Open(accessFlags, disposition, sharing, usageHints))
    {
        TakeState(first);
        first->Release();
        return false;
    }
    mParts.push_back(first);

    const bool truncating = disposition == kDispositionCreateAlways || disposition == kDispositionTruncateExisting;
    for (uint32_t k = 1; k < count; ++k)
    {
        const std::u16string path = PartPath(k);
        if (truncating)
        {
            // Old continuations no longer belong to the emptied file. Left on disk, they could be
            // picked up by a later Open once the first part is whole again.
            FileRemove(path.c_str());
            continue;
        }
        auto* part = new (std::nothrow) FileStream(path.c_str());
        if (!part)
        {
            CloseParts();
            return Fail(ENOMEM);
        }
        part->AddRef();
        if (!part->Open(accessFlags, kDispositionOpenExisting, sharing, usageHints))
        {
            TakeState(part);
            part->Release();
            CloseParts();
            return false;
        }
        mParts.push_back(part);
    }

    // Kept for Writable and for AddPart, which opens new parts in the same way.
    mAccessFlags = accessFlags & kAccessFlagReadWrite;
    mDisposition = disposition;
    mSharing = sharing;
    mUsageHints = usageHints;
    mState = 0;
    mCurrent = 0;
    mPosition = 0;
    return true;
}

bool BigFileStream::Close()
{
    CloseParts();
    mAccessFlags = 0;
    mDisposition = 0;
    mSharing = 0;
    mUsageHints = 0;
    return true;
}

// Goes on past a failing part so that the others are still flushed; after several failures the
// state of the last one remains.
bool BigFileStream::Flush()
{
    bool ok = true;
    for (FileStream* part : mParts)
        if (!part->Flush())
        {
            TakeState(part);
            ok = false;
        }
    return ok;
}

// Asks just the last part and counts the others as whole: three parts of size 4 with 2 bytes in
// the last give 2 * 4 + 2 = 10.
uint64_t BigFileStream::GetSize()
{
    if (mParts.empty())
        return kSizeError;
    const uint32_t last = mParts.back()->GetSize();
    if (last == kSizeTypeError)
    {
        TakeState(mParts.back());
        return kSizeError;
    }
    return uint64_t(mParts.size() - 1) * mPartSize + last;
}

// Does not lengthen the old last part or move the position. Callers fill that part to mPartSize
// first, or GetSize would count bytes that are not there.
bool BigFileStream::AddPart()
{
    if (mParts.empty())
        return Fail(kStateNotOpen);
    if (mParts.size() >= kMaxParts)
        return Fail(kStateTooManyParts);
    if (!Writable())
        return Fail(kStateAccessDenied);
    auto* part = new (std::nothrow) FileStream(PartPath(uint32_t(mParts.size())).c_str());
    if (!part)
        return Fail(ENOMEM);
    part->AddRef();
    // kDispositionCreateAlways makes a leftover file of this name start empty instead of lending
    // its old bytes to the stream.
    if (!part->Open(mAccessFlags, kDispositionCreateAlways, mSharing, mUsageHints))
    {
        TakeState(part);
        part->Release();
        return false;
    }
    mParts.push_back(part);
    return true;
}

bool BigFileStream::RemoveLastPart()
{
    if (!Writable())
        return Fail(kStateAccessDenied);
    if (mParts.size() < 2)
        return Fail(kStateNoPartLeft);
    FileStream* part = mParts.back();
    // Worked out before pop_back, after which the same expression would name the part before it.
    const std::u16string path = PartPath(uint32_t(mParts.size() - 1));
    part->Flush();
    part->Close();
    part->Release();
    mParts.pop_back();
    if (!FileRemove(path.c_str()))
        return Fail(EIO);
    return true;
}

// A target before the start becomes 0. Going beyond the last part fills it up and adds parts, so a
// seek can enlarge the file on disk.
bool BigFileStream::SetPosition(int64_t offset, int32_t positionType)
{
    if (mParts.empty())
        return false;
    int64_t target = offset;
    if (positionType == kPositionTypeEnd)
    {
        const uint32_t last = mParts.back()->GetSize();
        if (last == kSizeTypeError)
        {
            TakeState(mParts.back());
            return false;
        }
        target = offset + int64_t(uint64_t(mParts.size() - 1) * mPartSize + last);
    }
    else if (positionType == kPositionTypeCurrent)
        target = offset + int64_t(GetPosition());
    if (target < 0)
        target = 0;
    uint64_t part = 0;
    uint64_t within = 0;
    if (target > 0)
    {
        // A boundary belongs to the end of the earlier part, so seeking there needs no new one.
        // With a part size of 4, target 4 gives part 0, offset 4; target 5 gives part 1, offset 1.
        // Zero is kept out because target - 1 would wrap.
        part = uint64_t(target - 1) / mPartSize;
        within = uint64_t(target - 1) % mPartSize + 1;
    }
    if (part >= kMaxParts)
        return Fail(kStateTooManyParts);

    while (part >= mParts.size())
    {
        // The last part is made whole before the next one begins.
        mCurrent = uint32_t(mParts.size() - 1);
        FileStream* last = mParts[mCurrent];
        if (last->GetSize() < mPartSize && !last->SetSize(uint32_t(mPartSize)))
        {
            TakeState(last);
            RereadPosition();
            return false;
        }
        if (!AddPart())
        {
            RereadPosition();
            return false;
        }
    }
    mCurrent = uint32_t(part);
    if (!mParts[mCurrent]->SetPosition(int32_t(within), kPositionTypeBegin))
    {
        TakeState(mParts[mCurrent]);
        RereadPosition();
        return false;
    }
    mPosition = within;
    return true;
}

// A read error returns -1 even when earlier parts gave bytes; failing to rewind the next part
// returns the bytes read so far.
int64_t BigFileStream::Read(void* destination, uint32_t count)
{
    if (mParts.empty() || (!destination && count != 0))
        return -1;
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t total = 0;
    uint64_t remaining = count;
    for (;;)
    {
        FileStream* part = mParts[mCurrent];
        const uint64_t room = mPosition < mPartSize ? mPartSize - mPosition : 0;
        const uint64_t want = std::min(remaining, room);
        if (want > 0)
        {
            const uint32_t got = part->Read(out + total, uint32_t(want));
            if (got == kSizeTypeError)
            {
                TakeState(part);
                RereadPosition();
                return -1;
            }
            mPosition += got;
            total += got;
            remaining -= got;
            // A short read ends the call, as going on would join the next part's bytes across a
            // gap.
            if (got < want)
                return int64_t(total);
        }
        if (remaining == 0 || mCurrent + 1 >= mParts.size())
            return int64_t(total);
        FileStream* next = mParts[mCurrent + 1];
        // Each part keeps its own position from earlier use, so it is rewound before it becomes
        // current.
        if (!next->SetPosition(0, kPositionTypeBegin))
        {
            TakeState(next);
            return int64_t(total);
        }
        ++mCurrent;
        mPosition = 0;
    }
}

// A failure halfway does not undo the bytes already written.
bool BigFileStream::Write(const void* source, uint32_t count)
{
    if (mParts.empty())
        return Fail(kStateNotOpen);
    if (!Writable())
        return Fail(kStateAccessDenied);
    if (!source && count != 0)
        return Fail(EINVAL);
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t remaining = count;
    // Strictly greater, so a write ending on the boundary adds no part. With part size 4 and
    // position 3, six bytes go as 1 into this part, 4 into the next and 1 into a third, leaving
    // mPosition at 1.
    while (mPosition + remaining > mPartSize)
    {
        FileStream* part = mParts[mCurrent];
        const uint64_t fill = mPosition < mPartSize ? mPartSize - mPosition : 0;
        if (fill > 0 && !part->Write(in, uint32_t(fill)))
        {
            TakeState(part);
            RereadPosition();
            return false;
        }
        in += fill;
        remaining -= fill;
        mPosition += fill;
        if (mCurrent + 1 >= mParts.size() && !AddPart())
            return false;
        FileStream* next = mParts[mCurrent + 1];
        if (!next->SetPosition(0, kPositionTypeBegin))
        {
            TakeState(next);
            return false;
        }
        ++mCurrent;
        mPosition = 0;
    }
    FileStream* part = mParts[mCurrent];
    if (remaining > 0 && !part->Write(in, uint32_t(remaining)))
    {
        TakeState(part);
        RereadPosition();
        return false;
    }
    mPosition += remaining;
    return true;
}

bool BigFileStream::SetSize(uint64_t size)
{
    if (mParts.empty())
        return false;
    // Rounds up, and an empty file still keeps one part. With a part size of 4, size 10 gives 13 /
    // 4 = 3 parts with 2 bytes in the last; size 8 gives 2 parts, the last one full.
    uint64_t needed = (size + mPartSize - 1) / mPartSize;
    if (needed == 0)
        needed = 1;
    if (needed > kMaxParts)
        return Fail(kStateTooManyParts);
    const uint64_t lastSize = size - (needed - 1) * mPartSize;

    while (mParts.size() > needed)
        if (!RemoveLastPart())
            return false;
    // The current part was among those removed, so the position moves to the end of what is now
    // the last one.
    if (mCurrent >= mParts.size())
    {
        mCurrent = uint32_t(mParts.size() - 1);
        FileStream* last = mParts[mCurrent];
        if (!last->SetPosition(0, kPositionTypeEnd))
        {
            TakeState(last);
            return false;
        }
        RereadPosition();
    }
    while (mParts.size() < needed)
    {
        FileStream* last = mParts.back();
        // Must precede AddPart: once another part follows, this one has to be whole.
        if (!last->SetSize(uint32_t(mPartSize)))
        {
            TakeState(last);
            return false;
        }
        if (!AddPart())
            return false;
    }
    FileStream* last = mParts.back();
    if (!last->SetSize(uint32_t(lastSize)))
    {
        TakeState(last);
        return false;
    }
    RereadPosition();
    return true;
}

} // namespace Zo::IO
