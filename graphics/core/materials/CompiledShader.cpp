#include "graphics/core/materials/CompiledShader.h"

#include "graphics/core/materials/MaterialStreams.h"

namespace Materials {

using namespace MaterialStreams;

namespace {

constexpr uint64_t kBindingBytes = 12;

bool ReadBindings(Zo::IO::IStream* stream, std::vector<cConstantBinding>& bindings, uint32_t registerLimit)
{
    uint32_t count = 0;
    if (!ReadU32(stream, count) || !Fits(stream, count, kBindingBytes))
        return false;
    bindings.assign(count, cConstantBinding());
    for (cConstantBinding& binding : bindings)
        if (!ReadConstantBinding(stream, binding, registerLimit))
            return false;
    return true;
}

bool WriteBindings(Zo::IO::IStream* stream, const std::vector<cConstantBinding>& bindings)
{
    if (!WriteU32(stream, uint32_t(bindings.size())))
        return false;
    for (const cConstantBinding& binding : bindings)
        if (!WriteConstantBinding(stream, binding))
            return false;
    return true;
}

} // namespace

void cCompiledShader::Clear()
{
    for (cPass& pass : mPasses)
        pass = cPass();
}

bool cCompiledShader::Read(Zo::IO::IStream* stream, uint32_t id)
{
    cCompiledShader read;
    if (!read.ReadHeader(stream))
        return false;
    for (;;)
    {
        uint8_t passNumber = 0;
        if (!ReadU8(stream, passNumber))
            return false;
        if (passNumber == kPassEnd)
            break;
        if (passNumber >= kPassCount)
            return false;
        cPass pass;
        if (!ReadBlock(stream, pass.mVertexCode) || !ReadBlock(stream, pass.mPixelCode) ||
            !ReadBindings(stream, pass.mVertexBindings, kVertexRegisters) ||
            !ReadBindings(stream, pass.mPixelBindings, kPixelRegisters))
            return false;
        read.mPasses[passNumber] = std::move(pass);
    }
    read.mId = id;
    *this = std::move(read);
    return true;
}

bool cCompiledShader::Write(Zo::IO::IStream* stream) const
{
    if (!WriteHeader(stream))
        return false;
    for (uint32_t p = 0; p < kPassCount; ++p)
    {
        const cPass& pass = mPasses[p];
        if (pass.mVertexCode.empty())
            continue;
        if (!WriteU8(stream, uint8_t(p)) || !WriteBlock(stream, pass.mVertexCode) ||
            !WriteBlock(stream, pass.mPixelCode) || !WriteBindings(stream, pass.mVertexBindings) ||
            !WriteBindings(stream, pass.mPixelBindings))
            return false;
    }
    return WriteU8(stream, kPassEnd);
}

} // namespace Materials
