/*
 * Turns the material list and the material-reference list into big-endian records and back, each
 * reader paired with a writer that emits the same fields in the same order. Both readers fill a
 * local vector and move it to the caller at the end, so a failure part way through costs the
 * caller nothing. The writers have no such step: when one returns false, whatever it wrote before
 * that is already in the stream.
 */
#include "graphics/core/materials/MaterialRecords.h"

#include "graphics/core/materials/MaterialStreams.h"

namespace Materials {

using namespace MaterialStreams;

namespace {

// One stored binding: two 32-bit words and two 16-bit ones, 4 + 4 + 2 + 2. It must follow the
// fields read below, as the count is checked against it.
constexpr uint64_t kBindingBytes = 12;

// Reads what follows a block's id. On false the block is left half filled, which is harmless
// because the caller drops it.
bool ReadMaterialBlock(Zo::IO::IStream* stream, cMaterialBlock& block)
{
    uint16_t count = 0;
    if (!ReadU16(stream, count) || !Fits(stream, count, kBindingBytes))
        return false;
    block.mBindings.assign(count, cStoredTextureBinding());
    for (cStoredTextureBinding& b : block.mBindings)
    {
        if (!ReadU32(stream, b.mTextureInstance) || !ReadU32(stream, b.mTextureGroup) ||
            !ReadU16(stream, b.mStateNumber) || !ReadU16(stream, b.mRenderStateIndex))
            return false;
        if (b.mStateNumber >= kMaterialStates)
            return false;
    }
    for (cMaterialPass& pass : block.mPasses)
    {
        if (!ReadU8(stream, pass.mStateIndex) || !ReadU8(stream, pass.mEnabled))
            return false;
        // Only an enabled pass has its state index checked; a disabled one may hold any byte and
        // is kept as it was stored.
        if (pass.mEnabled != 0 && pass.mStateIndex >= kMaterialStates)
            return false;
    }
    for (uint8_t& flag : block.mStateFlags)
        if (!ReadU8(stream, flag))
            return false;
    return true;
}

} // namespace

bool ReadMaterialList(Zo::IO::IStream* stream, std::vector<cMaterialBlock>& blocks)
{
    uint32_t version = 0;
    if (!ReadU32(stream, version) || version != kMaterialListVersion)
        return false;
    std::vector<cMaterialBlock> read;
    for (;;)
    {
        uint32_t id = 0;
        // The list has no count, so running out of data before the end word shows up as a failed
        // read here.
        if (!ReadU32(stream, id))
            return false;
        if (id == kMaterialListEnd)
            break;
        cMaterialBlock block;
        block.mId = id;
        if (!ReadMaterialBlock(stream, block))
            return false;
        read.push_back(std::move(block));
    }
    blocks = std::move(read);
    return true;
}

bool WriteMaterialList(Zo::IO::IStream* stream, const std::vector<cMaterialBlock>& blocks)
{
    if (!WriteU32(stream, kMaterialListVersion))
        return false;
    for (const cMaterialBlock& block : blocks)
    {
        // The binding count is stored in 16 bits, so 65536 bindings would come back as 0 and shift
        // every later field.
        if (block.mId == kMaterialListEnd || block.mBindings.size() > UINT16_MAX)
            return false;
        if (!WriteU32(stream, block.mId) || !WriteU16(stream, uint16_t(block.mBindings.size())))
            return false;
        for (const cStoredTextureBinding& b : block.mBindings)
            if (!WriteU32(stream, b.mTextureInstance) || !WriteU32(stream, b.mTextureGroup) ||
                !WriteU16(stream, b.mStateNumber) || !WriteU16(stream, b.mRenderStateIndex))
                return false;
        for (const cMaterialPass& pass : block.mPasses)
            if (!WriteU8(stream, pass.mStateIndex) || !WriteU8(stream, pass.mEnabled))
                return false;
        for (uint8_t flag : block.mStateFlags)
            if (!WriteU8(stream, flag))
                return false;
    }
    return WriteU32(stream, kMaterialListEnd);
}

bool ReadMaterialReferences(Zo::IO::IStream* stream, std::vector<cMaterialReference>& references)
{
    uint32_t count = 0;
    // The limit is exclusive, so 199 is the largest count accepted, and it also bounds the
    // allocation below.
    if (!ReadU32(stream, count) || count >= kMaxMaterialReferences)
        return false;
    std::vector<cMaterialReference> read(count);
    for (cMaterialReference& r : read)
        if (!ReadU32(stream, r.mMaterialId) || !ReadU16(stream, r.mElementIndex) ||
            !ReadU32(stream, r.mContainerGroup) || !ReadU32(stream, r.mContainerInstance))
            return false;
    references = std::move(read);
    return true;
}

bool WriteMaterialReferences(Zo::IO::IStream* stream, const std::vector<cMaterialReference>& references)
{
    // Applies the reader's limit, so a list that could not be read back is refused before its
    // count is written.
    if (references.size() >= kMaxMaterialReferences || !WriteU32(stream, uint32_t(references.size())))
        return false;
    for (const cMaterialReference& r : references)
        if (!WriteU32(stream, r.mMaterialId) || !WriteU16(stream, r.mElementIndex) ||
            !WriteU32(stream, r.mContainerGroup) || !WriteU32(stream, r.mContainerInstance))
            return false;
    return true;
}

} // namespace Materials
