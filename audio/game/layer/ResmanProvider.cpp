/*
 * Serves "resman:" names as files by opening the matching database record and handing out a
 * pointer to a small Stream object as the handle. Open decodes the name, finds the database, opens
 * the record and lists the stream; each later operation looks its handle up in that list before it
 * uses it. Close takes the stream off the list and then lets go of the record. Results of the
 * record's stream that mean failure are turned into 0.
 */
#include "audio/game/layer/ResmanProvider.h"

#include "audio/game/layer/ResmanName.h"

#include "audio/game/layer/IAudioResources.h"
#include "app/resources/IDatabase.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/time/Stopwatch.h"

#include <algorithm>
#include <atomic>

namespace Audio
{

namespace
{

// Adds the stopwatch's time to a statistic when the operation ends.
class OperationTimer
{
public:
    explicit OperationTimer(float& total) : mTotal(total), mWatch(Zo::StdC::Stopwatch::kUnitsMicroseconds, true) {}
    // Microseconds divided by 1000 are milliseconds: 2500 adds 2.5. Operations can end on several
    // threads at once, hence the atomic add.
    ~OperationTimer() { std::atomic_ref<float>(mTotal).fetch_add(float(mWatch.GetElapsedTime()) / 1000.0f); }
    OperationTimer(const OperationTimer&) = delete;
    OperationTimer& operator=(const OperationTimer&) = delete;

private:
    float& mTotal;
    Zo::StdC::Stopwatch mWatch;
};

// Flags 0 give access 1, flags 1 and 3 give access 3, flags 2 give access 0.
int32_t AccessOf(uint32_t flags)
{
    if (flags == 0)
        return 1;
    return (flags & 1) ? 3 : 0;
}

} // namespace

ResmanProvider::ResmanProvider() : FileDriver(kResmanPrefix) {}

ResmanProvider::~ResmanProvider()
{
    // Streams that were not closed by now give their records back here.
    for (Stream* stream : mOpen)
    {
        stream->mRecord->Close();
        stream->mRecord->Release();
        delete stream;
    }
}

void* ResmanProvider::Open(const char* path, uint32_t flags, tz::core::FileHandle**)
{
    OperationTimer timer(mTotalMilliseconds);
    IAudioResources* resources = GetAudioResources();
    Zo::ResourceKey key;
    if (!resources || !DecodeResmanName(path, key))
        return nullptr;
    IDatabase* database = resources->FindDatabase(key);
    IDatabaseRecord* record = nullptr;
    if (!database || !database->OpenRecord(key, &record, AccessOf(flags), 6, true, nullptr) || !record)
        return nullptr;
    // A record without a stream is turned away here, because the operations below call through
    // GetStream() without testing it.
    if (!record->GetStream())
    {
        record->Close();
        record->Release();
        return nullptr;
    }
    auto* stream = new Stream{record};
    // The stopwatch starts before the lock is asked for and is read as soon as it is held, so only
    // the waiting is counted.
    Zo::StdC::Stopwatch wait(Zo::StdC::Stopwatch::kUnitsMicroseconds, true);
    std::lock_guard lock(mMutex);
    std::atomic_ref<float>(mWaitMilliseconds).fetch_add(float(wait.GetElapsedTime()) / 1000.0f);
    mOpen.push_back(stream);
    return stream;
}

ResmanProvider::Stream* ResmanProvider::Find(void* handle)
{
    Zo::StdC::Stopwatch wait(Zo::StdC::Stopwatch::kUnitsMicroseconds, true);
    std::lock_guard lock(mMutex);
    std::atomic_ref<float>(mWaitMilliseconds).fetch_add(float(wait.GetElapsedTime()) / 1000.0f);
    // The handle is only compared as a pointer here; it is not dereferenced unless it is in the
    // list.
    auto found = std::find(mOpen.begin(), mOpen.end(), static_cast<Stream*>(handle));
    return found == mOpen.end() ? nullptr : *found;
}

void ResmanProvider::Close(void* handle)
{
    OperationTimer timer(mTotalMilliseconds);
    Stream* stream = nullptr;
    {
        Zo::StdC::Stopwatch wait(Zo::StdC::Stopwatch::kUnitsMicroseconds, true);
        std::lock_guard lock(mMutex);
        std::atomic_ref<float>(mWaitMilliseconds).fetch_add(float(wait.GetElapsedTime()) / 1000.0f);
        auto found = std::find(mOpen.begin(), mOpen.end(), static_cast<Stream*>(handle));
        if (found == mOpen.end())
            return;
        // The last entry fills the gap, so no others are shifted; the order of the list has no
        // meaning.
        stream = *found;
        *found = mOpen.back();
        mOpen.pop_back();
    }
    // The lock is free again, so closing the record holds up no other thread. The stream is
    // already off the list, and a second Close of the handle finds nothing.
    stream->mRecord->Close();
    stream->mRecord->Release();
    delete stream;
}

uint32_t ResmanProvider::Read(void* handle, void* buffer, uint32_t count)
{
    OperationTimer timer(mTotalMilliseconds);
    Stream* stream = Find(handle);
    if (!stream)
        return 0;
    const uint32_t read = stream->mRecord->GetStream()->Read(buffer, count);
    // The stream's error value must not reach the caller as a number of bytes.
    return read == Zo::IO::kSizeTypeError ? 0 : read;
}

uint32_t ResmanProvider::Write(void* handle, const void* buffer, uint32_t count)
{
    OperationTimer timer(mTotalMilliseconds);
    Stream* stream = Find(handle);
    if (!stream)
        return 0;
    // The stream only tells success or failure, so a success answers the whole count.
    return stream->mRecord->GetStream()->Write(buffer, count) ? count : 0;
}

uint64_t ResmanProvider::Seek(void* handle, int64_t offset, int origin)
{
    OperationTimer timer(mTotalMilliseconds);
    Stream* stream = Find(handle);
    // The stream takes 32-bit positions; an offset outside that range would be cut by the cast
    // below and is refused.
    if (!stream || offset < INT32_MIN || offset > INT32_MAX)
        return 0;
    Zo::IO::IStream* io = stream->mRecord->GetStream();
    if (!io->SetPosition(int32_t(offset), origin))
        return 0;
    const int32_t position = io->GetPosition();
    return position < 0 ? 0 : uint64_t(position);
}

uint64_t ResmanProvider::GetSize(void* handle)
{
    OperationTimer timer(mTotalMilliseconds);
    Stream* stream = Find(handle);
    if (!stream)
        return 0;
    const uint32_t size = stream->mRecord->GetStream()->GetSize();
    return size == Zo::IO::kSizeTypeError ? 0 : size;
}

uint64_t ResmanProvider::GetPhysicalPosition(void* handle)
{
    OperationTimer timer(mTotalMilliseconds);
    Stream* stream = Find(handle);
    if (!stream)
        return 0;
    const int32_t position = stream->mRecord->GetStream()->GetPosition();
    return position < 0 ? 0 : uint64_t(position);
}

size_t ResmanProvider::OpenCount()
{
    std::lock_guard lock(mMutex);
    return mOpen.size();
}

} // namespace Audio
