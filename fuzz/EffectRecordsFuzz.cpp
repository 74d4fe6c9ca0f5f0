// Fuzz target: arbitrary bytes read as an effect description, as a component entry list and
// as a surface reference. The first byte picks the reader. A record that reads whole must
// write the bytes it read (less the flag bits the reader drops); none may read past the input.
#include "effects/core/EffectRecord.h"
#include "effects/core/SurfaceReference.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "fuzz/WrittenBytes.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

using FuzzStream::Written;

// Reads, writes and reads the written bytes again: the second reading must give them back.
template <typename Record, typename Read, typename Write>
void RoundTrip(const uint8_t* data, size_t size, Read read, Write write)
{
    Zo::IO::MemoryStream in(const_cast<uint8_t*>(data), uint32_t(size), true, false);
    Plexa::cStreamReader reader(in);
    Record record{};
    read(reader, record);
    if (!reader.Ok())
        return;
    std::vector<uint8_t> first = Written([&](Plexa::cStreamWriter& w) { write(w, record); });
    Zo::IO::MemoryStream again(first.data(), uint32_t(first.size()), true, false);
    Plexa::cStreamReader secondReader(again);
    Record second{};
    read(secondReader, second);
    if (!secondReader.Ok() || again.GetAvailable() != 0)
        std::abort();
    if (Written([&](Plexa::cStreamWriter& w) { write(w, second); }) != first)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t which = data[0] % 3;
    ++data, --size;
    if (which == 0)
        RoundTrip<Plexa::EffectRecord>(
            data, size, [](Plexa::cStreamReader& r, Plexa::EffectRecord& e) { Plexa::ReadEffectRecord(r, 1, e); },
            [](Plexa::cStreamWriter& w, const Plexa::EffectRecord& e) { Plexa::WriteEffectRecord(w, e); });
    else if (which == 1)
        RoundTrip<std::vector<Plexa::EffectComponentEntry>>(
            data, size,
            [](Plexa::cStreamReader& r, std::vector<Plexa::EffectComponentEntry>& e) {
                Plexa::ReadComponentEntryList(r, e);
            },
            [](Plexa::cStreamWriter& w, const std::vector<Plexa::EffectComponentEntry>& e) {
                Plexa::WriteComponentEntryList(w, e);
            });
    else
        RoundTrip<Plexa::SurfaceReference>(
            data, size, [](Plexa::cStreamReader& r, Plexa::SurfaceReference& s) { Plexa::ReadSurfaceReference(r, s); },
            [](Plexa::cStreamWriter& w, const Plexa::SurfaceReference& s) { Plexa::WriteSurfaceReference(w, s); });
    return 0;
}
