/*
 * Loads an editor model from XML through Expat and writes one back, handing the binary type on to
 * its own functions. Bytes go through the read context into Expat, whose callbacks collect element
 * text; at the end tag the name is looked up in a hash-sorted field table and the parsed value
 * goes into the header or the current block. The finished record must still pass a check of its
 * links and values, which the writer applies too before its first byte. Blocks are known by their
 * order in the document, so links between them are plain indices.
 */
#include "editor/model/files/XmlModelFile.h"

#include "editor/model/files/BinaryModelFile.h"
#include "editor/model/files/EditorModelData.h"
#include "editor/model/files/ModelFileResource.h"
#include "editor/model/files/ModelFloatText.h"
#include "editor/model/files/WideExpat.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/io/XmlWriter.h"
#include "Core/AxlKernel/memory/CoreAllocatorNew.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/NumberText.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using namespace ModelRecordField;

namespace {

// ---- field table ----------------------------------------------------------------------------

enum class Scope : uint8_t { kHeader, kBlock };
// How an element's text is converted and where it goes. StoreField accepts only kUnsigned,
// kThreeFloats and kThreeOrFourFloats for the header, and everything but kThreeOrFourFloats for
// blocks; a table row with another pairing makes the read fail.
enum class Parser : uint8_t {
    kUnsigned,
    kUnsigned64,
    kFloat,
    kThreeFloats,
    kThreeOrFourFloats,
    kBoolean,
    kBlockId,
    kChildLink,
    kHandle,
    kPaintUnsigned,
    kPaintFloats,
    kPaintEnd,
    kBlockEnd,
};

// One element the reader understands. mOffset is a byte offset into the header or block record;
// parsers that work out the place themselves ignore it. mId is the hash of mName and the key the
// table is sorted by.
struct Field
{
    const char16_t* mName;
    Scope mScope;
    Parser mParser;
    uint32_t mOffset;
    uint32_t mId = 0;
};

// Sorted by hash before the first lookup, so no code may rely on a row's index. Elements in no
// row, such as transform or formatversion, are passed over without an error, and a block field is
// found at whatever depth it lies inside its blockref.
Field gFields[] = {
    {u"modeltype", Scope::kHeader, Parser::kUnsigned, kModelType},
    {u"zcorpscore", Scope::kHeader, Parser::kUnsigned, kZCorpScore},
    {u"skineffect1", Scope::kHeader, Parser::kUnsigned, kSkinEffect},
    {u"skineffect2", Scope::kHeader, Parser::kUnsigned, kSkinEffect + 4},
    {u"skineffect3", Scope::kHeader, Parser::kUnsigned, kSkinEffect + 8},
    {u"skineffectseed1", Scope::kHeader, Parser::kUnsigned, kSkinEffectSeed},
    {u"skineffectseed2", Scope::kHeader, Parser::kUnsigned, kSkinEffectSeed + 4},
    {u"skineffectseed3", Scope::kHeader, Parser::kUnsigned, kSkinEffectSeed + 8},
    {u"skincolor1", Scope::kHeader, Parser::kThreeFloats, kSkinColor},
    {u"skincolor2", Scope::kHeader, Parser::kThreeFloats, kSkinColor + 12},
    {u"skincolor3", Scope::kHeader, Parser::kThreeFloats, kSkinColor + 24},
    {u"mateffecttype", Scope::kHeader, Parser::kUnsigned, kMatEffectType},
    {u"mateffectparams1", Scope::kHeader, Parser::kThreeOrFourFloats, kMatEffectParams},
    {u"mateffectparams2", Scope::kHeader, Parser::kThreeOrFourFloats, kMatEffectParams + 16},
    {u"blockid", Scope::kBlock, Parser::kBlockId, kBlockGroupId},
    {u"attributeid", Scope::kBlock, Parser::kUnsigned64, kAttributeId},
    {u"childid", Scope::kBlock, Parser::kChildLink, 0},
    {u"symmetric", Scope::kBlock, Parser::kUnsigned, kSymmetricIndex},
    {u"snapped", Scope::kBlock, Parser::kBoolean, kSnapped},
    {u"isasymmetric", Scope::kBlock, Parser::kBoolean, kAsymmetric},
    {u"limbtype", Scope::kBlock, Parser::kUnsigned, kLimbType},
    {u"musclescale", Scope::kBlock, Parser::kFloat, kMuscleScale},
    {u"basemusclescale", Scope::kBlock, Parser::kFloat, kBaseMuscleScale},
    {u"scale", Scope::kBlock, Parser::kFloat, kScale},
    {u"position", Scope::kBlock, Parser::kThreeFloats, kPosition},
    {u"triangledirection", Scope::kBlock, Parser::kThreeFloats, kTriangleDirection},
    {u"trianglepickorigin", Scope::kBlock, Parser::kThreeFloats, kTrianglePickOrigin},
    {u"row0", Scope::kBlock, Parser::kThreeFloats, kOrientation},
    {u"row1", Scope::kBlock, Parser::kThreeFloats, kOrientation + 12},
    {u"row2", Scope::kBlock, Parser::kThreeFloats, kOrientation + 24},
    {u"userorientation_row0", Scope::kBlock, Parser::kThreeFloats, kUserOrientation},
    {u"userorientation_row1", Scope::kBlock, Parser::kThreeFloats, kUserOrientation + 12},
    {u"userorientation_row2", Scope::kBlock, Parser::kThreeFloats, kUserOrientation + 24},
    {u"weight", Scope::kBlock, Parser::kHandle, 0},
    {u"paintregion", Scope::kBlock, Parser::kPaintUnsigned, kPaintRegions},
    {u"paintid", Scope::kBlock, Parser::kPaintUnsigned, kPaintIds},
    {u"color1", Scope::kBlock, Parser::kPaintFloats, kPaintColor1},
    {u"color2", Scope::kBlock, Parser::kPaintFloats, kPaintColor2},
    {u"paint", Scope::kBlock, Parser::kPaintEnd, 0},
    {u"blockref", Scope::kBlock, Parser::kBlockEnd, 0},
};
constexpr size_t kFieldCount = sizeof(gFields) / sizeof(gFields[0]);

// Folds case while hashing, so matEffectType, as the writer spells it, finds the row
// mateffecttype.
uint32_t NameId(const char16_t* name)
{
    return Zo::StdC::FNV1HashString16(name, Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
}

// Null for a name in no row. The binary search compares hashes, not names, so each row needs a
// hash of its own.
const Field* FindField(const char16_t* name)
{
    PrepareXmlModelFieldTable();
    const uint32_t id = NameId(name);
    const Field* end = gFields + kFieldCount;
    const Field* found = std::lower_bound(static_cast<const Field*>(gFields), end, id, [](const Field& f, uint32_t v) { return f.mId < v; });
    return found != end && found->mId == id ? found : nullptr;
}

// ---- number texts ---------------------------------------------------------------------------

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == 0xA0;
}

// Moves past one following ','.
const char16_t* PastComma(const char16_t* p)
{
    return *p == u',' ? p + 1 : p;
}

// An unsigned 32-bit value, automatic base; '-' negates modulo 2^32. Values above 32 bits fail.
bool ParseUnsigned(const char16_t*& p, uint32_t& out)
{
    const char16_t* q = p;
    while (IsSpace(*q))
        ++q;
    bool negative = false;
    if (*q == u'-' || *q == u'+')
        negative = *q++ == u'-';
    if (*q == u'-' || *q == u'+')
        return false;
    const char16_t* end = nullptr;
    errno = 0;
    const uint64_t magnitude = Zo::StdC::StrtoU64(q, &end, 0);
    if (end == q || errno == ERANGE || magnitude > 0xFFFFFFFFull)
        return false;
    // The text "-1" has magnitude 1 and becomes 0xFFFFFFFF; 4294967296 has already failed above.
    out = negative ? uint32_t(0u - uint32_t(magnitude)) : uint32_t(magnitude);
    // p moves only on success, and past one comma, which lets the next call take the second number
    // of a list. Text left after the number is not looked at.
    p = PastComma(end);
    return true;
}

// An unsigned 64-bit value, automatic base (the whole range of attribute ids).
bool ParseUnsigned64(const char16_t*& p, uint64_t& out)
{
    const char16_t* end = nullptr;
    errno = 0;
    out = Zo::StdC::StrtoU64(p, &end, 0);
    if (end == p || errno == ERANGE)
        return false;
    p = PastComma(end);
    return true;
}

bool MatchWord(const char16_t* p, const char16_t* word, const char16_t*& end)
{
    size_t i = 0;
    for (; word[i]; ++i)
        if (p[i] != word[i])
            return false;
    end = p + i;
    return true;
}

// Decimal or exponent form; also the writer's "nan", "-nan", "inf" and "-inf".
bool ParseFloat(const char16_t*& p, float& out)
{
    const char16_t* q = p;
    while (IsSpace(*q))
        ++q;
    const bool negative = *q == u'-';
    const char16_t* word = negative ? q + 1 : q;
    const char16_t* end = nullptr;
    if (MatchWord(word, u"nan", end))
        out = negative ? -std::nanf("") : std::nanf("");
    else if (MatchWord(word, u"inf", end))
        out = negative ? -INFINITY : INFINITY;
    else
    {
        const double value = Zo::StdC::Atof16(q, &end);
        if (end == q)
            return false;
        out = float(value);
    }
    p = PastComma(end);
    return true;
}

bool ParseFloats(const char16_t*& p, float* out, int count)
{
    for (int i = 0; i < count; ++i)
        if (!ParseFloat(p, out[i]))
            return false;
    return true;
}

// Replaces old group ids by current ones, some of which stand for two old ones: 0x6FD7D545 and
// 0xE67CFF28 both become 0x40606000. Other ids pass unchanged.
uint32_t RemapLegacyGroup(uint32_t group)
{
    switch (group)
    {
    case 0x6FD7D545:
    case 0xE67CFF28: return 0x40606000;
    case 0x3673CEFF: return 0x40616000;
    case 0x326BA4C4:
    case 0xF1FAC055: return 0x40626000;
    case 0x3D0706DA:
    case 0x9735DDA7: return 0x40636000;
    case 0x46F485F5: return 0x40646000;
    case 0xFFBBDAEE: return 0x40666000;
    case 0x8C6F7366: return 0x40676000;
    case 0x3D644E05: return 0x40686000;
    default: return group;
    }
}

// StoreField swaps this instance id for the next one, whatever group it appears with.
constexpr uint32_t kLegacyInstance = 0x5E49CE2C;
constexpr uint32_t kLegacyInstanceNow = 0xD05C53A3;
constexpr float kMinimumScale = 1.52587890625e-05f;          // 2^-16
// A bit pattern that IsXmlModelReadable copies into a float. It bounds the squared length, so a
// row needs a length of about 0.949 or more.
constexpr uint32_t kMinimumRowLengthSquaredBits = 0x3F666666; // 0.9f

} // namespace

// ---- reader context -------------------------------------------------------------------------

class cXmlModelReadContext
{
public:
    // Expat's allocations come from this buffer while they fit and from the heap otherwise; the
    // buffer is given back as a whole.
    static constexpr uint32_t kArenaBytes = 14976;
    // Units of text kept per element; what goes beyond is dropped without an error.
    static constexpr uint32_t kTextCapacity = 1023;
    static constexpr int32_t kNoBlock = -1;

    ~cXmlModelReadContext() { FreeParser(); }

    void FreeParser();
    void Begin(cEditorModelData* data);
    bool CallParse(const char* bytes, int length, bool final);
    bool CallParseBuffer(int length, bool final);
    void Stop();

    void StartElement(const char16_t* name, const char16_t** attributes);
    void EndElement(const char16_t* name);
    void CharacterData(const char16_t* text, int length);
    bool StoreField(const Field& field);
    bool GrowBlocks(uint32_t count);

    void* Allocate(size_t size);
    void* Reallocate(void* block, size_t size);
    void Free(void* block);

    alignas(16) uint8_t mArena[kArenaBytes];
    uint32_t mArenaUsed = 0;
    XML_Parser mParser = nullptr;
    cEditorModelData* mData = nullptr;
    // The block that fields go to, from its start tag to its end tag; with kNoBlock only header
    // fields are accepted.
    int32_t mCurrentBlock = kNoBlock;
    // The index the next blockref gets. It can lag behind the size of mBlocks, since child links
    // create blocks ahead of their elements.
    uint32_t mBlockCounter = 0;
    uint32_t mCurrentChannel = 0;
    // Set once a rule is broken; callbacks that Expat may still deliver after that then store
    // nothing.
    bool mStopped = false;
    char16_t mText[kTextCapacity + 1] = {};
    uint32_t mTextLength = 0;
    char16_t mPendingHighSurrogate = 0;
};

namespace {

// Expat's memory callbacks get no user pointer, so this is how they find their context. It is per
// thread, so reads with separate contexts on separate threads do not disturb each other.
thread_local cXmlModelReadContext* tCurrentContext = nullptr;

// Sets the thread's context around one call into Expat.
class ScopedContext
{
public:
    explicit ScopedContext(cXmlModelReadContext* context) : mPrevious(tCurrentContext) { tCurrentContext = context; }
    ~ScopedContext() { tCurrentContext = mPrevious; }

private:
    cXmlModelReadContext* mPrevious;
};

// Every block, from the arena or the heap, starts with a 16-byte header holding its size.
constexpr size_t kBlockHeader = 16;

void* HeapAllocate(size_t size)
{
    return Zo::NewWithCoreAllocator(size, kEditorAllocationTag, 0);
}

void* ExpatMalloc(size_t size)
{
    // Without a context this reports a failed allocation, so a call into Expat that allocates must
    // run under a ScopedContext.
    return tCurrentContext ? tCurrentContext->Allocate(size) : nullptr;
}

void* ExpatRealloc(void* block, size_t size)
{
    return tCurrentContext ? tCurrentContext->Reallocate(block, size) : nullptr;
}

void ExpatFree(void* block)
{
    if (tCurrentContext)
        tCurrentContext->Free(block);
}

void XMLCALL OnStart(void* user, const XML_Char* name, const XML_Char** attributes)
{
    static_cast<cXmlModelReadContext*>(user)->StartElement(reinterpret_cast<const char16_t*>(name),
                                                           reinterpret_cast<const char16_t**>(attributes));
}

void XMLCALL OnEnd(void* user, const XML_Char* name)
{
    static_cast<cXmlModelReadContext*>(user)->EndElement(reinterpret_cast<const char16_t*>(name));
}

void XMLCALL OnText(void* user, const XML_Char* text, int length)
{
    static_cast<cXmlModelReadContext*>(user)->CharacterData(reinterpret_cast<const char16_t*>(text), length);
}

bool Equal(const char16_t* a, const char16_t* b)
{
    // Case counts here, unlike in FindField, so StartElement knows only the lower-case tags.
    return std::u16string_view(a) == std::u16string_view(b);
}

} // namespace

// Takes the next piece of the arena or, when it does not fit, heap memory. Sizes are rounded up to
// 16 so that arena blocks stay 16-byte aligned: 100 bytes take 112 plus the header, 128 in all.
void* cXmlModelReadContext::Allocate(size_t size)
{
    const size_t rounded = (size + 15) & ~size_t(15);
    uint8_t* block;
    if (rounded + kBlockHeader <= kArenaBytes - mArenaUsed)
    {
        block = mArena + mArenaUsed;
        mArenaUsed += uint32_t(rounded + kBlockHeader);
    }
    else
    {
        block = static_cast<uint8_t*>(HeapAllocate(rounded + kBlockHeader));
        if (!block)
            return nullptr;
    }
    std::memcpy(block, &size, sizeof(size));
    return block + kBlockHeader;
}

// Moves the block even when it shrinks. On failure the old block stays valid, as with realloc;
// after a move out of the arena, the old space there is unused until FreeParser.
void* cXmlModelReadContext::Reallocate(void* block, size_t size)
{
    if (!block)
        return Allocate(size);
    size_t old;
    std::memcpy(&old, static_cast<uint8_t*>(block) - kBlockHeader, sizeof(old));
    void* moved = Allocate(size);
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, std::min(old, size));
    Free(block);
    return moved;
}

void cXmlModelReadContext::Free(void* block)
{
    if (!block)
        return;
    uint8_t* start = static_cast<uint8_t*>(block) - kBlockHeader;
    if (start >= mArena && start < mArena + kArenaBytes)
        return; // arena memory is given back when the parser goes
    Zo::DeleteWithCoreAllocator(start);
}

// The parser itself may lie in the arena, so it must be freed before mArenaUsed goes back to 0;
// otherwise new blocks would overwrite it.
void cXmlModelReadContext::FreeParser()
{
    if (mParser)
    {
        ScopedContext scope(this);
        XML_ParserFree(mParser);
        mParser = nullptr;
    }
    mArenaUsed = 0;
}

// Prepares the context for a new document, dropping an earlier parser first, so one context can
// serve several reads in turn. If Expat cannot create a parser, mParser stays null and later calls
// report the failure.
void cXmlModelReadContext::Begin(cEditorModelData* data)
{
    FreeParser();
    PrepareXmlModelFieldTable();
    mData = data;
    // A record read again (a reload) starts empty: old blocks would take the new child links
    // for second parents, and old header fields would outlive a document that lacks them.
    mData->mBlocks.clear();
    mData->mHeader.Clear();
    mCurrentBlock = kNoBlock;
    mBlockCounter = 0;
    mCurrentChannel = 0;
    mStopped = false;
    mTextLength = 0;
    mPendingHighSurrogate = 0;
    static const XML_Memory_Handling_Suite kMemory = {&ExpatMalloc, &ExpatRealloc, &ExpatFree};
    ScopedContext scope(this);
    // No encoding is forced, so Expat goes by the document itself, and no namespace separator is
    // given, so names arrive as written.
    mParser = XML_ParserCreate_MM(nullptr, &kMemory, nullptr);
    if (!mParser)
        return;
    XML_SetUserData(mParser, this);
    XML_SetElementHandler(mParser, &OnStart, &OnEnd);
    XML_SetCharacterDataHandler(mParser, &OnText);
}

bool cXmlModelReadContext::CallParse(const char* bytes, int length, bool final)
{
    if (!mParser)
        return false;
    ScopedContext scope(this);
    return XML_Parse(mParser, bytes, length, final ? XML_TRUE : XML_FALSE) == XML_STATUS_OK;
}

bool cXmlModelReadContext::CallParseBuffer(int length, bool final)
{
    ScopedContext scope(this);
    return XML_ParseBuffer(mParser, length, final ? XML_TRUE : XML_FALSE) == XML_STATUS_OK;
}

void cXmlModelReadContext::Stop()
{
    if (!mStopped)
    {
        mStopped = true;
        // XML_FALSE makes the stop final: the running parse call returns an error, which is how a
        // refused field value reaches the caller.
        XML_StopParser(mParser, XML_FALSE);
    }
}

bool cXmlModelReadContext::GrowBlocks(uint32_t count)
{
    if (count > kXmlModelMaxBlocks)
        return false;
    while (mData->mBlocks.size() < count)
    {
        ModelBlockRecord block;
        InitNewBlockRecord(block);
        mData->mBlocks.push_back(block);
    }
    return true;
}

// Only three tags matter at their start: those that open a block, announce the number of blocks or
// carry a channel. The others just reset the text, so an element's text is what follows the last
// tag inside it.
void cXmlModelReadContext::StartElement(const char16_t* name, const char16_t** attributes)
{
    mTextLength = 0;
    if (mStopped)
        return;
    auto attribute = [&](const char16_t* wanted) -> const char16_t* {
        for (int i = 0; attributes && attributes[i]; i += 2)
            if (Equal(attributes[i], wanted))
                return attributes[i + 1];
        return nullptr;
    };
    if (Equal(name, u"blockref"))
    {
        // Block numbers follow document order. A child link may already have created this block,
        // in which case GrowBlocks leaves it and its parent index as they are.
        if (mBlockCounter >= kXmlModelMaxBlocks)
            return Stop();
        mCurrentBlock = int32_t(mBlockCounter++);
        GrowBlocks(mBlockCounter);
    }
    else if (Equal(name, u"blocks"))
    {
        uint32_t count = 0;
        const char16_t* text = attribute(u"count");
        if (text && !ParseUnsigned(text, count))
            return Stop();
        if (count > kXmlModelMaxBlocks)
            return Stop();
        // The count only reserves room, within the limit tested above; the blocks themselves come
        // from the blockref elements and the child links.
        mData->mBlocks.reserve(count);
    }
    else if (Equal(name, u"weight"))
    {
        // A weight without the attribute belongs to channel 0, so the channel of the previous
        // weight must not carry over.
        mCurrentChannel = 0;
        const char16_t* text = attribute(u"channel");
        if (text && !ParseUnsigned(text, mCurrentChannel))
            return Stop();
    }
}

// Expat may deliver one element's text in several pieces, so they are joined here. With 1020 units
// held and 10 arriving, 3 are kept and 7 dropped.
void cXmlModelReadContext::CharacterData(const char16_t* text, int length)
{
    if (mStopped)
        return;
    const uint32_t room = kTextCapacity - mTextLength;
    const uint32_t take = std::min(room, uint32_t(length > 0 ? length : 0));
    std::memcpy(mText + mTextLength, text, take * sizeof(char16_t));
    mTextLength += take;
}

void cXmlModelReadContext::EndElement(const char16_t* name)
{
    mText[mTextLength] = 0;
    if (!mStopped)
    {
        if (const Field* field = FindField(name))
        {
            const bool inBlock = mCurrentBlock != kNoBlock;
            // Header fields are refused inside a block and block fields outside one, so a
            // misplaced element ends the read. The end of blockref is itself a block field and
            // closes the block.
            const bool scopeOk = field->mScope == Scope::kHeader ? !inBlock : inBlock;
            if (!scopeOk || !StoreField(*field))
                Stop();
        }
    }
    mTextLength = 0;
}

// Parses mText by the row's rule and writes the result into the header or the current block. False
// makes EndElement stop the parse, and an empty text counts as a failure wherever a number is
// expected.
bool cXmlModelReadContext::StoreField(const Field& field)
{
    const char16_t* p = mText;
    if (field.mScope == Scope::kHeader)
    {
        ModelHeaderRecord& header = mData->mHeader;
        uint32_t value = 0;
        float floats[4] = {0, 0, 0, 0};
        switch (field.mParser)
        {
        case Parser::kUnsigned:
            if (!ParseUnsigned(p, value))
                return false;
            header.SetU32(field.mOffset, value);
            return true;
        case Parser::kThreeFloats:
            if (!ParseFloats(p, floats, 3))
                return false;
            for (int i = 0; i < 3; ++i)
                header.SetF32(field.mOffset + 4 * i, floats[i]);
            return true;
        case Parser::kThreeOrFourFloats:
            if (!ParseFloats(p, floats, 3))
                return false;
            // A missing fourth number is allowed and becomes 0: "1,2,3" gives 1, 2, 3, 0.
            if (!ParseFloat(p, floats[3]))
                floats[3] = 0;
            for (int i = 0; i < 4; ++i)
                header.SetF32(field.mOffset + 4 * i, floats[i]);
            return true;
        default: return false;
        }
    }
    ModelBlockRecord& block = mData->mBlocks[size_t(mCurrentBlock)];
    uint32_t value = 0;
    float floats[3] = {0, 0, 0};
    switch (field.mParser)
    {
    case Parser::kUnsigned:
        if (!ParseUnsigned(p, value))
            return false;
        block.SetU32(field.mOffset, value);
        return true;
    case Parser::kUnsigned64: {
        uint64_t wide = 0;
        if (!ParseUnsigned64(p, wide))
            return false;
        block.SetU64(field.mOffset, wide);
        return true;
    }
    case Parser::kFloat:
        if (!ParseFloat(p, floats[0]))
            return false;
        block.SetF32(field.mOffset, floats[0]);
        return true;
    case Parser::kThreeFloats:
        if (!ParseFloats(p, floats, 3))
            return false;
        for (int i = 0; i < 3; ++i)
            block.SetF32(field.mOffset + 4 * i, floats[i]);
        return true;
    case Parser::kBoolean:
        // Anything but exactly "true", an empty text or one with a space included, stores 0 and is
        // not an error.
        block.SetU8(field.mOffset, std::u16string_view(mText) == u"true" ? 1 : 0);
        return true;
    case Parser::kBlockId: {
        uint32_t group = 0, instance = 0;
        // Both ids share one text, such as "0x40606000, 0x00000001": the first call leaves p
        // behind the comma and the second skips the space.
        if (!ParseUnsigned(p, group) || !ParseUnsigned(p, instance))
            return false;
        block.SetU32(kBlockGroupId, RemapLegacyGroup(group));
        block.SetU32(kBlockInstanceId, instance == kLegacyInstance ? kLegacyInstanceNow : instance);
        return true;
    }
    case Parser::kChildLink: {
        // The limit is tested before value + 1 is formed. The child may be a block whose element
        // has not come yet: link 5 with 2 blocks present creates blocks 2 to 5.
        if (!ParseUnsigned(p, value) || value >= kXmlModelMaxBlocks || !GrowBlocks(value + 1))
            return false;
        // GrowBlocks may have moved the list.
        ModelBlockRecord& child = mData->mBlocks[value];
        // -1 means no parent so far, so a second link to the same child fails. Loops are not
        // looked for here but in IsXmlModelReadable.
        if (child.GetI32(kParentIndex) != -1)
            return false;
        child.SetI32(kParentIndex, mCurrentBlock);
        return true;
    }
    case Parser::kHandle: {
        const uint32_t count = block.GetU32(kHandleCount);
        // kHandleCount is both the number of weights stored and the slot of the next one, so a
        // weight beyond kMaxHandles fails.
        if (count >= kMaxHandles || !ParseFloat(p, floats[0]))
            return false;
        block.SetF32(kHandleWeights + 4 * count, floats[0]);
        block.SetU32(kHandleChannels + 4 * count, mCurrentChannel);
        block.SetU32(kHandleCount, count + 1);
        return true;
    }
    case Parser::kPaintUnsigned: {
        // The values of a paint go to the slot at kPaintCount, which only the end of the paint
        // element moves on, so they may come in whatever order.
        const uint32_t count = block.GetU32(kPaintCount);
        if (count >= kMaxPaints || !ParseUnsigned(p, value))
            return false;
        block.SetU32(field.mOffset + 4 * count, value);
        return true;
    }
    case Parser::kPaintFloats: {
        const uint32_t count = block.GetU32(kPaintCount);
        if (count >= kMaxPaints || !ParseFloats(p, floats, 3))
            return false;
        for (int i = 0; i < 3; ++i)
            block.SetF32(field.mOffset + 12 * count + 4 * i, floats[i]);
        return true;
    }
    case Parser::kPaintEnd: {
        const uint32_t count = block.GetU32(kPaintCount);
        if (count >= kMaxPaints)
            return false;
        block.SetU32(kPaintCount, count + 1);
        return true;
    }
    case Parser::kBlockEnd: mCurrentBlock = kNoBlock; return true;
    default: return false;
    }
}

// ---- public reading -------------------------------------------------------------------------

void PrepareXmlModelFieldTable()
{
    // Runs once per process, on whichever thread comes first; others wait until the sort is done,
    // so FindField's binary search sees a finished table.
    static std::once_flag once;
    std::call_once(once, [] {
        for (Field& field : gFields)
            field.mId = NameId(field.mName);
        std::sort(gFields, gFields + kFieldCount, [](const Field& a, const Field& b) { return a.mId < b.mId; });
    });
}

cXmlModelReadContext* CreateXmlModelReadContext()
{
    return new (Zo::NewWithCoreAllocator(sizeof(cXmlModelReadContext), kEditorAllocationTag, 0))
        cXmlModelReadContext();
}

void DestroyXmlModelReadContext(cXmlModelReadContext* context)
{
    if (!context)
        return;
    // The destructor frees the parser and through it the heap blocks, so it must run before the
    // context's own memory goes.
    context->~cXmlModelReadContext();
    Zo::DeleteWithCoreAllocator(context);
}

// The context keeps the data pointer, so data must live until the read and its validation are
// over. With a null argument the context stays as it was.
void BeginXmlModelRead(cXmlModelReadContext* context, cEditorModelData* data)
{
    if (context && data)
        context->Begin(data);
}

// Takes the document in UTF-16 pieces of whatever size. False means that the XML is malformed, a
// field was refused or no read is open. True on the final piece says nothing yet about the links
// between blocks; ValidateXmlModel checks those.
bool FeedXmlModelRead(cXmlModelReadContext* context, const char16_t* text, int32_t length, bool final)
{
    if (!context || !context->mParser || length < 0 || (length > 0 && !text))
        return false;
    std::u16string units;
    if (context->mPendingHighSurrogate)
        units.push_back(context->mPendingHighSurrogate);
    context->mPendingHighSurrogate = 0;
    units.append(text ? text : u"", size_t(length));
    // A pair cut between pieces, such as D83D at the end of one and DE00 at the start of the next,
    // is joined before conversion, since half a pair is no character. On the final piece nothing
    // is held back.
    if (!final && !units.empty() && units.back() >= 0xD800 && units.back() <= 0xDBFF)
    {
        context->mPendingHighSurrogate = units.back();
        units.pop_back();
    }
    const std::string bytes = ConvertToString8(units.data(), int32_t(units.size()));
    return context->CallParse(bytes.data(), int(bytes.size()), final);
}

bool ValidateXmlModel(cXmlModelReadContext* context)
{
    return context && context->mData && IsXmlModelReadable(*context->mData);
}

// The rules a record must meet to be loaded or written. It needs at least one block, and each
// block needs an instance id, a mutual symmetric link if it has one, a minimum scale, orientation
// rows that are not too short and a parent chain that ends. The user orientation and the header
// are not looked at.
bool IsXmlModelReadable(const cEditorModelData& data)
{
    const tEditorVector<ModelBlockRecord>& blocks = data.mBlocks;
    const int32_t count = int32_t(blocks.size());
    if (count == 0)
        return false;
    float minimumRow;
    std::memcpy(&minimumRow, &kMinimumRowLengthSquaredBits, 4);
    bool root = false;
    for (int32_t i = 0; i < count; ++i)
    {
        const ModelBlockRecord& block = blocks[size_t(i)];
        if (block.GetI32(kBlockInstanceId) == -1)
            return false;
        const int32_t twin = block.GetI32(kSymmetricIndex);
        if (twin == i)
            return false;
        // If block 2 names 5 as its twin, block 5 must name 2. The range tests come first because
        // they guard the index.
        if (twin != -1 && (twin < 0 || twin >= count || blocks[size_t(twin)].GetI32(kSymmetricIndex) != i))
            return false;
        // Written as a negated >= so that NaN, which fails the comparison, is refused too; the row
        // test below does the same.
        if (!(block.GetF32(kScale) >= kMinimumScale))
            return false;
        for (uint32_t row = 0; row < 3; ++row)
        {
            const float x = block.GetF32(kOrientation + 12 * row), y = block.GetF32(kOrientation + 12 * row + 4);
            const float z = block.GetF32(kOrientation + 12 * row + 8);
            if (!(x * x + y * y + z * z >= minimumRow))
                return false;
        }
        root = root || block.GetI32(kParentIndex) == -1;
        // The parent chain must reach a root within count steps: two blocks that are each
        // other's parent (or any longer loop) make a record no model can be built from.
        int32_t at = i;
        // A chain through all count blocks reaches -1 in exactly count steps, so one step more
        // proves a loop. With two blocks that are each other's parent, at is still not -1 after 3
        // steps.
        int32_t steps = 0;
        while (at != -1 && steps <= count)
        {
            at = blocks[size_t(at)].GetI32(kParentIndex);
            if (at < -1 || at >= count)
                return false;
            ++steps;
        }
        if (at != -1)
            return false;
    }
    return root;
}

// Gives -1 without a parser, otherwise Expat's code. A refused field shows as Expat's aborted
// error, while a record that only fails validation shows no error.
int32_t GetXmlModelReadError(cXmlModelReadContext* context)
{
    if (!context || !context->mParser)
        return -1;
    return int32_t(XML_GetErrorCode(context->mParser));
}

// Begin clears the data, the loop feeds it from the stream, and the result is validated. On
// failure the data keeps what was stored up to then, so the caller has to discard it.
bool ReadXmlModel(Zo::IO::IStream* stream, IResourceObject* resource, uint32_t type)
{
    if (type == kBinaryModelType)
        return ReadBinaryModel(stream, resource);
    cEditorModelData* data = cEditorModelData::From(resource);
    if (!stream || !data)
        return false;
    cXmlModelReadContext* context = CreateXmlModelReadContext();
    context->Begin(data);
    bool ok = context->mParser != nullptr;
    constexpr uint32_t kPiece = 512;
    while (ok)
    {
        void* buffer = nullptr;
        {
            ScopedContext scope(context);
            buffer = XML_GetBuffer(context->mParser, int(kPiece));
        }
        if (!buffer)
        {
            ok = false;
            break;
        }
        // A stream may hand out fewer bytes than asked before its end: fill the piece.
        uint32_t got = 0;
        while (got < kPiece)
        {
            const uint32_t n = stream->Read(static_cast<uint8_t*>(buffer) + got, kPiece - got);
            if (n == Zo::IO::kSizeTypeError || n > kPiece - got)
            {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            got += n;
        }
        if (!ok)
            break;
        // A piece that is not full marks the end. A stream of 1024 bytes gives pieces of 512, 512
        // and 0, and the empty last one must still be parsed so that Expat can tell whether the
        // document is complete.
        const bool final = got < kPiece;
        ok = context->CallParseBuffer(int(got), final);
        if (final)
            break;
    }
    ok = ok && ValidateXmlModel(context);
    DestroyXmlModelReadContext(context);
    return ok;
}

// ---- writing --------------------------------------------------------------------------------

namespace {

class cModelXmlOut
{
public:
    explicit cModelXmlOut(Zo::XML::XmlWriter& writer) : mWriter(writer) {}

    bool Text(const char16_t* name, const char16_t* text)
    {
        return mWriter.BeginElement(name) && mWriter.WriteCharData(text) && mWriter.EndElement(name);
    }
    bool Hex(const char16_t* name, uint32_t value)
    {
        char16_t text[16];
        FormatHex(value, text);
        return Text(name, text);
    }
    bool Decimal(const char16_t* name, uint64_t value)
    {
        char16_t text[Zo::StdC::kIntegerTextCapacity];
        Zo::StdC::U64toa16(value, text, 10);
        return Text(name, text);
    }
    bool Float(const char16_t* name, float value)
    {
        char16_t text[kModelFloatTextCapacity];
        return Text(name, FormatModelFloat(value, text));
    }
    bool Floats(const char16_t* name, const float* values, int count)
    {
        std::u16string text;
        for (int i = 0; i < count; ++i)
        {
            char16_t piece[kModelFloatTextCapacity];
            if (i)
                text.push_back(u',');
            text += FormatModelFloat(values[i], piece);
        }
        return Text(name, text.c_str());
    }
    bool Bool(const char16_t* name, bool value) { return Text(name, value ? u"true" : u"false"); }
    bool Begin(const char16_t* name) { return mWriter.BeginElement(name); }
    bool CharData(const char16_t* text) { return mWriter.WriteCharData(text); }
    bool End(const char16_t* name) { return mWriter.EndElement(name); }
    bool Attribute(const char16_t* name, const char16_t* value) { return mWriter.AppendAttribute(name, value); }
    bool CountAttribute(uint32_t count)
    {
        char16_t text[Zo::StdC::kIntegerTextCapacity];
        Zo::StdC::U64toa16(count, text, 10);
        return Attribute(u"count", text);
    }

    // Writes ten units and a terminator, so text must have room for 11: 0x1A becomes 0x0000001a.
    // WriteBlock relies on the fixed length.
    static void FormatHex(uint32_t value, char16_t* text)
    {
        static const char16_t kDigits[] = u"0123456789abcdef";
        text[0] = u'0';
        text[1] = u'x';
        for (int i = 0; i < 8; ++i)
            text[2 + i] = kDigits[(value >> (28 - 4 * i)) & 15];
        text[10] = 0;
    }

private:
    Zo::XML::XmlWriter& mWriter;
};

template <uint32_t kSize>
void ReadFloats(const tStoredRecord<kSize>& record, uint32_t offset, float* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = record.GetF32(offset + 4 * uint32_t(i));
}

bool WriteHeader(cModelXmlOut& out, const ModelHeaderRecord& header)
{
    if (!out.Begin(u"properties") || !out.Hex(u"modeltype", header.GetU32(kModelType)))
        return false;
    const uint32_t effect1 = header.GetU32(kSkinEffect);
    const bool noEffects = effect1 == 0 && header.GetU32(kSkinEffect + 4) == 0 && header.GetU32(kSkinEffect + 8) == 0;
    // The nine skin fields are written together or not at all: they are skipped when all three
    // effects are 0 or the first is 0xCDCDCDCD. Otherwise one non-zero effect is enough to write
    // all nine, zeros included.
    if (effect1 != 0xCDCDCDCD && !noEffects)
    {
        static const char16_t* const kEffects[] = {u"skineffect1", u"skineffect2", u"skineffect3"};
        static const char16_t* const kSeeds[] = {u"skineffectseed1", u"skineffectseed2", u"skineffectseed3"};
        static const char16_t* const kColors[] = {u"skincolor1", u"skincolor2", u"skincolor3"};
        for (uint32_t i = 0; i < 3; ++i)
            if (!out.Hex(kEffects[i], header.GetU32(kSkinEffect + 4 * i)))
                return false;
        for (uint32_t i = 0; i < 3; ++i)
            if (!out.Decimal(kSeeds[i], header.GetU32(kSkinEffectSeed + 4 * i)))
                return false;
        for (uint32_t i = 0; i < 3; ++i)
        {
            float color[3];
            ReadFloats(header, kSkinColor + 12 * i, color, 3);
            if (!out.Floats(kColors[i], color, 3))
                return false;
        }
    }
    if (const uint32_t matEffect = header.GetU32(kMatEffectType); matEffect != 0)
    {
        float params[2][4];
        ReadFloats(header, kMatEffectParams, params[0], 4);
        ReadFloats(header, kMatEffectParams + 16, params[1], 4);
        if (!out.Hex(u"matEffectType", matEffect) || !out.Floats(u"matEffectParams1", params[0], 4) ||
            !out.Floats(u"matEffectParams2", params[1], 4))
            return false;
    }
    return out.Decimal(u"zcorpscore", header.GetU32(kZCorpScore)) && out.End(u"properties");
}

bool IsIdentity(const ModelBlockRecord& block)
{
    for (uint32_t row = 0; row < 3; ++row)
        for (uint32_t column = 0; column < 3; ++column)
            if (block.GetF32(kUserOrientation + 12 * row + 4 * column) != (row == column ? 1.0f : 0.0f))
                return false;
    return true;
}

// The transform and orientation elements only group the values; the reader goes by the names of
// the elements inside them.
bool WriteTransform(cModelXmlOut& out, const ModelBlockRecord& block)
{
    if (!out.Begin(u"transform"))
        return false;
    const uint32_t limb = block.GetU32(kLimbType);
    if (limb != kLimbTypeNone &&
        (!out.Decimal(u"limbtype", limb) || !out.Float(u"musclescale", block.GetF32(kMuscleScale))))
        return false;
    if (block.GetF32(kBaseMuscleScale) != 0.0f && !out.Float(u"basemusclescale", block.GetF32(kBaseMuscleScale)))
        return false;
    float v[3];
    if (!out.Float(u"scale", block.GetF32(kScale)))
        return false;
    ReadFloats(block, kPosition, v, 3);
    if (!out.Floats(u"position", v, 3))
        return false;
    ReadFloats(block, kTriangleDirection, v, 3);
    if (!out.Floats(u"triangledirection", v, 3))
        return false;
    ReadFloats(block, kTrianglePickOrigin, v, 3);
    if (!out.Floats(u"trianglepickorigin", v, 3) || !out.Begin(u"orientation"))
        return false;
    static const char16_t* const kRows[] = {u"row0", u"row1", u"row2"};
    for (uint32_t row = 0; row < 3; ++row)
    {
        ReadFloats(block, kOrientation + 12 * row, v, 3);
        if (!out.Floats(kRows[row], v, 3))
            return false;
    }
    if (!out.End(u"orientation"))
        return false;
    if (!IsIdentity(block))
    {
        static const char16_t* const kUserRows[] = {u"userorientation_row0", u"userorientation_row1",
                                                    u"userorientation_row2"};
        if (!out.Begin(u"userorientation"))
            return false;
        for (uint32_t row = 0; row < 3; ++row)
        {
            ReadFloats(block, kUserOrientation + 12 * row, v, 3);
            if (!out.Floats(kUserRows[row], v, 3))
                return false;
        }
        if (!out.End(u"userorientation"))
            return false;
    }
    return out.End(u"transform");
}

// Writes one blockref. Its position in the document is its index and no number is written with it,
// so the caller must write the blocks in index order.
bool WriteBlock(cModelXmlOut& out, const ModelBlockRecord& block, int32_t index, int32_t count,
                const std::vector<int32_t>& children)
{
    char16_t pair[32];
    // The group id fills the first ten units and the comma then replaces its terminator at index
    // 10; the instance id fills 12 to 21 and ends at 22, within the 32 units.
    cModelXmlOut::FormatHex(block.GetU32(kBlockGroupId), pair);
    pair[10] = u',';
    pair[11] = u' ';
    cModelXmlOut::FormatHex(block.GetU32(kBlockInstanceId), pair + 12);
    if (!out.Begin(u"blockref") || !out.Text(u"blockid", pair) ||
        !out.Decimal(u"attributeid", block.GetU64(kAttributeId)) || !WriteTransform(out, block) ||
        !out.Bool(u"snapped", block.GetU8(kSnapped) != 0))
        return false;
    // The stored count is capped at the number of slots in the record, so nothing behind the paint
    // arrays is read.
    const uint32_t paints = std::min(block.GetU32(kPaintCount), kMaxPaints);
    if (paints)
    {
        if (!out.Begin(u"paintlist") || !out.CountAttribute(paints))
            return false;
        for (uint32_t i = 0; i < paints; ++i)
        {
            float c1[3], c2[3];
            ReadFloats(block, kPaintColor1 + 12 * i, c1, 3);
            ReadFloats(block, kPaintColor2 + 12 * i, c2, 3);
            if (!out.Begin(u"paint") || !out.Hex(u"paintregion", block.GetU32(kPaintRegions + 4 * i)) ||
                !out.Hex(u"paintid", block.GetU32(kPaintIds + 4 * i)) || !out.Floats(u"color1", c1, 3) ||
                !out.Floats(u"color2", c2, 3) || !out.End(u"paint"))
                return false;
        }
        if (!out.End(u"paintlist"))
            return false;
    }
    // These lists are what carries the tree; a block's own parent index is not written.
    if (!children.empty() && int32_t(children.size()) < count)
    {
        if (!out.Begin(u"childlist") || !out.CountAttribute(uint32_t(children.size())))
            return false;
        for (int32_t child : children)
            if (!out.Decimal(u"childid", uint32_t(child)))
                return false;
        if (!out.End(u"childlist"))
            return false;
    }
    const int32_t twin = block.GetI32(kSymmetricIndex);
    // Both twins name each other in the file, as IsXmlModelReadable requires; a block without a
    // twin (-1) gets no element.
    if (twin >= 0 && twin < count && twin != index && !out.Decimal(u"symmetric", uint32_t(twin)))
        return false;
    const uint32_t handles = std::min(block.GetU32(kHandleCount), kMaxHandles);
    if (handles)
    {
        if (!out.Begin(u"handles") || !out.CountAttribute(handles))
            return false;
        for (uint32_t i = 0; i < handles; ++i)
        {
            char16_t weight[kModelFloatTextCapacity];
            FormatModelFloat(block.GetF32(kHandleWeights + 4 * i), weight);
            if (!out.Begin(u"weight"))
                return false;
            // Channel 0 is what the reader assumes without the attribute, so it is left out. The
            // attribute must go out before the character data, while the start tag is still open.
            if (const uint32_t channel = block.GetU32(kHandleChannels + 4 * i); channel != 0)
            {
                char16_t hex[16];
                cModelXmlOut::FormatHex(channel, hex);
                if (!out.Attribute(u"channel", hex))
                    return false;
            }
            if (!out.CharData(weight) || !out.End(u"weight"))
                return false;
        }
        if (!out.End(u"handles"))
            return false;
    }
    return out.Bool(u"isasymmetric", block.GetU8(kAsymmetric) != 0) && out.End(u"blockref");
}

} // namespace

// The record is checked before the first byte is written; a stream that fails later is left with
// part of a document.
bool WriteXmlModel(Zo::IO::IStream* stream, IResourceObject* resource, uint32_t type)
{
    if (type == kBinaryModelType)
        return WriteBinaryModel(stream, resource);
    cEditorModelData* data = cEditorModelData::From(resource);
    if (!stream || !data || data->mBlocks.size() > kXmlModelMaxBlocks)
        return false;
    // A record the reader would refuse is not written: well-formed XML that no load takes back
    // would stand in for the creation.
    if (!IsXmlModelReadable(*data))
        return false;
    const int32_t count = int32_t(data->mBlocks.size());
    // Children of every block, highest index first: each block goes to the head of its
    // parent's list in index order.
    std::vector<std::vector<int32_t>> children(static_cast<size_t>(count));
    // Turns parent links round into child lists, which is what the format stores. With blocks 1, 2
    // and 3 under block 0, its list is 3, 2, 1.
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t parent = data->mBlocks[size_t(i)].GetI32(kParentIndex);
        if (parent >= 0 && parent < count && parent != i)
            children[size_t(parent)].insert(children[size_t(parent)].begin(), i);
    }
    Zo::XML::XmlWriter writer(true, Zo::XML::XmlWriter::kEncodingUTF8);
    writer.SetOutputStream(stream, true);
    cModelXmlOut out(writer);
    bool ok = writer.WriteXmlDeclaration() && out.Begin(u"orvelmodel") && out.Text(u"formatversion", u"21") &&
              WriteHeader(out, data->mHeader) && out.Begin(u"blocks") && out.CountAttribute(uint32_t(count));
    for (int32_t i = 0; ok && i < count; ++i)
        ok = WriteBlock(out, data->mBlocks[size_t(i)], i, count, children[size_t(i)]);
    ok = ok && out.End(u"blocks") && out.End(u"orvelmodel");
    // Detached on success and failure alike, so the writer no longer holds the caller's stream
    // when it is destroyed.
    writer.SetOutputStream(nullptr, true);
    return ok;
}
