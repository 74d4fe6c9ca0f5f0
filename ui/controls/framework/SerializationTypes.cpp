/*
 * Supplies the shared type records, name lookup and compatibility test that loading property
 * values relies on, plus the owned string field and two ready-made accessor functions. Sizes come
 * in two forms: kTempSize describes a value in temporary storage, FieldElementSize the same value
 * inside an object. They differ for strings, a text pointer in one and a WinString in the other.
 */
#include "ui/controls/framework/SerializationTypes.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Core/AxlKernel/memory/ICoreAllocator.h"
#include "ui/controls/framework/WinTransform.h"

namespace Zo::AxlWin {

namespace {

// Indexed by type code. Codes 0 and 1 have no value form, and a structure (20) has no fixed size,
// so these hold 0.
constexpr uint32_t kTempSize[21] = {
    0, 0, 1, 1, 2, 4, 8, 1, 2, 4, 8, 4, 8, sizeof(WinTransform), 16, 8, 16, 8,
    sizeof(const char16_t*), sizeof(IClassObject*), 0,
};

struct BuiltIns
{
    TypeRecord mRecords[21];
    TypeRecord mKeyRecord;

    BuiltIns()
    {
        for (uint32_t code = 2; code <= 20; ++code)
            mRecords[code] = TypeRecord{code, 0, kTempSize[code], nullptr, 0, nullptr, nullptr, nullptr};
        // The three key types share this record, so its kind says object and does not tell them
        // apart.
        mKeyRecord = TypeRecord{kTypeObject, 0, sizeof(IClassObject*), nullptr, 0, nullptr, nullptr, nullptr};
    }
};

const BuiltIns& GetBuiltIns()
{
    // Built on first use and kept for the rest of the program, so callers may hold on to record
    // addresses.
    static const BuiltIns builtIns;
    return builtIns;
}

struct NamedType
{
    std::u16string_view mName;
    uint16_t mCode;
};

// Sorted by name (code unit order) for the binary search.
constexpr NamedType kTypeNames[] = {
    {u"bool", kTypeBool},     {u"double", kTypeDouble},   {u"float", kTypeFloat},     {u"hitmask", kTypeHitMask},
    {u"image", kTypeImage},   {u"int16", kTypeInt16},     {u"int32", kTypeInt32},     {u"int64", kTypeInt64},
    {u"int8", kTypeInt8},     {u"object", kTypeObject},   {u"point", kTypePoint},     {u"pointf", kTypePointF},
    {u"rect", kTypeRect},     {u"rectf", kTypeRectF},     {u"string", kTypeString},   {u"struct", kTypeStruct},
    {u"texture", kTypeTexture}, {u"transform", kTypeTransform}, {u"uint16", kTypeUInt16}, {u"uint32", kTypeUInt32},
    {u"uint64", kTypeUInt64}, {u"uint8", kTypeUInt8},
};
// Codes 2 to 20 give 19 names and the key types 3 more. The count is checked here, the sort order
// is not.
static_assert(std::size(kTypeNames) == 22);

} // namespace

const TypeRecord* BuiltInTypeRecord(uint16_t typeCode)
{
    if (typeCode >= 2 && typeCode <= 20)
        return &GetBuiltIns().mRecords[typeCode];
    if (typeCode >= kTypeImage && typeCode <= kTypeHitMask)
        return &GetBuiltIns().mKeyRecord;
    return nullptr;
}

uint16_t TypeCodeForName(std::u16string_view name)
{
    const auto* end = std::end(kTypeNames);
    const auto* found = std::lower_bound(std::begin(kTypeNames), end, name,
                                         [](const NamedType& entry, std::u16string_view key) { return entry.mName < key; });
    // The search stops at the first name not below the key, so equality must still be tested:
    // "int" stops at "int16" and yields 0.
    return found != end && found->mName == name ? found->mCode : 0;
}

bool TypesCompatible(uint16_t written, uint16_t declared)
{
    // Maps an unsigned code of 8, 16 or 32 bits to its signed partner, so uint32 (9) and int32 (5)
    // both become 5 and match. Other codes must be equal.
    auto pairOf = [](uint16_t code) -> uint16_t {
        switch (code)
        {
        case kTypeUInt8: return kTypeInt8;
        case kTypeUInt16: return kTypeInt16;
        case kTypeUInt32: return kTypeInt32;
        default: return code;
        }
    };
    // A key type goes into an object property, or into a property declared with that type.
    if (written >= kTypeImage && written <= kTypeHitMask)
        return declared == kTypeObject || declared == written;
    return pairOf(written) == pairOf(declared);
}

uint32_t FieldElementSize(uint16_t typeCode)
{
    if (typeCode == kTypeString)
        return sizeof(WinString);
    if (typeCode == kTypeTransform)
        return 0;
    if (typeCode >= 2 && typeCode <= 19)
        return kTempSize[typeCode];
    return 0;
}

bool WinString::Assign(const char16_t* text, size_t length)
{
    // The text is not read for length 0, so it may be null here.
    if (length == 0)
    {
        Clear();
        return true;
    }
    // The copy is made before the old text is freed. A failed allocation thus changes nothing, and
    // the source may lie inside this string's own buffer.
    auto* copy = new (std::nothrow) char16_t[length + 1];
    if (!copy)
        return false;
    std::memcpy(copy, text, length * sizeof(char16_t));
    copy[length] = 0;
    Clear();
    mpText = copy;
    mLength = length;
    return true;
}

void WinString::Clear()
{
    delete[] mpText;
    mpText = nullptr;
    mLength = 0;
}

bool LocateStruct(ValueRef& out, const ValueRef& object, const PropertyDescriptor& descriptor, LayoutDeserializer*)
{
    // The cast holds only for descriptors whose accessor is the first member of a StructAccessor,
    // as MakeStructAccessor builds it.
    const auto* accessor = reinterpret_cast<const StructAccessor*>(descriptor.mpAccessor);
    if (!accessor || !accessor->mpRecord || !object.mpAddress)
        return false;
    out.mpType = accessor->mpRecord;
    out.mpAddress = static_cast<char*>(object.mpAddress) + descriptor.mOffset;
    out.mCount = descriptor.mCount;
    return true;
}

bool GetWordArray(ValueRef& out, const ValueRef& object, const PropertyDescriptor& descriptor, ICoreAllocator* allocator)
{
    if (!allocator || !object.mpAddress)
        return false;
    const size_t bytes = size_t(descriptor.mCount) * 4;
    // A count of 0 succeeds with a null address; a count of 3 asks for 12 bytes. The caller
    // receives the memory and must give it back to the same allocator.
    void* memory = bytes ? allocator->Alloc(bytes, "AxlWin/PropertyValue", 0, 4, 0) : nullptr;
    if (bytes && !memory)
        return false;
    if (bytes)
        std::memcpy(memory, static_cast<const char*>(object.mpAddress) + descriptor.mOffset, bytes);
    out.mpType = BuiltInTypeRecord(descriptor.TypeCode());
    out.mpAddress = memory;
    out.mCount = descriptor.mCount;
    return true;
}

} // namespace Zo::AxlWin
