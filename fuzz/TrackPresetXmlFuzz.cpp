// Fuzz target: an arbitrary block read through the XML reader (Expat in test support) both as a
// music track document and as a preset document, then every preset read with a whole, a
// fractional and a named slot and a three-argument blend.
#include "audio/game/sound/patchobjects/PresetStore.h"
#include "audio/game/sound/patchobjects/TrackStore.h"

#include "audio/patches/PdAlloc.h"
#include "audio/patches/SymbolTable.h"
#include "text/XmlReaderAdapter.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <cstdint>
#include <vector>

namespace
{

template <class Read> void ReadWith(std::vector<uint8_t>& bytes, Read read)
{
    Zo::IO::MemoryStream stream(bytes.data(), uint32_t(bytes.size()), true, false);
    ZoText::IXmlReader* reader = ZoText::CreateTokenXmlReader();
    reader->Attach(&stream);
    if (reader->Start())
        read(*reader);
    reader->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    ZoPd::SymbolTable table; // a fresh table per input, so that names do not pile up
    if (!ZoPd::SetupSymbols(table, 64, 256, 8192, ZoPd::GetPdAllocator(), ZoPd::GetPdAllocator(), nullptr))
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    std::vector<Sound::Track> tracks;
    ReadWith(bytes, [&](ZoText::IXmlReader& reader) { Sound::ReadTrackDocument(reader, tracks); });
    std::vector<Sound::PresetSlot> slots;
    ReadWith(bytes, [&](ZoText::IXmlReader& reader) { Sound::ReadPresetDocument(reader, slots); });
    size_t sent = 0;
    for (const Sound::PresetSlot& slot : slots)
    {
        const float number = float(slot.mNumber);
        const ZoPd::t_atom reads[][3] = {
            {ZoPd::FloatAtom(number)},
            {ZoPd::FloatAtom(number + 0.5f)},
            {ZoPd::SymbolAtom(ZoPd::InternSymbol(slot.mName.c_str()))},
            {ZoPd::FloatAtom(number), ZoPd::FloatAtom(number + 1.0f), ZoPd::FloatAtom(0.25f)}};
        for (size_t i = 0; i < 4; ++i)
            sent += Sound::ReadPresets(slots, i == 3 ? 3 : 1, reads[i]).mLists.size();
    }
    ZoPd::SetSymbolTable(nullptr);
    return int(sent & 0);
}
