/*
 * Converts between the stored big-endian atlas and an in-memory table keyed by image, and keeps
 * one table for the whole program. LoadImageAtlas finds the record, copies its bytes out, closes
 * it and only then parses. Reading adds to what the table holds, so a fresh start needs
 * ClearImageAtlas first.
 */
#include "ui/windows/render/UIImageAtlas.h"

#include "app/kernel/AppServiceTables.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"

#include "Core/AxlKernel/io/ByteOrder.h"
#include "Core/AxlKernel/io/IStream.h"

#include <cstring>
#include <vector>

namespace OV::UI {

namespace {

// The version word plus 1,048,576 records of 48 bytes.
constexpr uint32_t kImageAtlasMaxBytes = 4 + 48u * 1024u * 1024u;

float LoadBigFloat(const uint8_t* p)
{
    // The word is put in native byte order first and its bits are then copied, so 0x3F800000
    // becomes 1.0 without a numeric conversion.
    const uint32_t word = Zo::IO::LoadBig32(p);
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

} // namespace

size_t UIImageAtlas::Read(const uint8_t* bytes, size_t size)
{
    if (!bytes || size < 4 || Zo::IO::LoadBig32(bytes) != kImageAtlasVersion)
        return 0;
    size_t added = 0;
    // The offset never passes the size, so the unsigned subtraction cannot wrap. With 104 bytes,
    // records are read at 4 and 52, and the last 4 bytes are ignored.
    for (size_t at = 4; size - at >= kImageAtlasRecordBytes; at += kImageAtlasRecordBytes) {
        const uint8_t* r = bytes + at;
        UIImageAtlasEntry entry;
        // Keys are built as instance, type, group but stored as type, group, instance, hence the
        // offset 8 before 0 and 4.
        entry.mImage = {Zo::IO::LoadBig32(r + 8), Zo::IO::LoadBig32(r), Zo::IO::LoadBig32(r + 4)};
        entry.mTexture = {Zo::IO::LoadBig32(r + 20), Zo::IO::LoadBig32(r + 12), Zo::IO::LoadBig32(r + 16)};
        for (int i = 0; i < 4; ++i)
            entry.mRect[i] = LoadBigFloat(r + 24 + 4 * i);
        entry.mWidth = Zo::IO::LoadBig32(r + 40);
        entry.mHeight = Zo::IO::LoadBig32(r + 44);
        if (Insert(entry))
            ++added;
    }
    return added;
}

const UIImageAtlasEntry* UIImageAtlas::Find(const Zo::ResourceKey& image) const
{
    const auto it = mEntries.find(image);
    // The pointer stays valid while entries are added, since the map does not move its elements,
    // but not past a Clear.
    return it == mEntries.end() ? nullptr : &it->second;
}

bool UIImageAtlas::Insert(const UIImageAtlasEntry& entry)
{
    return mEntries.emplace(entry.mImage, entry).second;
}

std::vector<uint8_t> WriteImageAtlasRecord(const std::vector<UIImageAtlasEntry>& entries)
{
    std::vector<uint8_t> bytes(4 + entries.size() * kImageAtlasRecordBytes);
    Zo::IO::StoreBig32(bytes.data(), kImageAtlasVersion);
    uint8_t* r = bytes.data() + 4;
    for (const UIImageAtlasEntry& e : entries) {
        // This order and the offsets below must mirror those in Read.
        const uint32_t words[6] = {e.mImage.mType,   e.mImage.mGroup,   e.mImage.mInstance,
                                   e.mTexture.mType, e.mTexture.mGroup, e.mTexture.mInstance};
        for (int i = 0; i < 6; ++i)
            Zo::IO::StoreBig32(r + 4 * i, words[i]);
        for (int i = 0; i < 4; ++i) {
            uint32_t word;
            std::memcpy(&word, &e.mRect[i], sizeof word);
            Zo::IO::StoreBig32(r + 24 + 4 * i, word);
        }
        Zo::IO::StoreBig32(r + 40, e.mWidth);
        Zo::IO::StoreBig32(r + 44, e.mHeight);
        r += kImageAtlasRecordBytes;
    }
    return bytes;
}

UIImageAtlas& GetImageAtlas()
{
    static UIImageAtlas atlas;
    return atlas;
}

size_t LoadImageAtlas()
{
    UIImageAtlas& atlas = GetImageAtlas();
    ResourceManager* resources = GetResourceManager();
    IDatabase* database = resources ? resources->FindRecordKey(kImageAtlasRecordKey, nullptr, nullptr) : nullptr;
    IDatabaseRecord* record = nullptr;
    // On failure the table is left as it was, and its present size is returned.
    if (!database || !database->OpenRecord(kImageAtlasRecordKey, &record, 1, 6, true, nullptr) || !record)
        return atlas.Size();
    std::vector<uint8_t> bytes;
    if (Zo::IO::IStream* stream = record->GetStream()) {
        const uint32_t size = stream->GetSize();
        // An atlas of more than a million images is not an atlas.
        if (size != Zo::IO::kSizeTypeError && size <= kImageAtlasMaxBytes) {
            bytes.resize(size);
            const uint32_t read = size ? stream->Read(bytes.data(), size) : 0;
            // A short read is cut to the bytes that arrived and a failed one to none, so Read
            // never parses unfilled zeros as records.
            bytes.resize(read == Zo::IO::kSizeTypeError ? 0 : read);
        }
    }
    record->Close();
    record->Release();
    atlas.Read(bytes.data(), bytes.size());
    return atlas.Size();
}

void ClearImageAtlas()
{
    GetImageAtlas().Clear();
}

} // namespace OV::UI
