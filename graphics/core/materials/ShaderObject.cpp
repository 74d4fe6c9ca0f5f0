#include "graphics/core/materials/ShaderObject.h"

#include "graphics/core/materials/MaterialStreams.h"

#include <string>

namespace Materials {

using namespace MaterialStreams;

namespace {

constexpr uint32_t kVertexToken = 0xFFFE0000u;
constexpr uint32_t kPixelToken = 0xFFFF0000u;

uint32_t Token(uint16_t version, uint32_t base)
{
    return version == 0 ? 0 : base + version;
}

} // namespace

bool ReadConstantBinding(Zo::IO::IStream* stream, cConstantBinding& binding, uint32_t registerLimit)
{
    cConstantBinding read;
    if (!ReadU16(stream, read.mShaderDataId) || !ReadU16(stream, read.mKept) ||
        !ReadU16(stream, read.mRegisterCount) || !ReadU16(stream, read.mFirstRegister) ||
        !ReadU32(stream, read.mKeptWord))
        return false;
    if (uint32_t(read.mFirstRegister) + read.mRegisterCount > registerLimit)
        return false;
    binding = read;
    return true;
}

bool WriteConstantBinding(Zo::IO::IStream* stream, const cConstantBinding& binding)
{
    return WriteU16(stream, binding.mShaderDataId) && WriteU16(stream, binding.mKept) &&
           WriteU16(stream, binding.mRegisterCount) && WriteU16(stream, binding.mFirstRegister) &&
           WriteU32(stream, binding.mKeptWord);
}

bool ReadShaderRule(Zo::IO::IStream* stream, cShaderRule& rule, uint32_t version)
{
    cShaderRule read;
    uint8_t skippedByte = 0;
    uint16_t skipped = 0;
    if (!ReadU8(stream, read.mKind))
        return false;
    if (version == 6 && !ReadU8(stream, skippedByte))
        return false;
    for (uint16_t& argument : read.mArguments)
        if (!ReadU16(stream, argument))
            return false;
    if (version == 6)
        for (int i = 0; i < 3; ++i)
            if (!ReadU16(stream, skipped))
                return false;
    if (!ReadU32(stream, read.mRequiredStateMask) || !ReadU32(stream, read.mRequiredBits) ||
        !ReadU32(stream, read.mExcludedBits) || !ReadU32(stream, read.mProvidedBits) ||
        !ReadU8(stream, read.mMinimumLevel) || !ReadU16(stream, read.mFragmentId))
        return false;
    if (read.mFragmentId >= kFragmentSlots)
        return false;
    rule = read;
    return true;
}

bool WriteShaderRule(Zo::IO::IStream* stream, const cShaderRule& rule)
{
    if (!WriteU8(stream, rule.mKind))
        return false;
    for (uint16_t argument : rule.mArguments)
        if (!WriteU16(stream, argument))
            return false;
    return WriteU32(stream, rule.mRequiredStateMask) && WriteU32(stream, rule.mRequiredBits) &&
           WriteU32(stream, rule.mExcludedBits) && WriteU32(stream, rule.mProvidedBits) &&
           WriteU8(stream, rule.mMinimumLevel) && WriteU16(stream, rule.mFragmentId);
}

bool cShaderObject::ReadHeader(Zo::IO::IStream* stream)
{
    uint32_t words[3] = {};
    uint32_t vertex = 0, pixel = 0, flags = 0;
    if (!ReadU32(stream, words[1]) || !ReadU32(stream, words[0]) || !ReadU32(stream, words[2]) ||
        !ReadU32(stream, vertex) || !ReadU32(stream, pixel) || !ReadU32(stream, flags))
        return false;
    if (flags & kShaderFlagText)
    {
        std::string dropped;
        if (!ReadText(stream, dropped))
            return false;
    }
    for (int i = 0; i < 3; ++i)
        mHeader[i] = words[i];
    mVertexVersion = uint16_t(vertex);
    mPixelVersion = uint16_t(pixel);
    mFlags = flags;
    return true;
}

bool cShaderObject::WriteHeader(Zo::IO::IStream* stream) const
{
    if (!WriteU32(stream, mHeader[1]) || !WriteU32(stream, mHeader[0]) || !WriteU32(stream, mHeader[2]) ||
        !WriteU32(stream, Token(mVertexVersion, kVertexToken)) ||
        !WriteU32(stream, Token(mPixelVersion, kPixelToken)) || !WriteU32(stream, mFlags))
        return false;
    return (mFlags & kShaderFlagText) == 0 || WriteText(stream, std::string());
}

} // namespace Materials
