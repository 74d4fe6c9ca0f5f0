#pragma once
// A pull reader of XML documents: the document is read as a flat sequence of nodes (start
// tag, end tag, text, and on request comments, processing instructions and the document type
// declaration), one node at a time. TokenReader holds the nodes and answers questions about
// the current one; ExpatTokenReader (ExpatTokenReader.h) makes them.
//
// Use: construct on the stack, OpenStream or OpenBuffer, loop over Next testing node types and
// names, read attributes and element text. A reader is opened once. Nodes and every text they
// carry live in the reader's arena and stay valid until the Next call that refills its queue
// (a refill happens after each chunk of input). Texts are 16-bit and zero-terminated.

#include "Core/AxlKernel/memory/StackAllocator.h"

#include <cstdint>

namespace Zo {
class ICoreAllocator;
}

namespace Zo::IO {

class IStream;
class MemoryStream;

enum TokenType : int32_t
{
    kTokenNone = 0,
    kTokenStartElement = 1,
    kTokenEndElement = 2,
    kTokenComment = 3,
    kTokenText = 4,
    kTokenProcessingInstruction = 5,
    kTokenDocumentType = 6,
};

// Error codes (GetError).
enum TokenError : int32_t
{
    kTokenErrorNone = 0,
    kTokenErrorEndOfInput = 1, // Next after the last node
    kTokenErrorRead = 2,       // the stream read failed
    // 3-39: the parser's error code + 2
    kTokenErrorOtherParser = 40,
};

struct TokenNode
{
    TokenNode* mNext;
    int32_t mType;
    const char16_t* mName;  // element name, instruction target, document type name
    const char16_t* mValue; // text, comment, instruction data
    int32_t mDepth;         // a start tag's depth (0 for the root); inside text: its element's + 1
    const char16_t** mAttributes; // start tag: name, value, name, value ...
    int32_t mAttributeCount;
    int32_t mLength; // text: its length in 16-bit units
    const char16_t* mSystemId; // document type
    const char16_t* mPublicId;
};

// Where the arena's blocks come from: allocate(size, tag, 0) and free of the allocator.
struct TokenIOContext
{
    const char* mTag = nullptr;
    ICoreAllocator* mAllocator = nullptr;

    static void* Allocate(size_t size, size_t* sizeObtained, void* context);
    static void Free(void* block, void* context);
};

class TokenReader
{
public:
    // A null allocator selects the default core allocator.
    explicit TokenReader(ICoreAllocator* allocator = nullptr);
    virtual ~TokenReader();
    TokenReader(const TokenReader&) = delete;
    TokenReader& operator=(const TokenReader&) = delete;

    // Reads a private copy of size bytes. False when it cannot be opened.
    virtual bool OpenBuffer(const void* data, uint32_t size, const char16_t* name);
    // Takes a reference on the stream; name (may be null) is kept for reports.
    virtual bool OpenStream(IStream* stream, const char16_t* name);
    // Moves to the next node; false at the end of input (error 1) or on an error, with no
    // current node afterwards.
    virtual bool Next() = 0;
    virtual int32_t GetErrorDetail1() { return 0; }
    virtual int32_t GetErrorDetail2() { return 0; }
    // No current node and the input is used up.
    virtual bool IsAtEnd() = 0;

    int32_t GetError() const { return mError; }
    const char16_t* GetStreamName() const { return mName; }
    // About the current node: 0 or null without one.
    int32_t GetNodeType() const { return mCurrent ? mCurrent->mType : kTokenNone; }
    int32_t GetDepth() const { return mCurrent ? mCurrent->mDepth : 0; }
    const char16_t* GetName() const { return mCurrent ? mCurrent->mName : nullptr; }
    const char16_t* GetValue() const { return mCurrent ? mCurrent->mValue : nullptr; }
    int32_t GetTextLength() const { return mCurrent && mCurrent->mType == kTokenText ? mCurrent->mLength : 0; }
    const char16_t* GetSystemId() const { return mCurrent ? mCurrent->mSystemId : nullptr; }
    const char16_t* GetPublicId() const { return mCurrent ? mCurrent->mPublicId : nullptr; }
    int32_t GetAttributeCount() const;
    // Null unless 0 <= index < the count.
    const char16_t* GetAttributeName(int32_t index) const;
    const char16_t* GetAttributeValue(int32_t index) const;
    // The value of the first attribute named exactly name (case-sensitive), or null.
    const char16_t* FindAttribute(const char16_t* name) const;
    const TokenNode* GetCurrentNode() const { return mCurrent; }

    // Moves past the current element and all it holds (on a start tag: to the node after its
    // end tag; on another node: to the next node).
    void SkipElement();
    // The text of the current element (the text nodes from here, joined), built in arena;
    // leaves the first node that is not text (its end tag) current. Null, with count 0, for
    // no text, no current node, a failed Next or no memory.
    const char16_t* ReadElementText(StackAllocator* arena, int32_t* count);
    // The same in a text arena of the reader's, valid until the next such call.
    const char16_t* ReadElementText();

protected:
    // Frees the nodes of the used-up batch, back to the arena mark.
    void ReleaseBatch(char* mark);
    void Append(TokenNode* node);
    // Zeroed arena memory (8-aligned); null when the arena has none.
    void* ArenaAllocate(size_t size);
    // A zero-terminated copy in the arena.
    const char16_t* CopyText(const char16_t* text, size_t length);

    int32_t mError = kTokenErrorNone;
    TokenIOContext mIOContext;
    StackAllocator mArena;
    IStream* mStream = nullptr;
    TokenNode* mHead = nullptr;
    TokenNode* mTail = nullptr;
    TokenNode* mCurrent = nullptr;
    const char16_t* mName = nullptr;
    MemoryStream* mMemoryStream = nullptr;
    StackAllocator mTextArena; // ReadElementText without an arena
};

} // namespace Zo::IO
