#pragma once
// The serialization metadata every serializable framework class publishes: a static type
// record listing its properties (id, type code, element count, where the value lives), the
// accessors that replace the default store, and the value reference {type, address, count}.
// Layout documents name only class ids, property ids, type names and values.
//
// Values of properties live at record-relative offsets: a class keeps its serialized fields
// in a standard-layout block and its class descriptor answers that block's address. Strings
// are WinString fields (valid when zero-filled); object fields hold counted references.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Core/AxlKernel/system/IClassFactory.h"

namespace Zo {
class ICoreAllocator;
}

namespace Zo::AxlWin {

class LayoutDeserializer;
struct PropertyDescriptor;
struct TypeRecord;

// Type codes (the low 12 bits of a descriptor's type).
enum : uint16_t
{
    kTypeBaseLink = 1,
    kTypeBool = 2,
    kTypeInt8 = 3,
    kTypeInt16 = 4,
    kTypeInt32 = 5,
    kTypeInt64 = 6,
    kTypeUInt8 = 7,
    kTypeUInt16 = 8,
    kTypeUInt32 = 9,
    kTypeUInt64 = 10,
    kTypeFloat = 11,
    kTypeDouble = 12,
    kTypeTransform = 13,
    kTypeRect = 14,
    kTypePoint = 15,
    kTypeRectF = 16,
    kTypePointF = 17,
    kTypeString = 18,
    kTypeObject = 19,
    kTypeStruct = 20,
    kTypeImage = 1021,
    kTypeTexture = 1022,
    kTypeHitMask = 1023,
};
inline constexpr uint16_t kTypeCodeMask = 0x0FFF;
inline constexpr uint16_t kTypeVariableCount = 0x8000;

// Record kinds of classes and structures.
inline constexpr uint32_t kRecordClass = 19;
inline constexpr uint32_t kRecordStruct = 20;

struct ValueRef
{
    const TypeRecord* mpType = nullptr;
    void* mpAddress = nullptr;
    uint32_t mCount = 0;
};

// What GetClassDescriptor writes: the object's value reference and its class id.
struct ClassValueRef : ValueRef
{
    uint32_t mClassId = 0;
};

// The serializable view (cast id 0xEEC58382).
class ISerializable : public IClassObject
{
public:
    virtual void GetClassDescriptor(ClassValueRef& out) = 0;
    virtual uint32_t GetClassID() = 0;
};

struct PropertyAccessor
{
    // Stores a complete value (replaces the default store).
    bool (*mpSetter)(const ValueRef& object, const ValueRef& value, const PropertyDescriptor& descriptor,
                     LayoutDeserializer* deserializer) = nullptr;
    // Copies the current value into storage from the allocator (editors).
    bool (*mpGetter)(ValueRef& out, const ValueRef& object, const PropertyDescriptor& descriptor,
                     ICoreAllocator* allocator) = nullptr;
    // Where the value lives and of which type record it is.
    bool (*mpLocate)(ValueRef& out, const ValueRef& object, const PropertyDescriptor& descriptor,
                     LayoutDeserializer* deserializer) = nullptr;
};

struct PropertyDescriptor
{
    const char* mpName = nullptr;
    const PropertyAccessor* mpAccessor = nullptr;
    uint32_t mId = 0;
    uint16_t mType = 0;
    uint32_t mOffset = 0;
    uint32_t mCount = 1;

    uint16_t TypeCode() const { return mType & kTypeCodeMask; }
    bool IsVariableCount() const { return (mType & kTypeVariableCount) != 0; }
};

struct TypeRecord
{
    uint32_t mKind = 0;
    uint32_t mClassId = 0;
    uint32_t mSize = 0;
    const PropertyDescriptor* mpProperties = nullptr;
    uint32_t mPropertyCount = 0;
    bool (*mpChangeHook)(ISerializable* object, void* argument) = nullptr;
    bool (*mpSecondHook)(ISerializable* object, void* argument) = nullptr;
    void (*mpPostLoad)(ISerializable* object) = nullptr;
};

// The record of a built-in type code (2 to 20, and the key types), or null. Element sizes are
// those of the temporary value form: strings are text pointers there, objects IClassObject*.
const TypeRecord* BuiltInTypeRecord(uint16_t typeCode);
// The type code of a type name ("int32"), matched exactly; 0 when none.
uint16_t TypeCodeForName(std::u16string_view name);
// Whether a property declared as declared accepts a value written as written.
bool TypesCompatible(uint16_t written, uint16_t declared);
// Bytes of one element of the type code as it lies in an object (0 when unknown).
uint32_t FieldElementSize(uint16_t typeCode);

// A 16-bit string field: zero-filled it is empty; assigned texts are owned copies.
class WinString
{
public:
    WinString() = default;
    ~WinString() { Clear(); }
    WinString(const WinString&) = delete;
    WinString& operator=(const WinString&) = delete;

    // False when memory is short (the string is then unchanged).
    bool Assign(const char16_t* text, size_t length);
    bool Assign(std::u16string_view text) { return Assign(text.data(), text.size()); }
    void Clear();
    std::u16string_view View() const { return {mpText ? mpText : u"", mLength}; }
    bool Empty() const { return mLength == 0; }

private:
    char16_t* mpText = nullptr;
    size_t mLength = 0;
};

// The locate of structure properties: {the structure's record, address + offset, count}.
// The record is the accessor's companion: a PropertyAccessor followed by the record pointer.
struct StructAccessor
{
    PropertyAccessor mAccessor;
    const TypeRecord* mpRecord = nullptr;
};
bool LocateStruct(ValueRef& out, const ValueRef& object, const PropertyDescriptor& descriptor,
                  LayoutDeserializer* deserializer);
constexpr StructAccessor MakeStructAccessor(const TypeRecord* record)
{
    return StructAccessor{PropertyAccessor{nullptr, nullptr, &LocateStruct}, record};
}

// The common getter of 32-bit arrays: count words at 4-byte alignment from the allocator.
bool GetWordArray(ValueRef& out, const ValueRef& object, const PropertyDescriptor& descriptor,
                  ICoreAllocator* allocator);

} // namespace Zo::AxlWin
