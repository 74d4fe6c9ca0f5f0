#include "ai/replay/ReplayPlayerData.h"

#include "Core/AxlKernel/text/TextEncoding.h"

namespace Navigation {

namespace {

// The length of the character starting at text[at] (1 to 4), or 0 for a NUL byte or text that
// is not well-formed UTF-8.
size_t SequenceLength(const uint8_t* text, size_t length, size_t at)
{
    if (text[at] == 0)
        return 0;
    return Zo::TextEncoding::WellFormedUTF8Length(reinterpret_cast<const char*>(text) + at, length - at);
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
