#pragma once
// The creation header: what a thumbnail's payload carries before the creation's model record.
// Plain ASCII with fixed-width numbers, all one zlib stream with the record after it:
//   "orvel", version "%04d" (0007 written), model type "%08x", model group "%08x" (from 3),
//   model instance and machine id "%08x" each (from 4), asset id "%016llx", ancestor asset
//   id "%016llx" (from 6), created "%016llx", author name ("%02x" byte count, UTF-8), author
//   id "%016llx" (from 2), name ("%02x" count), description ("%03x" count), tags joined by
//   ", " ("%02x" count), and in versions 5 and 6 a "%02x" count m and m x 8 skipped digits.
// Hex digits are written lower-case; the reader takes either case. Texts are cut to 255 bytes
// (4095 for the description) without splitting a UTF-8 sequence.

#include <cstdint>
#include <string>

class cAssetMetadata;
namespace Zo::IO {
class IStream;
}

inline constexpr char kCreationHeaderMagic[] = "orvel";
inline constexpr uint32_t kCreationHeaderVersion = 7;

struct cCreationHeader
{
    // Numbers all ones and texts empty.
    void Reset();

    uint32_t mVersion = ~0u;
    uint32_t mModelType = ~0u;
    uint32_t mModelGroup = ~0u;
    uint32_t mMachineId = ~0u;
    uint32_t mModelInstance = ~0u;
    uint64_t mAssetId = ~uint64_t(0);
    uint64_t mAncestorAssetId = ~uint64_t(0);
    int64_t mCreated = -1;
    std::u16string mAuthorName;
    uint64_t mAuthorId = ~uint64_t(0);
    std::u16string mName;
    std::u16string mDescription;
    std::u16string mTagsText;
};

// The header of version 7 for the creation the metadata describes (its model key, ids, times,
// texts and tags), written by the installation machineId.
std::string FormatCreationHeader(const cAssetMetadata& metadata, uint32_t machineId, uint64_t ancestorAssetId);

// Reads a header of version 0 to 7 from the stream, each text into storage of its own length.
// False on a wrong magic, a version above 7, a field that is not hex, a text length at or over
// its bound or a short read; the stream then stands somewhere inside the header.
bool ReadCreationHeader(cCreationHeader& header, Zo::IO::IStream* stream);

// The group a header older than version 3 implies for its model type.
uint32_t LegacyCreationGroup(uint32_t modelType);

// UTF-8 of text cut to at most limit bytes, never inside a sequence.
std::string CutUtf8(const std::u16string& text, size_t limit);
