/*
 * Stores and restores the two fragment tables as one record: a version word, the vertex slots from
 * 1 up, then the pixel slots from 0 up. Each slot is written even when it is empty, so a slot's
 * place in the stream is its id and no ids are stored. The read and write helpers mirror each
 * other field by field, and a change to one needs the same change in the other and a new version
 * number. Read works on a separate set of tables and moves it over at the end.
 */
#include "graphics/core/materials/ShaderFragments.h"

#include "graphics/core/materials/MaterialStreams.h"

#include <memory>

namespace Materials {

using namespace MaterialStreams;

namespace {

// Name length, id, bit, count, kept, mask: the least a uniform takes.
constexpr uint64_t kUniformBytes = 4 + 8 + 4;

// The 16-byte minimum goes to ReadList together with the function that reads one uniform: 4 bytes
// of name length and the 12 bytes of a binding.
bool ReadUniforms(Zo::IO::IStream* stream, std::vector<cFragmentUniform>& uniforms)
{
    return ReadList(stream, uniforms, kUniformBytes, [&](cFragmentUniform& u) {
        return ReadText(stream, u.mName) && ReadUniformBinding(stream, u.mBinding);
    });
}

bool WriteUniforms(Zo::IO::IStream* stream, const std::vector<cFragmentUniform>& uniforms)
{
    return WriteList(stream, uniforms, [&](const cFragmentUniform& u) {
        return WriteText(stream, u.mName) && WriteUniformBinding(stream, u.mBinding);
    });
}

bool ReadVertex(Zo::IO::IStream* stream, cVertexFragment& f)
{
    return ReadU32(stream, f.mInputFlags) && ReadU32(stream, f.mOutputFlags) && ReadU8(stream, f.mTexCoordCount) &&
           ReadU8(stream, f.mTexCoordWidth) && ReadU8(stream, f.mDeclares) && ReadU32(stream, f.mFlags) &&
           ReadText(stream, f.mCode) && ReadText(stream, f.mPrelude) && ReadUniforms(stream, f.mUniforms);
}

bool WriteVertex(Zo::IO::IStream* stream, const cVertexFragment& f)
{
    return WriteU32(stream, f.mInputFlags) && WriteU32(stream, f.mOutputFlags) && WriteU8(stream, f.mTexCoordCount) &&
           WriteU8(stream, f.mTexCoordWidth) && WriteU8(stream, f.mDeclares) && WriteU32(stream, f.mFlags) &&
           WriteText(stream, f.mCode) && WriteText(stream, f.mPrelude) && WriteUniforms(stream, f.mUniforms);
}

// mTexture is not part of the stored slot. It stays null after a read until the holder finds the
// texture from the instance and group.
bool ReadPixel(Zo::IO::IStream* stream, cPixelFragment& f)
{
    uint32_t addressCount = 0;
    if (!ReadU32(stream, f.mInputFlags) || !ReadU32(stream, f.mStateFlags) || !ReadU8(stream, f.mSamplerCount) ||
        !ReadU8(stream, f.mDeclares) || !ReadU32(stream, f.mFlags) || !ReadText(stream, f.mCode) ||
        !ReadText(stream, f.mPrelude) || !ReadUniforms(stream, f.mUniforms) ||
        !ReadU32(stream, f.mTextureInstance) || !ReadU32(stream, f.mTextureGroup))
        return false;
    for (uint32_t& filter : f.mFilters)
        if (!ReadU32(stream, filter))
            return false;
    // The count is checked while still unsigned: mAddress has three elements, and a large value
    // would turn negative in the int32_t field.
    if (!ReadU32(stream, addressCount) || addressCount > 3)
        return false;
    f.mAddressCount = int32_t(addressCount);
    // Three address words are stored whatever the count is, so a fragment with a count of 1 still
    // takes all 12 bytes here.
    for (uint32_t& address : f.mAddress)
        if (!ReadU32(stream, address))
            return false;
    // The text has to be read even though it is not kept, or the next slot would start in the
    // middle of it.
    if (f.mFlags & kPixelFragmentFlagText)
    {
        std::string dropped;
        if (!ReadText(stream, dropped))
            return false;
    }
    return true;
}

bool WritePixel(Zo::IO::IStream* stream, const cPixelFragment& f)
{
    if (!WriteU32(stream, f.mInputFlags) || !WriteU32(stream, f.mStateFlags) || !WriteU8(stream, f.mSamplerCount) ||
        !WriteU8(stream, f.mDeclares) || !WriteU32(stream, f.mFlags) || !WriteText(stream, f.mCode) ||
        !WriteText(stream, f.mPrelude) || !WriteUniforms(stream, f.mUniforms) ||
        !WriteU32(stream, f.mTextureInstance) || !WriteU32(stream, f.mTextureGroup))
        return false;
    for (uint32_t filter : f.mFilters)
        if (!WriteU32(stream, filter))
            return false;
    if (!WriteU32(stream, uint32_t(f.mAddressCount)))
        return false;
    for (uint32_t address : f.mAddress)
        if (!WriteU32(stream, address))
            return false;
    // A reader expects a text after a slot whose flags have bit 1.
    return (f.mFlags & kPixelFragmentFlagText) == 0 || WriteText(stream, std::string());
}

} // namespace

// An id past the table is ignored. Assigning a new fragment restores the defaults.
void cShaderFragments::ClearVertexFragment(uint32_t id)
{
    if (id < kFragmentSlots)
        mVertex[id] = cVertexFragment();
}

void cShaderFragments::ClearPixelFragment(uint32_t id)
{
    if (id < kFragmentSlots)
        mPixel[id] = cPixelFragment();
}

// Each slot adds 1 if at least one of the tested fields is set. mDeclares and mTexCoordWidth do
// not count by themselves.
uint32_t cShaderFragments::CountVertexFragments() const
{
    uint32_t count = 0;
    for (uint32_t id = 1; id < kFragmentSlots; ++id)
    {
        const cVertexFragment& f = mVertex[id];
        count += f.mInputFlags || f.mOutputFlags || f.mTexCoordCount || f.mFlags || !f.mCode.empty() ||
                 !f.mPrelude.empty() || !f.mUniforms.empty();
    }
    return count;
}

uint32_t cShaderFragments::CountPixelFragments() const
{
    uint32_t count = 0;
    // The texture is compared with kNoTexture and not with 0, so a fragment whose only content is
    // texture instance 0 is counted.
    for (const cPixelFragment& f : mPixel)
        count += f.mInputFlags || f.mStateFlags || f.mSamplerCount || f.mFlags || !f.mCode.empty() ||
                 !f.mPrelude.empty() || !f.mUniforms.empty() || f.mTextureInstance != kNoTexture;
    return count;
}

bool cShaderFragments::Read(Zo::IO::IStream* stream)
{
    uint32_t version = 0;
    if (!ReadU32(stream, version) || version != kFragmentRecordVersion)
        return false;
    // The temporary tables go on the heap because two arrays of this many fragments are large for
    // a stack.
    auto read = std::make_unique<cShaderFragments>();
    for (uint32_t id = 1; id < kFragmentSlots; ++id)
        if (!ReadVertex(stream, read->mVertex[id]))
            return false;
    for (uint32_t id = 0; id < kFragmentSlots; ++id)
        if (!ReadPixel(stream, read->mPixel[id]))
            return false;
    // Vertex slot 0 was not read, so the move resets it to a default fragment. Texture pointers
    // held by the old pixel slots are lost here and have to be looked up again.
    for (uint32_t id = 0; id < kFragmentSlots; ++id)
    {
        mVertex[id] = std::move(read->mVertex[id]);
        mPixel[id] = std::move(read->mPixel[id]);
    }
    return true;
}

// A failure part way leaves the bytes already written in the stream.
bool cShaderFragments::Write(Zo::IO::IStream* stream) const
{
    if (!WriteU32(stream, kFragmentRecordVersion))
        return false;
    for (uint32_t id = 1; id < kFragmentSlots; ++id)
        if (!WriteVertex(stream, mVertex[id]))
            return false;
    for (uint32_t id = 0; id < kFragmentSlots; ++id)
        if (!WritePixel(stream, mPixel[id]))
            return false;
    return true;
}

} // namespace Materials
