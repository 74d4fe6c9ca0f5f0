// The preset store of "pixie": numbered, named slots read from a "pattrstorage" document, each
// with its parameters ("pattr" elements) as atom lists: the parameter's name as a symbol, then
// one atom per word of its value (split at single spaces after trimming): a float when every
// character is a digit or "." (an empty word gives 0), a symbol otherwise ("-3" is a symbol).
// A read blends two slots' float atoms by a weight.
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

struct PresetSlot
{
    int32_t mNumber = 0;
    std::string mName;
    std::vector<AtomList> mParameters;
};

AtomList PresetValueAtoms(const std::string& value);

// Appends the slots of the document; false when it does not start with "pattrstorage", holds
// another element where a slot or a parameter belongs or ends early (what was read stays).
bool ReadPresetDocument(ZoText::IXmlReader& reader, std::vector<PresetSlot>& slots);

// What a "read" sends: the lists in order, and whether the bang follows them.
struct PresetOutput
{
    std::vector<AtomList> mLists;
    bool mBang = false;
};
// The output of "read" with the arguments over the slots (see "pixie").
PresetOutput ReadPresets(const std::vector<PresetSlot>& slots, int argc, const ZoPd::t_atom* argv);

} // namespace Sound
