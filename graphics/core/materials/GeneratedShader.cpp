#include "graphics/core/materials/GeneratedShader.h"

#include "graphics/core/materials/MaterialStreams.h"

namespace Materials {

using namespace MaterialStreams;

namespace {

// The smallest stored rule (version 7).
constexpr uint64_t kRuleBytes = 1 + 6 + 16 + 1 + 2;

bool ReadRules(Zo::IO::IStream* stream, std::vector<cShaderRule>& rules, uint32_t version)
{
    return ReadList(stream, rules, kRuleBytes, [&](cShaderRule& rule) { return ReadShaderRule(stream, rule, version); });
}

bool WriteRules(Zo::IO::IStream* stream, const std::vector<cShaderRule>& rules)
{
    return WriteList(stream, rules, [&](const cShaderRule& rule) { return WriteShaderRule(stream, rule); });
}

} // namespace

bool cGeneratedShader::Read(Zo::IO::IStream* stream, uint32_t newId, uint32_t version)
{
    cHeader header;
    if (!ReadHeader(stream, header))
        return false;
    std::vector<std::pair<uint8_t, cPass>> read;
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
        read.emplace_back(passNumber, std::move(pass));
    }
    SetHeader(header);
    for (auto& [number, pass] : read)
        mPasses[number] = std::move(pass);
    Register(newId);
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
