/*
 * Runs a material's rule-driven shader at draw time and reads and writes its stored rules. The
 * constructor and Read install Apply as the prepare function; Apply finds its object through the
 * driver's current pipeline, binds textures, lets the generator select shaders from the pass
 * rules, then uploads constants. The steps share the driver's change word, so selection has to
 * come before the uploads. Read and Write carry the rule lists pass by pass.
 */
#include "graphics/core/materials/GeneratedShader.h"

#include "graphics/core/materials/CompiledShader.h"
#include "graphics/core/materials/MaterialStreams.h"
#include "graphics/core/materials/ShaderGenerator.h"

#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"

#include <cstring>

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

// Change-word bits that ask for a new vertex or pixel shader.
constexpr uint32_t kSelectVertex = 0x113FCC;
constexpr uint32_t kSelectPixel = 0x51800C;
// One bit per shader-data id: 256 bytes cover ids 0 to 2047.
constexpr size_t kPendingBytes = 256;

} // namespace

cGeneratedShader::cGeneratedShader()
{
    prepare = &cGeneratedShader::Apply;
}

int cGeneratedShader::Apply(tz::graphics::Geometry*)
{
    // The cast holds because Apply is reached through the prepare pointer of a generated shader.
    auto* self = static_cast<cGeneratedShader*>(tz::graphics::link::CurrentPipeline());
    if (!self)
        return 0;
    BindTextureSet(true);
    cShaderGenerator* generator = GetShaderGenerator();
    if (generator)
    {
        bool vertexChanged = false, pixelChanged = false;
        const uint32_t d = tz::graphics::link::ChangedMask();
        if (d & kSelectVertex)
            vertexChanged = generator->SelectVertexShader(*self);
        if (d & kSelectPixel)
            pixelChanged = generator->SelectPixelShader(*self);
        // The change word is read again after selection and once more after the vertex upload, so
        // later steps act on the bits as they then stand; zero skips the upload.
        if (const uint32_t now = tz::graphics::link::ChangedMask())
        {
            generator->UploadVertexConstants(now, vertexChanged);
            if (const uint32_t again = tz::graphics::link::ChangedMask())
                generator->UploadPixelConstants(again, pixelChanged);
        }
    }
    std::memset(tz::graphics::link::ShaderDataPending(), 0, kPendingBytes);
    return FinishApply();
}

bool cGeneratedShader::Read(Zo::IO::IStream* stream, uint32_t newId, uint32_t version)
{
    cHeader header;
    if (!ReadHeader(stream, header))
        return false;
    // Passes are decoded into a local list first, so a failed read returns before the header,
    // rules or registration are touched.
    std::vector<std::pair<uint8_t, cPass>> read;
    if (!ReadPasses(stream, read, [version](Zo::IO::IStream* in, cPass& pass) {
            return ReadRules(in, pass.mVertexRules, version) && ReadRules(in, pass.mPixelRules, version);
        }))
        return false;
    SetHeader(header);
    prepare = &cGeneratedShader::Apply;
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
