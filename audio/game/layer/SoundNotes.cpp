/*
 * Stateless helpers that turn a note into a zone, pitch and gain, and a text into group ids.
 */
#include "audio/game/layer/SoundNotes.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <cmath>
#include <string>

namespace Audio
{

// Zones are tried in list order with both ends of each range included, so where zones overlap the
// earlier one wins.
const SampleZone* FindNoteZone(const SampleMap& map, int32_t note, int32_t velocity)
{
    for (const SampleZone& zone : map.mZones)
        if (zone.mLowNote <= note && note <= zone.mHighNote && zone.mLowVelocity <= velocity &&
            velocity <= zone.mHighVelocity)
            return &zone;
    return nullptr;
}

// Note 69 is 440 Hz: note 81 over root 69 gives 880 / 440 = 2.
float NotePitch(int32_t note, float rootNote)
{
    const double played = 440.0 * std::pow(2.0, (double(note) - 69.0) / 12.0);
    const double root = 440.0 * std::pow(2.0, (double(rootNote) - 69.0) / 12.0);
    return float(played / root);
}

// Not clamped: 127 gives about 1, 64 about 0.504.
float NoteGain(int32_t velocity) { return float(velocity) * 0.007874016f; }

std::vector<uint32_t> GroupIdsOfText(const char* text, uint32_t length)
{
    std::vector<uint32_t> ids;
    if (text == nullptr)
        return ids;
    std::string word;
    const auto flush = [&] {
        if (!word.empty())
            ids.push_back(
                Zo::StdC::FNV1HashString8(word.c_str(), Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower));
        word.clear();
    };
    for (uint32_t i = 0; i < length && text[i] != 0; ++i)
    {
        const char c = text[i];
        // Setting bit 0x20 folds A-Z onto a-z for the test only; the word keeps its own case and
        // the hash folds it.
        const char lower = char(c | 0x20);
        if ((c >= '0' && c <= '9') || (lower >= 'a' && lower <= 'z'))
            word.push_back(c);
        else
            flush();
    }
    // The last word has no separator after it to end it.
    flush();
    return ids;
}

} // namespace Audio
