/*
 * Reads string tables from XML and serves their texts by index. CreateResource makes a table,
 * ReadResource binds it to the record's key and stream, and Read walks the tokens and fills the
 * slots. Slots only point at texts in the table's arena, so a new read, which rewinds the arena,
 * must also clear them. Once the slots are filled, CreateResource derives the key range from their
 * number.
 */
#include "ui/controls/framework/StringTableXml.h"

#include <cstring>

#include "Core/AxlKernel/io/ExpatTokenReader.h"
#include "Core/AxlKernel/text/HexDigit.h"
#include "app/resources/IDatabase.h"
#include "ui/controls/framework/WinClassFactory.h"

namespace Zo::AxlWin {

namespace {

bool Equal(const char16_t* a, const char16_t* b)
{
    if (!a || !b)
        return false;
    while (*a && *a == *b)
    {
        ++a;
        ++b;
    }
    // Equal only if both texts end together, so "String" does not match "StringTable".
    return *a == *b;
}

// Decimal, octal with a leading 0, hexadecimal with 0x; the digits up to the first that does
// not belong. Values past the limit come out as the limit.
uint32_t ParseIndex(const char16_t* text)
{
    // For example "0x1F" gives 31, "017" gives 15, "12ab" gives 12, and a text without a leading
    // digit gives 0.
    uint32_t base = 10;
    if (text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
    {
        base = 16;
        text += 2;
    }
    else if (text[0] == u'0')
    {
        base = 8;
    }
    uint64_t value = 0;
    for (; *text; ++text)
    {
        const int digit = Zo::HexDigitValue(*text);
        if (digit < 0 || uint32_t(digit) >= base)
            break;
        value = value * base + digit;
        // Stopping here also keeps the 64-bit value from overflowing on long digit runs.
        if (value >= kStringTableMaxIndex)
            return kStringTableMaxIndex;
    }
    return uint32_t(value);
}

} // namespace

// ---- table -----------------------------------------------------------------------------

StringTableXml::StringTableXml() : mArena(nullptr, 1024) {}

StringTableXml::~StringTableXml() = default;

int32_t StringTableXml::Release()
{
    return ReleaseReference(mCount, [this] { DestroyAllocated(this); });
}

void* StringTableXml::AsInterface(uint32_t id)
{
    if (id == kIID_IStringTable || id == kIID_ResourceObject || id == kIID_RefCounted)
        return static_cast<IStringTable*>(this);
    return nullptr;
}

const char16_t* StringTableXml::GetString(uint32_t index)
{
    // Null stands both for an index past the end and for a slot without text.
    return index < mSlots.size() ? mSlots[index] : nullptr;
}

const char16_t* StringTableXml::SetString(uint32_t index, const char16_t* text)
{
    if (index >= kStringTableMaxIndex)
        return nullptr;
    // The gap up to the new index is filled with null slots.
    if (index >= mSlots.size())
        mSlots.resize(size_t(index) + 1, nullptr);
    if (!text)
    {
        mSlots[index] = nullptr;
        return nullptr;
    }
    size_t length = 0;
    while (text[length])
        ++length;
    auto* copy = static_cast<char16_t*>(mArena.Allocate((length + 1) * sizeof(char16_t)));
    // On failure the slot keeps its former text.
    if (!copy)
        return nullptr;
    std::memcpy(copy, text, (length + 1) * sizeof(char16_t));
    // A replaced text is not freed singly; it stays in the arena until that is rewound or
    // destroyed.
    mSlots[index] = copy;
    return copy;
}

void StringTableXml::SetName(const char16_t* name)
{
    // The flag tells an empty name from no name at all.
    mbNamed = name != nullptr;
    mName = name ? name : u"";
}

void StringTableXml::BeginRead()
{
    // Rewinding to the marker drops the texts of the previous read. The slots pointed at them and
    // are cleared below. If no marker could be set, the next read rewinds nothing.
    if (mbMarked)
        mArena.PopMarker();
    mbMarked = mArena.PushMarker();
    mSlots.clear();
}

void StringTableXml::StoreText(uint32_t index, const char16_t* text)
{
    if (index >= mSlots.size())
        mSlots.resize(size_t(index) + 1, nullptr);
    // The pointer is stored without a copy, so the text must already lie in this table's arena.
    // The caller has checked the index against the limit.
    mSlots[index] = text;
}

void StringTableXml::SetKeys(const ResourceKey& first)
{
    mFirstKey = first;
    mEndKey = first;
    // The end key is one past the last slot, and empty slots count: texts at 0 and 4 make five
    // slots, so a first instance of 100 gives an end of 105.
    mEndKey.mInstance = first.mInstance + uint32_t(mSlots.size());
}

// ---- factory ---------------------------------------------------------------------------

int32_t FactoryStringTableXml::Release()
{
    return ReleaseReference(mCount, [this] { delete this; });
}

uint32_t FactoryStringTableXml::GetTypeIds(uint32_t* types, uint32_t capacity)
{
    if (types && capacity > 0)
        types[0] = kStringTableType;
    // The count is returned even without an array, so a caller can ask for the size first.
    return 1;
}

void FactoryStringTableXml::Report(uint32_t code)
{
    if (mpCallback)
        mpCallback(code, 0, 0, mpUser);
}

bool FactoryStringTableXml::CreateResource(IDatabaseRecord* record, IResourceObject** object, void* parameters,
                                           uint32_t requestedType)
{
    if (!object)
        return false;
    *object = nullptr;
    auto* table = NewAllocated<StringTableXml>("AxlWin/StringTableXml", GetAllocator());
    if (!table)
        return false;
    // This reference passes to the caller on success; on failure its release disposes of the
    // half-read table.
    table->AddRef();
    if (!ReadResource(record, table, parameters, requestedType))
    {
        table->Release();
        return false;
    }
    // A copy is changed, so the table keeps its own key while the range uses the string key type.
    // This must follow the read, because the end depends on the slot count.
    ResourceKey first = table->GetResourceKey();
    first.mType = kStringKeyType;
    table->SetKeys(first);
    *object = table;
    return true;
}

bool FactoryStringTableXml::ReadResource(IDatabaseRecord* record, IResourceObject* object, void*,
                                         uint32_t requestedType)
{
    if (requestedType != kKeyPartNone && requestedType != kStringTableType)
        return false;
    // The checked cast rejects resource objects of another class.
    auto* table = dynamic_cast<StringTableXml*>(object);
    if (!record || !table)
        return false;
    table->SetResourceKey(record->GetKey());
    IO::IStream* stream = record->GetStream();
    return stream && Read(stream, *table);
}

bool FactoryStringTableXml::Read(IO::IStream* stream, StringTableXml& table)
{
    IO::ExpatTokenReader reader;
    if (!reader.OpenStream(stream, nullptr))
    {
        Report(uint32_t(reader.GetError()));
        return false;
    }
    table.BeginRead();
    for (;;)
    {
        // Tokens before the root element are passed over.
        if (!reader.Next())
        {
            Report(uint32_t(reader.GetError()));
            return false;
        }
        if (reader.GetNodeType() == IO::kTokenStartElement)
            break;
    }
    if (!Equal(reader.GetName(), u"StringTable"))
        return false;
    if (const char16_t* name = reader.FindAttribute(u"name"))
        table.SetName(name);
    const int32_t rootDepth = reader.GetDepth();
    uint32_t index = 0;
    for (;;)
    {
        if (!reader.Next())
        {
            Report(uint32_t(reader.GetError()));
            return false;
        }
        const int32_t type = reader.GetNodeType();
        // Only the root's own end tag has this depth, so the table is complete here.
        if (type == IO::kTokenEndElement && reader.GetDepth() == rootDepth)
            return true;
        if (type != IO::kTokenStartElement)
            continue;
        if (!Equal(reader.GetName(), u"String"))
        {
            Report(kStringTableUnexpectedElement);
            return false;
        }
        if (const char16_t* indexText = reader.FindAttribute(u"index"))
            index = ParseIndex(indexText);
        // ParseIndex returns the limit for larger values, so they are caught here before the slots
        // could grow.
        if (index >= kStringTableMaxIndex)
        {
            Report(kStringTableIndexTooLarge);
            return false;
        }
        const int32_t depth = reader.GetDepth();
        int32_t count = 0;
        // The text is placed straight in the table's arena, which is what lets StoreText keep the
        // bare pointer.
        const char16_t* text = reader.ReadElementText(&table.Arena(), &count);
        if (text && count > 0)
        {
            // BeginRead cleared the slots, so a text found here comes from the same document. A
            // String without text leaves its slot null and does not count as a duplicate.
            if (table.GetString(index))
            {
                Report(kStringTableDuplicateIndex);
                return false;
            }
            table.StoreText(index, text);
        }
        // Anything else inside the String is passed over.
        while (!(reader.GetNodeType() == IO::kTokenEndElement && reader.GetDepth() == depth))
        {
            if (reader.GetNodeType() == IO::kTokenStartElement)
                reader.SkipElement();
            else if (!reader.Next())
            {
                Report(uint32_t(reader.GetError()));
                return false;
            }
            // The result of SkipElement is not tested above, so this check ends the loop when no
            // token is left.
            if (reader.GetNodeType() == IO::kTokenNone)
            {
                Report(uint32_t(reader.GetError()));
                return false;
            }
        }
    }
}

} // namespace Zo::AxlWin
