#pragma once
// Reads XML asset data files into parse trees (see XmlLexer.h for the dialect). A block is an
// open tag, an optional value, its children and the close tag; names and values are trimmed
// of white space. Blocks nested deeper than kMaxXmlDepth fail the file.
//
// The reader keeps one last-error text; every failure replaces it, so after a failure inside
// a nested block it holds the outermost message ("couldn't read xml file <path>").

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace OV {

class cParseTreeNode;
class cXmlLexer;

inline constexpr uint32_t kMaxXmlDepth = 256;

// Appends every top-level block of the file to list in file order. When the file cannot be
// opened nothing is appended; on a failure later the blocks read so far, with the one that
// failed part-way, stay in the list. True when the whole file was read.
bool ReadXmlFile(const std::string& path, std::vector<cParseTreeNode*>& list);
// The same over text in memory; name stands for the path in messages.
bool ReadXmlText(std::string_view text, const std::string& name, std::vector<cParseTreeNode*>& list);

// One block into node (depth 1 for a top-level block); false on failure.
bool ReadXmlBlock(cParseTreeNode* node, cXmlLexer& lexer, uint32_t depth = 1);
// The children of node up to and including its close tag.
bool ReadXmlChildren(cXmlLexer& lexer, cParseTreeNode* node, uint32_t depth = 1);

void SetXmlReadError(const char* format, ...) __attribute__((format(printf, 1, 2)));
const std::string& GetXmlReadError();

} // namespace OV
