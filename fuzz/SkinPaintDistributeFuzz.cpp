// Fuzz target: the skin paint distribute's outside input. The first byte picks the reader: 1 or
// 2 the distribute description of that version (type 35), anything else script text fed line by
// line to the top level and an effect block with the distribute commands (particles "a" and "b"
// are known). A record that reads whole must write and read back the same version 2 bytes;
// script lines may only fail with the parser's error.
#include "fuzz/SkinPaintFuzzSupport.h"
#include "skinner/paint/SkinPaintDistribute.h"

#include <cstdint>
#include <vector>

namespace {

void Distribute(const uint8_t* data, size_t size, uint32_t version)
{
    SkinPaintFuzz::CheckDescription(
        data, size, [&](Plexa::cStreamReader& reader) { return Skinner::ReadDistributeDescription(reader, version); },
        [](Plexa::cStreamReader& reader) {
            return Skinner::ReadDistributeDescription(reader, Skinner::kDistributeVersion);
        },
        Skinner::WriteDistributeDescription);
}

void Script(const uint8_t* data, size_t size)
{
    SkinPaintFuzz::cDescriptions descriptions(true);
    for (const char* name : {"a", "b"})
        descriptions.mNamed[name] = nullptr;
    SkinPaintFuzz::ParseScript(
        data, size, descriptions, true,
        [](LineScript::CommandBlock& block, LineScript::Parser& parser) {
            Skinner::DistributeComponentType().registerCommands(block, parser);
        },
        [&] {
            // Whatever was added or defined must write and read back.
            for (auto& [name, d] : descriptions.mNamed)
                if (d)
                    descriptions.mInline.push_back(d), d->AddRef();
            for (Plexa::cDescription* d : descriptions.mInline) {
                std::vector<uint8_t> bytes = SkinPaintFuzz::Written(
                    [&](Plexa::cStreamWriter& w) { Skinner::WriteDistributeDescription(*d, w); });
                Distribute(bytes.data(), bytes.size(), Skinner::kDistributeVersion);
            }
        });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] == 1 || data[0] == 2)
        Distribute(data + 1, size - 1, data[0]);
    else
        Script(data + 1, size - 1);
    return 0;
}
