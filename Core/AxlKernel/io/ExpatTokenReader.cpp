/*
 * Turns a byte stream of XML into a queue of 16-bit token nodes. OpenStream creates the parser,
 * and Start checks the stream, allocates the read buffer and registers the callbacks. Next steps
 * along the queue and, at its end, calls Fill, which runs XML_Parse over fresh chunks; during that
 * call the callbacks build and append nodes. They cannot return a failure to Expat, so they set
 * mOutOfMemory, which Fill checks after the parse. Nodes and their texts last only until Next
 * moves to another batch.
 */
#include "Core/AxlKernel/io/ExpatTokenReader.h"

#include "Core/AxlKernel/io/ExpatMemory.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <expat.h>

#include <cstring>

static_assert(sizeof(XML_Char) == 1, "the token reader runs over Expat's UTF-8 build");

namespace Zo::IO {

namespace {

const XML_Memory_Handling_Suite kMemorySuite = {&ExpatMalloc, &ExpatRealloc, &ExpatFree};

void EmptyDoctypeEnd(void*) {}
void EmptyNamespaceStart(void*, const XML_Char*, const XML_Char*) {}
void EmptyNamespaceEnd(void*, const XML_Char*) {}

} // namespace

ExpatTokenReader::ExpatTokenReader(ICoreAllocator* allocator) : TokenReader(allocator) {}

ExpatTokenReader::~ExpatTokenReader()
{
    if (mParser != nullptr)
        XML_ParserFree(mParser);
}

bool ExpatTokenReader::OpenStream(IStream* stream, const char16_t* name)
{
    if (mParser != nullptr)
        return false; // a reader is opened once
    TokenReader::OpenStream(stream, name);
    if (mStream == nullptr)
        return false;
    // The null encoding leaves the choice to the document itself. The null separator turns
    // namespace processing off, so names arrive as written, such as "a:b".
    mParser = XML_ParserCreate_MM(nullptr, &kMemorySuite, nullptr);
    if (mParser == nullptr)
        return false;
    return Start();
}

bool ExpatTokenReader::Start()
{
    // A document of 16-bit text (a zero first unit) is not for this parser.
    const int32_t position = mStream->GetPosition();
    uint8_t probe[2] = {0xFF, 0xFF};
    const uint32_t got = mStream->Read(probe, 2);
    if (got == kSizeTypeError)
        return false;
    if (got == 2 && probe[0] == 0 && probe[1] == 0)
        return false;
    // Expat must see the document from its first byte, so the probed bytes are put back; an empty
    // stream has nothing to rewind.
    if (got != 0 && !mStream->SetPosition(position))
        return false;
    mReadBuffer = static_cast<char*>(mArena.Allocate(kChunkSize, 8));
    if (mReadBuffer == nullptr)
        return false;
    // Taken after the read buffer is allocated, so releasing a batch back to this mark keeps the
    // buffer.
    mMark = mArena.GetTop();
    mBytesRead = 0;
    mDepth = 0;
    XML_SetUserData(mParser, this);
    XML_SetElementHandler(mParser, &OnStart, &OnEnd);
    XML_SetCharacterDataHandler(mParser, &OnText);
    XML_SetCommentHandler(mParser, &OnComment);
    XML_SetDoctypeDeclHandler(mParser, &OnDoctype, &EmptyDoctypeEnd);
    XML_SetProcessingInstructionHandler(mParser, &OnInstruction);
    XML_SetNamespaceDeclHandler(mParser, &EmptyNamespaceStart, &EmptyNamespaceEnd);
    return true;
}

bool ExpatTokenReader::Next()
{
    if (mCurrent != nullptr)
    {
        mCurrent = mCurrent->mNext;
        if (mCurrent != nullptr)
            return true;
    }
    ReleaseBatch(mMark);
    if (!Fill())
        return false;
    mCurrent = mHead;
    return true;
}

bool ExpatTokenReader::Fill()
{
    if (mParser == nullptr || mReadBuffer == nullptr)
    {
        mError = kTokenErrorRead;
        return false;
    }
    // Tested before mInputFinished, which a parse error also sets, so the stored error is reported
    // rather than a plain end of input.
    if (mPendingError != kTokenErrorNone)
    {
        mError = mPendingError;
        return false;
    }
    if (mInputFinished)
    {
        mError = kTokenErrorEndOfInput;
        return false;
    }
    // A chunk may complete no node, for instance when it lies inside a long tag or a dropped
    // comment, so reading goes on until a node, an error or the end turns up.
    for (;;)
    {
        const uint32_t got = mStream->Read(mReadBuffer, kChunkSize);
        if (got == kSizeTypeError || got > kChunkSize)
        {
            mError = kTokenErrorRead;
            return false;
        }
        mBytesRead = int32_t(got);
        // A short read marks the end. A 16384-byte document fills two chunks exactly, so a third
        // read returns 0 and gives XML_Parse its empty final call.
        if (got < kChunkSize)
            mInputFinished = true;
        if (XML_Parse(mParser, mReadBuffer, int(got), mInputFinished) != XML_STATUS_OK)
        {
            const int32_t code = int32_t(XML_GetErrorCode(mParser));
            // Expat codes 1 to 37 are shifted up by 2, so code 3 becomes 5; 0 and codes above 37
            // become kTokenErrorOtherParser.
            const int32_t error = code == 0 ? kTokenErrorOtherParser : (code <= 37 ? code + 2 : kTokenErrorOtherParser);
            mInputFinished = true;
            if (mHead != nullptr && !mOutOfMemory)
            {
                // The nodes before the error are delivered first; the error follows them.
                mPendingError = error;
                return true;
            }
            mError = error;
            ReleaseBatch(mMark);
            return false;
        }
        if (mOutOfMemory)
        {
            // A node that could not be stored would silently be missing from the document.
            mError = kTokenErrorOtherParser;
            ReleaseBatch(mMark);
            return false;
        }
        if (mHead != nullptr)
            return true;
        if (mInputFinished)
        {
            mError = kTokenErrorEndOfInput;
            return false;
        }
    }
}

// A negative length means the text ends at its terminator. Null in gives null out without an
// error, which keeps an absent value apart from an empty one; a null from a failed allocation also
// sets mOutOfMemory.
const char16_t* ExpatTokenReader::CopyUtf8(const char* text, int32_t length, int32_t* units)
{
    if (text == nullptr)
        return nullptr;
    if (length < 0)
        length = int32_t(std::strlen(text));
    // A UTF-8 text never has more 16-bit units than bytes.
    auto* copy = static_cast<char16_t*>(mArena.Allocate((size_t(length) + 1) * sizeof(char16_t), 8));
    if (copy == nullptr)
    {
        mOutOfMemory = true;
        return nullptr;
    }
    const int32_t n = length == 0 ? 0 : TextEncoding::ConvertToUTF16(copy, length + 1, text, length);
    copy[n] = 0;
    if (units != nullptr)
        *units = n;
    return copy;
}

TokenNode* ExpatTokenReader::NewNode(int32_t type)
{
    auto* node = static_cast<TokenNode*>(ArenaAllocate(sizeof(TokenNode)));
    if (node == nullptr)
    {
        mOutOfMemory = true;
        return nullptr;
    }
    node->mType = type;
    // The depth is read here, so the order in the callbacks matters: OnStart raises mDepth after
    // this call and OnEnd lowers it before, which gives both tags of an element the same depth.
    // The root is at 0 and its text at 1.
    node->mDepth = mDepth;
    return node;
}

void ExpatTokenReader::OnStart(void* user, const char* name, const char** attributes)
{
    auto* self = static_cast<ExpatTokenReader*>(user);
    TokenNode* node = self->NewNode(kTokenStartElement);
    if (node == nullptr)
        return;
    int32_t entries = 0;
    // Expat passes names and values alternately with a null at the end: two attributes make four
    // entries and a count of 2.
    while (attributes != nullptr && attributes[entries] != nullptr)
        ++entries;
    node->mAttributeCount = entries / 2;
    node->mName = self->CopyUtf8(name, -1);
    if (entries != 0)
    {
        auto* list = static_cast<const char16_t**>(self->ArenaAllocate(size_t(entries) * sizeof(char16_t*)));
        if (list == nullptr)
        {
            self->mOutOfMemory = true;
            return;
        }
        for (int32_t i = 0; i < entries; ++i)
            list[i] = self->CopyUtf8(attributes[i], -1);
        node->mAttributes = list;
    }
    ++self->mDepth;
    self->Append(node);
}

void ExpatTokenReader::OnEnd(void* user, const char* name)
{
    auto* self = static_cast<ExpatTokenReader*>(user);
    --self->mDepth;
    TokenNode* node = self->NewNode(kTokenEndElement);
    if (node == nullptr)
        return;
    node->mName = self->CopyUtf8(name, -1);
    self->Append(node);
}

// Expat may deliver one run of text in several calls, such as around line breaks, entities and
// chunk ends, and each call makes its own node. The text is not terminated, so its length must be
// passed on.
void ExpatTokenReader::OnText(void* user, const char* text, int length)
{
    auto* self = static_cast<ExpatTokenReader*>(user);
    TokenNode* node = self->NewNode(kTokenText);
    if (node == nullptr)
        return;
    node->mValue = self->CopyUtf8(text, length, &node->mLength);
    self->Append(node);
}

void ExpatTokenReader::OnComment(void* user, const char* text)
{
    auto* self = static_cast<ExpatTokenReader*>(user);
    if (!(self->mOptions & kKeepComments))
        return;
    TokenNode* node = self->NewNode(kTokenComment);
    if (node == nullptr)
        return;
    node->mValue = self->CopyUtf8(text, -1);
    self->Append(node);
}

void ExpatTokenReader::OnInstruction(void* user, const char* target, const char* data)
{
    auto* self = static_cast<ExpatTokenReader*>(user);
    if (!(self->mOptions & kKeepProcessingInstructions))
        return;
    TokenNode* node = self->NewNode(kTokenProcessingInstruction);
    if (node == nullptr)
        return;
    node->mName = self->CopyUtf8(target, -1);
    node->mValue = self->CopyUtf8(data, -1);
    self->Append(node);
}

// Expat passes null for an identifier the declaration lacks, and CopyUtf8 keeps it null.
void ExpatTokenReader::OnDoctype(void* user, const char* name, const char* systemId, const char* publicId, int)
{
    auto* self = static_cast<ExpatTokenReader*>(user);
    if (!(self->mOptions & kKeepDocumentType))
        return;
    TokenNode* node = self->NewNode(kTokenDocumentType);
    if (node == nullptr)
        return;
    node->mDepth = 0;
    node->mName = self->CopyUtf8(name, -1);
    node->mSystemId = self->CopyUtf8(systemId, -1);
    node->mPublicId = self->CopyUtf8(publicId, -1);
    self->Append(node);
}

} // namespace Zo::IO
