#pragma once
// XML token lists and their binary token stream. All integers are big-endian.
//
//   header: 0 (u16), kind (u16: 0x5444 token list, 0x5450 list reference), version 1 (u16)
//   0x5444: tokens back to back; a kind byte of 0 or above 6 (or the end) ends the list
//   0x5450: one u64 whose low 32 bits were a token list address in the writing process;
//           readers refuse it, since an address read from a stream cannot be trusted
//   token:  kind (u8), name (string), value (string), depth (u32); then kind 1: attribute
//           count (u32) and 2 × count strings; kind 4: text length (u32); kind 6: two strings
//   string: w (u32). 0: null; bit 31 set: the string registered under w & 0x7FFFFFFF;
//           else w characters follow: index (u32), width (u8, 1 when any character > 255),
//           then 2 bytes a character in machine order when wide, else 1 (the low byte)
//
// A stream that does not begin with 0 is read as XML text (through Expat).

#include <cstdint>

namespace Zo::IO {
class IStream;
}

namespace Zo::Xml {

class cTokenIOContext;

enum : uint32_t
{
    kTokenElementStart = 1,
    kTokenElementEnd = 2,
    kTokenComment = 3,
    kTokenCharacterData = 4,
    kTokenProcessingInstruction = 5,
    kTokenDocumentType = 6,
};

constexpr uint16_t kTokenStreamList = 0x5444;
constexpr uint16_t kTokenStreamReference = 0x5450;
constexpr uint16_t kTokenStreamVersion = 1;

// Write flags: a list reference instead of the tokens; leave out blank text tokens.
constexpr uint32_t kTokenWriteReference = 2;
constexpr uint32_t kTokenWriteSkipBlankText = 4;
// Read flag: drop blank text tokens read from XML text.
constexpr uint32_t kTokenReadSkipBlankText = 8;

// Limits on what a stream may claim, checked before anything is allocated.
constexpr uint32_t kMaxTokenStringLength = 1u << 20; // characters
constexpr uint32_t kMaxTokenAttributeCount = 4096;

// One token, in the context's arena. Strings are interned in the same context.
struct cXmlToken
{
    cXmlToken* mpNext;
    uint32_t mnKind;
    const char16_t* mpName;
    const char16_t* mpValue;
    uint32_t mnDepth;
    // Kind 1: name, value, name, value ... (2 × mnAttributeCount entries).
    const char16_t** mpAttributes;
    uint32_t mnAttributeCount;
    // Kind 4: the text length in characters.
    uint32_t mnTextLength;
    // Kind 6: system id and public id.
    const char16_t* mpSystemId;
    const char16_t* mpPublicId;
};

// True for null, empty, or only white space and control characters.
bool IsBlankText(const char16_t* text);

// One string; new strings are registered with AddString(text, 0). False on a write error.
bool WriteTokenString(IO::IStream* stream, const char16_t* text, cTokenIOContext& context);
// One string (null for w = 0), registered under the index read. False at the end of the
// stream, on a length above the limit or beyond the stream, on an unknown back-reference, or
// when memory runs out.
bool ReadTokenString(IO::IStream* stream, const char16_t*& text, cTokenIOContext& context);

bool WriteToken(IO::IStream* stream, const cXmlToken& token, cTokenIOContext& context);
// A new token in the arena, its strings interned. False at a kind byte of 0 or above 6, at
// the end of the stream, on a malformed or oversized token, or when memory runs out.
bool ReadToken(IO::IStream* stream, cXmlToken*& token, cTokenIOContext& context);

// The header and the list (or its reference); true when the stream reports no error.
bool WriteTokenStream(IO::IStream* stream, const cXmlToken* list, uint32_t flags, cTokenIOContext& context);
// The list of a token stream or of XML text; true when it was read without error. A list
// reference is refused (false, null list).
bool ReadTokenStream(IO::IStream* stream, cXmlToken*& list, uint32_t flags, cTokenIOContext& context);

} // namespace Zo::Xml
