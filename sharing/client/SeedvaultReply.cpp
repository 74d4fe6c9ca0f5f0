/*
 * Feeds reply bytes to an Expat parser as they are written and sorts the finished elements into a
 * status, a list of ids and a map of texts. Open must come before the first Write, and Close ends
 * the document and frees the parser. Expat calls back into the object from within Write and Close,
 * so results grow during those calls. They outlive the parser and can be read after Close.
 */
#include "sharing/client/SeedvaultReply.h"

#include "Core/AxlKernel/io/ExpatMemory.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <expat.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

static_assert(sizeof(XML_Char) == 1, "the reply takes UTF-8 from Expat");

namespace {

void XMLCALL StartElement(void* user, const XML_Char* name, const XML_Char** /*attributes*/)
{
    static_cast<cSeedvaultReply*>(user)->OnStart(name);
}

void XMLCALL EndElement(void* user, const XML_Char* name)
{
    static_cast<cSeedvaultReply*>(user)->OnEnd(name);
}

void XMLCALL CharacterData(void* user, const XML_Char* text, int length)
{
    static_cast<cSeedvaultReply*>(user)->OnText(text, length);
}

bool IsTrimmed(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

std::string_view TrimLeft(std::string_view text)
{
    while (!text.empty() && IsTrimmed(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

std::string_view Trim(std::string_view text)
{
    text = TrimLeft(text);
    while (!text.empty() && IsTrimmed(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::u16string Wide(std::string_view text)
{
    return ConvertToString16(text.data(), static_cast<int>(text.size()));
}

} // namespace

cSeedvaultReply::cSeedvaultReply() = default;

cSeedvaultReply::~cSeedvaultReply()
{
    FreeParser();
}

bool cSeedvaultReply::Open()
{
    // An existing parser is left as it is, so a second Open does not disturb a document in
    // progress.
    if (!mOpen) {
        const XML_Memory_Handling_Suite memory{&Zo::IO::ExpatMalloc, &Zo::IO::ExpatRealloc, &Zo::IO::ExpatFree};
        mParser = XML_ParserCreate_MM(nullptr, &memory, nullptr);
        if (mParser == nullptr) {
            return false;
        }
        // Expat keeps this raw pointer for its callbacks, so the object must not move while the
        // parser lives.
        XML_SetUserData(mParser, this);
        XML_SetElementHandler(mParser, StartElement, EndElement);
        XML_SetCharacterDataHandler(mParser, CharacterData);
        mOpen = true;
        mParseStatus = 1;
        mBytesWritten = 0;
        mText.clear();
    }
    return mOpen;
}

void cSeedvaultReply::FreeParser()
{
    if (mParser != nullptr) {
        XML_ParserFree(mParser);
        mParser = nullptr;
    }
    mOpen = false;
}

const std::u16string* cSeedvaultReply::GetText(const std::u16string& name) const
{
    const auto it = mTexts.find(name);
    return it == mTexts.end() ? nullptr : &it->second;
}

int32_t cSeedvaultReply::GetState()
{
    // The error code lives in the parser, so it has to be fetched before Close frees it;
    // afterwards only kStateNotOpen is left.
    if (!mOpen) {
        return kStateNotOpen;
    }
    return mParseStatus == 1 ? 0 : static_cast<int32_t>(XML_GetErrorCode(mParser));
}

bool cSeedvaultReply::Close()
{
    if (!mOpen) {
        return true;
    }
    // The empty final call tells Expat that no more data follows; only then does a document cut
    // off before its root's end tag fail. After an earlier error it is skipped.
    if (mParseStatus == 1) {
        mParseStatus = XML_Parse(mParser, nullptr, 0, XML_TRUE) == XML_STATUS_OK ? 1 : 0;
    }
    const bool wellFormed = mParseStatus == 1;
    FreeParser();
    return wellFormed;
}

bool cSeedvaultReply::SetPosition(int32_t offset, int32_t positionType)
{
    if (positionType != Zo::IO::kPositionTypeBegin) {
        return false;
    }
    // After 512 bytes, 512 succeeds without effect, 0 starts over and 100 fails. With nothing
    // written yet, 0 matches here and no parser is made.
    if (static_cast<uint32_t>(offset) == mBytesWritten) {
        return true;
    }
    if (offset != 0) {
        return false;
    }
    FreeParser();
    return Open();
}

bool cSeedvaultReply::Write(const void* data, uint32_t size)
{
    if (!mOpen || mParseStatus != 1) {
        return false;
    }
    // Counted before parsing, so the position includes a block that turns out malformed.
    mBytesWritten += size;
    if (XML_Parse(mParser, static_cast<const char*>(data), static_cast<int>(size), XML_FALSE) != XML_STATUS_OK) {
        mParseStatus = 0;
    }
    return mParseStatus == 1;
}

// An element's text is what arrived since the latest start tag, its own or a child's. If a holds
// x, then b with y, then z, b ends with y and a with yz.
void cSeedvaultReply::OnStart(const char* /*name*/)
{
    // "AssetIdList" and "SeedvaultResponse" start nothing that is read later.
    mText.clear();
}

void cSeedvaultReply::OnEnd(const char* name)
{
    if (std::strcmp(name, "Id") == 0) {
        mAssetIds.push_back(Wide(Trim(mText)));
    } else if (std::strcmp(name, "Status") == 0) {
        // A later Status element overwrites an earlier one.
        mStatus = TrimLeft(mText) == "Success" ? kStatusSuccess : kStatusFailure;
    } else if (std::strcmp(name, "AssetIdList") != 0 && std::strcmp(name, "SeedvaultResponse") != 0) {
        // The map outlives a restart, so a text kept from the first document also wins over the
        // same name in the next.
        mTexts.emplace(Wide(name), Wide(Trim(mText)));
    }
}

void cSeedvaultReply::OnText(const char* text, int length)
{
    // Appends because Expat may deliver one run of text in several calls.
    mText.append(text, static_cast<size_t>(length));
}
