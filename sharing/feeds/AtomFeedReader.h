#pragma once
// The reply sink of a feed request: the HTTP client writes the Atom document into it as it
// arrives and the wide Expat parses it on the fly, filling the attached cFeed. Only these
// elements are read (names exact, without namespace processing); everything else is skipped:
//   feed, entry, author             enter and leave; an entry starts with the feed's author
//   link type= rel= href=           in an entry: rel "enclosure" with a listed type gives the
//                                   picture address (image/png, img/png) or the model address
//                                   and kind; outside entries rel "self" gives the feed's address
//   category term= scheme=          in an entry: kept when the scheme is "tag" in any case
//   title subtitle subcount name uri id updated summary
//                                   their text, trimmed of " \t\n\f\r"
//
// Limits of outside input: more than kMaxBytes written, or more than kMaxElements elements,
// fail the document (state kStateTooLarge); a document type declaration fails it too
// (kStateDoctype), so no entity is ever expanded. A failed document stays failed; entries
// already read stay in the feed.
//
// The HTTP client writes on its worker thread; the feed is read on the main thread after the
// transfer has ended. Nothing is locked.

#include "sharing/ReplySink.h"
#include "sharing/feeds/Feed.h"

#include <cstdint>
#include <memory>
#include <string>

struct XML_ParserStruct;

class cAtomFeedReader final : public cReplySink
{
public:
    static constexpr uint32_t kType = 0x02FBED71;
    static constexpr uint32_t kMaxBytes = 16u * 1024u * 1024u;
    static constexpr uint32_t kMaxElements = 262144;
    static constexpr int32_t kStateNotActive = -2;
    // GetState values of our own (Expat's error codes are small positive numbers).
    static constexpr int32_t kStateTooLarge = 0x7FFF0001;
    static constexpr int32_t kStateDoctype = 0x7FFF0002;

    cAtomFeedReader();
    ~cAtomFeedReader() override;
    cAtomFeedReader(const cAtomFeedReader&) = delete;
    cAtomFeedReader& operator=(const cAtomFeedReader&) = delete;

    // Attaches the feed to fill (null detaches).
    void SetFeed(std::shared_ptr<cFeed> feed);
    const std::shared_ptr<cFeed>& GetFeed() const { return mFeed; }
    // Makes the reader active: only when it is not and a feed is attached; false when no
    // parser could be made.
    bool Begin();
    bool IsActive() const { return mActive; }

    // Zo::IO::IStream (the rest as every reply sink)
    uint32_t GetType() override { return kType; }
    int32_t GetAccessFlags() override { return mActive ? Zo::IO::kAccessFlagWrite : Zo::IO::kAccessFlagNone; }
    // kStateNotActive; 0 while every parse call succeeded; else Expat's error code or one of ours.
    int32_t GetState() override;
    // Ends the document when active (true when it was well formed); otherwise whether a feed
    // is attached.
    bool Close() override;
    // Parses the bytes as the next piece; false when not active, without feed, too large or
    // malformed.
    bool Write(const void* data, uint32_t size) override;

    // Expat's callbacks.
    void OnStart(const char16_t* name, const char16_t** attributes);
    void OnEnd(const char16_t* name);
    void OnText(const char16_t* text, int length);
    void OnDoctype();

private:
    void RegisterHandlers();
    void Fail(int32_t state);
    void StartFeed();
    void EndFeed();
    void StartEntry();
    void StartAuthor();
    void ReadLink(const char16_t** attributes);
    void ReadCategory(const char16_t** attributes);
    void EndText(uint32_t element);

    XML_ParserStruct* mParser = nullptr;
    bool mUsed = false; // the parser has parsed since it was made or reset
    std::u16string mText;
    std::shared_ptr<cFeed> mFeed;
    bool mInFeed = false;
    size_t mEntry = kNoEntry; // index in mFeed->mEntries
    static constexpr size_t kNoEntry = ~size_t(0);
    cFeedEntry* Entry();
    std::shared_ptr<cFeedAuthor> mAuthor;
    bool mActive = false;
    int32_t mStatus = 1; // 1 while every parse call succeeded
    uint32_t mElementCount = 0;
};
