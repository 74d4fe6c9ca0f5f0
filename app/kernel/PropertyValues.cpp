/*
 * Reads typed values out of property lists, stores arrays into them and hands out pointers into
 * single values. The getters of one property go through Find, which demands the exact type, and
 * then through Copy for a value or Array for a pointer and count; strings are taken from Find
 * directly. GetArrays does its own lookup, because it joins several arrays of equal length. The
 * setters share StoreArray. The pointer accessors work on a value already in hand and go through
 * Typed, which falls back to a static default that the callers of one accessor share.
 */
#include "app/kernel/PropertyValues.h"

#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/ValueText.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "graphics/core/maths/Transform.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// Either flag means that the data sits in a block described by element size and count; without
// them the data is inline in the value.
constexpr uint16_t kFormFlags = kVariantFlagHeap | kVariantFlagReference;

// The data of a value of the given type (or void), null for an empty value, else fallback.
template <typename T>
T* Typed(ZoVariant& value, uint16_t type, T* fallback)
{
    // An empty value is told apart from one of another type: it gives null, not the fallback, so
    // callers have to expect null although a default exists.
    if (value.GetType() == kVariantTypeUnknown)
        return nullptr;
    // A void value passes whatever type was asked for, and its data is then taken as T without a
    // further check.
    if (value.GetType() != type && value.GetType() != kVariantTypeVoid)
        return fallback;
    return static_cast<T*>(value.GetDataPtr());
}

// The value of id in list or its parent chain when it has the given type.
const ZoVariant* Find(const cPropertyList* list, uint32_t id, uint16_t type)
{
    // No list, no such property, another type and a value without data all give null. Nothing is
    // converted: an Int32 property asked for as Float counts as missing.
    const ZoVariant* value = nullptr;
    if (!list || !list->GetProperty(id, value) || !value || value->GetType() != type)
        return nullptr;
    // Copy and Array read through the data pointer without testing it, so a value that has none
    // must stop here.
    return value->GetDataPtr() ? value : nullptr;
}

// Copies the bytes of one value into out and leaves out alone on failure. The array flag is not
// looked at, so an array property read this way gives its first element: floats 5, 6, 7 give 5. T
// must be a type that may be filled with memcpy.
template <typename T>
bool Copy(const cPropertyList* list, uint32_t id, uint16_t type, T& out)
{
    const ZoVariant* value = Find(list, id, type);
    if (!value)
        return false;
    // A held block (elements times count) shorter than the type's payload, as stored data
    // may give, reads as zero past its end.
    if (value->GetFlags() & (kVariantFlagHeap | kVariantFlagReference)) {
        // The product is formed in 64 bits so that it cannot wrap. Example: a Vector4 whose block
        // holds one element of 8 bytes gives held = 8, less than 16, so x and y are copied while z
        // and w become 0.
        const uint64_t held = uint64_t(value->GetElementSize()) * value->GetCount();
        if (held < sizeof(T)) {
            std::memset(static_cast<void*>(&out), 0, sizeof(T));
            std::memcpy(&out, value->GetDataPtr(), size_t(held));
            return true;
        }
    }
    std::memcpy(&out, value->GetDataPtr(), sizeof(T));
    return true;
}

// Gives a pointer into the list's own value, not a copy, so it lasts only while that value stays
// in place. A single value of the right type is refused; it does not pass as an array of one.
template <typename T>
bool Array(const cPropertyList* list, uint32_t id, uint16_t type, uint32_t& count, const T*& data)
{
    const ZoVariant* value = Find(list, id, type);
    if (!value || !(value->GetFlags() & kVariantFlagArray))
        return false;
    // Callers step through the elements at the type's width: an array stored with narrower
    // elements is refused.
    const uint32_t width = GetValueElementSize(type);
    // The test is skipped when the width, the count or the stored element size is 0. With a width
    // of 12, stored elements of 8 bytes are refused and elements of 12 pass.
    if (width && value->GetCount() && value->GetElementSize() && value->GetElementSize() < width)
        return false;
    count = value->GetCount();
    data = static_cast<const T*>(value->GetDataPtr());
    return true;
}

// Copies the whole key and picks one part: word 0 is the instance, 1 the type, any other number
// the group. A short stored key therefore reads as zero in its missing parts, as in Copy.
bool KeyWord(const cPropertyList* list, uint32_t id, size_t word, uint32_t& out)
{
    Zo::ResourceKey key;
    if (!Copy(list, id, kVariantTypeKey, key))
        return false;
    out = word == 0 ? key.mInstance : word == 1 ? key.mType : key.mGroup;
    return true;
}

// size is the bytes of one element, not of the whole block. Null data is accepted only together
// with a count of 0.
bool StoreArray(cPropertyList* list, uint32_t id, uint16_t type, const void* data, uint32_t size, uint32_t count)
{
    if (!list || (count && !data))
        return false;
    ZoVariant value;
    // The heap and copy flags ask for a block of the value's own, so that the list does not lean
    // on the caller's array after the call. If the assignment is refused, the list is not touched.
    if (!value.Assign(type, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, data, size, count))
        return false;
    return list->SetProperty(id, value);
}

} // namespace

// ---- typed getters of cPropertyList -------------------------------------------------------------

bool cPropertyList::GetBool(const cPropertyList* list, uint32_t id, bool& out)
{
    // The stored data is read as a byte because a bool object holding anything but 0 or 1 has no
    // defined meaning. A stored 2 reads as true.
    uint8_t byte;
    if (!Copy(list, id, kVariantTypeBool, byte))
        return false;
    out = byte != 0;
    return true;
}

bool cPropertyList::GetInt32(const cPropertyList* list, uint32_t id, int32_t& out)
{
    return Copy(list, id, kVariantTypeInt32, out);
}

bool cPropertyList::GetUInt32(const cPropertyList* list, uint32_t id, uint32_t& out)
{
    return Copy(list, id, kVariantTypeUInt32, out);
}

bool cPropertyList::GetFloat(const cPropertyList* list, uint32_t id, float& out)
{
    return Copy(list, id, kVariantTypeFloat, out);
}

bool cPropertyList::GetVector2(const cPropertyList* list, uint32_t id, float (&out)[2])
{
    // out is a reference to the whole array, so T is float[2] and Copy moves 8 bytes. With a plain
    // pointer parameter sizeof(T) would be the size of the pointer.
    return Copy(list, id, kVariantTypeVector2, out);
}

bool cPropertyList::GetVector3(const cPropertyList* list, uint32_t id, float (&out)[3])
{
    return Copy(list, id, kVariantTypeVector3, out);
}

bool cPropertyList::GetVector4(const cPropertyList* list, uint32_t id, float (&out)[4])
{
    return Copy(list, id, kVariantTypeVector4, out);
}

bool cPropertyList::GetColorRGB(const cPropertyList* list, uint32_t id, float (&out)[3])
{
    return Copy(list, id, kVariantTypeColorRGB, out);
}

bool cPropertyList::GetColorRGBA(const cPropertyList* list, uint32_t id, float (&out)[4])
{
    return Copy(list, id, kVariantTypeColorRGBA, out);
}

bool cPropertyList::GetKey(const cPropertyList* list, uint32_t id, Zo::ResourceKey& out)
{
    return Copy(list, id, kVariantTypeKey, out);
}

bool cPropertyList::GetKeyInstance(const cPropertyList* list, uint32_t id, uint32_t& out)
{
    return KeyWord(list, id, 0, out);
}

bool cPropertyList::GetKeyType(const cPropertyList* list, uint32_t id, uint32_t& out)
{
    return KeyWord(list, id, 1, out);
}

bool cPropertyList::GetKeyGroup(const cPropertyList* list, uint32_t id, uint32_t& out)
{
    return KeyWord(list, id, 2, out);
}

bool cPropertyList::GetBBox(const cPropertyList* list, uint32_t id, float (&out)[6])
{
    // Six floats: the minimum corner first, then the maximum, the same layout as the default of
    // GetBBoxPtr.
    return Copy(list, id, kVariantTypeBBox, out);
}

bool cPropertyList::GetText(const cPropertyList* list, uint32_t id, cLocalizedAssetString& out)
{
    // A text property is held as two 32-bit words, which SetFromPair turns into the string object.
    // out is touched only once the pair has been read.
    uint32_t pair[2];
    if (!Copy(list, id, kVariantTypeText, pair))
        return false;
    out.SetFromPair(pair);
    return true;
}

bool cPropertyList::GetString8(const cPropertyList* list, uint32_t id, std::string& out)
{
    // Strings do not go through Copy: the data is a live std::string object, and copying its bytes
    // would leave two objects with one buffer.
    const ZoVariant* value = Find(list, id, kVariantTypeString8);
    if (!value)
        return false;
    const auto* text = static_cast<const std::string*>(value->GetDataPtr());
    // out may be the very string the list holds; then there is nothing to assign.
    if (text != &out)
        out = *text;
    return true;
}

bool cPropertyList::GetString16(const cPropertyList* list, uint32_t id, std::u16string& out)
{
    const ZoVariant* value = Find(list, id, kVariantTypeString16);
    if (!value)
        return false;
    const auto* text = static_cast<const std::u16string*>(value->GetDataPtr());
    if (text != &out)
        out = *text;
    return true;
}

bool cPropertyList::GetCString(const cPropertyList* list, uint32_t id, const char*& out)
{
    const ZoVariant* value = Find(list, id, kVariantTypeString8);
    if (!value)
        return false;
    // The characters stay those of the stored string, so the pointer lasts only until that string
    // is changed or destroyed. Use GetString8 to keep the text longer.
    out = static_cast<const std::string*>(value->GetDataPtr())->c_str();
    return true;
}

bool cPropertyList::GetArrayBool(const cPropertyList* list, uint32_t id, uint32_t& count, const bool*& data)
{
    return Array(list, id, kVariantTypeBool, count, data);
}

bool cPropertyList::GetArrayInt32(const cPropertyList* list, uint32_t id, uint32_t& count, const int32_t*& data)
{
    return Array(list, id, kVariantTypeInt32, count, data);
}

bool cPropertyList::GetArrayUInt32(const cPropertyList* list, uint32_t id, uint32_t& count, const uint32_t*& data)
{
    return Array(list, id, kVariantTypeUInt32, count, data);
}

bool cPropertyList::GetArrayFloat(const cPropertyList* list, uint32_t id, uint32_t& count, const float*& data)
{
    return Array(list, id, kVariantTypeFloat, count, data);
}

bool cPropertyList::GetArrayVector3(const cPropertyList* list, uint32_t id, uint32_t& count, const float*& data)
{
    // count is the number of vectors, not of floats: vector i starts at data + 3 * i, so a count
    // of 2 covers 6 floats.
    return Array(list, id, kVariantTypeVector3, count, data);
}

bool cPropertyList::GetArrayVector4(const cPropertyList* list, uint32_t id, uint32_t& count, const float*& data)
{
    // Element i starts at data + 4 * i, since count again counts whole vectors.
    return Array(list, id, kVariantTypeVector4, count, data);
}

bool cPropertyList::GetArrayColorRGB(const cPropertyList* list, uint32_t id, uint32_t& count, const float*& data)
{
    return Array(list, id, kVariantTypeColorRGB, count, data);
}

bool cPropertyList::GetArrayColorRGBA(const cPropertyList* list, uint32_t id, uint32_t& count, const float*& data)
{
    return Array(list, id, kVariantTypeColorRGBA, count, data);
}

bool cPropertyList::GetArrayKey(const cPropertyList* list, uint32_t id, uint32_t& count,
                                const Zo::ResourceKey*& data)
{
    return Array(list, id, kVariantTypeKey, count, data);
}

bool cPropertyList::GetArrayString16(const cPropertyList* list, uint32_t id, uint32_t& count,
                                     const std::u16string*& data)
{
    return Array(list, id, kVariantTypeString16, count, data);
}

bool cPropertyList::GetArrayTransform(const cPropertyList* list, uint32_t id, uint32_t& count, const void*& data)
{
    // T is void here, so the caller has to cast to the transform record before stepping from one
    // element to the next.
    return Array(list, id, kVariantTypeTransform, count, data);
}

uint32_t cPropertyList::GetArrays(const cPropertyList* list, const PropertyArrayRequest* requests)
{
    // Fetches arrays that belong together and returns their common length. The table ends at the
    // first request with id 0, or after 255 requests. Example: two arrays of 4 elements and a
    // missing optional third return 4 with the third pointer null; lengths 4 and 3 return 0.
    // Arrays that are all empty return 0 as well.
    if (!list || !requests)
        return 0;
    constexpr uint32_t kMaxRequests = 255;
    // The first array present sets the length the others must match, wherever it stands in the
    // table. A separate flag is needed because 0 is a possible length.
    bool found = false;
    uint32_t common = 0;
    for (uint32_t i = 0; i < kMaxRequests && requests[i].mId != 0; ++i) {
        const PropertyArrayRequest& request = requests[i];
        // The top bit of the type word marks the request as optional; the bits below it carry the
        // variant type.
        const bool optional = (request.mType & 0x80000000u) != 0;
        const uint16_t type = uint16_t(request.mType & 0x7FFFFFFFu);
        const ZoVariant* value = nullptr;
        if (!list->GetProperty(request.mId, value) || !value) {
            // A missing required array ends the call, but pointers written for earlier requests
            // stay written. Callers should use them only when the result is not 0.
            if (!optional)
                return 0;
            *request.mData = nullptr;
            continue;
        }
        // Being optional excuses only absence: a value that is present with another type, or that
        // is not an array, fails the whole call.
        if (value->GetType() != type || !(value->GetFlags() & kVariantFlagArray))
            return 0;
        if (found && value->GetCount() != common)
            return 0;
        found = true;
        common = value->GetCount();
        *request.mData = value->GetDataPtr();
    }
    return found ? common : 0;
}

bool cPropertyList::SetArrayFloat(cPropertyList* list, uint32_t id, uint32_t count, const float* values)
{
    return StoreArray(list, id, kVariantTypeFloat, values, sizeof(float), count);
}

bool cPropertyList::SetArrayKey(cPropertyList* list, uint32_t id, uint32_t count, const Zo::ResourceKey* keys)
{
    // Keys are stored as raw memory, so padding or a further member in the struct would change the
    // stored element size.
    static_assert(sizeof(Zo::ResourceKey) == 12);
    return StoreArray(list, id, kVariantTypeKey, keys, sizeof(Zo::ResourceKey), count);
}

bool cPropertyList::SetArrayInt32(cPropertyList* list, uint32_t id, uint32_t count, const int32_t* values)
{
    return StoreArray(list, id, kVariantTypeInt32, values, sizeof(int32_t), count);
}

bool cPropertyList::SetArrayUInt32(cPropertyList* list, uint32_t id, uint32_t count, const uint32_t* values)
{
    return StoreArray(list, id, kVariantTypeUInt32, values, sizeof(uint32_t), count);
}

bool cPropertyList::SetArrayVector3(cPropertyList* list, uint32_t id, uint32_t count, const float* values)
{
    // count counts vectors: one element is 12 bytes, and a count of 2 reads 6 floats from values.
    return StoreArray(list, id, kVariantTypeVector3, values, 3 * sizeof(float), count);
}

bool cPropertyList::SetArrayTransform(cPropertyList* list, uint32_t id, uint32_t count, const Transform* transforms)
{
    return StoreArray(list, id, kVariantTypeTransform, transforms, uint32_t(sizeof(Transform)), count);
}

// ---- pointer accessors ---------------------------------------------------------------------------

namespace {

// The floats of a value of Type, else a default of N copies of fill of its own.
template <uint16_t Type, size_t N>
float* FloatsPtr(ZoVariant& value, float fill)
{
    // Static, so the pointer outlives the call; each combination of Type and N has its own array.
    // The refill comes before the type test and runs on every call, so what a caller wrote into
    // the default is gone at the next call.
    static float sDefault[N];
    std::fill_n(sDefault, N, fill);
    return Typed(value, Type, sDefault);
}

} // namespace

float* GetVector2Ptr(ZoVariant& value)
{
    return FloatsPtr<kVariantTypeVector2, 2>(value, 0.0f);
}

float* GetVector3Ptr(ZoVariant& value)
{
    return FloatsPtr<kVariantTypeVector3, 3>(value, 0.0f);
}

float* GetVector4Ptr(ZoVariant& value)
{
    return FloatsPtr<kVariantTypeVector4, 4>(value, 0.0f);
}

float* GetColorRGBPtr(ZoVariant& value)
{
    return FloatsPtr<kVariantTypeColorRGB, 3>(value, 1.0f);
}

float* GetColorRGBAPtr(ZoVariant& value)
{
    return FloatsPtr<kVariantTypeColorRGBA, 4>(value, 1.0f);
}

Zo::ResourceKey* GetKeyPtr(ZoVariant& value)
{
    static Zo::ResourceKey sDefault;
    sDefault = {Zo::kKeyPartNone, Zo::kKeyPartNone, Zo::kKeyPartNone};
    return Typed(value, kVariantTypeKey, &sDefault);
}

Transform* GetTransformPtr(ZoVariant& value)
{
    static Transform sDefault;
    // Set back on every call, for the same reason as in FloatsPtr.
    sDefault = Transform();
    return Typed(value, kVariantTypeTransform, &sDefault);
}

float* GetBBoxPtr(ZoVariant& value)
{
    static float sDefault[6];
    // The minimum lies above the maximum, so that growing the box by a first point p gives exactly
    // p: min(FLT_MAX, p) = p and max(-FLT_MAX, p) = p on each axis.
    std::fill_n(sDefault, 3, FLT_MAX);
    std::fill_n(sDefault + 3, 3, -FLT_MAX);
    return Typed(value, kVariantTypeBBox, sDefault);
}

std::u16string* GetString16Ptr(ZoVariant& value)
{
    static std::u16string sDefault;
    sDefault.clear();
    return Typed(value, kVariantTypeString16, &sDefault);
}

namespace {

// The accessor of a type whose default is count zero elements.
template <typename T, uint16_t Type, size_t N = 1>
T* ZeroPtr(ZoVariant& value)
{
    // Type is part of the template so that two variant types with the same C++ type still get
    // separate defaults. T() is zero for the number and character types used below.
    static T sDefault[N];
    std::fill_n(sDefault, N, T());
    return Typed(value, Type, sDefault);
}

} // namespace

char* GetChar8Ptr(ZoVariant& value) { return ZeroPtr<char, kVariantTypeChar8>(value); }
char16_t* GetChar16Ptr(ZoVariant& value) { return ZeroPtr<char16_t, kVariantTypeChar16>(value); }
int8_t* GetInt8Ptr(ZoVariant& value) { return ZeroPtr<int8_t, kVariantTypeInt8>(value); }
uint8_t* GetUInt8Ptr(ZoVariant& value) { return ZeroPtr<uint8_t, kVariantTypeUInt8>(value); }
int16_t* GetInt16Ptr(ZoVariant& value) { return ZeroPtr<int16_t, kVariantTypeInt16>(value); }
uint16_t* GetUInt16Ptr(ZoVariant& value) { return ZeroPtr<uint16_t, kVariantTypeUInt16>(value); }
int64_t* GetInt64Ptr(ZoVariant& value) { return ZeroPtr<int64_t, kVariantTypeInt64>(value); }
uint64_t* GetUInt64Ptr(ZoVariant& value) { return ZeroPtr<uint64_t, kVariantTypeUInt64>(value); }
double* GetDoublePtr(ZoVariant& value) { return ZeroPtr<double, kVariantTypeDouble>(value); }
// The three words are the 96 bits that TestFlagsBit examines.
uint32_t* GetFlagsPtr(ZoVariant& value) { return ZeroPtr<uint32_t, kVariantTypeFlags, 3>(value); }
// The two words are the pair that GetText passes to SetFromPair.
uint32_t* GetTextDataPtr(ZoVariant& value) { return ZeroPtr<uint32_t, kVariantTypeText, 2>(value); }

// ---- helpers -------------------------------------------------------------------------------------

void CopyWithFlags(ZoVariant& value, const ZoVariant& source, uint16_t extraFlags)
{
    // Without extra flags the variant's own assignment decides how the data is copied.
    if (extraFlags == 0) {
        value = source;
        return;
    }
    // The owned flag is taken out, whether it came from the source or from extraFlags, so that the
    // new value does not claim the source's block as its own.
    const uint16_t flags = uint16_t((source.GetFlags() | extraFlags) & ~kVariantFlagOwned);
    // Assign has to be told the size of the data. A held or referenced block brings its element
    // size and count, an inline string is one string object, and other inline data is passed as
    // the full inline storage, however few bytes its type uses.
    if (source.GetFlags() & kFormFlags)
        value.Assign(source.GetType(), flags, source.GetDataPtr(), source.GetElementSize(), source.GetCount());
    else if (source.GetType() == kVariantTypeString8)
        value.Assign(source.GetType(), flags, source.GetDataPtr(), sizeof(std::string), 1);
    else if (source.GetType() == kVariantTypeString16)
        value.Assign(source.GetType(), flags, source.GetDataPtr(), sizeof(std::u16string), 1);
    else
        value.Assign(source.GetType(), flags, source.GetDataPtr(), kVariantInlineSize, 1);
    // A store keeps the target's own lock: the lock asked for is set afterwards.
    value.SetFlags(uint16_t(value.GetFlags() | (flags & kVariantFlagTypeLocked)));
}

void AssignCString(std::string& string, const char* text)
{
    // A std::string must not be assigned from a null pointer, so null becomes an empty text first.
    string.assign(text ? text : "");
}

bool TestFlagsBit(const uint32_t (&flags)[3], uint32_t n)
{
    // The limit is tested first, which keeps n / 32 within the three words. Example: n = 37 looks
    // at bit 5 of word 1.
    return n < 96 && ((flags[n / 32] >> (n % 32)) & 1u) != 0;
}

void RotationToEulerAngles(float (&angles)[3], const float (&m)[9])
{
    // m is stored row by row, so m[5] is m12. c is the cosine of the y angle; as a root it is not
    // negative, which keeps y between -pi/2 and pi/2. Example: with m01 = 1, m22 = 1 and m00 = m02
    // = m12 = 0, c is 1 and the angles are 0, 0, pi/2.
    const float c = std::sqrt(m[0] * m[0] + m[1] * m[1]);
    if (c > 0.001f) {
        angles[0] = std::atan2(m[5], m[8]);
        angles[1] = std::atan2(-m[2], c);
        angles[2] = std::atan2(m[1], m[0]);
    } else {
        // With y close to pi/2 or -pi/2 the entries used above are all near 0 and their atan2
        // would be noise. x and z then turn about the same axis, so z is fixed at 0 and x takes
        // the whole turn.
        angles[0] = std::atan2(-m[7], m[4]);
        angles[1] = std::atan2(-m[2], c);
        angles[2] = 0;
    }
}
