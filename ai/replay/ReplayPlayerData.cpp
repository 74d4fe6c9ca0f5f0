#include "ai/replay/ReplayPlayerData.h"

namespace Navigation {

namespace {

// The length of the UTF-8 sequence starting at text[at] (1 to 4), or 0 when it is not a
// whole, shortest-form sequence of a code point outside the surrogates.
size_t SequenceLength(const uint8_t* text, size_t length, size_t at)
{
    const uint8_t lead = text[at];
    if (lead < 0x80)
        return lead == 0 ? 0 : 1;
    size_t count = 0;
    uint32_t code = 0, lowest = 0;
    if ((lead & 0xE0) == 0xC0)
        count = 2, code = lead & 0x1F, lowest = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        count = 3, code = lead & 0x0F, lowest = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        count = 4, code = lead & 0x07, lowest = 0x10000;
    else
        return 0;
    if (length - at < count)
        return 0;
    for (size_t i = 1; i < count; ++i) {
        if ((text[at + i] & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (text[at + i] & 0x3F);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return count;
}

} // namespace

std::vector<uint8_t> WriteReplayPlayerData(std::string_view personaName)
{
    std::vector<uint8_t> out;
    if (personaName.empty())
        return out;
    const auto* text = reinterpret_cast<const uint8_t*>(personaName.data());
    const size_t room = kReplayPlayerDataCapacity - 1;
    // Whole characters only, up to the room there is; a byte that starts no character ends
    // the name there.
    size_t kept = 0;
    while (kept < personaName.size()) {
        const size_t step = SequenceLength(text, personaName.size(), kept);
        if (step == 0 || kept + step > room)
            break;
        kept += step;
    }
    if (kept == 0)
        return out;
    out.reserve(1 + kept);
    out.push_back(kReplayPlayerDataForm);
    out.insert(out.end(), text, text + kept);
    return out;
}

bool ReadReplayPlayerName(const uint8_t* data, uint32_t length, std::string& name)
{
    name.clear();
    if (!data || length < 2 || length > kReplayPlayerDataCapacity || data[0] != kReplayPlayerDataForm)
        return false;
    const uint8_t* text = data + 1;
    const size_t size = length - 1;
    for (size_t at = 0; at < size;) {
        const size_t step = SequenceLength(text, size, at);
        if (step == 0)
            return false;
        at += step;
    }
    name.assign(reinterpret_cast<const char*>(text), size);
    return true;
}

} // namespace Navigation
