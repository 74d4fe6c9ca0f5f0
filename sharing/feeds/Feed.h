#pragma once
// A feed of the content-sharing service as the Atom feed reader fills it: the feed's own
// identifier, texts, time and author, and its entries, each naming one shared asset with the
// addresses of its model and its picture. Authors are shared between the feed and the entries
// that have none of their own.

#include "Core/AxlKernel/time/DateTime.h"
#include "sharing/feeds/ContentTagId.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The content type of an enclosure holding a picture.
inline constexpr uint32_t kFeedPictureType = 0x2F7D0004u;

struct cFeedAuthor
{
    std::u16string mName;
    int64_t mId = 0; // from the uri element
};

struct cFeedEntry
{
    std::string mIdText;
    uint64_t mAssetId = kInvalidAssetTagId;
    std::u16string mTitle;
    DateTime mUpdated{0};
    std::shared_ptr<cFeedAuthor> mAuthor;
    std::string mThumbnailUrl;
    std::string mDataUrl;
    uint32_t mContentType = 0; // a model kind id
    std::u16string mSummary;
    std::vector<std::u16string> mCategories;
};

struct cFeed
{
    std::string mIdText;
    uint32_t mIdHash = 0; // lower-case FNV-1 of mIdText
    std::u16string mTitle;
    std::u16string mSubtitle;
    DateTime mUpdated{0};
    uint32_t mSubCount = 0;
    std::shared_ptr<cFeedAuthor> mAuthor;
    std::string mSelfUrl;
    std::vector<cFeedEntry> mEntries;
};
