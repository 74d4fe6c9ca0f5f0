// ZoVariant: the default handler's conversion operation. A value stored into a variant whose
// type is locked to another is rewritten in the target's own type; pairs without a rule leave
// the target as it was. Numbers are read and written by the locale-independent routines of
// NumberText.h. 8-bit text is UTF-8: text changes width through UTF-8, and a byte that does
// not belong to a UTF-8 sequence becomes U+FFFD in 16-bit text.
#include "Core/AxlKernel/text/ZoVariant.h"

#include "Core/AxlKernel/text/NumberText.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

namespace {

bool IsStringTypeCode(uint16_t type)
{
    return type == kVariantTypeString8 || type == kVariantTypeString16;
}

size_t StringObjectSizeOf(uint16_t type)
{
    return type == kVariantTypeString8 ? sizeof(std::string) : sizeof(std::u16string);
}

// What the source value is, once read.
enum class SourceKind
{
    Zero,      // no value: false, 0, 0.0; strings stay as they are
    Unchanged, // the target keeps its value
    Counted,   // a counted reference: true for bool, otherwise unchanged
    Integer,
    Floating,
    String8,
    String16,
};

struct Source
{
    SourceKind mKind = SourceKind::Zero;
    uint16_t mType = kVariantTypeUnknown;
    uint64_t mBits = 0; // integers, sign-extended when signed
    bool mSigned = false;
    double mFloat = 0.0;
    const void* mData = nullptr;
    uint32_t mCount = 0;
    const std::string* mString8 = nullptr;
    const std::u16string* mString16 = nullptr;
};

template <typename T>
T Load(const void* data)
{
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

// UTF-8 text in 16-bit text; every byte that starts no well-formed sequence gives U+FFFD.
std::u16string Utf8To16(const char* text, size_t length)
{
    std::u16string out;
    out.resize(length); // never more units than bytes
    size_t done = 0;
    size_t written = 0;
    while (done < length) {
        const int32_t piece = int32_t(std::min<size_t>(length - done, 0x7FFFFFF0));
        int32_t produced = int32_t(out.size() - written);
        const int32_t consumed = Zo::TextEncoding::Convert(text + done, piece, Zo::TextEncoding::kEncodingUTF8,
                                                           out.data() + written, &produced,
                                                           Zo::TextEncoding::kEncodingUTF16);
        written += size_t(produced > 0 ? produced : 0);
        done += size_t(consumed > 0 ? consumed : 0);
        if (consumed < piece) {
            out[written++] = u'\uFFFD'; // the byte at which the conversion stopped
            ++done;
        }
    }
    out.resize(written);
    return out;
}

std::string Utf16To8(const char16_t* text, size_t length)
{
    return ConvertToString8(text, int32_t(std::min<size_t>(length, 0x7FFFFFFF)));
}

// Text of the other width, through UTF-8.
std::u16string TextOfWidth16(const std::string& text)
{
    return Utf8To16(text.data(), text.size());
}

std::string TextOfWidth8(const std::u16string& text)
{
    return Utf16To8(text.data(), text.size());
}

// Size of one element of a type that has a fixed width, else 0.
uint32_t ScalarSize(uint16_t type)
{
    switch (type) {
    case kVariantTypeBool:
    case kVariantTypeChar8:
    case kVariantTypeInt8:
    case kVariantTypeUInt8:
        return 1;
    case kVariantTypeChar16:
    case kVariantTypeInt16:
    case kVariantTypeUInt16:
        return 2;
    case kVariantTypeInt32:
    case kVariantTypeUInt32:
    case kVariantTypeFloat:
        return 4;
    case kVariantTypeInt64:
    case kVariantTypeUInt64:
    case kVariantTypeDouble:
        return 8;
    default:
        return 0;
    }
}

Source ReadSource(uint16_t type, const void* data, uint32_t elementSize, uint32_t count)
{
    Source s;
    s.mType = type;
    s.mData = data;
    s.mCount = count;
    if (type == kVariantTypeUnknown || type >= 20)
        return s; // Zero
    if (type == 4 || type == kVariantTypeVoidPtr || type == kVariantTypeVoid) {
        s.mKind = SourceKind::Unchanged;
        return s;
    }
    if (!data)
        return s; // no source value
    if (type == kVariantTypeIUnknownRC) {
        s.mKind = SourceKind::Counted;
        return s;
    }
    if (type == kVariantTypeString8) {
        if (elementSize == sizeof(std::string) && count > 0) {
            s.mKind = SourceKind::String8;
            s.mString8 = static_cast<const std::string*>(data);
        }
        return s;
    }
    if (type == kVariantTypeString16) {
        if (elementSize == sizeof(std::u16string) && count > 0) {
            s.mKind = SourceKind::String16;
            s.mString16 = static_cast<const std::u16string*>(data);
        }
        return s;
    }
    const uint32_t size = ScalarSize(type);
    if (size == 0 || elementSize < size || count == 0)
        return s; // a value too small to be read is no value
    s.mKind = SourceKind::Integer;
    switch (type) {
    case kVariantTypeBool:
        s.mBits = Load<uint8_t>(data) != 0 ? 1 : 0;
        break;
    case kVariantTypeChar8:
    case kVariantTypeInt8:
        s.mBits = uint64_t(int64_t(Load<int8_t>(data)));
        s.mSigned = true;
        break;
    case kVariantTypeUInt8:
        s.mBits = Load<uint8_t>(data);
        break;
    case kVariantTypeChar16:
    case kVariantTypeUInt16:
        s.mBits = Load<uint16_t>(data);
        break;
    case kVariantTypeInt16:
        s.mBits = uint64_t(int64_t(Load<int16_t>(data)));
        s.mSigned = true;
        break;
    case kVariantTypeInt32:
        s.mBits = uint64_t(int64_t(Load<int32_t>(data)));
        s.mSigned = true;
        break;
    case kVariantTypeUInt32:
        s.mBits = Load<uint32_t>(data);
        break;
    case kVariantTypeInt64:
        s.mBits = Load<uint64_t>(data);
        s.mSigned = true;
        break;
    case kVariantTypeUInt64:
        s.mBits = Load<uint64_t>(data);
        break;
    case kVariantTypeFloat:
        s.mKind = SourceKind::Floating;
        s.mFloat = double(Load<float>(data));
        break;
    case kVariantTypeDouble:
        s.mKind = SourceKind::Floating;
        s.mFloat = Load<double>(data);
        break;
    default:
        break;
    }
    return s;
}

bool IsUnsignedTarget(uint16_t type)
{
    return type == kVariantTypeUInt8 || type == kVariantTypeUInt16 || type == kVariantTypeUInt32 ||
           type == kVariantTypeUInt64 || type == kVariantTypeChar16;
}

// Truncation toward zero into 64 bits. Values the integer cannot hold saturate and NaN gives 0.
uint64_t TruncateToBits(double value, bool unsigned64)
{
    if (std::isnan(value))
        return 0;
    constexpr double kTwo63 = 9223372036854775808.0;
    constexpr double kTwo64 = 18446744073709551616.0;
    if (value >= kTwo63) {
        if (unsigned64)
            return value >= kTwo64 ? UINT64_MAX : uint64_t(value);
        return uint64_t(INT64_MAX);
    }
    if (value < -kTwo63)
        return uint64_t(INT64_MIN);
    return uint64_t(int64_t(value));
}

// Integer targets: the value carried over in two's complement, reduced to the target width.
bool IntegerFromSource(const Source& s, uint16_t target, uint64_t& bits)
{
    switch (s.mKind) {
    case SourceKind::Zero:
        bits = 0;
        return true;
    case SourceKind::Unchanged:
    case SourceKind::Counted:
        return false;
    case SourceKind::Integer:
        bits = s.mBits;
        return true;
    case SourceKind::Floating:
        bits = TruncateToBits(s.mFloat, target == kVariantTypeUInt64);
        return true;
    case SourceKind::String8:
        if (target == kVariantTypeChar8) {
            bits = s.mString8->empty() ? 0 : uint64_t(uint8_t((*s.mString8)[0]));
        } else if (target == kVariantTypeChar16) {
            // The first unit of the text in 16-bit form.
            const std::u16string wide = Utf8To16(s.mString8->data(), std::min<size_t>(s.mString8->size(), 4));
            bits = wide.empty() ? 0 : uint64_t(wide[0]);
        }
        else if (IsUnsignedTarget(target))
            bits = Zo::StdC::StrtoU64(s.mString8->c_str(), nullptr, 10);
        else
            bits = uint64_t(Zo::StdC::StrtoI64(s.mString8->c_str(), nullptr, 10));
        return true;
    case SourceKind::String16:
        if (target == kVariantTypeChar16) {
            bits = s.mString16->empty() ? 0 : uint64_t((*s.mString16)[0]);
        } else if (target == kVariantTypeChar8) {
            // The first byte of the text in UTF-8.
            const std::string narrow = Utf16To8(s.mString16->data(), std::min<size_t>(s.mString16->size(), 2));
            bits = narrow.empty() ? 0 : uint64_t(uint8_t(narrow[0]));
        }
        else if (IsUnsignedTarget(target))
            bits = Zo::StdC::StrtoU64_16(s.mString16->c_str(), nullptr, 10);
        else
            bits = uint64_t(Zo::StdC::StrtoI64_16(s.mString16->c_str(), nullptr, 10));
        return true;
    }
    return false;
}

bool FloatFromSource(const Source& s, double& value)
{
    switch (s.mKind) {
    case SourceKind::Zero:
        value = 0.0;
        return true;
    case SourceKind::Unchanged:
    case SourceKind::Counted:
        return false;
    case SourceKind::Integer:
        value = s.mSigned ? double(int64_t(s.mBits)) : double(s.mBits);
        return true;
    case SourceKind::Floating:
        value = s.mFloat;
        return true;
    case SourceKind::String8:
        value = Zo::StdC::Atof(s.mString8->c_str());
        return true;
    case SourceKind::String16:
        value = Zo::StdC::Atof16(s.mString16->c_str());
        return true;
    }
    return false;
}

// A text reads as true when it is not empty. The one-character text of code 0, which is what
// false becomes as text, reads as false, so a bool survives the way to text and back.
template <typename String>
bool TextAsBool(const String& text)
{
    return !text.empty() && !(text.size() == 1 && text[0] == 0);
}

bool BoolFromSource(const Source& s, bool& value)
{
    switch (s.mKind) {
    case SourceKind::Zero:
        value = false;
        return true;
    case SourceKind::Unchanged:
        return false;
    case SourceKind::Counted:
        value = true;
        return true;
    case SourceKind::Integer:
        value = s.mBits != 0;
        return true;
    case SourceKind::Floating:
        value = s.mFloat != 0.0;
        return true;
    case SourceKind::String8:
        value = TextAsBool(*s.mString8);
        return true;
    case SourceKind::String16:
        value = TextAsBool(*s.mString16);
        return true;
    }
    return false;
}

// The fixed-point text of a floating value: 16 decimals, trailing zeros dropped. A value whose
// fixed-point text would not fit in 64 characters is written in the exponent form instead.
template <typename Char>
std::basic_string<Char> FloatText(double value)
{
    Char buffer[64];
    if (!Zo::StdC::Ftoa(value, buffer, 64, 16, false) && !Zo::StdC::Ftoa(value, buffer, 64, 16, true))
        return std::basic_string<Char>();
    return std::basic_string<Char>(buffer);
}

template <typename Char>
std::basic_string<Char> IntegerText(const Source& s)
{
    Char buffer[Zo::StdC::kIntegerTextCapacity];
    if (s.mType == kVariantTypeUInt64)
        Zo::StdC::U64toa(s.mBits, buffer, 10);
    else if (s.mSigned)
        Zo::StdC::I64toa(int64_t(s.mBits), buffer, 10);
    else
        Zo::StdC::U64toa(s.mBits, buffer, 10);
    return std::basic_string<Char>(buffer);
}

// The text of `count` characters of type From at data (which may be unaligned), in Char
// (through UTF-8 when the widths differ).
template <typename Char, typename From>
std::basic_string<Char> CharsAsText(const void* data, size_t count)
{
    std::basic_string<From> text;
    text.resize(count);
    if (count)
        std::memcpy(text.data(), data, count * sizeof(From));
    if constexpr (std::is_same_v<Char, From>)
        return text;
    else if constexpr (sizeof(Char) == 1)
        return TextOfWidth8(text);
    else
        return TextOfWidth16(text);
}

// Text targets, 8- or 16-bit. False when the target keeps its value.
template <typename Char>
bool TextFromSource(const Source& s, std::basic_string<Char>& text)
{
    switch (s.mKind) {
    case SourceKind::Zero:
    case SourceKind::Unchanged:
    case SourceKind::Counted:
        return false;
    case SourceKind::Integer:
        if (s.mType == kVariantTypeBool)
            text.assign(1, s.mBits ? Char('T') : Char(0));
        else if (s.mType == kVariantTypeChar8)
            text = CharsAsText<Char, char>(s.mData, s.mCount);
        else if (s.mType == kVariantTypeChar16)
            text = CharsAsText<Char, char16_t>(s.mData, s.mCount);
        else
            text = IntegerText<Char>(s);
        return true;
    case SourceKind::Floating:
        text = FloatText<Char>(s.mFloat);
        return true;
    case SourceKind::String8:
        text = CharsAsText<Char, char>(s.mString8->data(), s.mString8->size());
        return true;
    case SourceKind::String16:
        text = CharsAsText<Char, char16_t>(s.mString16->data(), s.mString16->size());
        return true;
    }
    return false;
}

} // namespace

uint32_t GetVariantScalarSize(uint16_t type)
{
    return ScalarSize(type);
}

bool ZoVariant::HandleConvert(ZoVariant* source, ZoVariant* const* inputs, uint32_t inputCount,
                              ZoVariant* const* outputs, uint32_t outputCount)
{
    if (!inputs || inputCount < 1 || !inputs[0] || !outputs || outputCount < 1 || !outputs[0])
        return true;
    ZoVariant* target = outputs[0];
    const uint16_t targetType = target->mType;
    const void* typeData = inputs[0]->GetDataPtr();
    const uint16_t sourceType = typeData ? Load<uint16_t>(typeData) : uint16_t(kVariantTypeUnknown);

    const bool isString = IsStringTypeCode(targetType);
    if (targetType == kVariantTypeUnknown || (ScalarSize(targetType) == 0 && !isString))
        return true; // void*, void, counted references and every type from 20 up keep their value

    // A target without storage first gets the default of its own type.
    if (!target->GetDataPtr()) {
        ZoVariant initial;
        if (targetType == kVariantTypeString8) {
            const std::string empty;
            initial.SetString8(&empty);
        } else if (targetType == kVariantTypeString16) {
            const std::u16string empty;
            initial.SetString16(&empty);
        } else {
            initial.mType = targetType;
            if (targetType == kVariantTypeBool)
                initial.mPayload[0] = 1;
        }
        *target = initial;
        if (!target->GetDataPtr())
            return true;
    }

    const void* sourceData = source->HasReferenceForm() ? source->Ref().mData : source->GetDataPtr();
    const uint32_t sourceSize = source->HasReferenceForm() ? source->Ref().mElementSize : kVariantInlineSize;
    const Source s = ReadSource(sourceType, sourceData, sourceSize, source->GetCount());

    void* destination = target->GetDataPtr();
    // Storage of the caller or a heap block must hold at least one whole element.
    const uint32_t needed = isString ? uint32_t(StringObjectSizeOf(targetType)) : ScalarSize(targetType);
    if (target->HasReferenceForm() && target->Ref().mElementSize < needed)
        return true;

    if (targetType == kVariantTypeString8 || targetType == kVariantTypeString16) {
        bool changed = targetType == kVariantTypeString8
                           ? TextFromSource(s, *static_cast<std::string*>(destination))
                           : TextFromSource(s, *static_cast<std::u16string*>(destination));
        // An inline string holds storage of its own that must be given back.
        if (changed && !target->HasReferenceForm())
            target->mFlags |= kVariantFlagOwned | kVariantFlagCopy;
        return true;
    }

    if (targetType == kVariantTypeBool) {
        bool value;
        if (BoolFromSource(s, value)) {
            const uint8_t byte = value ? 1 : 0;
            std::memcpy(destination, &byte, 1);
        }
        return true;
    }

    if (targetType == kVariantTypeFloat || targetType == kVariantTypeDouble) {
        double value;
        if (FloatFromSource(s, value)) {
            if (targetType == kVariantTypeFloat) {
                // Beyond the float range the value becomes an infinity of its sign.
                const float narrowed = std::isfinite(value) && std::fabs(value) > double(FLT_MAX)
                                           ? (value > 0 ? HUGE_VALF : -HUGE_VALF)
                                           : float(value);
                std::memcpy(destination, &narrowed, sizeof(float));
            } else {
                std::memcpy(destination, &value, sizeof(double));
            }
        }
        return true;
    }

    uint64_t bits;
    if (IntegerFromSource(s, targetType, bits))
        std::memcpy(destination, &bits, ScalarSize(targetType)); // the low bytes: little-endian
    return true;
}
