/*
 * Takes a creation out of a picture, and writes one into the server content database. The reader's
 * stream is consumed strictly in order: the header first, then everything left as the model
 * record. LoadCreationFromThumbnail has a factory build the model straight from those bytes, while
 * StoreCreation writes them and loads the model back by its key. Only when that works do the
 * metadata and, last, the picture follow.
 */
#include "sharing/assets/CreationFromThumbnail.h"

#include "sharing/assets/CreationPayload.h"
#include "sharing/metadata/AssetMetadata.h"

#include "editor/model/LocalCatalogHooks.h"

#include "app/resources/AppDatabases.h"
#include "app/resources/IDatabase.h"
#include "app/resources/IResourceFactory.h"
#include "app/resources/ResourceManager.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <atomic>

namespace {

// The type of the picture's record, which shares instance and group with the model's key.
constexpr uint32_t kPngType = 0x2F7D0004u;

// A model record held in memory, as a factory reads one.
class cHeldRecord final : public IDatabaseRecord
{
public:
    cHeldRecord(const Zo::ResourceKey& key, const std::vector<uint8_t>& bytes)
        : mKey(key), mStream(new Zo::IO::MemoryStream(const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()), true, false))
    {
        mStream->AddRef();
    }
    ~cHeldRecord() override { mStream->Release(); }
    cHeldRecord(const cHeldRecord&) = delete;
    cHeldRecord& operator=(const cHeldRecord&) = delete;
    int32_t AddRef() override { return ++mCount; }
    // The count never deletes anything, so balanced AddRef and Release calls of a factory are
    // harmless. A factory must not keep the record, though: it is gone when
    // LoadCreationFromThumbnail returns.
    int32_t Release() override { return --mCount; } // lives on its caller's stack
    int32_t GetRefCount() override { return mCount; }
    const Zo::ResourceKey& GetKey() override { return mKey; }
    void SetKey(const Zo::ResourceKey& key) override { mKey = key; }
    Zo::IO::IStream* GetStream() override { return mStream; }
    IDatabase* GetDatabase() override { return nullptr; }
    // Rewinds, so that a second read starts at the first byte again.
    bool Reopen() override { return mStream->SetPosition(0); }
    bool Close() override { return true; }
    void Detach() override {}

private:
    Zo::ResourceKey mKey;
    Zo::IO::MemoryStream* mStream;
    std::atomic<int32_t> mCount{1};
};

} // namespace

bool WriteAssetRecord(IDatabase* database, const Zo::ResourceKey& key, const void* data, size_t size)
{
    IDatabaseRecord* record = nullptr;
    if (database == nullptr || !database->OpenRecord(key, &record, 2, 2, true, nullptr) || record == nullptr)
        return false;
    Zo::IO::IStream* stream = record->GetStream();
    // Zero bytes count as written without a call of Write; the record is then just opened and
    // closed.
    const bool written = stream != nullptr && (size == 0 || stream->Write(data, uint32_t(size)));
    // Kept apart from the return expression, where && would skip the Close after a failed write.
    const bool closed = record->Close();
    record->Release();
    return written && closed;
}

// Appends to model without clearing it, so callers pass an empty vector. On false the bytes read
// so far remain in it.
bool ReadCreationModelRecord(Zo::IO::IStream* stream, std::vector<uint8_t>& model)
{
    if (stream == nullptr)
        return false;
    for (;;) {
        uint8_t chunk[16384];
        const uint32_t got = stream->Read(chunk, sizeof(chunk));
        if (got == 0)
            return true;
        // An error value from Read exceeds the chunk and fails here, unlike in StoreCreatureCard's
        // loop, where it merely ends the reading. The bound is inclusive: 2048 full chunks make
        // exactly 32 MiB and pass, one byte more fails.
        if (got > sizeof(chunk) || model.size() + got > kMaxCreationModelRecord)
            return false;
        model.insert(model.end(), chunk, chunk + got);
    }
}

bool ReadCreationFromThumbnail(Zo::IO::IStream* image, cCreationHeader& header, cImagePayload& payload,
                               std::vector<uint8_t>& modelRecord)
{
    cCreationReader reader;
    // The order of the && chain matters: Open supplies the stream, and reading the header moves it
    // to the first byte of the model record.
    return reader.Open(payload, image) && ReadCreationHeader(header, reader.Stream()) &&
           ReadCreationModelRecord(reader.Stream(), modelRecord);
}

bool LoadCreationFromThumbnail(Zo::IO::IStream* image, uint32_t instance, IResourceObject** model,
                               cCreationHeader& header, cImagePayload& payload, std::vector<uint8_t>* modelRecord)
{
    // Past this check the caller's pointer is nulled at once, so a later false leaves null in it.
    if (model == nullptr)
        return false;
    *model = nullptr;
    std::vector<uint8_t> record;
    if (!ReadCreationFromThumbnail(image, header, payload, record))
        return false;
    ResourceManager* resources = ResourceManager::Get();
    IResourceFactory* factory = resources != nullptr ? resources->FindFactory(header.mModelType, header.mModelType) : nullptr;
    if (factory == nullptr)
        return false;
    // The instance is the caller's; the one in the header is not used, only its type and group.
    cHeldRecord held({instance, header.mModelType, header.mModelGroup}, record);
    IResourceObject* made = nullptr;
    if (!factory->CreateResource(&held, &made, nullptr, header.mModelType) || made == nullptr)
        return false;
    *model = made;
    // Moved only after the factory has run, because held's stream was made over this vector's
    // bytes.
    if (modelRecord != nullptr)
        *modelRecord = std::move(record);
    return true;
}

bool StoreCreation(const std::vector<uint8_t>& picture, const cCreationHeader& header,
                   const std::vector<uint8_t>& model, const Zo::ResourceKey& key, const cStoredCreation& stored)
{
    IDatabase* server = GetAppDatabase(kServerContentDatabase);
    ResourceManager* resources = ResourceManager::Get();
    if (server == nullptr || resources == nullptr)
        return false;
    // The model record as its factory wrote it; the factory must read it back.
    if (!WriteAssetRecord(server, key, model.data(), model.size()))
        return false;
    IResourceObject* object = nullptr;
    // Proves that the record can be loaded under its key. The object itself is not needed and its
    // reference is dropped right after; if loading fails, the record just written is deleted.
    if (!resources->GetResource(key, &object) || object == nullptr) {
        server->DeleteRecord(key);
        return false;
    }
    object->Release();
    // Filled from the header except for the key, the feed id and, when given, the asset id: a card
    // stored for asset 42 is recorded as 42 even if its header says 7. Only kNoAssetId lets the
    // header's id through.
    cAssetImportDescription import;
    import.mModelKey = key;
    import.mAssetId = stored.mAssetId != kNoAssetId ? stored.mAssetId : header.mAssetId;
    import.mAncestorAssetId = header.mAncestorAssetId;
    import.mCreated.SetSeconds(header.mCreated);
    import.mAuthorName = header.mAuthorName;
    import.mAuthorId = header.mAuthorId;
    import.mName = header.mName;
    import.mDescription = header.mDescription;
    import.mTagsText = header.mTagsText;
    import.mFeedId = stored.mFeedId;
    auto* metadata = new cAssetMetadata;
    metadata->AddRef();
    metadata->InitFromImport(import);
    // Set after InitFromImport, so that nothing done there can replace it; the import description
    // is given no such value.
    metadata->mRecordValue = stored.mRecordValue;
    const Zo::ResourceKey metadataKey = metadata->GetResourceKey();
    const bool saved = resources->SaveResource(metadata, nullptr, server, nullptr, &metadataKey);
    metadata->Release();
    // The && leaves the picture unwritten when the metadata could not be saved.
    return saved && WriteAssetRecord(server, {key.mInstance, kPngType, key.mGroup}, picture.data(), picture.size());
}
