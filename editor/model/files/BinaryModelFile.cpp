/*
 * Stores a model data record as a 16-byte preamble followed by two coded sections, the header and
 * then the blocks, and reads it back. The sections are decoded in the order they were written,
 * since both come from one stream. The writer emits only the newest layout, while the reader also
 * widens the shorter records of older versions to the size used in memory.
 */
#include "editor/model/files/BinaryModelFile.h"

#include "editor/model/files/EditorModelData.h"
#include "editor/model/files/ModelSectionCodec.h"

#include "Core/AxlKernel/io/ByteOrder.h"
#include "Core/AxlKernel/io/IStream.h"

#include <vector>

namespace {

constexpr uint32_t kMinimumVersion = 3;
constexpr uint32_t kMaxSecondCount = 128;
constexpr uint32_t kOldHeaderBytes = 68;


uint32_t BlockBytesOfVersion(uint32_t version)
{
    return version >= 7 ? 480 : version == 6 ? 476 : 472;
}

} // namespace

bool WriteBinaryModel(Zo::IO::IStream* stream, IResourceObject* resource)
{
    cEditorModelData* data = cEditorModelData::From(resource);
    if (!stream || !data || data->mBlocks.size() > kMaxModelBlocks)
        return false;
    uint8_t preamble[16];
    Zo::IO::StoreLittle32(preamble, kBinaryModelMagic);
    Zo::IO::StoreLittle32(preamble + 4, kBinaryModelVersion);
    Zo::IO::StoreLittle32(preamble + 8, static_cast<uint32_t>(data->mBlocks.size()));
    Zo::IO::StoreLittle32(preamble + 12, 0);
    return stream->Write(preamble, 8) && stream->Write(preamble + 8, 8) &&
           EncodeSection(stream, data->mHeader.mBytes, ModelHeaderRecord::kBytes) &&
           EncodeSection(stream, data->mBlocks.data(),
                         static_cast<uint32_t>(data->mBlocks.size()) * ModelBlockRecord::kBytes);
}

bool ReadBinaryModel(Zo::IO::IStream* stream, IResourceObject* resource)
{
    cEditorModelData* data = cEditorModelData::From(resource);
    if (!stream || !data)
        return false;
    uint8_t preamble[8];
    if (stream->Read(preamble, 8) != 8)
        return false;
    const uint32_t version = Zo::IO::LoadLittle32(preamble + 4);
    if (Zo::IO::LoadLittle32(preamble) != kBinaryModelMagic || version < kMinimumVersion || version > kBinaryModelVersion)
        return false;
    if (stream->Read(preamble, 8) != 8)
        return false;
    const uint32_t count = Zo::IO::LoadLittle32(preamble);
    // Checked before the block list is sized: at most 1024 blocks of 480 bytes make 491520, so the
    // 32-bit byte counts below cannot wrap.
    if (count > kMaxModelBlocks || Zo::IO::LoadLittle32(preamble + 4) > kMaxSecondCount)
        return false;
    // Older sections fill just the front of each record, so the zeros set here are what remains in
    // the rest.
    data->mBlocks.assign(count, ModelBlockRecord{});
    data->mHeader.Clear();
    if (!DecodeSection(stream, data->mHeader.mBytes, version >= 5 ? ModelHeaderRecord::kBytes : kOldHeaderBytes))
        return false;
    const uint32_t blockBytes = BlockBytesOfVersion(version);
    if (blockBytes == ModelBlockRecord::kBytes)
        return DecodeSection(stream, data->mBlocks.data(), count * blockBytes);
    std::vector<uint8_t> pieces(size_t(count) * blockBytes);
    if (!DecodeSection(stream, pieces.data(), count * blockBytes))
        return false;
    // Older records are packed closer than those in memory: in version 6, block 2 starts at byte
    // 952 of the pieces but at byte 960 of the block list.
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(data->mBlocks[i].mBytes, pieces.data() + size_t(i) * blockBytes, blockBytes);
    return true;
}
