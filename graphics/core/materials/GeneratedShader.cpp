#include "graphics/core/materials/GeneratedShader.h"

#include "graphics/core/materials/MaterialStreams.h"

namespace Materials {

using namespace MaterialStreams;

namespace {

// The smallest stored rule (version 7).
constexpr uint64_t kRuleBytes = 1 + 6 + 16 + 1 + 2;

bool ReadRules(Zo::IO::IStream* stream, std::vector<cShaderRule>& rules, uint32_t version)
{
    uint32_t count = 0;
    if (!ReadU32(stream, count) || !Fits(stream, count, kRuleBytes))
        return false;
    rules.assign(count, cShaderRule());
    for (cShaderRule& rule : rules)
        if (!ReadShaderRule(stream, rule, version))
            return false;
    return true;
}

bool WriteRules(Zo::IO::IStream* stream, const std::vector<cShaderRule>& rules)
{
    if (!WriteU32(stream, uint32_t(rules.size())))
        return false;
    for (const cShaderRule& rule : rules)
        if (!WriteShaderRule(stream, rule))
            return false;
    return true;
}

} // namespace

bool cGeneratedShader::Read(Zo::IO::IStream* stream, uint32_t id, uint32_t version)
{
    cGeneratedShader read = *this;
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
        if (!ReadRules(stream, pass.mVertexRules, version) || !ReadRules(stream, pass.mPixelRules, version))
            return false;
        read.mPasses[passNumber] = std::move(pass);
    }
    read.mId = id;
    *this = std::move(read);
    return true;
}

bool cGeneratedShader::Write(Zo::IO::IStream* stream) const
{
    if (!WriteHeader(stream))
        return false;
    for (uint32_t p = 0; p < kPassCount; ++p)
    {
        const cPass& pass = mPasses[p];
        if (pass.mVertexRules.empty() && pass.mPixelRules.empty())
            continue;
        if (!WriteU8(stream, uint8_t(p)) || !WriteRules(stream, pass.mVertexRules) ||
            !WriteRules(stream, pass.mPixelRules))
            return false;
    }
    return WriteU8(stream, kPassEnd);
}

} // namespace Materials
