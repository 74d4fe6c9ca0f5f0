// The music track store of "trixie": tracks read from a "tracks" document, each with its
// "shuffler" and "rhythm" entries, whose attributes become atom lists: the attribute's name as
// a symbol, then its value as one float (numbers: every character a digit, "-" or "."), one
// float per character of a "beats" pattern (0 for ".", 1 otherwise), or the symbol of the text
// after the value's last "/".
#pragma once

#include "audio/game/sound/patchobjects/DocumentStore.h"

#include <string>
#include <vector>

namespace ZoText
{
class IXmlReader;
}

namespace Sound
{

struct TrackEntry
{
    std::string mName; // the document gives entries none
    std::vector<AtomList> mAttributes;
};

struct Track
{
    std::string mName;
    std::vector<TrackEntry> mShufflers;
    std::vector<TrackEntry> mRhythms;
};

// The value atoms of one attribute.
AtomList TrackValueAtoms(const std::string& attribute, const std::string& value);

// Appends the tracks of the document to `tracks`; false when it does not start with "tracks",
// holds another element where a track or an entry belongs or ends early (the tracks read up to
// then stay).
bool ReadTrackDocument(ZoText::IXmlReader& reader, std::vector<Track>& tracks);

} // namespace Sound
