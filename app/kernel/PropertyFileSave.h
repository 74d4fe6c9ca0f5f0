#pragma once
// Saves a property list back into its text file: the old file is merged (MergeText keeps
// comments, unknown lines and unchanged lines as written), the result goes to a temporary
// file beside it, which then replaces the old one. A failure leaves the old file as it was.

#include <string>

class cPropertyList;

namespace LineScript {
class Parser;
}

// False when the new text cannot be written or put in place.
bool SavePropertyFile(const std::string& path, LineScript::Parser& parser, const cPropertyList& list);
