/*
 * Turns token lists into bytes and bytes into token lists, with the context as the string table
 * for both directions. ReadTokenStream looks at the header and either loops over ReadOneToken or
 * hands the stream to Expat, whose nodes pass through WriteToken and ReadOneToken, so both routes
 * end in arena records with interned strings. Nothing in the stream names a field, so WriteToken
 * and ReadOneToken must keep the same field order. A read that fails leaves its records and
 * strings in the arena until the context frees them.
 */
#include "app/script/xml/TokenStream.h"

#include <cstring>
#include <string>
#include <vector>

#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/io/ExpatTokenReader.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/trace/DebugOutput.h"
#include "app/script/xml/TokenIOContext.h"

namespace Zo::Xml {

namespace {

using IO::kEndianBig;

// String lengths stop at 2^20, so this bit can never be part of a length. Index 5 is written as
// 0x80000005.
constexpr uint32_t kBackReferenceBit = 0x80000000u;

// End and error are kept apart so that a list can finish normally on one and be dropped on the
// other; ReadToken folds both into false.
enum class eRead
{
    kToken,
    kEnd,   // a kind byte of 0 or above 6, or the end of the stream
    kError, // a malformed or oversized token, or no memory
};

void Report(const char* text)
{
    Trace::OutputDebugString(text);
}

// Null text with a true result is a valid null string, so callers must test the result and not the
// pointer.
bool ReadString(IO::IStream* stream, const char16_t*& text, cTokenIOContext& context)
{
    text = nullptr;
    uint32_t w = 0;
    if (!IO::ReadUint32(stream, w, kEndianBig))
        return false;
    if (w == 0)
        return true;
    if (w & kBackReferenceBit) {
        text = context.FindString(w & ~kBackReferenceBit);
        if (!text)
            Report("XML token stream: back-reference to an unknown string index\n");
        return text != nullptr;
    }
    uint32_t index = 0;
    uint8_t wide = 0;
    if (!IO::ReadUint32(stream, index, kEndianBig) || !IO::ReadUint8(stream, wide))
        return false;
    // The check comes before the buffers are made, so a claimed length of 0x7FFFFFFF allocates
    // nothing. What passes is at most 2 MiB, which the casts to uint32_t below hold without loss.
    const uint64_t bytes = uint64_t(w) * (wide ? 2 : 1);
    if (w > kMaxTokenStringLength || bytes > stream->GetAvailable()) {
        Report("XML token stream: string length beyond the limit or the stream\n");
        return false;
    }
    std::u16string read(w, u'\0');
    if (wide) {
        if (!IO::ReadBytes(stream, read.data(), uint32_t(bytes)))
            return false;
    } else {
        std::vector<uint8_t> narrow(w);
        if (!IO::ReadBytes(stream, narrow.data(), w))
            return false;
        // Each byte widens to the character of the same value: 0xE9 becomes U+00E9.
        for (uint32_t i = 0; i < w; ++i)
            read[i] = narrow[i];
    }
    // Token strings end at their first zero character; one inside would silently cut the text.
    if (read.find(u'\0') != std::u16string::npos) {
        Report("XML token stream: a string holds a zero character\n");
        return false;
    }
    // An index of 0, or one that is negative as int32_t, makes the context choose the next index,
    // hence the lookup by the index returned. The text must come from the context, since the local
    // buffer ends with this call.
    const int32_t used = context.AddString(read.c_str(), int32_t(index));
    text = used ? context.FindString(uint32_t(used)) : nullptr;
    return text != nullptr;
}

eRead ReadOneToken(IO::IStream* stream, cXmlToken*& token, cTokenIOContext& context)
{
    token = nullptr;
    uint8_t kind = 0;
    if (!IO::ReadUint8(stream, kind) || kind == 0 || kind > kTokenDocumentType)
        return eRead::kEnd;
    // The memory comes zeroed and no constructor runs: mpNext and the fields that this kind does
    // not read stay null or 0.
    auto* record = static_cast<cXmlToken*>(context.Allocate(sizeof(cXmlToken)));
    if (!record)
        return eRead::kError;
    record->mnKind = kind;
    // The || chain reads strictly left to right, which is the stream order: name, value, depth.
    if (!ReadString(stream, record->mpName, context) || !ReadString(stream, record->mpValue, context) ||
        !IO::ReadUint32(stream, record->mnDepth, kEndianBig))
        return eRead::kError;
    if (kind == kTokenElementStart) {
        uint32_t count = 0;
        if (!IO::ReadUint32(stream, count, kEndianBig))
            return eRead::kError;
        // Every attribute takes at least two 4-byte string words.
        if (count > kMaxTokenAttributeCount || uint64_t(count) * 8 > stream->GetAvailable()) {
            Report("XML token stream: attribute count beyond the limit or the stream\n");
            return eRead::kError;
        }
        if (count) {
            // The count is at most 4096 here, so 2 * count is at most 8192 pointers and cannot
            // overflow. With no attributes mpAttributes stays null.
            auto* attributes = static_cast<const char16_t**>(context.Allocate(sizeof(char16_t*) * 2 * count));
            if (!attributes)
                return eRead::kError;
            for (uint32_t i = 0; i < 2 * count; ++i)
                if (!ReadString(stream, attributes[i], context))
                    return eRead::kError;
            record->mpAttributes = attributes;
        }
        record->mnAttributeCount = count;
    } else if (kind == kTokenCharacterData) {
        if (!IO::ReadUint32(stream, record->mnTextLength, kEndianBig))
            return eRead::kError;
        // The length describes the value; one beyond it would lead readers past its end.
        const size_t actual = record->mpValue ? std::char_traits<char16_t>::length(record->mpValue) : 0;
        // With the value "abc" a length of 2 or 3 passes and 4 is refused; with a null value only
        // 0 passes.
        if (record->mnTextLength > actual) {
            Report("XML token stream: text length beyond its text\n");
            return eRead::kError;
        }
    } else if (kind == kTokenDocumentType) {
        if (!ReadString(stream, record->mpSystemId, context) || !ReadString(stream, record->mpPublicId, context))
            return eRead::kError;
    }
    token = record;
    return eRead::kToken;
}

// Other kinds never count as blank, so an empty comment survives the skip flags.
bool IsBlankTextToken(const cXmlToken& token)
{
    return token.mnKind == kTokenCharacterData && IsBlankText(token.mpName) && IsBlankText(token.mpValue);
}

// Turns the nodes of the XML token reader into tokens, each written to a scratch stream and
// read back so that its strings land in the context. Text that the reader delivers in pieces
// becomes one token.
struct cXmlTextReader
{
    cXmlTextReader(cTokenIOContext& context, uint32_t flags) : mContext(context), mnFlags(flags) {}

    cTokenIOContext& mContext;
    uint32_t mnFlags;
    // Set by ReadXmlText before the first Add; ReadXmlText also holds the reference and releases
    // it.
    IO::MemoryStream* mpScratch = nullptr;
    cXmlToken* mpFirst = nullptr;
    cXmlToken* mpLast = nullptr;
    // The depth of the first piece in mText.
    uint32_t mnTextDepth = 0;
    std::u16string mText; // character data not yet reported
    // Once set, Add ignores all further tokens and ReadXmlText fails as a whole.
    bool mbFailed = false;

    void Add(const cXmlToken& token)
    {
        if (mbFailed)
            return;
        // Tested before the write, so that dropped text registers no string in the context.
        if ((mnFlags & kTokenReadSkipBlankText) && IsBlankTextToken(token))
            return;
        cXmlToken* copy = nullptr;
        // The scratch stream is emptied and rewound so that it holds just this token. A new string
        // goes out in full under the index it was just given and is read back under that index; a
        // known one crosses as a back-reference.
        if (!mpScratch->SetSize(0) || !mpScratch->SetPosition(0) || !WriteToken(mpScratch, token, mContext) ||
            !mpScratch->SetPosition(0) || ReadOneToken(mpScratch, copy, mContext) != eRead::kToken) {
            // The binary limits thus hold for XML text too: a text run above 1048576 characters or
            // an element with more than 4096 attributes fails the whole read.
            mbFailed = true;
            return;
        }
        (mpLast ? mpLast->mpNext : mpFirst) = copy;
        mpLast = copy;
    }

    void FlushText()
    {
        if (mText.empty())
            return;
        cXmlToken token{};
        token.mnKind = kTokenCharacterData;
        token.mpValue = mText.c_str();
        token.mnTextLength = uint32_t(mText.size());
        token.mnDepth = mnTextDepth;
        Add(token);
        // Only after Add, because token.mpValue points into mText.
        mText.clear();
    }

    // One node of the reader.
    void Take(const IO::ExpatTokenReader& xml)
    {
        const IO::TokenNode& node = *xml.GetCurrentNode();
        // Expat may split a run of text: "a&amp;b" can arrive as "a", "&" and "b" and still
        // becomes one token of length 3. No token is made until another node or the end of the
        // input flushes it.
        if (node.mType == IO::kTokenText) {
            if (mText.empty())
                mnTextDepth = uint32_t(node.mDepth);
            mText.append(node.mValue ? node.mValue : u"", size_t(node.mLength));
            return;
        }
        // Pending text precedes this node in the document, so it must enter the list first.
        FlushText();
        cXmlToken token{};
        token.mpName = node.mName;
        token.mpValue = node.mValue;
        token.mnDepth = uint32_t(node.mDepth);
        switch (node.mType) {
        case IO::kTokenStartElement:
            token.mnKind = kTokenElementStart;
            token.mpAttributes = node.mAttributeCount ? node.mAttributes : nullptr;
            token.mnAttributeCount = uint32_t(node.mAttributeCount);
            break;
        case IO::kTokenEndElement: token.mnKind = kTokenElementEnd; break;
        case IO::kTokenComment: token.mnKind = kTokenComment; break;
        case IO::kTokenProcessingInstruction: token.mnKind = kTokenProcessingInstruction; break;
        case IO::kTokenDocumentType:
            token.mnKind = kTokenDocumentType;
            token.mpSystemId = node.mSystemId;
            token.mpPublicId = node.mPublicId;
            break;
        // Other nodes make no token, yet the flush above has already split the text around them in
        // two.
        default: return;
        }
        Add(token);
    }
};

bool ReadXmlText(IO::IStream* stream, cXmlToken*& list, uint32_t flags, cTokenIOContext& context)
{
    IO::ExpatTokenReader xml;
    xml.SetOptions(IO::ExpatTokenReader::kKeepComments | IO::ExpatTokenReader::kKeepProcessingInstructions |
                   IO::ExpatTokenReader::kKeepDocumentType);
    if (!xml.OpenStream(stream, nullptr)) {
        Report("XML token stream: the XML text cannot be read\n");
        return false;
    }
    cXmlTextReader reader(context, flags);
    // cXmlTextReader does not free the stream, so no return may come between here and the Release
    // below.
    reader.mpScratch = new IO::MemoryStream(nullptr, 0, false, true, nullptr, "XML/TokenReader");
    reader.mpScratch->AddRef();
    reader.mpScratch->SetOption(IO::MemoryStream::kOptionResizable, 1.0f);
    reader.mpScratch->SetSize(128); // room to start with
    while (xml.Next())
        reader.Take(xml);
    // Next returns false both at the end and on a parse error; only the error code tells them
    // apart.
    const bool parsed = xml.GetError() == IO::kTokenErrorEndOfInput;
    if (!parsed)
        Report("XML token stream: the XML text is not well formed\n");
    // Must come before Release, since flushing still writes to the scratch stream.
    reader.FlushText();
    reader.mpScratch->Release();
    if (!parsed || reader.mbFailed)
        return false;
    list = reader.mpFirst;
    return true;
}

} // namespace

bool IsBlankText(const char16_t* text)
{
    if (!text)
        return true;
    // Blank means up to U+0020 or from U+007F to U+009F. A no-break space, U+00A0, counts as text.
    for (; *text; ++text)
        if (*text > u' ' && !(*text >= 0x7F && *text <= 0x9F))
            return false;
    return true;
}

bool WriteTokenString(IO::IStream* stream, const char16_t* text, cTokenIOContext& context)
{
    const size_t length = text ? std::char_traits<char16_t>::length(text) : 0;
    // Null and empty text are written alike, so an empty string reads back as null.
    if (length == 0)
        return IO::WriteUint32(stream, 0, kEndianBig);
    if (length > kMaxTokenStringLength)
        return false;
    // The stream then holds only the index, so its reader needs the string registered already. A
    // stream meant to stand alone has to be started with empty maps.
    if (const int32_t index = context.FindStringIndex(text); index > 0)
        return IO::WriteUint32(stream, uint32_t(index) | kBackReferenceBit, kEndianBig);
    const int32_t index = context.AddString(text, 0);
    if (index <= 0)
        return false;
    bool wide = false;
    // One character above 0xFF makes the whole string wide: "aé" takes 2 bytes, "aΩ" takes 4.
    for (size_t i = 0; i < length; ++i)
        wide = wide || text[i] > 0xFF;
    if (!IO::WriteUint32(stream, uint32_t(length), kEndianBig) ||
        !IO::WriteUint32(stream, uint32_t(index), kEndianBig) || !IO::WriteUint8(stream, wide ? 1 : 0))
        return false;
    if (wide)
        return IO::WriteBytes(stream, text, uint32_t(2 * length));
    std::vector<uint8_t> narrow(text, text + length);
    return IO::WriteBytes(stream, narrow.data(), uint32_t(length));
}

bool ReadTokenString(IO::IStream* stream, const char16_t*& text, cTokenIOContext& context)
{
    return ReadString(stream, text, context);
}

bool WriteToken(IO::IStream* stream, const cXmlToken& token, cTokenIOContext& context)
{
    if (!IO::WriteUint8(stream, uint8_t(token.mnKind)) || !WriteTokenString(stream, token.mpName, context) ||
        !WriteTokenString(stream, token.mpValue, context) || !IO::WriteUint32(stream, token.mnDepth, kEndianBig))
        return false;
    switch (token.mnKind) {
    case kTokenElementStart:
        if (!IO::WriteUint32(stream, token.mnAttributeCount, kEndianBig))
            return false;
        for (uint32_t i = 0; i < 2 * token.mnAttributeCount; ++i)
            if (!WriteTokenString(stream, token.mpAttributes[i], context))
                return false;
        return true;
    case kTokenCharacterData:
        return IO::WriteUint32(stream, token.mnTextLength, kEndianBig);
    case kTokenDocumentType:
        return WriteTokenString(stream, token.mpSystemId, context) &&
               WriteTokenString(stream, token.mpPublicId, context);
    // Kinds 2, 3 and 5 end after the depth, as they do in ReadOneToken.
    default:
        return true;
    }
}

bool ReadToken(IO::IStream* stream, cXmlToken*& token, cTokenIOContext& context)
{
    return ReadOneToken(stream, token, context) == eRead::kToken;
}

bool WriteTokenStream(IO::IStream* stream, const cXmlToken* list, uint32_t flags, cTokenIOContext& context)
{
    const bool reference = (flags & kTokenWriteReference) != 0;
    // The leading 0 marks the binary form; XML text starting with "<a" would give 0x3C61 here.
    IO::WriteUint16(stream, 0, kEndianBig);
    IO::WriteUint16(stream, reference ? kTokenStreamReference : kTokenStreamList, kEndianBig);
    IO::WriteUint16(stream, kTokenStreamVersion, kEndianBig);
    if (reference) {
        IO::WriteUint64(stream, uint64_t(reinterpret_cast<uintptr_t>(list)), kEndianBig);
    } else {
        for (const cXmlToken* token = list; token; token = token->mpNext) {
            if ((flags & kTokenWriteSkipBlankText) && IsBlankTextToken(*token))
                continue;
            if (!WriteToken(stream, *token, context))
                return false;
        }
    }
    // No closing kind byte is written: the list ends with the stream, so a caller that appends
    // other data must put a 0 byte before it.
    return stream->GetState() == 0;
}

bool ReadTokenStream(IO::IStream* stream, cXmlToken*& list, uint32_t flags, cTokenIOContext& context)
{
    list = nullptr;
    const int32_t start = stream->GetPosition();
    // A stream too short for the first word counts as not binary and goes to the XML route.
    uint16_t header[3] = {0xFFFF, 0, 0};
    if (!IO::ReadUint16(stream, header[0], kEndianBig))
        header[0] = 0xFFFF;
    const bool binary = header[0] == 0 && IO::ReadUint16(stream, header[1], kEndianBig) &&
                        IO::ReadUint16(stream, header[2], kEndianBig);
    if (binary && header[1] == kTokenStreamList) {
        cXmlToken* last = nullptr;
        for (;;) {
            cXmlToken* token = nullptr;
            const eRead result = ReadOneToken(stream, token, context);
            // An end right after the header gives a null list and can still be a success.
            if (result == eRead::kEnd)
                break;
            if (result == eRead::kError) {
                // Tokens read before the error are not handed out as a partial list.
                list = nullptr;
                return false;
            }
            (last ? last->mpNext : list) = token;
            last = token;
        }
        return stream->GetState() == 0;
    }
    if (binary && header[1] == kTokenStreamReference) {
        // The address of a list in the writing process: never followed when read from a stream.
        Report("XML token stream: a list reference cannot be read from a stream\n");
        return false;
    }
    // The header probe has consumed up to six bytes that belong to the XML text.
    if (start < 0 || !stream->SetPosition(start))
        return false;
    // The flags matter on this route only; blank tokens of a binary list are kept whatever they
    // say.
    return ReadXmlText(stream, list, flags, context) && stream->GetState() == 0;
}

} // namespace Zo::Xml
