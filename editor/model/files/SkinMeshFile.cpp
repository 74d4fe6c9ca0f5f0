/*
 * Stores skin mesh data as counts, a coded header and raw records, and loads that sequence back
 * from several format versions. Writing checks the list lengths before the first byte goes out.
 * Reading checks the preamble before it touches the resource, then sizes the lists and fills them
 * in file order; a failure after that leaves the resource partly filled. Both functions must visit
 * the lists in the same order, since nothing in the stream marks where a list begins.
 */
#include "editor/model/files/SkinMeshFile.h"

#include "editor/model/files/ModelSectionCodec.h"
#include "editor/model/files/SkinMeshData.h"

#include "Core/AxlKernel/io/ByteOrder.h"
#include "Core/AxlKernel/io/IStream.h"

namespace {

constexpr uint32_t kMinimumVersion = 9;
constexpr uint32_t kMaxParts = 256;
constexpr uint32_t kMaxListB = 4096;
constexpr uint32_t kMaxListC = 1024;
constexpr uint32_t kOldListDBytes = 56;


bool ReadExactly(Zo::IO::IStream* stream, void* data, uint32_t size)
{
    // An empty list reads nothing, so its data pointer, which may be null, does not reach the
    // stream.
    return size == 0 || stream->Read(data, size) == size;
}

bool WriteWords(Zo::IO::IStream* stream, const tEditorVector<uint32_t>& words)
{
    for (uint32_t word : words)
    {
        uint8_t bytes[4];
        Zo::IO::StoreLittle32(bytes, word);
        if (!stream->Write(bytes, 4))
            return false;
    }
    return true;
}

bool ReadWords(Zo::IO::IStream* stream, tEditorVector<uint32_t>& words)
{
    for (uint32_t& word : words)
    {
        uint8_t bytes[4];
        if (!ReadExactly(stream, bytes, 4))
            return false;
        word = Zo::IO::LoadLittle32(bytes);
    }
    return true;
}

uint32_t PartBytesOfVersion(uint32_t version)
{
    // The bytes a part record takes in the stream; the shorter old forms fill only the front of
    // the 152-byte record.
    return version >= 13 ? 152 : version == 12 ? 148 : 144;
}

} // namespace

bool WriteSkinMesh(Zo::IO::IStream* stream, IResourceObject* resource)
{
    cSkinMeshData* data = cSkinMeshData::From(resource);
    if (!stream || !data)
        return false;
    const size_t np = data->mPartRecords.size(), nb = data->mListB.size(), nc = data->mListC2.size();
    const size_t nd = data->mListD.size();
    // The first three limits match those in ReadSkinMesh, so no count is written that the reader
    // refuses; the bound on nd keeps nd * 60 within 32 bits.
    if (np > kMaxParts || nb > kMaxListB || nc > kMaxListC || nd > 0xFFFFFFFFu / SkinMeshListDRecord::kBytes ||
        data->mListBBytes.size() != nb || data->mListC1.size() != nc || data->mListC3.size() != nc)
        return false;
    uint8_t preamble[24];
    Zo::IO::StoreLittle32(preamble, kSkinMeshMagic);
    Zo::IO::StoreLittle32(preamble + 4, kSkinMeshVersion);
    Zo::IO::StoreLittle32(preamble + 8, uint32_t(np));
    Zo::IO::StoreLittle32(preamble + 12, uint32_t(nb));
    Zo::IO::StoreLittle32(preamble + 16, uint32_t(nc));
    Zo::IO::StoreLittle32(preamble + 20, uint32_t(nd));
    if (!stream->Write(preamble, 8) || !stream->Write(preamble + 8, 16) ||
        !EncodeSection(stream, data->mHeader.mBytes, ModelHeaderRecord::kBytes))
        return false;
    for (const SkinMeshPartRecord& part : data->mPartRecords)
        if (!stream->Write(part.mBytes, SkinMeshPartRecord::kBytes))
            return false;
    if (!WriteWords(stream, data->mListB) || (nb && !stream->Write(data->mListBBytes.data(), uint32_t(nb))) ||
        !WriteWords(stream, data->mListC1) || !WriteWords(stream, data->mListC2) ||
        !WriteWords(stream, data->mListC3))
        return false;
    uint8_t value[4];
    Zo::IO::StoreLittle32(value, data->mValue);
    if (!stream->Write(value, 4))
        return false;
    for (const SkinMeshListDRecord& record : data->mListD)
        if (!stream->Write(record.mBytes, SkinMeshListDRecord::kBytes))
            return false;
    return true;
}

bool ReadSkinMesh(Zo::IO::IStream* stream, IResourceObject* resource)
{
    cSkinMeshData* data = cSkinMeshData::From(resource);
    if (!stream || !data)
        return false;
    uint8_t preamble[16];
    if (!ReadExactly(stream, preamble, 8))
        return false;
    const uint32_t version = Zo::IO::LoadLittle32(preamble + 4);
    if (Zo::IO::LoadLittle32(preamble) != kSkinMeshMagic || version < kMinimumVersion || version > kSkinMeshVersion)
        return false;
    // Version 9 has no fourth count, so only 12 bytes follow and nd becomes 0.
    const uint32_t countBytes = version == kMinimumVersion ? 12 : 16;
    if (!ReadExactly(stream, preamble, countBytes))
        return false;
    const uint32_t np = Zo::IO::LoadLittle32(preamble), nb = Zo::IO::LoadLittle32(preamble + 4), nc = Zo::IO::LoadLittle32(preamble + 8);
    const uint32_t nd = version == kMinimumVersion ? 0 : Zo::IO::LoadLittle32(preamble + 12);
    if (np > kMaxParts || nb > kMaxListB || nc > kMaxListC)
        return false;
    // Every list is replaced, so a resource that is read again keeps none of its old content.
    // Bytes that an old part record lacks, such as 144 to 151 in version 11, keep what is assigned
    // here.
    data->mPartRecords.assign(np, SkinMeshPartRecord{});
    data->mListB.assign(nb, 0);
    data->mListBBytes.assign(nb, 0);
    data->mListC1.assign(nc, 0);
    data->mListC2.assign(nc, 0);
    data->mListC3.assign(nc, 0);
    data->mValue = 0;
    data->mListD.clear();
    data->mHeader.Clear();
    if (!DecodeSection(stream, data->mHeader.mBytes, ModelHeaderRecord::kBytes))
        return false;
    const uint32_t partBytes = PartBytesOfVersion(version);
    for (SkinMeshPartRecord& part : data->mPartRecords)
        if (!ReadExactly(stream, part.mBytes, partBytes))
            return false;
    if (!ReadWords(stream, data->mListB) || !ReadExactly(stream, data->mListBBytes.data(), nb) ||
        !ReadWords(stream, data->mListC1) || !ReadWords(stream, data->mListC2) || !ReadWords(stream, data->mListC3))
        return false;
    uint8_t value[4];
    // The value is present in every accepted version, even when no list-D records follow it.
    if (!ReadExactly(stream, value, 4))
        return false;
    data->mValue = Zo::IO::LoadLittle32(value);
    const uint32_t recordBytes = version >= 11 ? SkinMeshListDRecord::kBytes : kOldListDBytes;
    for (uint32_t i = 0; i < nd; ++i)
    {
        SkinMeshListDRecord record;
        if (!ReadExactly(stream, record.mBytes, recordBytes))
            return false;
        // Only version 10 gets here, as version 9 has no such records: its 56 bytes end just
        // before the float at offset 56.
        if (recordBytes == kOldListDBytes)
            record.SetF32(kOldListDBytes, 1.0f);
        data->mListD.push_back(record);
    }
    return true;
}
