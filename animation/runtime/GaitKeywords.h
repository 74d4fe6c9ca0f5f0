#pragma once
// The handlers of 28 gait script keywords ("speedi", "steplength", ... "walkrunshape", "pos",
// "rot", "bnd", "taxon", "tanfl", "herfl"): each takes exactly its number of arguments,
// evaluates them with the script's evaluator (floats; "taxon" as an integer, hexadecimal
// allowed) and stores them in the gait description being built. "tanfl" and "herfl" act on the
// last key of the list the description's key mode selects; with no such key, or another mode,
// they do nothing. Bad lines throw Zo::LineScript::cError through the parser.

#include "animation/procedural/GaitDescription.h"

namespace LineScript {
class Parser;
}

// Registers the handlers on the parser (keywords match without regard to case). They write
// into *current, the loader's current description, and do nothing while it is null; current
// must outlive the parser's use of them.
void RegisterGaitKeywords(LineScript::Parser& parser, ProceduralAnim::GaitDescription* const* current);
