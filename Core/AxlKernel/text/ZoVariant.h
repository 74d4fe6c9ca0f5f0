#pragma once
// ZoVariant: the program's typed value. One record holds a boolean, a character, an
// integer of 8 to 64 bits, a float or double, an 8-bit or 16-bit string, a resource key, a
// flags record, a vector, a colour, a transform, a bounding box or an array of any of
// these, and knows which.
//
// Small values are kept inline, larger ones in a heap block of the variant's own, or the
// variant refers to storage of its caller. A variant may have its type locked: storing a
// value of another type then converts it into the locked type. Every step that involves
// ownership or conversion goes through a handler chosen by (operation, type) from a
// process-wide registry; unless something registers its own, the default handler serves.
//
// The record lives only in memory. Its payload holds either the value itself, a whole
// string object (std::string / std::u16string, constructed in place), or the reference
// form (native data pointer, element size, element count). Values of more than
// kVariantInlineSize bytes go to a heap block; strings are kept inline whatever the size of
// the string object.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Zo::COM {
class IRefCount;
}

// Type codes.
enum : uint16_t
{
    kVariantTypeUnknown = 0,
    kVariantTypeBool = 1,
    kVariantTypeChar8 = 2,
    kVariantTypeChar16 = 3,
    kVariantTypeInt8 = 5,
    kVariantTypeUInt8 = 6,
    kVariantTypeInt16 = 7,
    kVariantTypeUInt16 = 8,
    kVariantTypeInt32 = 9,
    kVariantTypeUInt32 = 10,
    kVariantTypeInt64 = 11,
    kVariantTypeUInt64 = 12,
    kVariantTypeFloat = 13,
    kVariantTypeDouble = 14,
    kVariantTypeVoidPtr = 15,
    kVariantTypeVoid = 16,
    kVariantTypeIUnknownRC = 17,
    kVariantTypeString8 = 18,
    kVariantTypeString16 = 19,
    kVariantTypeKey = 32,
    kVariantTypeFlags = 33,
    kVariantTypeText = 34,
    kVariantTypeVector2 = 48,
    kVariantTypeVector3 = 49,
    kVariantTypeColorRGB = 50,
    kVariantTypeVector4 = 51,
    kVariantTypeColorRGBA = 52,
    kVariantTypeMatrix2 = 53,
    kVariantTypeMatrix3 = 54,
    kVariantTypeMatrix4 = 55,
    kVariantTypeTransform = 56,
    kVariantTypeBBox = 57,
};

// Flags.
enum : uint16_t
{
    kVariantFlagKeepCopy = 0x01,   // a locked variant keeps kVariantFlagCopy when it gives its storage back
    kVariantFlagTypeLocked = 0x02, // stores convert into the current type
    kVariantFlagOwned = 0x04,      // there is storage or a counted reference to give back
    kVariantFlagCopy = 0x08,       // the value is copied into storage of the variant's own
    kVariantFlagHeap = 0x10,       // reference form: a heap block the variant allocated
    kVariantFlagReference = 0x20,  // reference form: the caller's storage
    kVariantFlagIndirect = 0x40,   // counted references: the data pointer addresses the slot of the object pointer
    kVariantFlagArray = 0x80,      // the value is an array
};

// Handler operations.
enum : int32_t
{
    kVariantOpRelease = 1,
    kVariantOpAssign = 2,
    kVariantOpConvert = 3,
};

// Bytes of a plain value kept inline; larger values go to a heap block.
inline constexpr uint32_t kVariantInlineSize = 16;

// Allocation tag of the variant's heap blocks.
inline constexpr const char* kVariantHeapTag = "ZoVariant/kfCArray";

class ZoVariant;

// (operation, variant, inputs, input count, outputs, output count) -> success.
using VariantHandler = bool (*)(int32_t operation, ZoVariant* variant, ZoVariant* const* inputs,
                                uint32_t inputCount, ZoVariant* const* outputs, uint32_t outputCount);

// The printable name of a type code ("int32", "string8", ...); null for codes without one.
const char* GetVariantTypeName(uint16_t type);

// Bytes of one value of a fixed-width number type (bool, characters, integers, float,
// double); 0 for every other type.
uint32_t GetVariantScalarSize(uint16_t type);

class ZoVariant
{
public:
    // Three 32-bit resource ids.
    struct Key
    {
        uint32_t mIds[3];
    };

    // The reference form of the payload.
    struct ReferenceForm
    {
        void* mData;
        uint32_t mElementSize;
        uint32_t mCount;
    };

    static constexpr size_t kPayloadSize =
        sizeof(std::string) > sizeof(std::u16string)
            ? (sizeof(std::string) > kVariantInlineSize ? sizeof(std::string) : kVariantInlineSize)
            : (sizeof(std::u16string) > kVariantInlineSize ? sizeof(std::u16string) : kVariantInlineSize);

    ZoVariant() = default;
    explicit ZoVariant(bool value) { SetBool(value); }
    explicit ZoVariant(char value) { SetChar8(value); }
    explicit ZoVariant(char16_t value) { SetChar16(value); }
    explicit ZoVariant(int8_t value) { SetInt8(value); }
    explicit ZoVariant(uint8_t value) { SetUInt8(value); }
    explicit ZoVariant(int16_t value) { SetInt16(value); }
    explicit ZoVariant(uint16_t value) { SetUInt16(value); }
    explicit ZoVariant(int32_t value) { SetInt32(value); }
    explicit ZoVariant(uint32_t value) { SetUInt32(value); }
    explicit ZoVariant(int64_t value) { SetInt64(value); }
    explicit ZoVariant(uint64_t value) { SetUInt64(value); }
    explicit ZoVariant(float value) { SetFloat(value); }
    explicit ZoVariant(double value) { SetDouble(value); }
    ZoVariant(const ZoVariant& other) { *this = other; }
    ~ZoVariant();

    ZoVariant& operator=(const ZoVariant& other);

    // Gives back what the variant owns (the release result; false when it owned nothing);
    // with resetType, an unlocked variant becomes empty.
    bool Clear(bool resetType);

    // Stores count elements of elementSize bytes from data under type and flags. With
    // kVariantFlagTypeLocked in flags the type stays locked once the value is stored, whatever
    // form (inline, reference, copy) it takes.
    bool Assign(uint16_t type, uint16_t flags, const void* data, uint32_t elementSize, uint32_t count);

    ZoVariant& SetBool(bool value);
    ZoVariant& SetChar8(char value);
    ZoVariant& SetChar16(char16_t value);
    ZoVariant& SetInt8(int8_t value);
    ZoVariant& SetUInt8(uint8_t value);
    ZoVariant& SetInt16(int16_t value);
    ZoVariant& SetUInt16(uint16_t value);
    ZoVariant& SetInt32(int32_t value);
    ZoVariant& SetUInt32(uint32_t value);
    ZoVariant& SetInt64(int64_t value);
    ZoVariant& SetUInt64(uint64_t value);
    ZoVariant& SetFloat(float value);
    ZoVariant& SetDouble(double value);
    ZoVariant& SetKey(const Key& value);
    // A private copy of the string (flags kVariantFlagCopy | kVariantFlagKeepCopy); null gives "".
    ZoVariant& SetString8(const std::string* value);
    ZoVariant& SetString16(const std::u16string* value);
    // Gives back a text the variant owns, then stores a copy of text as an 8-bit string; null
    // stores "".
    ZoVariant& SetText(const char* text);

    uint16_t GetType() const { return mType; }
    uint16_t GetFlags() const { return mFlags; }
    // Direct access to the flags field (a caller may lock the type this way).
    void SetFlags(uint16_t flags) { mFlags = flags; }

    void* GetDataPtr();
    const void* GetDataPtr() const { return const_cast<ZoVariant*>(this)->GetDataPtr(); }
    uint32_t GetCount() const;
    // Element size of the reference form; 0 for inline values.
    uint32_t GetElementSize() const;

    // The value when the type is the getter's own or "void", else a shared zero default.
    bool* GetBoolPtr();
    int32_t* GetInt32Ptr();
    uint32_t* GetUInt32Ptr();
    float* GetFloatPtr();
    // The string object for string variants (inline, heap or reference form), else null.
    std::string* GetString8Ptr();
    std::u16string* GetString16Ptr();

    // Registry.
    static VariantHandler GetHandler(int32_t operation, uint16_t type);
    static VariantHandler RegisterHandler(int32_t operation, uint16_t type, VariantHandler handler);
    static bool Dispatch(int32_t operation, ZoVariant* variant, ZoVariant* const* inputs, uint32_t inputCount,
                         ZoVariant* const* outputs, uint32_t outputCount);
    static bool InitHandlers();
    static bool DefaultHandler(int32_t operation, ZoVariant* variant, ZoVariant* const* inputs,
                               uint32_t inputCount, ZoVariant* const* outputs, uint32_t outputCount);

private:
    friend struct VariantAccess;

    template <typename T>
    ZoVariant& SetScalar(uint16_t type, const T& value);

    bool HasReferenceForm() const { return (mFlags & (kVariantFlagHeap | kVariantFlagReference)) != 0; }
    bool HoldsInlineString() const;
    // Ends the life of an inline string object and zeroes the payload; when the type and
    // flags still call for an inline string, a fresh empty one is constructed.
    void ResetPayload();
    void DestroyPayload();
    void ConstructEmptyInlineString();
    ReferenceForm& Ref() { return *reinterpret_cast<ReferenceForm*>(mPayload); }
    const ReferenceForm& Ref() const { return *reinterpret_cast<const ReferenceForm*>(mPayload); }

    static bool HandleAssign(ZoVariant* variant, ZoVariant* const* inputs, uint32_t inputCount);
    static bool HandleRelease(ZoVariant* variant);
    static bool HandleConvert(ZoVariant* variant, ZoVariant* const* inputs, uint32_t inputCount,
                              ZoVariant* const* outputs, uint32_t outputCount);

    alignas(8) unsigned char mPayload[kPayloadSize] = {};
    uint16_t mFlags = 0;
    uint16_t mType = 0;
};
