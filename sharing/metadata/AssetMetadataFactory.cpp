/*
 * Turns asset metadata records into their binary form and back, and plugs both directions into the
 * resource system. The factory methods check the type, record and object, then pass the record's
 * stream to WriteAssetMetadata or ReadAssetMetadata. Writing produces only the current layout,
 * while reading follows the stored version number to decide which fields are present. Fields carry
 * no names or tags in the stream, so the write order and the read order must change together, and
 * a new field needs a version test in the reader.
 */
#include "sharing/metadata/AssetMetadataFactory.h"

#include "sharing/metadata/AssetMetadata.h"

#include "app/kernel/LocalizedAssetString.h"
#include "app/resources/IDatabase.h"

#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/io/IStream.h"

#include <cstring>
#include <vector>

namespace {

using namespace Zo::IO;

constexpr int32_t kBig = kEndianBig;
// Used in three roles: a string id that is absent, the marker for texts from a string table, and
// the written form of a true own-creation flag.
constexpr uint32_t kNone = 0xFFFFFFFFu;

bool WriteU32(IStream* s, uint32_t v) { return WriteUint32(s, v, kBig); }
bool WriteU64(IStream* s, uint64_t v) { return WriteUint64(s, v, kBig); }

// The count is big-endian but each unit goes low byte first, whatever the machine's own order:
// u"A" is written as 00 00 00 01 41 00. An empty text is just its zero count.
bool WriteWide(IStream* s, const std::u16string& text)
{
    std::vector<uint8_t> bytes(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i)
    {
        bytes[2 * i] = uint8_t(text[i] & 0xFF);
        bytes[2 * i + 1] = uint8_t(text[i] >> 8);
    }
    return WriteU32(s, uint32_t(text.size())) &&
           (bytes.empty() || WriteBytes(s, bytes.data(), uint32_t(bytes.size())));
}

bool WriteNarrow(IStream* s, const std::string& text)
{
    return WriteU32(s, uint32_t(text.size())) && (text.empty() || WriteBytes(s, text.data(), uint32_t(text.size())));
}

// The stored order is type, group, instance, which differs from the instance, type, group order
// used to initialise a ResourceKey. Reader::Key must match it.
bool WriteKey(IStream* s, const Zo::ResourceKey& key)
{
    return WriteU32(s, key.mType) && WriteU32(s, key.mGroup) && WriteU32(s, key.mInstance);
}

// Reading: every count is checked against the bytes left before anything is sized by it.
struct Reader
{
    IStream* mStream;
    bool U32(uint32_t& v) { return ReadUint32(mStream, v, kBig); }
    bool U64(uint64_t& v) { return ReadUint64(mStream, v, kBig); }
    // Takes 64 bits so that a count times its entry size cannot wrap: 0x80000000 units of two
    // bytes are 0x100000000 bytes, which 32 bits would turn into 0 and let pass.
    bool Fits(uint64_t bytes)
    {
        uint32_t left = 0;
        return GetBytesLeft(mStream, left) && bytes <= left;
    }
    bool Key(Zo::ResourceKey& key) { return U32(key.mType) && U32(key.mGroup) && U32(key.mInstance); }
    // The bound is exclusive, so 256 admits at most 255 units. The output is assigned only after
    // all bytes were read, and a failure leaves it unchanged.
    bool Wide(std::u16string& out, uint32_t bound)
    {
        uint32_t count = 0;
        if (!U32(count) || count >= bound || !Fits(uint64_t(count) * 2))
            return false;
        std::vector<uint8_t> bytes(size_t(count) * 2);
        if (count && !ReadBytes(mStream, bytes.data(), uint32_t(bytes.size())))
            return false;
        out.assign(count, u'\0');
        for (uint32_t i = 0; i < count; ++i)
            out[i] = char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        return true;
    }
    bool Narrow(std::string& out)
    {
        uint32_t count = 0;
        if (!U32(count) || !Fits(count))
            return false;
        out.assign(count, '\0');
        return count == 0 || ReadBytes(mStream, out.data(), count);
    }
    // A count of entries of at least minBytes each.
    bool Count(uint32_t& count, uint32_t minBytes) { return U32(count) && Fits(uint64_t(count) * minBytes); }
};

// A lookup that succeeds without any text gives an empty string; only a failing Set makes this
// false.
bool LookUp(uint32_t table, uint32_t id, const char16_t* literal, std::u16string& out)
{
    cLocalizedAssetString text;
    if (!text.Set(table, id, literal))
        return false;
    const char16_t* found = text.GetText();
    out = found ? found : u"";
    return true;
}

} // namespace

bool WriteAssetMetadata(IStream* s, const cAssetMetadata& m, const AssetMetadataTextReference* reference)
{
    if (!s)
        return false;
    // The && chain and the ok flag stop at the first failed write. What was written before it
    // stays in the stream, so a false result can leave a partial record behind.
    bool ok = WriteU32(s, kAssetMetadataVersion) && WriteU64(s, m.mAssetId) && WriteKey(s, m.mModelKey) &&
              WriteKey(s, m.mParentKey) && WriteU64(s, m.mParentAssetId) && WriteU32(s, m.mRecordValue) &&
              WriteInt64(s, m.mCreated.GetSeconds(), kBig) && WriteInt64(s, m.mModified.GetSeconds(), kBig);
    // The limits match the bounds the reader applies, because a name of 256 units could be written
    // but never read back. With a reference the record's own texts and author id are not stored,
    // so their lengths do not matter.
    if (ok && !reference)
        ok = m.mName.size() < kMetadataNameLimit && m.mDescription.size() < kMetadataDescriptionLimit &&
             WriteU32(s, 0) && WriteU64(s, m.mAuthorId) && WriteWide(s, m.mAuthorName) && WriteWide(s, m.mName) &&
             WriteWide(s, m.mDescription);
    else if (ok)
        ok = WriteU32(s, kNone) && WriteU32(s, reference->mTable) && WriteU32(s, reference->mAuthor) &&
             WriteU32(s, reference->mName) && WriteU32(s, reference->mDescription);
    ok = ok && WriteU32(s, uint32_t(m.mFeedIds.size()));
    for (size_t i = 0; ok && i < m.mFeedIds.size(); ++i)
        ok = WriteNarrow(s, m.mFeedIds[i]);
    ok = ok && WriteU32(s, uint32_t(m.mTags.size()));
    for (size_t i = 0; ok && i < m.mTags.size(); ++i)
        ok = WriteWide(s, m.mTags[i]);
    // The reader takes any value other than zero as true.
    return ok && WriteU32(s, m.mbIsOwnCreation ? kNone : 0);
}

// Fields that an older version lacks mostly keep the value the object already has, so a fresh
// cAssetMetadata supplies the defaults, such as kNoAssetId for the parent asset id before version
// 10.
bool ReadAssetMetadata(IStream* s, cAssetMetadata& m)
{
    if (!s)
        return false;
    Reader r{s};
    uint32_t version = 0;
    if (!r.U32(version) || !r.U64(m.mAssetId) || !r.Key(m.mModelKey) || !r.Key(m.mParentKey))
        return false;
    if (version >= 10 && !r.U64(m.mParentAssetId))
        return false;
    if (version >= 12 && !r.U32(m.mRecordValue))
        return false;
    uint64_t created = 0, modified = 0;
    if (!r.U64(created))
        return false;
    // Before version 9 there is no modified time, and the created time stands in for it.
    modified = created;
    if (version >= 9 && !r.U64(modified))
        return false;
    m.mCreated.SetSeconds(int64_t(created));
    m.mModified.SetSeconds(int64_t(modified));
    uint32_t marker = 0;
    if (!r.U32(marker))
        return false;
    if (marker == 0)
    {
        if (!r.U64(m.mAuthorId) || !r.Wide(m.mAuthorName, kMetadataNameLimit) || !r.Wide(m.mName, kMetadataNameLimit) ||
            !r.Wide(m.mDescription, kMetadataDescriptionLimit))
            return false;
        m.mTextSource = -1;
    }
    else
    {
        uint32_t table = 0, author = 0, name = 0, description = 0;
        if (!r.U32(table) || !r.U32(author) || !r.U32(name) || !r.U32(description))
            return false;
        // Author and name are required, so a missing id fails the whole read. A missing
        // description is allowed and leaves mDescription as it was.
        if (author == kNone || !LookUp(table, author, u"Error Author", m.mAuthorName))
            return false;
        m.mTextSource = 1;
        // The table form stores no author id. All bits set differs from kOwnAuthorId, which ends
        // in FE, so the record does not pass for the player's own by its author.
        m.mAuthorId = ~uint64_t(0);
        // This is the final value only before version 8; later versions overwrite it with the
        // stored flag.
        m.mbIsOwnCreation = false;
        if (name == kNone || !LookUp(table, name, u"Error Name", m.mName))
            return false;
        if (description != kNone && !LookUp(table, description, u"", m.mDescription))
            return false;
    }
    m.mFeedIds.clear();
    // Version 1 holds exactly one feed id; from version 2 a count of them comes first.
    uint32_t feeds = version == 1 ? 1 : 0;
    // Each feed id takes at least the four bytes of its own count, so with 100 bytes left a count
    // above 25 is refused before the loop starts.
    if (version >= 2 && !r.Count(feeds, 4))
        return false;
    for (uint32_t i = 0; i < feeds; ++i)
    {
        std::string feed;
        if (!r.Narrow(feed))
            return false;
        m.mFeedIds.push_back(std::move(feed));
    }
    uint32_t tags = 0;
    if (!r.Count(tags, 4))
        return false;
    m.mTags.clear();
    for (uint32_t i = 0; i < tags; ++i)
    {
        std::u16string tag;
        // A tag has no bound of its own beyond the data that holds it.
        if (!r.Wide(tag, 0xFFFFFFFFu))
            return false;
        m.mTags.push_back(std::move(tag));
    }
    // These versions end after the tags and hold no flag. For inline texts it is derived from the
    // author id; for table texts it stays false as set above.
    if (version < 8)
    {
        if (marker == 0)
            m.mbIsOwnCreation = m.mAuthorId == kOwnAuthorId;
        return true;
    }
    uint32_t flag = 0;
    if (!r.U32(flag))
        return false;
    m.mbIsOwnCreation = flag != 0;
    if (version < 13)
    {
        // The words are read and dropped, which leaves the stream at the end of the record. A list
        // cut short still fails the read.
        uint32_t skipped = 0;
        if (!r.Count(skipped, 4))
            return false;
        for (uint32_t i = 0; i < skipped; ++i)
        {
            uint32_t word = 0;
            if (!r.U32(word))
                return false;
        }
    }
    return true;
}

bool cAssetMetadataFactory::CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                                           uint32_t requestedType)
{
    if (!object)
        return false;
    *object = nullptr;
    auto* made = new cAssetMetadata;
    // This reference becomes the caller's on success. On failure the Release below drops it, which
    // deletes the half-read object, and the caller's pointer stays null.
    made->AddRef();
    if (record)
        made->SetResourceKey(record->GetKey());
    // A null record is turned down here by ReadResource, so no empty object is ever returned.
    if (!ReadResource(record, made, parameters, requestedType))
    {
        made->Release();
        return false;
    }
    *object = made;
    return true;
}

bool cAssetMetadataFactory::ReadResource(IDatabaseRecord* record, IResourceObject* object, void*,
                                         uint32_t requestedType)
{
    // The cast gives null for a null object as well as for one of another class, so one test
    // covers both. When the read itself fails, the object keeps the fields read so far, and a
    // caller that passed its own object must not take it as unchanged.
    auto* metadata = dynamic_cast<cAssetMetadata*>(object);
    if (requestedType != kAssetMetadataType || !record || !metadata)
        return false;
    return ReadAssetMetadata(record->GetStream(), *metadata);
}

bool cAssetMetadataFactory::WriteResource(IResourceObject* object, IDatabaseRecord* record, void* parameters,
                                          uint32_t type)
{
    auto* metadata = dynamic_cast<cAssetMetadata*>(object);
    if (type != kAssetMetadataType || !record || !metadata)
        return false;
    // The untyped pointer is cast without a check, so callers must pass an
    // AssetMetadataTextReference or null and nothing else.
    return WriteAssetMetadata(record->GetStream(), *metadata, static_cast<const AssetMetadataTextReference*>(parameters));
}

uint32_t cAssetMetadataFactory::GetTypeIds(uint32_t* types, uint32_t capacity)
{
    // The count is returned even when nothing is stored, so a caller may pass null to learn how
    // much room is needed.
    if (types && capacity)
        types[0] = kAssetMetadataType;
    return 1;
}
