/*
 * Keeps the node queue, the arenas and the streams of a pull reader, while a derived class
 * supplies Next. Nodes and their texts live in mArena, whose blocks come from the allocator
 * through TokenIOContext. OpenBuffer wraps memory in a stream and goes on through OpenStream,
 * which must run before nodes are made because it sets up the arena. SkipElement and
 * ReadElementText move forward only by calling Next, so they may outlive the nodes they started
 * from.
 */
#include "Core/AxlKernel/io/TokenReader.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/memory/CoreAllocatorAdapter.h"
#include "Core/AxlKernel/memory/ICoreAllocator.h"

#include <cstring>

namespace Zo::IO {

namespace {
constexpr size_t kArenaBlockSize = 512;
}

void* TokenIOContext::Allocate(size_t size, size_t* sizeObtained, void* context)
{
    auto* self = static_cast<TokenIOContext*>(context);
    void* block = self->mAllocator->Alloc(size, self->mTag, 0);
    if (sizeObtained != nullptr)
        *sizeObtained = block ? size : 0;
    return block;
}

void TokenIOContext::Free(void* block, void* context)
{
    static_cast<TokenIOContext*>(context)->mAllocator->Free(block, 0);
}

TokenReader::TokenReader(ICoreAllocator* allocator)
    : mIOContext{nullptr, allocator ? allocator : GetDefaultCoreAllocator()}
{
}

TokenReader::~TokenReader()
{
    // The arenas give their blocks back through mIOContext. After OpenBuffer, mStream and
    // mMemoryStream point to the same object, but each holds a reference of its own, so both are
    // released.
    mArena.Reset();
    mTextArena.Reset();
    if (mStream != nullptr)
        mStream->Release();
    if (mMemoryStream != nullptr)
        mMemoryStream->Release();
}

bool TokenReader::OpenBuffer(const void* data, uint32_t size, const char16_t* name)
{
    if (mMemoryStream == nullptr)
    {
        mMemoryStream = new MemoryStream();
        mMemoryStream->AddRef();
    }
    mMemoryStream->Close();
    // With size 0 no data is set, so data may be null and OpenStream still runs.
    if (size != 0 && !mMemoryStream->SetData(const_cast<void*>(data), size, false, true, mIOContext.mAllocator))
        return false;
    return OpenStream(mMemoryStream, name);
}

bool TokenReader::OpenStream(IStream* stream, const char16_t* name)
{
    mArena.Reset();
    mArena.Init(nullptr, kArenaBlockSize, &TokenIOContext::Allocate, &TokenIOContext::Free, &mIOContext);
    // The old nodes lay in the arena that was just reset, so no pointer to them may remain.
    mHead = mTail = mCurrent = nullptr;
    if (stream != mStream)
    {
        // The new reference is taken before the old one is dropped; opening the same stream again
        // leaves its count alone.
        if (stream != nullptr)
            stream->AddRef();
        if (mStream != nullptr)
            mStream->Release();
        mStream = stream;
    }
    mName = nullptr;
    if (name != nullptr)
        mName = CopyText(name, std::char_traits<char16_t>::length(name));
    return true;
}

void* TokenReader::ArenaAllocate(size_t size)
{
    void* p = mArena.Allocate(size, 8);
    if (p != nullptr)
        std::memset(p, 0, size);
    return p;
}

// text needs no terminator of its own. Length 0 still yields an empty string, so null means only
// that the arena had no memory.
const char16_t* TokenReader::CopyText(const char16_t* text, size_t length)
{
    auto* copy = static_cast<char16_t*>(mArena.Allocate((length + 1) * sizeof(char16_t), 8));
    if (copy == nullptr)
        return nullptr;
    if (length != 0)
        std::memcpy(copy, text, length * sizeof(char16_t));
    copy[length] = 0;
    return copy;
}

void TokenReader::Append(TokenNode* node)
{
    (mTail ? mTail->mNext : mHead) = node;
    mTail = node;
}

// Everything allocated after mark goes at once, so the whole queue is dropped with it; texts
// placed before mark, such as a name copied earlier, survive.
void TokenReader::ReleaseBatch(char* mark)
{
    mArena.FreeTo(mark);
    mHead = mTail = mCurrent = nullptr;
}

int32_t TokenReader::GetAttributeCount() const
{
    return mCurrent && mCurrent->mType == kTokenStartElement ? mCurrent->mAttributeCount : 0;
}

const char16_t* TokenReader::GetAttributeName(int32_t index) const
{
    // Names and values alternate in one array: attribute 1 has its name in slot 2 and its value in
    // slot 3.
    return index >= 0 && index < GetAttributeCount() ? mCurrent->mAttributes[2 * index] : nullptr;
}

const char16_t* TokenReader::GetAttributeValue(int32_t index) const
{
    return index >= 0 && index < GetAttributeCount() ? mCurrent->mAttributes[2 * index + 1] : nullptr;
}

const char16_t* TokenReader::FindAttribute(const char16_t* name) const
{
    if (name == nullptr)
        return nullptr;
    for (int32_t i = 0; i < GetAttributeCount(); ++i)
    {
        const char16_t* candidate = mCurrent->mAttributes[2 * i];
        // The length + 1 takes in the terminator, so "id" does not match "idx".
        if (candidate != nullptr && std::char_traits<char16_t>::compare(candidate, name,
                                                                       std::char_traits<char16_t>::length(name) + 1) == 0)
            return mCurrent->mAttributes[2 * i + 1];
    }
    return nullptr;
}

void TokenReader::SkipElement()
{
    if (mCurrent == nullptr)
        return;
    const int32_t depth = mCurrent->mDepth;
    // A start tag has the same depth the loop stops at, so it is stepped over first; otherwise the
    // loop would end just inside the element.
    if (mCurrent->mType == kTokenStartElement && !Next())
        return;
    while (mCurrent != nullptr)
    {
        // Noted before Next, which may free the node. For an element at depth 1, leaving its text
        // at depth 2 continues the loop, and leaving its end tag at depth 1 ends it.
        const int32_t noted = mCurrent->mDepth;
        if (!Next() || noted <= depth)
            return;
    }
}

const char16_t* TokenReader::ReadElementText(StackAllocator* arena, int32_t* count)
{
    if (count != nullptr)
        *count = 0;
    if (mCurrent == nullptr || arena == nullptr)
        return nullptr;
    if (mCurrent->mType == kTokenStartElement && !Next())
        return nullptr;
    arena->FinishObject(); // start a fresh object at the top
    size_t units = 0;
    bool failed = false;
    // Each piece is copied before Next can free its node. After a failed allocation the loop still
    // consumes the text nodes, so the reader ends up on the same node as on success.
    while (mCurrent != nullptr && mCurrent->mType == kTokenText)
    {
        const size_t bytes = size_t(mCurrent->mLength) * sizeof(char16_t);
        if (!failed && bytes != 0)
        {
            void* to = arena->ExtendObject(bytes);
            if (to == nullptr)
                failed = true;
            else
            {
                std::memcpy(to, mCurrent->mValue, bytes);
                units += size_t(mCurrent->mLength);
            }
        }
        if (!Next())
        {
            // Closes the half-built object, so that later use of the caller's arena does not
            // extend it.
            arena->FinishObject();
            return nullptr;
        }
    }
    // Room for the terminator is added only when there is text: "ab" and "c" give units 3, and the
    // zero goes into text[3].
    void* end = failed || units == 0 ? nullptr : arena->ExtendObject(sizeof(char16_t));
    auto* text = static_cast<char16_t*>(arena->FinishObject());
    if (end == nullptr)
        return nullptr; // no text, or no memory for it
    text[units] = 0;
    if (count != nullptr)
        *count = int32_t(units);
    return text;
}

const char16_t* TokenReader::ReadElementText()
{
    // Built apart from the node arena: a refill inside the call frees that back to its mark,
    // which would cut text that straddles two chunks.
    mTextArena.Reset();
    mTextArena.Init(nullptr, kArenaBlockSize, &TokenIOContext::Allocate, &TokenIOContext::Free, &mIOContext);
    int32_t count = 0;
    return ReadElementText(&mTextArena, &count);
}

} // namespace Zo::IO
