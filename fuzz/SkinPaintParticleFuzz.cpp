// Fuzz target: the skin paint particle's outside input. The first byte picks the reader: 0 the
// particle description (type 38, version 1), anything else script text fed line by line to a
// parser with the particle's blocks. A record that reads whole must write and read back the
// same bytes; script lines may only fail with the parser's error.
#include "fuzz/SkinPaintFuzzSupport.h"
#include "skinner/paint/PaintVarProgram.h"
#include "skinner/paint/SkinPaintParticle.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

Plexa::cDescription* ReadParticle(Plexa::cStreamReader& reader)
{
    return Skinner::ReadParticleDescription(reader, Skinner::kParticleVersion);
}

void Particle(const uint8_t* data, size_t size)
{
    SkinPaintFuzz::CheckDescription(data, size, ReadParticle, ReadParticle, Skinner::WriteParticleDescription);
}

void Script(const uint8_t* data, size_t size)
{
    SkinPaintFuzz::cDescriptions descriptions(false);
    SkinPaintFuzz::ParseScript(
        data, size, descriptions, false,
        [](LineScript::CommandBlock& block, LineScript::Parser& parser) {
            Skinner::ParticleComponentType().registerCommands(block, parser);
        },
        [&] {
            // Whatever was registered must be a sound program that writes and reads back.
            for (auto& entry : descriptions.mNamed) {
                Plexa::cDescription* d = entry.second;
                const auto* particle = static_cast<const Skinner::SkinPaintParticleDescription*>(d);
                if (!particle->mProgram.IsSound())
                    std::abort();
                std::vector<uint8_t> bytes = SkinPaintFuzz::Written(
                    [&](Plexa::cStreamWriter& w) { Skinner::WriteParticleDescription(*d, w); });
                Particle(bytes.data(), bytes.size());
            }
        });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] == 0)
        Particle(data + 1, size - 1);
    else
        Script(data + 1, size - 1);
    return 0;
}
