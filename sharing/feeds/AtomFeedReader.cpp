/*
 * Fills a cFeed from an Atom document that arrives in blocks, using expat's callbacks instead of a
 * document tree. SetFeed comes first, then Begin, the Write calls and Close. While expat parses,
 * it calls the free functions below, which hand tags and text to the reader set as user data.
 * Start tags create entries and authors and read attributes; end tags store the text gathered in
 * mText. The fields mEntry, mAuthor and mInFeed decide where a value belongs, and mStatus keeps
 * the first failure, which ends the document.
 */
#include "sharing/feeds/AtomFeedReader.h"

#include "sharing/feeds/ContentTagId.h"
#include "sharing/feeds/FeedTimestamp.h"

#include "Core/AxlKernel/io/ExpatMemory.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/NumberText.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "editor/model/files/WideExpat.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace {

enum : uint32_t
{
    kElemFeed,
    kElemEntry,
    kElemAuthor,
    kElemLink,
    kElemCategory,
    kElemTitle,
    kElemSubtitle,
    kElemSubcount,
    kElemName,
    kElemUri,
    kElemId,
    kElemUpdated,
    kElemSummary,
};

// One row of a look-up table. The view does not own its characters; the tables below point it at
// string literals, which live as long as the program.
struct tNamed
{
    std::u16string_view mName;
    uint32_t mValue;
};

// Sorted by name (code unit order) for the binary search.
constexpr tNamed kElements[] = {
    {u"author", kElemAuthor},     {u"category", kElemCategory}, {u"entry", kElemEntry},
    {u"feed", kElemFeed},         {u"id", kElemId},             {u"link", kElemLink},
    {u"name", kElemName},         {u"subcount", kElemSubcount}, {u"subtitle", kElemSubtitle},
    {u"summary", kElemSummary},   {u"title", kElemTitle},       {u"updated", kElemUpdated},
    {u"uri", kElemUri},
};

// Content types of enclosures: the model kinds and the picture.
constexpr tNamed kContentTypes[] = {
    {u"application/x-building+xml", 0x2399BE55u}, {u"application/x-cell+xml", 0x3D97A8E4u},
    {u"application/x-creature+xml", 0x2B978C46u}, {u"application/x-flora+xml", 0x438F6347u},
    {u"application/x-ufo+xml", 0x476A98C7u},      {u"application/x-vehicle+xml", 0x24682294u},
    {u"image/png", kFeedPictureType},             {u"img/png", kFeedPictureType},
};

template <size_t N>
constexpr bool IsSorted(const tNamed (&table)[N])
{
    // The strict comparison also rejects duplicate names, so a look-up has one possible answer.
    for (size_t i = 1; i < N; ++i) {
        if (!(table[i - 1].mName < table[i].mName)) {
            return false;
        }
    }
    return true;
}
static_assert(IsSorted(kElements) && IsSorted(kContentTypes), "the look-up tables are sorted by name");

template <size_t N>
const tNamed* Find(const tNamed (&table)[N], std::u16string_view name)
{
    const tNamed* end = table + N;
    // The search yields the first name not less than the one sought, so equality must still be
    // checked: "icon" lands on "id" and gives null.
    const tNamed* at = std::lower_bound(table, end, name, [](const tNamed& e, std::u16string_view n) { return e.mName < n; });
    return at != end && at->mName == name ? at : nullptr;
}

bool IsTrimmed(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

void Trim(std::u16string& text)
{
    size_t first = 0;
    while (first < text.size() && IsTrimmed(text[first])) {
        ++first;
    }
    size_t last = text.size();
    // Stopping at first keeps the length from going negative: for text that is all white space
    // both indexes meet at the end and the result is empty.
    while (last > first && IsTrimmed(text[last - 1])) {
        --last;
    }
    text = text.substr(first, last - first);
}

// The value of the attribute name, or null.
const char16_t* Attribute(const char16_t** attributes, std::u16string_view name)
{
    // Expat passes names and values in turn, ended by a null name, hence the step of two.
    for (const char16_t** a = attributes; a != nullptr && a[0] != nullptr; a += 2) {
        if (name == a[0]) {
            return a[1];
        }
    }
    return nullptr;
}

void XMLCALL StartElement(void* user, const XML_Char* name, const XML_Char** attributes)
{
    // The casts need XML_Char to be a 16-bit UTF-16 unit, as in a wide build of expat.
    static_cast<cAtomFeedReader*>(user)->OnStart(reinterpret_cast<const char16_t*>(name),
                                                 reinterpret_cast<const char16_t**>(attributes));
}

void XMLCALL EndElement(void* user, const XML_Char* name)
{
    static_cast<cAtomFeedReader*>(user)->OnEnd(reinterpret_cast<const char16_t*>(name));
}

void XMLCALL CharacterData(void* user, const XML_Char* text, int length)
{
    static_cast<cAtomFeedReader*>(user)->OnText(reinterpret_cast<const char16_t*>(text), length);
}

void XMLCALL StartDoctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    static_cast<cAtomFeedReader*>(user)->OnDoctype();
}

} // namespace

cAtomFeedReader::cAtomFeedReader() = default;

cAtomFeedReader::~cAtomFeedReader()
{
    // Close still feeds the parser and can run the handlers, so it must come before the parser is
    // freed.
    if (mActive) {
        Close();
    }
    if (mParser != nullptr) {
        XML_ParserFree(mParser);
    }
}

void cAtomFeedReader::SetFeed(std::shared_ptr<cFeed> feed)
{
    mFeed = std::move(feed);
    // The index and the author belong to the previous feed and must not be applied to the new one.
    mEntry = kNoEntry;
    mAuthor.reset();
    mInFeed = false;
}

void cAtomFeedReader::RegisterHandlers()
{
    XML_SetUserData(mParser, this);
    XML_SetElementHandler(mParser, StartElement, EndElement);
    XML_SetCharacterDataHandler(mParser, CharacterData);
    XML_SetStartDoctypeDeclHandler(mParser, StartDoctype);
}

bool cAtomFeedReader::Begin()
{
    if (mActive || mFeed == nullptr) {
        return false;
    }
    if (mParser == nullptr) {
        const XML_Memory_Handling_Suite memory{&Zo::IO::ExpatMalloc, &Zo::IO::ExpatRealloc, &Zo::IO::ExpatFree};
        mParser = XML_ParserCreate_MM(nullptr, &memory, nullptr);
        if (mParser == nullptr) {
            return false;
        }
        // Resetting a parser clears its handlers and user data, so they are set again after a
        // reset as well as after creation. A parser that has had no input since its last set-up is
        // reused as it is.
        RegisterHandlers();
    } else if (mUsed) {
        XML_ParserReset(mParser, nullptr);
        RegisterHandlers();
    }
    mUsed = false;
    mText.clear();
    mEntry = kNoEntry;
    mAuthor.reset();
    mInFeed = false;
    mActive = true;
    mStatus = 1;
    mBytesWritten = 0;
    mElementCount = 0;
    return true;
}

int32_t cAtomFeedReader::GetState()
{
    if (!mActive) {
        return kStateNotActive;
    }
    // Internally 1 means no failure so far; callers see that as 0.
    return mStatus == 1 ? 0 : mStatus;
}

void cAtomFeedReader::Fail(int32_t state)
{
    // The first cause is kept. Stopping makes XML_Parse return an error of its own, which Write
    // and Close ignore once mStatus is no longer 1.
    if (mStatus == 1) {
        mStatus = state;
    }
    XML_StopParser(mParser, XML_FALSE);
}

bool cAtomFeedReader::Write(const void* data, uint32_t size)
{
    if (!mActive || mFeed == nullptr) {
        return false;
    }
    // Compares with the room left instead of adding, so a huge size cannot wrap around. With a
    // limit of 100 and 90 written, a block of 20 exceeds the remaining 10 and is refused whole.
    if (size > kMaxBytes - std::min(mBytesWritten, kMaxBytes)) {
        mBytesWritten = kMaxBytes;
        if (mStatus == 1) {
            mStatus = kStateTooLarge;
        }
        return false;
    }
    mBytesWritten += size;
    if (mStatus != 1) {
        return false; // a failed document stays failed
    }
    mUsed = true;
    if (XML_Parse(mParser, static_cast<const char*>(data), static_cast<int>(size), XML_FALSE) != XML_STATUS_OK &&
        mStatus == 1) {
        mStatus = static_cast<int32_t>(XML_GetErrorCode(mParser));
    }
    return mStatus == 1;
}

bool cAtomFeedReader::Close()
{
    if (!mActive || mFeed == nullptr) {
        return mFeed != nullptr;
    }
    mActive = false;
    if (mStatus != 1) {
        return false;
    }
    mUsed = true;
    // The empty final block tells expat that the input is over, which is when elements left open
    // are reported as an error.
    if (XML_Parse(mParser, nullptr, 0, XML_TRUE) != XML_STATUS_OK && mStatus == 1) {
        mStatus = static_cast<int32_t>(XML_GetErrorCode(mParser));
    }
    return mStatus == 1;
}

cFeedEntry* cAtomFeedReader::Entry()
{
    // Entries are found by index because adding one may move the vector's storage and leave a kept
    // pointer dangling. Null means the current position is outside an entry.
    return mEntry != kNoEntry && mFeed != nullptr && mEntry < mFeed->mEntries.size() ? &mFeed->mEntries[mEntry] : nullptr;
}

void cAtomFeedReader::OnDoctype()
{
    // A document type declaration ends the parse as it begins, before the declarations inside it
    // are read.
    Fail(kStateDoctype);
}

void cAtomFeedReader::OnStart(const char16_t* name, const char16_t** attributes)
{
    // Counts start tags over the whole document, unknown ones included; exactly kMaxElements are
    // accepted.
    if (++mElementCount > kMaxElements) {
        Fail(kStateTooLarge);
        return;
    }
    if (mFeed == nullptr) {
        return;
    }
    mText.clear();
    // The parser is created without namespace handling, so names arrive as written and a prefixed
    // one such as atom:entry is not found.
    const tNamed* element = Find(kElements, name);
    if (element == nullptr) {
        return;
    }
    switch (element->mValue) {
    case kElemFeed:
        StartFeed();
        break;
    case kElemEntry:
        StartEntry();
        break;
    case kElemAuthor:
        StartAuthor();
        break;
    case kElemLink:
        ReadLink(attributes);
        break;
    case kElemCategory:
        ReadCategory(attributes);
        break;
    default:
        break;
    }
}

void cAtomFeedReader::OnEnd(const char16_t* name)
{
    // Expat may still deliver an end tag after being stopped, for an empty element for instance;
    // it must not change the feed.
    if (mFeed == nullptr || mStatus != 1) {
        return;
    }
    Trim(mText);
    const tNamed* element = Find(kElements, name);
    if (element == nullptr) {
        return;
    }
    switch (element->mValue) {
    case kElemFeed:
        EndFeed();
        break;
    case kElemEntry:
        mEntry = kNoEntry;
        break;
    case kElemAuthor:
        mAuthor.reset();
        break;
    case kElemLink:
    case kElemCategory:
        break;
    default:
        EndText(element->mValue);
        break;
    }
}

void cAtomFeedReader::OnText(const char16_t* text, int length)
{
    if (length > 0) {
        // Expat may split one run of text over several calls, so the pieces are appended and used
        // only at the end tag.
        mText.append(text, static_cast<size_t>(length));
    }
}

void cAtomFeedReader::StartFeed()
{
    mEntry = kNoEntry;
    mAuthor.reset();
    mInFeed = true;
}

void cAtomFeedReader::EndFeed()
{
    mEntry = kNoEntry;
    mAuthor.reset();
    mInFeed = false;
}

void cAtomFeedReader::StartEntry()
{
    mFeed->mEntries.emplace_back();
    mEntry = mFeed->mEntries.size() - 1;
    // The entry starts out sharing the feed's author as known at this point. An author element of
    // its own replaces the pointer and leaves the feed's author unchanged.
    mFeed->mEntries.back().mAuthor = mFeed->mAuthor;
}

void cAtomFeedReader::StartAuthor()
{
    // The new author is attached before its name and uri are read; they arrive later through
    // mAuthor, which shares the same object.
    mAuthor = std::make_shared<cFeedAuthor>();
    if (cFeedEntry* entry = Entry()) {
        entry->mAuthor = mAuthor;
    } else {
        mFeed->mAuthor = mAuthor;
    }
}

void cAtomFeedReader::ReadLink(const char16_t** attributes)
{
    if (!mInFeed) {
        return;
    }
    const char16_t* type = Attribute(attributes, u"type");
    const char16_t* rel = Attribute(attributes, u"rel");
    const char16_t* href = Attribute(attributes, u"href");
    if (cFeedEntry* entry = Entry()) {
        // Within an entry only enclosures with a known content type count. A picture sets the
        // thumbnail, another type the data address and content type together.
        if (rel == nullptr || std::u16string_view(rel) != u"enclosure" || type == nullptr || href == nullptr) {
            return;
        }
        const tNamed* content = Find(kContentTypes, type);
        if (content == nullptr) {
            return;
        }
        if (content->mValue == kFeedPictureType) {
            entry->mThumbnailUrl = ConvertToString8(href);
        } else {
            entry->mDataUrl = ConvertToString8(href);
            entry->mContentType = content->mValue;
        }
    } else if (rel != nullptr && std::u16string_view(rel) == u"self" && href != nullptr) {
        mFeed->mSelfUrl = ConvertToString8(href);
    }
}

void cAtomFeedReader::ReadCategory(const char16_t** attributes)
{
    cFeedEntry* entry = Entry();
    if (entry == nullptr) {
        return;
    }
    const char16_t* term = Attribute(attributes, u"term");
    const char16_t* scheme = Attribute(attributes, u"scheme");
    if (scheme == nullptr || term == nullptr) {
        return;
    }
    using namespace Zo::StdC;
    // Comparing hashes lets the 16-bit scheme be matched against an 8-bit literal without
    // converting it.
    if (FNV1HashString16(scheme, kFNV1OffsetBasis, kFNV1CaseLower) == FNV1HashString8("tag", kFNV1OffsetBasis, kFNV1CaseLower)) {
        entry->mCategories.emplace_back(term);
    }
}

void cAtomFeedReader::EndText(uint32_t element)
{
    using namespace Zo::StdC;
    cFeedEntry* entry = Entry();
    // Most elements serve both levels: the same title, id or updated tag fills the entry if one is
    // open, otherwise the feed.
    switch (element) {
    case kElemTitle:
        (entry != nullptr ? entry->mTitle : mFeed->mTitle) = mText;
        break;
    case kElemSubtitle:
        if (mInFeed) {
            mFeed->mSubtitle = mText;
        }
        break;
    case kElemSubcount:
        if (mInFeed) {
            mFeed->mSubCount = static_cast<uint32_t>(StrtoU64(mText.c_str(), nullptr, 10));
        }
        break;
    case kElemName:
        // A name or uri counts only inside an author element; elsewhere mAuthor is null and the
        // text is dropped.
        if (mAuthor != nullptr) {
            mAuthor->mName = mText;
        }
        break;
    case kElemUri:
        if (mAuthor != nullptr) {
            mAuthor->mId = StrtoI64(mText.c_str(), nullptr, 10);
        }
        break;
    case kElemId:
        if (entry != nullptr) {
            entry->mIdText = ConvertToString8FromString16(mText);
            // The asset id is derived from the entry's full id text, which is kept beside it. A
            // feed's id gets a hash instead.
            entry->mAssetId = ParseAssetTagId(entry->mIdText.c_str());
        } else {
            mFeed->mIdText = ConvertToString8FromString16(mText);
            mFeed->mIdHash = FNV1HashString8(mFeed->mIdText.c_str(), kFNV1OffsetBasis, kFNV1CaseLower);
        }
        break;
    case kElemUpdated:
        ParseFeedTimestamp(mText.c_str(), entry != nullptr ? entry->mUpdated : mFeed->mUpdated);
        break;
    case kElemSummary:
        if (entry != nullptr) {
            entry->mSummary = mText;
        }
        break;
    default:
        break;
    }
}
