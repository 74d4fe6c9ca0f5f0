// Fuzz target: the skin paint clear's outside input. The first byte picks the reader: 0 the
// clear description (type 34, version 4), anything else script text fed line by line to an
// effect block with the clear commands. A record that reads whole must write and read back the
// same bytes; script lines may only fail with the parser's error.
#include "fuzz/SkinPaintFuzzSupport.h"
#include "skinner/paint/SkinPaintClear.h"

#include <cstdint>
#include <vector>

namespace {

Plexa::cDescription* ReadClear(Plexa::cStreamReader& reader)
{
    return Skinner::ReadClearDescription(reader, Skinner::kClearVersion);
}

void Clear(const uint8_t* data, size_t size)
{
    SkinPaintFuzz::CheckDescription(data, size, ReadClear, ReadClear, Skinner::WriteClearDescription);
}

void Script(const uint8_t* data, size_t size)
{
    SkinPaintFuzz::cDescriptions descriptions(true);
    SkinPaintFuzz::ParseScript(
        data, size, descriptions, true,
        [](LineScript::CommandBlock& block, LineScript::Parser& parser) {
            Skinner::ClearComponentType().registerCommands(block, parser);
        },
        [&] {
            // Whatever was added must write and read back.
            for (Plexa::cDescription* d : descriptions.mInline) {
                std::vector<uint8_t> bytes = SkinPaintFuzz::Written(
                    [&](Plexa::cStreamWriter& w) { Skinner::WriteClearDescription(*d, w); });
                Clear(bytes.data(), bytes.size());
            }
        });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] == 0)
        Clear(data + 1, size - 1);
    else
        Script(data + 1, size - 1);
    return 0;
}
