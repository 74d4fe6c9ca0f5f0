#pragma once
// cAssetMetadata: the metadata record beside every creation's model (resource type 0x030BDEE3,
// same instance and group as the model): who made it, what it is called, where it came from,
// its server ids, the feeds that delivered it and its tags. Stored by cAssetMetadataFactory
// (format version 13). Counted atomically (records travel to job threads); the last Release
// deletes it.

#include "sharing/IAssetMetadata.h"

#include "Core/AxlKernel/time/DateTime.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t kMetadataNameLimit = 256;         // units; a stored name stays below
inline constexpr uint32_t kMetadataDescriptionLimit = 4096; // units; a stored description stays below
inline constexpr uint64_t kOwnAuthorId = 0xFFFFFFFFFFFFFFFEull;

// A feed entry as the metadata takes it: the entry's id text (an asset tag identifier), its
// updated time, its author, title, summary and categories.
struct cAssetFeedEntry
{
    std::string mId;
    DateTime mUpdated;
    std::u16string mAuthorName;
    uint64_t mAuthorId = kOwnAuthorId;
    std::u16string mTitle;
    std::u16string mSummary;
    std::vector<std::u16string> mCategories;
};

// What a thumbnail import knows of a creation: the new local model key, the ids, the times and
// texts of the picture's creation header, the feed id that marks imported content.
struct cAssetImportDescription
{
    Zo::ResourceKey mModelKey;
    uint64_t mAssetId = kNoAssetId;
    uint64_t mAncestorAssetId = kNoAssetId;
    DateTime mCreated;
    std::u16string mAuthorName;
    uint64_t mAuthorId = kOwnAuthorId;
    std::u16string mName;
    std::u16string mDescription;
    std::u16string mTagsText; // tags joined by ", "
    std::string mFeedId;
};

class cAssetMetadata final : public Zo::tCounted<IAssetMetadata>
{
public:
    cAssetMetadata() = default;
    cAssetMetadata(const cAssetMetadata&) = delete;
    cAssetMetadata& operator=(const cAssetMetadata&) = delete;

    // The record for its own id (0x030BDEE3), the resource base id and IRefCount's; null else.
    void* Cast(uint32_t id);

    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }
    const char16_t* GetName() const override { return mName.c_str(); }
    const char16_t* GetDescription() const override { return mDescription.c_str(); }

    // A new creation of the model: the record key (the model's instance and group), now as its
    // created and modified time, "Unknown Author", the texts clipped, the tags from the text
    // when one is given, the parent key, no parent asset id and no feeds. The asset id is the
    // reserved one when given, else none.
    bool InitNewCreation(const Zo::ResourceKey& modelKey, const std::u16string& name,
                         const std::u16string& description, const char16_t* tags, const Zo::ResourceKey& parentKey,
                         uint64_t reservedAssetId = kNoAssetId);
    // The texts clipped; the tags replaced when a text is given; the author name when given;
    // the author id only when either word is not zero.
    void SetTexts(const std::u16string& name, const std::u16string& description, const char16_t* tags,
                  const char16_t* authorName, uint32_t authorIdLow, uint32_t authorIdHigh);
    // The record of a creation a feed delivered, under the model key: false (nothing changed)
    // when the entry's id is no asset id. Created is the entry's updated time, modified now;
    // own creation when the author id is the own mark; the feed id is kept when not empty.
    bool InitFromFeedEntry(const Zo::ResourceKey& modelKey, const cAssetFeedEntry& entry, const std::string& feedId);
    // Another delivery of the same asset: false unless the entry's asset id is this record's.
    // A new feed id is appended (modified becomes now); an entry updated after the creation
    // time replaces name, description (clipped) and tags. True when anything changed.
    bool MergeFeedEntry(const cAssetFeedEntry& entry, const std::string& feedId);
    // The record of an imported creation: the header's author and times (modified now), not
    // the player's own, the texts clipped, the tags from the header's text, the one feed id.
    bool InitFromImport(const cAssetImportDescription& import);
    // Appends the pieces of the text between commas, trimmed of spaces and tabs and lower-cased,
    // leaving out empty ones.
    void SetTags(const std::u16string& text);
    // Appends the tags joined by ","; true when there are none.
    bool GetTagsText(std::u16string& out) const;

    Zo::ResourceKey mKey;
    uint64_t mAssetId = kNoAssetId;
    Zo::ResourceKey mModelKey{0, 0, 0};
    Zo::ResourceKey mParentKey{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    uint64_t mParentAssetId = kNoAssetId;
    uint32_t mRecordValue = 0;
    DateTime mCreated;
    DateTime mModified;
    std::u16string mAuthorName;
    uint64_t mAuthorId = kOwnAuthorId;
    int32_t mTextSource = -1; // -1 inline texts, 1 from a string table
    bool mbIsOwnCreation = true;
    std::u16string mName;
    std::u16string mDescription;
    std::vector<std::string> mFeedIds;
    std::vector<std::u16string> mTags;

private:
    ~cAssetMetadata() override = default;
};
