#pragma once
// The stream a web API call hands to the HTTP client as its reply sink: every chunk written
// goes straight into an Expat parser, which grows a tree of cWebApiXmlNode while
// the body arrives. The root is an unnamed node; the document element becomes its child.
//
// Limits of outside input: a reply above kMaxReplyBytes, or one whose elements would make more
// than kMaxNodes nodes, fails (Write or Close returns false, the state is kStateTooLarge: tiny
// elements would otherwise turn the byte limit into some 30 times as much tree); a document
// type declaration is refused (no entity expansion); elements
// nested deeper than kMaxDepth fail the parse. The tree keeps whatever was built before an
// error, and the envelope test then takes the failure path.
//
// The HTTP client writes on its worker thread; the tree is read on the main thread after the
// transfer has ended. Nothing is locked.

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "web/api/WebApiXmlNode.h"

#include <cstdint>
#include <string>

struct XML_ParserStruct;

class cWebApiXmlReader final : public Zo::tCounted<Zo::IO::IStream>
{
public:
    static constexpr uint32_t kType = 0x0AB1ECA7;
    static constexpr uint32_t kMaxReplyBytes = 16u * 1024u * 1024u;
    static constexpr uint32_t kMaxDepth = 256;
    static constexpr uint32_t kMaxNodes = 256u * 1024u;
    // GetState values of our own (Expat's error codes are small positive numbers).
    static constexpr int32_t kStateNotOpen = -2;
    static constexpr int32_t kStateTooLarge = 0x7FFF0001;

    cWebApiXmlReader();
    ~cWebApiXmlReader() override;

    // True when open (at once when already open); false when no parser could be made.
    bool Open();
    // True while every parse call has succeeded.
    bool IsOk() const { return mStatus == 1; }
    // Resets a parser that has started; false when there is no parser.
    bool Reset();

    cWebApiXmlNode& Root() { return mRoot; }

    // Zo::IO::IStream
    uint32_t GetType() override { return kType; }
    int32_t GetAccessFlags() override;
    int32_t GetState() override;
    // Ends the document; true when that final parse call succeeded; false when not open.
    bool Close() override;
    uint32_t GetSize() override { return Zo::IO::kSizeTypeError; }
    bool SetSize(uint32_t) override { return true; }
    int32_t GetPosition(int32_t positionType = Zo::IO::kPositionTypeBegin) override;
    bool SetPosition(int32_t offset, int32_t positionType = Zo::IO::kPositionTypeBegin) override;
    uint32_t GetAvailable() override { return Zo::IO::kSizeTypeError; }
    uint32_t Read(void*, uint32_t) override { return Zo::IO::kSizeTypeError; }
    bool Flush() override { return true; }
    // Parses the bytes as the next chunk; false when not open, too large or the parse failed.
    bool Write(const void* data, uint32_t size) override;

    // Expat handlers (reached through the parser's user data).
    void OnStartElement(std::u16string name);
    void OnEndElement();
    void OnCharacterData(const char16_t* text, int length);
    void OnDoctype();

private:
    void RegisterHandlers();
    // The state after a parse call that failed.
    int32_t FailedState() const;

    cWebApiXmlNode mRoot;
    XML_ParserStruct* mParser = nullptr;
    bool mOpen = false;
    bool mStarted = false;
    int32_t mStatus = 1;
    uint32_t mByteCount = 0;
    uint32_t mDepth = 0;
    uint32_t mNodeCount = 0;
    cWebApiXmlNode* mCurrent = &mRoot;
};
