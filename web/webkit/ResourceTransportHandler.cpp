/*
 * Serves page requests from resource packages, keeping each job's state in a ResourceJob hung on
 * handlerData. Init allocates it, Connect turns the URL's last element into a key and opens the
 * record, and Transfer passes on one block per call until the stream is exhausted. Shutdown closes
 * the record and frees the state, so it has to follow every Init. All jobs read through one
 * buffer, which lives until the job count falls to zero.
 */
#include "web/webkit/ResourceTransportHandler.h"

#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

using namespace ZoWebKit;

namespace {

struct ResourceJob
{
    bool reading = true;
    // The resource's size in bytes; -1 until the first Transfer has asked the stream.
    int64_t expected = -1;
    IDatabaseRecord* record = nullptr;
};

// Null once Shutdown has cleared handlerData, which is why callers test the result.
ResourceJob* JobOf(WebTransportJob& job)
{
    return static_cast<ResourceJob*>(job.handlerData);
}

} // namespace

bool cResourceTransportHandler::Init(WebTransportJob& job)
{
    job.handlerData = new ResourceJob;
    ++mJobs;
    return true;
}

bool cResourceTransportHandler::Connect(WebTransportJob& job)
{
    ResourceJob* state = JobOf(job);
    if (state == nullptr)
        return false;
    state->reading = job.method == WebMethod::kGet;
    const std::u16string& uri = job.uri.text;
    const size_t slash = uri.rfind(u'/');
    if (slash == std::u16string::npos)
        return false;
    Zo::ResourceKey key;
    const std::u16string leaf = uri.substr(slash + 1);
    if (!ResourceKeyFromString(key, leaf.c_str(), 0, 0))
        return false;
    ResourceManager* resources = ResourceManager::Get();
    IDatabase* database = resources ? resources->FindDatabase(key) : nullptr;
    if (!state->reading || database == nullptr)
        return false;
    IDatabaseRecord* record = nullptr;
    if (!database->OpenRecord(key, &record, 1, 6, true, nullptr) || record == nullptr)
        return false;
    // From here the state owns the open record, and Shutdown closes and releases it.
    state->record = record;
    return true;
}

WebTransferState cResourceTransportHandler::Transfer(WebTransportJob& job)
{
    ResourceJob* state = JobOf(job);
    if (state == nullptr || state->record == nullptr)
    {
        job.status = 200;
        return WebTransferState::kDone;
    }
    Zo::IO::IStream* stream = state->record->GetStream();
    if (stream == nullptr || !state->reading)
    {
        job.status = 404;
        return WebTransferState::kFailed;
    }
    if (mBuffer.empty())
        mBuffer.resize(kBlockSize);
    // Runs once per job: afterwards expected is at least 1, so Content-Length is set before the
    // first block and not again.
    if (state->expected < 0)
    {
        const uint32_t size = stream->GetSize();
        state->expected = size == Zo::IO::kSizeTypeError ? 0 : int64_t(size);
        if (state->expected < 1)
        {
            job.status = 404;
            return WebTransferState::kFailed;
        }
        job.responseHeaders.Set("Content-Length", std::to_string(state->expected));
    }
    // With full reads, a resource of 150000 bytes arrives as 65536, 65536 and 18928 bytes; a
    // fourth call reads 0 and ends the job.
    const uint32_t count = stream->Read(mBuffer.data(), kBlockSize);
    if (count == Zo::IO::kSizeTypeError)
    {
        job.status = 404;
        return WebTransferState::kFailed;
    }
    job.status = 200;
    if (count == 0)
        return WebTransferState::kDone;
    // The pointer leads into the shared buffer, which the next block of any job overwrites.
    if (job.sink)
        job.sink->Data(job, mBuffer.data(), count);
    return WebTransferState::kContinue;
}

void cResourceTransportHandler::Shutdown(WebTransportJob& job)
{
    ResourceJob* state = JobOf(job);
    if (state == nullptr)
        return;
    if (state->record)
    {
        state->record->Close();
        state->record->Release();
    }
    delete state;
    job.handlerData = nullptr;
    if (--mJobs < 1)
    {
        // Swapping with an empty vector gives the memory back, which clear() need not do; Transfer
        // allocates it again when it finds the buffer empty.
        mJobs = 0;
        std::vector<uint8_t>().swap(mBuffer);
    }
}
