/*
 * Fills and updates the metadata record of a creation from three sources: a new local creation, a
 * feed entry or an import. Each Init method derives the record key from the model key by swapping
 * in the metadata type, then sets times, author, texts and tags. Tag text from all three goes
 * through SetTags, which only appends, so callers clear mTags first when they mean to replace.
 * MergeFeedEntry expects a record that already has its asset id, since it matches deliveries by
 * that id.
 */
#include "sharing/metadata/AssetMetadata.h"

#include "sharing/feeds/ContentTagId.h"

#include "Core/AxlKernel/text/CString.h"

#include <algorithm>

namespace {

constexpr uint32_t kResourceBaseId = 0x02269ED1u;
constexpr uint32_t kRefCountId = 0xEE3F516Eu;

// The result is always shorter than the limit, as WriteAssetMetadata demands of names and
// descriptions: with limit 256, a text of 255 units is kept whole and one of 256 is cut to 255.
std::u16string Clip(const std::u16string& text, uint32_t limit)
{
    return text.size() < limit ? text : text.substr(0, limit - 1);
}

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

void* cAssetMetadata::Cast(uint32_t id)
{
    if (id == kAssetMetadataType || id == kResourceBaseId || id == kRefCountId)
        return this;
    return nullptr;
}

bool cAssetMetadata::InitNewCreation(const Zo::ResourceKey& modelKey, const std::u16string& name,
                                     const std::u16string& description, const char16_t* tags,
                                     const Zo::ResourceKey& parentKey, uint64_t reservedAssetId)
{
    mModelKey = modelKey;
    mKey = {modelKey.mInstance, kAssetMetadataType, modelKey.mGroup};
    mCreated.SetToNow(DateTime::kTimeKindUTC);
    mModified = mCreated;
    mAuthorName = u"Unknown Author";
    mAuthorId = 0x00000000FFFFFFFFull;
    mTextSource = -1;
    mbIsOwnCreation = true;
    // The null author and zero id words make SetTexts leave the author fields set above alone.
    // Null tags likewise leave mTags as it is.
    SetTexts(name, description, tags, nullptr, 0, 0);
    mParentKey = parentKey;
    mParentAssetId = kNoAssetId;
    mAssetId = reservedAssetId;
    mFeedIds.clear();
    return true;
}

void cAssetMetadata::SetTexts(const std::u16string& name, const std::u16string& description, const char16_t* tags,
                              const char16_t* authorName, uint32_t authorIdLow, uint32_t authorIdHigh)
{
    mName = Clip(name, kMetadataNameLimit);
    mDescription = Clip(description, kMetadataDescriptionLimit);
    // Null keeps the present tags, while an empty text clears them.
    if (tags)
    {
        mTags.clear();
        SetTags(tags);
    }
    if (authorName)
        mAuthorName = Clip(authorName, kMetadataNameLimit);
    // The two words form one 64-bit id: high 1 and low 2 give 0x0000000100000002.
    if (authorIdLow || authorIdHigh)
        mAuthorId = (uint64_t(authorIdHigh) << 32) | authorIdLow;
}

void cAssetMetadata::SetTags(const std::u16string& text)
{
    size_t start = 0;
    // The bound is inclusive so that the piece after the last comma is handled too; start then
    // becomes size + 1 and ends the loop. The text " Red, ,Big" yields "red" and "big", the blank
    // middle piece being dropped. Repeated tags are not merged.
    while (start <= text.size())
    {
        size_t end = text.find(u',', start);
        if (end == std::u16string::npos)
            end = text.size();
        size_t first = start, last = end;
        while (first < last && IsBlank(text[first]))
            ++first;
        while (last > first && IsBlank(text[last - 1]))
            --last;
        if (last > first)
        {
            std::u16string tag = text.substr(first, last - first);
            for (char16_t& c : tag)
                c = Zo::StdC::ToLowerAscii(c);
            mTags.push_back(std::move(tag));
        }
        start = end + 1;
    }
}

bool cAssetMetadata::GetTagsText(std::u16string& out) const
{
    for (size_t i = 0; i < mTags.size(); ++i)
    {
        // Text already in out is kept, and the comma goes only between tags. Tags made by SetTags
        // hold no comma, so passing the joined text back to it gives the same list.
        if (i)
            out += u',';
        out += mTags[i];
    }
    return mTags.empty();
}

namespace {

void ReplaceTags(cAssetMetadata& m, const std::vector<std::u16string>& categories)
{
    m.mTags.clear();
    for (const std::u16string& category : categories)
    {
        std::u16string piece = category;
        // A comma inside a category would make SetTags split it, so "a,b" becomes the single tag
        // "a b".
        std::replace(piece.begin(), piece.end(), u',', u' ');
        m.SetTags(piece);
    }
}

} // namespace

bool cAssetMetadata::InitFromFeedEntry(const Zo::ResourceKey& modelKey, const cAssetFeedEntry& entry,
                                       const std::string& feedId)
{
    // The id is parsed before any field is assigned, so a rejected entry leaves the record
    // untouched.
    const uint64_t assetId = ParseAssetTagId(entry.mId.c_str());
    if (assetId == 0 || assetId == kInvalidAssetTagId)
        return false;
    mAssetId = assetId;
    mModelKey = modelKey;
    mKey = {modelKey.mInstance, kAssetMetadataType, modelKey.mGroup};
    mCreated = entry.mUpdated;
    mModified.SetToNow(DateTime::kTimeKindUTC);
    mAuthorName = entry.mAuthorName;
    mAuthorId = entry.mAuthorId;
    // cAssetFeedEntry starts out with kOwnAuthorId, so an entry whose author id was never set
    // counts as the player's own.
    mbIsOwnCreation = entry.mAuthorId == kOwnAuthorId;
    mTextSource = -1;
    mName = entry.mTitle;
    mDescription = entry.mSummary;
    // The list is not cleared first; an id already in it is not added twice.
    if (!feedId.empty() && std::find(mFeedIds.begin(), mFeedIds.end(), feedId) == mFeedIds.end())
        mFeedIds.push_back(feedId);
    ReplaceTags(*this, entry.mCategories);
    return true;
}

bool cAssetMetadata::MergeFeedEntry(const cAssetFeedEntry& entry, const std::string& feedId)
{
    if (ParseAssetTagId(entry.mId.c_str()) != mAssetId)
        return false;
    bool changed = false;
    if (!feedId.empty() && std::find(mFeedIds.begin(), mFeedIds.end(), feedId) == mFeedIds.end())
    {
        mFeedIds.push_back(feedId);
        mModified.SetToNow(DateTime::kTimeKindUTC);
        changed = true;
    }
    // InitFromFeedEntry stored the entry's updated time as mCreated, so the same entry arriving
    // again compares equal and leaves the texts alone.
    if (entry.mUpdated.GetSeconds() > mCreated.GetSeconds())
    {
        mName = Clip(entry.mTitle, kMetadataNameLimit);
        mDescription = Clip(entry.mSummary, kMetadataDescriptionLimit);
        ReplaceTags(*this, entry.mCategories);
        changed = true;
    }
    return changed;
}

bool cAssetMetadata::InitFromImport(const cAssetImportDescription& import)
{
    mModelKey = import.mModelKey;
    mKey = {import.mModelKey.mInstance, kAssetMetadataType, import.mModelKey.mGroup};
    mAssetId = import.mAssetId;
    mCreated = import.mCreated;
    mModified.SetToNow(DateTime::kTimeKindUTC);
    mAuthorName = Clip(import.mAuthorName, kMetadataNameLimit);
    mAuthorId = import.mAuthorId;
    mTextSource = -1;
    // Set without looking at the author id, so even an import carrying kOwnAuthorId is not marked
    // as the player's own.
    mbIsOwnCreation = false;
    mName = Clip(import.mName, kMetadataNameLimit);
    mDescription = Clip(import.mDescription, kMetadataDescriptionLimit);
    mTags.clear();
    SetTags(import.mTagsText);
    // Replaces whatever list was there with exactly one id, even an empty one.
    mFeedIds.assign(1, import.mFeedId);
    mParentAssetId = import.mAncestorAssetId;
    return true;
}
