// Fuzz target: the skin paint flood's outside input. The first byte picks the reader: 0 the
// paint-variable program, 1 the flood description (type 39, version 1), anything else script
// text fed line by line to a parser with the flood's blocks. A record that reads whole must
// write and read back the same bytes; script lines may only fail with the parser's error.
#include "fuzz/SkinPaintFuzzSupport.h"
#include "skinner/paint/PaintVarProgram.h"
#include "skinner/paint/SkinPaintFlood.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using SkinPaintFuzz::Written;

void Program(const uint8_t* data, size_t size)
{
    Zo::IO::MemoryStream in(const_cast<uint8_t*>(data), uint32_t(size), true, false);
    Plexa::cStreamReader reader(in);
    Skinner::PaintVarProgram program;
    if (!Skinner::ReadPaintVarProgram(reader, program))
        return;
    if (!program.IsSound())
        std::abort();
    std::vector<uint8_t> first = Written([&](Plexa::cStreamWriter& w) { Skinner::WritePaintVarProgram(program, w); });
    Zo::IO::MemoryStream again(first.data(), uint32_t(first.size()), true, false);
    Plexa::cStreamReader reader2(again);
    Skinner::PaintVarProgram back;
    // Bytes, not values: a NaN pattern reads back as itself but never compares equal.
    if (!Skinner::ReadPaintVarProgram(reader2, back) ||
        Written([&](Plexa::cStreamWriter& w) { Skinner::WritePaintVarProgram(back, w); }) != first)
        std::abort();
}

Plexa::cDescription* ReadFlood(Plexa::cStreamReader& reader)
{
    return Skinner::ReadFloodDescription(reader, Skinner::kFloodVersion);
}

void Flood(const uint8_t* data, size_t size)
{
    SkinPaintFuzz::CheckDescription(data, size, ReadFlood, ReadFlood, Skinner::WriteFloodDescription);
}

void Script(const uint8_t* data, size_t size)
{
    SkinPaintFuzz::cDescriptions descriptions(false);
    SkinPaintFuzz::ParseScript(
        data, size, descriptions, false,
        [](LineScript::CommandBlock& block, LineScript::Parser& parser) {
            Skinner::FloodComponentType().registerCommands(block, parser);
        },
        [&] {
            // Whatever was registered must be a sound program that writes and reads back.
            for (auto& entry : descriptions.mNamed) {
                Plexa::cDescription* d = entry.second;
                const auto* flood = static_cast<const Skinner::SkinPaintFloodDescription*>(d);
                if (!flood->mProgram.IsSound())
                    std::abort();
                std::vector<uint8_t> bytes =
                    Written([&](Plexa::cStreamWriter& w) { Skinner::WriteFloodDescription(*d, w); });
                Flood(bytes.data(), bytes.size());
            }
        });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] == 0)
        Program(data + 1, size - 1);
    else if (data[0] == 1)
        Flood(data + 1, size - 1);
    else
        Script(data + 1, size - 1);
    return 0;
}
