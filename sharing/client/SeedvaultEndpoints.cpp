/*
 * Pairs each service id with a fixed path and registers the two under the host that an App
 * property of the same id names; jobs later look the URL up by id. It also supplies what the jobs
 * share: a response hook that discards the body of error replies, and a reader that turns a
 * resource record into a memory stream. The hook and the reader pointer are function-local
 * statics, so each is made on first use and shared by all callers.
 */
#include "sharing/client/SeedvaultEndpoints.h"

#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"
#include "AxlNetwork/AxlInternet/IHTTPResponseHeadHook.h"
#include "AxlNetwork/AxlInternet/URIParser.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/io/NullStream.h"
#include "app/resources/AppDatabases.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/assets/WebAddressRegistry.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"

#include <vector>

namespace {

struct Endpoint
{
    uint32_t mId;
    const char* mPath;
};

constexpr Endpoint kEndpoints[] = {
    {SeedvaultUrl::kAssetUpload, "/seedvault/asset/upload"},
    {SeedvaultUrl::kAssetIdCheck, "/seedvault/asset/check/"},
    {SeedvaultUrl::kFeed, "/seedvault/feed"},
    {SeedvaultUrl::kAggregatorFeed, "/seedvault/feed/aggregator"},
    {SeedvaultUrl::kAssetFeed, "/seedvault/feed/asset/"},
    {SeedvaultUrl::kTelemetry, "/seedvault/telemetry"},
    {SeedvaultUrl::kVideoSignIn, "/accounts/ClientLogin"},
    {SeedvaultUrl::kVideoUpload, "/feeds/api/users"},
    {SeedvaultUrl::kPostcard, "/seedvault/postcard"},
    {SeedvaultUrl::kTextPostcard, "/seedvault/postcard/text"},
};

class cResponseHook final : public IHTTPResponseHeadHook
{
public:
    bool OnResponseHead(HTTPResponse& response) override
    {
        // The limit also covers redirects: a 302 loses its body just as a 404 does, while a 204
        // keeps its sink.
        if (response.GetStatus() >= 300) {
            auto* empty = new Zo::IO::NullStream();
            // This reference covers the hand-over only; the Release below gives it back, so the
            // hook itself keeps no claim on the sink.
            empty->AddRef();
            response.SetBodyStream(empty);
            empty->Release();
        }
        return true;
    }
};

// Copies the whole record, so the stream handed out does not depend on the record staying open.
// Null covers a missing database, a failed open, an unknown size, a failed seek and a short read.
Zo::IO::IStream* ReadFromDatabases(uint32_t databaseId, const Zo::ResourceKey& key)
{
    IDatabase* database = nullptr;
    if (databaseId != 0) {
        database = GetAppDatabase(databaseId);
    } else if (ResourceManager* resources = GetResourceManager()) {
        database = resources->FindDatabase(key);
    }
    IDatabaseRecord* record = nullptr;
    if (database == nullptr || !database->OpenRecord(key, &record, 1, 3, true, nullptr) || record == nullptr) {
        return nullptr;
    }
    Zo::IO::IStream* source = record->GetStream();
    Zo::IO::MemoryStream* copy = nullptr;
    const uint32_t size = source != nullptr ? source->GetSize() : Zo::IO::kSizeTypeError;
    if (size != Zo::IO::kSizeTypeError && source->SetPosition(0)) {
        std::vector<char> bytes(size);
        // A record of 0 bytes skips the read and gives an empty stream, not null. Getting 90 of
        // 100 bytes gives null.
        if (size == 0 || source->Read(bytes.data(), size) == size) {
            copy = new Zo::IO::MemoryStream(bytes.data(), size, false);
            copy->AddRef();
        }
    }
    // Reached after success and failure alike once the record is open; it must come after the last
    // use of the record's stream.
    record->Close();
    record->Release();
    return copy;
}

SeedvaultResourceReader& Reader()
{
    static SeedvaultResourceReader reader = &ReadFromDatabases;
    return reader;
}

} // namespace

uint32_t SeedvaultUrl::RegisterEndpoints()
{
    uint32_t count = 0;
    for (const Endpoint& endpoint : kEndpoints) {
        // The host comes first: without one, the path is not added and the id is not counted. With
        // hosts for three of the ten ids, and both calls succeeding, the result is 3.
        if (SetWebHostFromProperty(endpoint.mId, nullptr) && AddWebPageURL(endpoint.mId, endpoint.mId, endpoint.mPath)) {
            ++count;
        }
    }
    return count;
}

std::string SeedvaultUrl::Get(uint32_t id)
{
    std::string url;
    GetWebURL(id, url);
    return url;
}

IHTTPResponseHeadHook* GetSeedvaultResponseHook()
{
    static cResponseHook hook;
    return &hook;
}

bool IsHttpsRequest(HTTPRequest& request)
{
    return URIParser::GetKind(request.GetURL()) == URIParser::kKindHTTPS;
}

Zo::IO::IStream* ReadSeedvaultResource(uint32_t databaseId, const Zo::ResourceKey& key)
{
    return Reader()(databaseId, key);
}

SeedvaultResourceReader SetSeedvaultResourceReader(SeedvaultResourceReader reader)
{
    SeedvaultResourceReader previous = Reader();
    // Null puts the database reader back, so the stored pointer is never null and
    // ReadSeedvaultResource can call it unchecked.
    Reader() = reader != nullptr ? reader : &ReadFromDatabases;
    return previous;
}
