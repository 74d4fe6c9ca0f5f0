#pragma once
// Ends an owner's script runner: the file set, when there is one, is shut down (which shuts
// its parser down) and released; otherwise the parser is shut down. Then the owner's own
// reference on the parser is released. Both pointers become null.

namespace LineScript {

class FileSet;
class Parser;

void ReleaseScriptRunner(FileSet*& fileSet, Parser*& parser);

} // namespace LineScript
