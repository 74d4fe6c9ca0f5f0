#pragma once
// Saves a property list back into its text file: the old file is merged (MergeText keeps
// comments, unknown lines and unchanged lines as written), the result goes to a temporary
// file beside it, which then replaces the old one. A failure leaves the old file as it was;
// a file that cannot be read to its end is not rewritten.

#include <string>

class IPropertyManager;
class cPropertyList;

namespace LineScript {
class Parser;
}

// False when the old file cannot be read or the new text cannot be written or put in place.
// Declared names come from the manager (null: the App's property manager).
bool SavePropertyFile(const std::string& path, LineScript::Parser& parser, const cPropertyList& list,
                      IPropertyManager* manager = nullptr);
