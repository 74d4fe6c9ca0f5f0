/*
 * Turns reply bytes into a node tree while they arrive. Open prepares the parser and empties the
 * tree, and each accepted Write passes its chunk to Expat. Expat calls the free functions below,
 * which forward to the reader's On methods, and these move mCurrent down and up the tree. Close
 * tells Expat that the document is over. mStatus carries the outcome between calls: a limit or
 * parse error overwrites its initial 1, and a Write that finds another value there parses nothing.
 */
#include "web/api/WebApiXmlReader.h"

#include "Core/AxlKernel/text/TextEncoding.h"

#include <expat.h>

#include <cstdlib>
#include <string_view>

// Expat's wide build exports the same symbols as the UTF-8 build that the rest of the program
// links, so the two cannot share a process: the reader takes UTF-8 from Expat (which never splits
// a character between two calls) and keeps names and texts as UTF-16.
static_assert(sizeof(XML_Char) == 1, "the reply reader takes UTF-8 from Expat");

namespace {

void XMLCALL StartElement(void* user, const XML_Char* name, const XML_Char** /*attributes*/)
{
    static_cast<cWebApiXmlReader*>(user)->OnStartElement(ConvertToString16(name));
}

void XMLCALL EndElement(void* user, const XML_Char* /*name*/)
{
    static_cast<cWebApiXmlReader*>(user)->OnEndElement();
}

void XMLCALL CharacterData(void* user, const XML_Char* text, int length)
{
    // The incoming length counts bytes and the text has no terminating zero. The handler needs the
    // count of UTF-16 units instead, which can be smaller: a two-byte UTF-8 character becomes one
    // unit.
    const std::u16string wide = ConvertToString16(text, length);
    static_cast<cWebApiXmlReader*>(user)->OnCharacterData(wide.data(), static_cast<int>(wide.size()));
}

void XMLCALL StartDoctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    static_cast<cWebApiXmlReader*>(user)->OnDoctype();
}

// Replaces each occurrence of `from` by the one character `to`, left to right, resuming after
// each replacement.
void ReplaceAll(std::u16string& text, std::u16string_view from, char16_t to)
{
    size_t at = 0;
    while ((at = text.find(from, at)) != std::u16string::npos) {
        text.replace(at, from.size(), 1, to);
        at += 1;
    }
}

bool IsTrimmed(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

} // namespace

cWebApiXmlReader::cWebApiXmlReader() = default;

cWebApiXmlReader::~cWebApiXmlReader()
{
    // Close can still run handlers that use the parser and the tree, so it must come before the
    // parser is freed.
    if (mOpen) {
        Close();
    }
    if (mParser != nullptr) {
        XML_ParserFree(mParser);
    }
}

void cWebApiXmlReader::RegisterHandlers()
{
    XML_SetUserData(mParser, this);
    XML_SetElementHandler(mParser, StartElement, EndElement);
    XML_SetCharacterDataHandler(mParser, CharacterData);
    XML_SetStartDoctypeDeclHandler(mParser, StartDoctype);
}

bool cWebApiXmlReader::Open()
{
    if (mOpen) {
        return true;
    }
    if (mParser != nullptr) {
        Reset();
    } else {
        const XML_Memory_Handling_Suite memory{std::malloc, std::realloc, std::free};
        mParser = XML_ParserCreate_MM(nullptr, &memory, nullptr);
        if (mParser == nullptr) {
            return false;
        }
        RegisterHandlers();
    }
    mRoot.Clear();
    // Clear has just destroyed the nodes mCurrent may have pointed at, so it has to go back to the
    // root. References a caller kept from an earlier reply are dead as well.
    mCurrent = &mRoot;
    mDepth = 0;
    mNodeCount = 0;
    mOpen = true;
    mStarted = false;
    mStatus = 1;
    mByteCount = 0;
    return true;
}

bool cWebApiXmlReader::Reset()
{
    if (mParser == nullptr) {
        return false;
    }
    if (mStarted) {
        XML_ParserReset(mParser, nullptr);
        // XML_ParserReset drops the handlers and the user data, so both are set again before the
        // next document.
        RegisterHandlers();
        mStarted = false;
    }
    return true;
}

int32_t cWebApiXmlReader::GetAccessFlags()
{
    return mOpen ? Zo::IO::kAccessFlagWrite : Zo::IO::kAccessFlagNone;
}

int32_t cWebApiXmlReader::GetState()
{
    if (!mOpen) {
        return kStateNotOpen;
    }
    return mStatus == 1 ? 0 : mStatus;
}

bool cWebApiXmlReader::Close()
{
    if (!mOpen) {
        return false;
    }
    mOpen = false;
    if (mStatus != 1) {
        // A failed document stays failed; the parser would only repeat its error.
        return false;
    }
    mStarted = true;
    // The empty final chunk lets Expat report what only the end can show, such as an unclosed or
    // absent document element.
    if (XML_Parse(mParser, nullptr, 0, XML_TRUE) == XML_STATUS_OK) {
        return true;
    }
    mStatus = FailedState();
    return false;
}

int32_t cWebApiXmlReader::FailedState() const
{
    // A stopped parser gives the same Expat code whatever stopped it, so the node counter tells
    // this limit apart. Stops for depth or a document type keep Expat's code.
    return mNodeCount > kMaxNodes ? kStateTooLarge : static_cast<int32_t>(XML_GetErrorCode(mParser));
}

int32_t cWebApiXmlReader::GetPosition(int32_t positionType)
{
    if (positionType == Zo::IO::kPositionTypeBegin) {
        return static_cast<int32_t>(mByteCount);
    }
    return positionType == Zo::IO::kPositionTypeCurrent ? 0 : -1;
}

bool cWebApiXmlReader::SetPosition(int32_t offset, int32_t positionType)
{
    // A position can be confirmed but not changed: after 100 bytes, offset 100 from the beginning
    // succeeds and 99 fails.
    if (positionType == Zo::IO::kPositionTypeBegin) {
        return static_cast<uint32_t>(offset) == mByteCount;
    }
    return positionType == Zo::IO::kPositionTypeCurrent && offset == 0;
}

bool cWebApiXmlReader::Write(const void* data, uint32_t size)
{
    if (!mOpen) {
        return false;
    }
    // mByteCount never passes the limit, so the subtraction cannot wrap. With 10 bytes left, a
    // chunk of 11 is refused whole.
    if (size > kMaxReplyBytes - mByteCount) {
        mStatus = kStateTooLarge;
        return false;
    }
    mByteCount += size;
    if (mStatus != 1) {
        return false;
    }
    mStarted = true;
    if (XML_Parse(mParser, static_cast<const char*>(data), static_cast<int>(size), XML_FALSE) == XML_STATUS_OK) {
        return true;
    }
    mStatus = FailedState();
    return false;
}

void cWebApiXmlReader::OnStartElement(std::u16string name)
{
    // Depth is tested first, so an element at depth 257 stops the parse without being counted as a
    // node.
    if (++mDepth > kMaxDepth || ++mNodeCount > kMaxNodes) {
        XML_StopParser(mParser, XML_FALSE);
        return;
    }
    mCurrent = &mCurrent->AppendChild(std::move(name));
}

void cWebApiXmlReader::OnEndElement()
{
    // Compares the depth before the decrement: an element at depth 257 got no node, so its end
    // must not move mCurrent.
    if (mDepth-- > kMaxDepth || mCurrent == &mRoot) {
        return;
    }
    std::u16string& text = mCurrent->MutableText();
    // Expat has already resolved entities once, so this undoes a second escaping: "&amp;lt;" in
    // the reply arrives as "&lt;" and becomes "<". It waits for the element's end because one text
    // can arrive in several calls.
    ReplaceAll(text, u"&lt;", u'<');
    ReplaceAll(text, u"&gt;", u'>');
    size_t first = 0;
    while (first < text.size() && IsTrimmed(text[first])) {
        ++first;
    }
    size_t last = text.size();
    while (last > first && IsTrimmed(text[last - 1])) {
        --last;
    }
    text = text.substr(first, last - first);
    mCurrent = mCurrent->Parent();
}

void cWebApiXmlReader::OnCharacterData(const char16_t* text, int length)
{
    if (mDepth > kMaxDepth) {
        return;
    }
    mCurrent->MutableText().append(text, static_cast<size_t>(length));
}

void cWebApiXmlReader::OnDoctype()
{
    XML_StopParser(mParser, XML_FALSE);
}
