#include "app/kernel/VariantBinaryForm.h"

#include "Core/AxlKernel/io/EndianStream.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Zo::IO::kEndianBig;

// Element size that strings carry in the stored form.
constexpr uint32_t kStoredStringElementSize = 16;
// Bytes an inline value of a type without its own rule carries.
constexpr uint32_t kRawInlineSize = 16;
// Largest element of a raw-byte array that a stored value may declare.
constexpr uint32_t kMaxRawElementSize = 0x10000;

bool IsString(uint16_t type)
{
    return type == kVariantTypeString8 || type == kVariantTypeString16;
}

// Bytes of a number type in the binary form, 0 for every other type.
uint32_t NumberWidth(uint16_t type)
{
    return GetVariantScalarSize(type);
}

bool WriteNumber(Zo::IO::IStream* stream, const void* data, uint32_t width)
{
    switch (width) {
    case 1: {
        uint8_t v;
        std::memcpy(&v, data, 1);
        return Zo::IO::WriteUint8(stream, v);
    }
    case 2: {
        uint16_t v;
        std::memcpy(&v, data, 2);
        return Zo::IO::WriteUint16(stream, v, kEndianBig);
    }
    case 4: {
        uint32_t v;
        std::memcpy(&v, data, 4);
        return Zo::IO::WriteUint32(stream, v, kEndianBig);
    }
    default: {
        uint64_t v;
        std::memcpy(&v, data, 8);
        return Zo::IO::WriteUint64(stream, v, kEndianBig);
    }
    }
}

bool ReadNumber(Zo::IO::IStream* stream, void* data, uint32_t width, bool isBool)
{
    switch (width) {
    case 1: {
        uint8_t v;
        if (!Zo::IO::ReadUint8(stream, v))
            return false;
        if (isBool)
            v = v != 0;
        std::memcpy(data, &v, 1);
        return true;
    }
    case 2: {
        uint16_t v;
        if (!Zo::IO::ReadUint16(stream, v, kEndianBig))
            return false;
        std::memcpy(data, &v, 2);
        return true;
    }
    case 4: {
        uint32_t v;
        if (!Zo::IO::ReadUint32(stream, v, kEndianBig))
            return false;
        std::memcpy(data, &v, 4);
        return true;
    }
    default: {
        uint64_t v;
        if (!Zo::IO::ReadUint64(stream, v, kEndianBig))
            return false;
        std::memcpy(data, &v, 8);
        return true;
    }
    }
}

bool WriteString(Zo::IO::IStream* stream, uint16_t type, const void* object)
{
    if (type == kVariantTypeString8) {
        const auto& text = *static_cast<const std::string*>(object);
        return Zo::IO::WriteUint32(stream, uint32_t(text.size()), kEndianBig) &&
               Zo::IO::WriteBytes(stream, text.data(), uint32_t(text.size()));
    }
    const auto& text = *static_cast<const std::u16string*>(object);
    return Zo::IO::WriteUint32(stream, uint32_t(text.size()), kEndianBig) &&
           Zo::IO::WriteUint16Array(stream, reinterpret_cast<const uint16_t*>(text.data()), uint32_t(text.size()),
                                    kEndianBig);
}

// Reads one string body into the string object; the length may not exceed the bytes left.
bool ReadString(Zo::IO::IStream* stream, uint16_t type, void* object)
{
    uint32_t length = 0;
    if (!Zo::IO::ReadUint32(stream, length, kEndianBig))
        return false;
    const uint32_t unit = type == kVariantTypeString8 ? 1 : 2;
    if (uint64_t(length) * unit > stream->GetAvailable())
        return false;
    if (type == kVariantTypeString8) {
        auto& text = *static_cast<std::string*>(object);
        text.resize(length);
        return Zo::IO::ReadBytes(stream, text.data(), length);
    }
    auto& text = *static_cast<std::u16string*>(object);
    text.resize(length);
    return Zo::IO::ReadUint16Array(stream, reinterpret_cast<uint16_t*>(text.data()), length, kEndianBig);
}

bool WriteElement(Zo::IO::IStream* stream, uint16_t type, const void* data, uint32_t rawSize)
{
    if (IsString(type))
        return WriteString(stream, type, data);
    if (const uint32_t width = NumberWidth(type))
        return WriteNumber(stream, data, width);
    return Zo::IO::WriteBytes(stream, data, rawSize);
}

} // namespace

namespace OV {

bool WriteVariant(Zo::IO::IStream* stream, const ZoVariant& value)
{
    if (!stream)
        return false;
    const uint16_t type = value.GetType();
    const uint16_t flags = value.GetFlags();
    if (type == kVariantTypeIUnknownRC || (flags & kVariantFlagIndirect))
        return false;
    if (!Zo::IO::WriteUint16(stream, type, kEndianBig) || !Zo::IO::WriteUint16(stream, flags, kEndianBig))
        return false;

    if (!(flags & (kVariantFlagHeap | kVariantFlagReference))) {
        const void* data = value.GetDataPtr();
        if (IsString(type) || NumberWidth(type))
            return WriteElement(stream, type, data, 0);
        unsigned char raw[kRawInlineSize] = {};
        if (data)
            std::memcpy(raw, data, kRawInlineSize);
        return Zo::IO::WriteBytes(stream, raw, kRawInlineSize);
    }

    const uint32_t count = value.GetCount();
    const uint32_t elementSize = value.GetElementSize();
    const auto* data = static_cast<const unsigned char*>(value.GetDataPtr());
    if (!Zo::IO::WriteUint32(stream, count, kEndianBig) ||
        !Zo::IO::WriteUint32(stream, IsString(type) ? kStoredStringElementSize : elementSize, kEndianBig))
        return false;
    if (count && !data)
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (!WriteElement(stream, type, data + size_t(i) * elementSize, elementSize))
            return false;
    return true;
}

bool ReadVariant(Zo::IO::IStream* stream, ZoVariant& value)
{
    value.Clear(true);
    if (value.GetFlags() & kVariantFlagTypeLocked) {
        // A locked value would convert what is read into its own type: it is emptied whole.
        value.SetFlags(uint16_t(value.GetFlags() & ~kVariantFlagTypeLocked));
        value.Clear(true);
    }
    if (!stream)
        return false;
    uint16_t type = 0;
    uint16_t flags = 0;
    if (!Zo::IO::ReadUint16(stream, type, kEndianBig) || !Zo::IO::ReadUint16(stream, flags, kEndianBig))
        return false;
    if (type == kVariantTypeIUnknownRC || (flags & kVariantFlagIndirect))
        return false;
    // The lock and the array mark travel; how the data is held is decided here.
    const uint16_t kept = flags & (kVariantFlagTypeLocked | kVariantFlagKeepCopy | kVariantFlagArray);

    bool ok = false;
    if (!(flags & (kVariantFlagHeap | kVariantFlagReference))) {
        if (IsString(type)) {
            std::string text8;
            std::u16string text16;
            void* object = type == kVariantTypeString8 ? static_cast<void*>(&text8) : static_cast<void*>(&text16);
            if (!ReadString(stream, type, object))
                return false;
            if (type == kVariantTypeString8)
                value.SetString8(&text8);
            else
                value.SetString16(&text16);
            ok = true;
        } else {
            unsigned char raw[kRawInlineSize] = {};
            const uint32_t width = NumberWidth(type);
            if (width ? !ReadNumber(stream, raw, width, type == kVariantTypeBool)
                      : !Zo::IO::ReadBytes(stream, raw, kRawInlineSize))
                return false;
            ok = value.Assign(type, uint16_t(kept & kVariantFlagArray), raw, width ? width : kRawInlineSize, 1);
            value.SetFlags(uint16_t(value.GetFlags() | (kept & kVariantFlagTypeLocked)));
            return ok;
        }
    } else {
        uint32_t count = 0;
        uint32_t storedSize = 0;
        if (!Zo::IO::ReadUint32(stream, count, kEndianBig) || !Zo::IO::ReadUint32(stream, storedSize, kEndianBig))
            return false;
        const uint32_t width = NumberWidth(type);
        const bool isString = IsString(type);
        uint32_t elementSize = storedSize;
        uint32_t leastBytes = storedSize; // the fewest stream bytes one element takes
        if (isString) {
            elementSize = type == kVariantTypeString8 ? uint32_t(sizeof(std::string)) : uint32_t(sizeof(std::u16string));
            leastBytes = 4;
        } else if (width ? storedSize != width : (storedSize == 0 || storedSize > kMaxRawElementSize)) {
            return false;
        }
        if (uint64_t(count) * leastBytes > stream->GetAvailable())
            return false;

        const uint16_t form = uint16_t(kVariantFlagHeap | kVariantFlagCopy | (kept & kVariantFlagArray));
        if (!value.Assign(type, form, nullptr, elementSize, count))
            return false;
        auto* data = static_cast<unsigned char*>(value.GetDataPtr());
        ok = count == 0 || data;
        for (uint32_t i = 0; ok && i < count; ++i) {
            void* element = data + size_t(i) * elementSize;
            ok = isString  ? ReadString(stream, type, element)
                 : width   ? ReadNumber(stream, element, width, type == kVariantTypeBool)
                           : Zo::IO::ReadBytes(stream, element, elementSize);
        }
    }
    if (!ok) {
        value.Clear(true);
        return false;
    }
    value.SetFlags(uint16_t(value.GetFlags() | (kept & kVariantFlagTypeLocked)));
    return true;
}

} // namespace OV

bool VariantsEqual(const ZoVariant& a, const ZoVariant& b)
{
    Zo::IO::MemoryStream first;
    Zo::IO::MemoryStream second;
    first.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    second.SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    const bool writtenA = OV::WriteVariant(&first, a);
    const bool writtenB = OV::WriteVariant(&second, b);
    if (writtenA != writtenB || first.GetSize() != second.GetSize())
        return false;
    return first.GetSize() == 0 || std::memcmp(first.GetData(), second.GetData(), first.GetSize()) == 0;
}
