/*
 * Writes and reads the text header that precedes a creation's model record: hex numbers of fixed
 * width and UTF-8 texts with a length in front, with no separators. Nothing in it names a field,
 * so writer and reader must agree on order and digit counts; one wrong width shifts everything
 * behind it. The writer knows only the current version, while the reader also takes older ones and
 * tests the version wherever their layouts differ. After a successful read the stream stands on
 * the first byte behind the header, where the model record is read on.
 */
#include "sharing/assets/CreationHeader.h"

#include "sharing/metadata/AssetMetadata.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/HexDigit.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <cstdio>
#include <vector>

namespace {

// In this file the types below serve only LegacyCreationGroup.
constexpr uint32_t kCellType = 0x3D97A8E4u;
constexpr uint32_t kCreatureType = 0x2B978C46u;
constexpr uint32_t kBuildingType = 0x2399BE55u;
constexpr uint32_t kVehicleType = 0x24682294u;
constexpr uint32_t kUfoType = 0x476A98C7u;
constexpr uint32_t kFloraType = 0x438F6347u;
constexpr uint32_t kAdventureType = 0x04F684A4u;

void AppendHex(std::string& out, uint64_t value, int digits)
{
    char text[24];
    // digits is a minimum width: 0x2a with 8 gives "0000002a", but a value too large for its width
    // would print longer and break the layout. Callers therefore choose widths their values cannot
    // exceed.
    std::snprintf(text, sizeof(text), "%0*llx", digits, static_cast<unsigned long long>(value));
    out += text;
}

void AppendText(std::string& out, const std::u16string& text, size_t limit, int digits)
{
    const std::string bytes = CutUtf8(text, limit);
    // The length counts UTF-8 bytes after the cut, not characters: a lone "é" is written as "02"
    // and two bytes. The limits 255 and 4095 are the largest values two and three hex digits hold.
    AppendHex(out, bytes.size(), digits);
    out += bytes;
}

bool ReadExactly(Zo::IO::IStream* stream, std::string& out, size_t count)
{
    out.assign(count, '\0');
    // A short read counts as failure, as does an error value; a count of 0 succeeds without
    // touching the stream.
    return count == 0 || stream->Read(out.data(), uint32_t(count)) == count;
}

bool ReadHex(Zo::IO::IStream* stream, int digits, uint64_t& value)
{
    std::string text;
    if (!ReadExactly(stream, text, size_t(digits)))
        return false;
    value = 0;
    for (const char c : text) {
        const int digit = Zo::HexDigitValue(static_cast<unsigned char>(c));
        if (digit < 0)
            return false;
        // Each digit adds four bits, so "1f" gives 1 * 16 + 15 = 31. The 16 digits of the longest
        // fields fill the 64 bits exactly.
        value = (value << 4) | uint32_t(digit);
    }
    return true;
}

bool ReadHex32(Zo::IO::IStream* stream, uint32_t& value)
{
    uint64_t wide = 0;
    if (!ReadHex(stream, 8, wide))
        return false;
    value = uint32_t(wide);
    return true;
}

bool ReadText(Zo::IO::IStream* stream, int digits, size_t bound, std::u16string& out)
{
    uint64_t length = 0;
    std::string bytes;
    // The bound is exclusive and fits the digit count: two digits reach 255, below 256, and three
    // reach 4095, below 4096.
    if (!ReadHex(stream, digits, length) || length >= bound || !ReadExactly(stream, bytes, size_t(length)))
        return false;
    out = ConvertToString16FromString8(bytes);
    return true;
}

} // namespace

void cCreationHeader::Reset()
{
    *this = cCreationHeader();
}

std::string CutUtf8(const std::u16string& text, size_t limit)
{
    std::string bytes = ConvertToString8FromString16(text);
    if (bytes.size() <= limit)
        return bytes;
    size_t end = limit;
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back to where that
    // character starts. "aé" is 61 C3 A9; with limit 2 the byte at 2 is A9, end drops to 1, where
    // C3 starts the character, and "a" remains.
    while (end > 0 && (uint8_t(bytes[end]) & 0xC0) == 0x80)
        --end;
    bytes.resize(end);
    return bytes;
}

uint32_t LegacyCreationGroup(uint32_t modelType)
{
    uint32_t code = 1;
    switch (modelType) {
    case kCellType: code = 0x61; break;
    case kCreatureType: code = 0x62; break;
    case kBuildingType: code = 0x63; break;
    case kVehicleType: code = 0x64; break;
    case kUfoType: code = 0x65; break;
    case kFloraType: code = 0x66; break;
    case kAdventureType: code = 0x49; break;
    default: break;
    }
    // A creature gives 0x00620000 + 0x40006200 = 0x40626200; a type not listed keeps code 1 and
    // gives 0x40016200.
    return (code << 16) + 0x40006200u;
}

std::string FormatCreationHeader(const cAssetMetadata& metadata, uint32_t machineId, uint64_t ancestorAssetId)
{
    std::string out = kCreationHeaderMagic;
    char version[8];
    std::snprintf(version, sizeof(version), "%04u", kCreationHeaderVersion);
    out += version;
    AppendHex(out, metadata.mModelKey.mType, 8);
    AppendHex(out, metadata.mModelKey.mGroup, 8);
    AppendHex(out, metadata.mModelKey.mInstance, 8);
    AppendHex(out, machineId, 8);
    AppendHex(out, metadata.mAssetId, 16);
    AppendHex(out, ancestorAssetId, 16);
    // A time before the epoch goes out as its two's complement, -1 as sixteen f digits, and the
    // reader's cast to int64_t restores it.
    AppendHex(out, uint64_t(metadata.mCreated.GetSeconds()), 16);
    AppendText(out, metadata.mAuthorName, 255, 2);
    AppendHex(out, metadata.mAuthorId, 16);
    AppendText(out, metadata.mName, 255, 2);
    AppendText(out, metadata.mDescription, 4095, 3);
    std::u16string tags;
    // Tags "red" and "big" become "red, big", written behind the length 08. The reader hands this
    // back as one text and does not split it; a long list may lose its end to the 255-byte limit.
    for (const std::u16string& tag : metadata.mTags) {
        if (!tags.empty())
            tags += u", ";
        tags += tag;
    }
    AppendText(out, tags, 255, 2);
    return out;
}

bool ReadCreationHeader(cCreationHeader& header, Zo::IO::IStream* stream)
{
    // Clears what an earlier read left. After a false return the header may be partly filled and
    // must not be used.
    header.Reset();
    if (stream == nullptr)
        return false;
    std::string magic, versionText;
    if (!ReadExactly(stream, magic, 5) || magic != kCreationHeaderMagic || !ReadExactly(stream, versionText, 4))
        return false;
    uint32_t version = 0;
    for (const char c : versionText) {
        if (c < '0' || c > '9')
            return false;
        // The version is decimal, unlike the other numbers: "0010" means 10, not 16. Four digits
        // cannot overflow.
        version = version * 10 + uint32_t(c - '0');
    }
    // A newer layout is unknown here, so reading on would misplace its fields.
    if (version > kCreationHeaderVersion)
        return false;
    header.mVersion = version;
    if (!ReadHex32(stream, header.mModelType))
        return false;
    // Headers before version 3 carry no group; it is derived from the type, which therefore has to
    // be read first.
    if (version < 3)
        header.mModelGroup = LegacyCreationGroup(header.mModelType);
    else if (!ReadHex32(stream, header.mModelGroup))
        return false;
    if (version >= 4 && (!ReadHex32(stream, header.mModelInstance) || !ReadHex32(stream, header.mMachineId)))
        return false;
    uint64_t created = 0;
    // The ancestor id stands between the asset id and the time from version 6 on; in older headers
    // it keeps its default.
    if (!ReadHex(stream, 16, header.mAssetId) || (version >= 6 && !ReadHex(stream, 16, header.mAncestorAssetId)) ||
        !ReadHex(stream, 16, created))
        return false;
    header.mCreated = int64_t(created);
    if (!ReadText(stream, 2, 256, header.mAuthorName))
        return false;
    if (version >= 2 && !ReadHex(stream, 16, header.mAuthorId))
        return false;
    if (!ReadText(stream, 2, 256, header.mName) || !ReadText(stream, 3, 4096, header.mDescription) ||
        !ReadText(stream, 2, 256, header.mTagsText))
        return false;
    if (version == 5 || version == 6) {
        uint64_t count = 0;
        std::string skipped;
        // The entries, 8 bytes each, are read only to move the stream past them: a count of 3
        // skips 24 bytes. Otherwise they would end up at the start of the model record.
        if (!ReadHex(stream, 2, count) || !ReadExactly(stream, skipped, size_t(count) * 8))
            return false;
    }
    if (version < 4) {
        // Before version 4 neither value is in the header, so both are computed from fields that
        // are: the low 32 bits of the time and a hash of the author's name. The same picture thus
        // gives the same values on each read.
        header.mModelInstance = uint32_t(created);
        header.mMachineId = Zo::StdC::FNV1HashString16(header.mAuthorName.c_str());
    }
    return true;
}
