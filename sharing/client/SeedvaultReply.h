#pragma once
// The reply sink of the content-sharing jobs: the HTTP client writes the reply body into it as
// it arrives and Expat parses it on the fly.
//
//   <SeedvaultResponse>                    root (not enforced)
//     <Status>Success</Status>             leading white space skipped, trailing kept:
//                                          "Success" gives status 0, anything else 1
//     <AssetIdList><Id>12</Id>...</AssetIdList>   ids collected in order, trimmed
//     <next-id>13</next-id>                any other element: its trimmed text kept under its
//   </SeedvaultResponse>                   name, the first occurrence winning (an Atom
//                                          entry's "id" is one of them)
//
// Names match case-sensitively. A malformed document stops the parse: every later Write fails,
// GetState gives Expat's error code and Close returns false. SetPosition(0) (a followed
// redirect) starts a new document and keeps what was collected. Texts and names are kept as
// UTF-16 (Expat hands over UTF-8, which it never splits between two calls).
//
// The HTTP client writes on its worker thread; the results are read on the main thread after
// the transfer has ended. Nothing is locked.

#include "sharing/ReplySink.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct XML_ParserStruct;

class cSeedvaultReply final : public cReplySink
{
public:
    static constexpr uint32_t kType = 0x021EA28F;
    static constexpr int32_t kStatusNone = 2; // no Status element yet
    static constexpr int32_t kStatusSuccess = 0;
    static constexpr int32_t kStatusFailure = 1;
    static constexpr int32_t kStateNotOpen = -2;

    cSeedvaultReply();
    ~cSeedvaultReply() override;
    cSeedvaultReply(const cSeedvaultReply&) = delete;
    cSeedvaultReply& operator=(const cSeedvaultReply&) = delete;

    // Makes the parser when there is none; true when one exists.
    bool Open();

    int32_t GetStatus() const { return mStatus; }
    // The kept text of the element, or null.
    const std::u16string* GetText(const std::u16string& name) const;
    const std::vector<std::u16string>& GetAssetIds() const { return mAssetIds; }

    // Zo::IO::IStream (the rest as every reply sink)
    uint32_t GetType() override { return kType; }
    int32_t GetAccessFlags() override { return mOpen ? Zo::IO::kAccessFlagWrite : Zo::IO::kAccessFlagNone; }
    // kStateNotOpen, 0 while every parse succeeded, else Expat's error code.
    int32_t GetState() override;
    // Ends the document and frees the parser: true when it was well formed (or not open).
    bool Close() override;
    // The current position succeeds without effect; 0 starts a new document; else false.
    bool SetPosition(int32_t offset, int32_t positionType = Zo::IO::kPositionTypeBegin) override;
    // Parses the block; false when not open or the document is (or became) malformed.
    bool Write(const void* data, uint32_t size) override;

    // Expat's callbacks.
    void OnStart(const char* name);
    void OnEnd(const char* name);
    void OnText(const char* text, int length);

private:
    void FreeParser();

    int32_t mStatus = kStatusNone;
    std::map<std::u16string, std::u16string> mTexts;
    std::vector<std::u16string> mAssetIds;
    XML_ParserStruct* mParser = nullptr;
    bool mOpen = false;
    int32_t mParseStatus = 1;
    std::string mText; // UTF-8 since the last start tag
};
