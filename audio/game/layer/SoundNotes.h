// Instrument notes and group texts of sounds.
//
// A note picks the first zone of a sample map whose note and velocity ranges hold it; it plays
// at the pitch ratio of the note to the zone's root note (twelve notes to the octave) with the
// gain velocity / 127. A group text is split into words of letters and digits; each word names
// a group by the lower-cased FNV-1 hash of the word.
#pragma once

#include "audio/game/layer/SampleMapText.h"

#include <cstdint>
#include <vector>

namespace Audio
{

// The first zone holding the note and the velocity, or null.
const SampleZone* FindNoteZone(const SampleMap& map, int32_t note, int32_t velocity);
// 2 ^ ((note - root) / 12), as the ratio of the two notes' frequencies.
float NotePitch(int32_t note, float rootNote);
float NoteGain(int32_t velocity);
// The group ids a text names, in order.
std::vector<uint32_t> GroupIdsOfText(const char* text, uint32_t length);

} // namespace Audio
