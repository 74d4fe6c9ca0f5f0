#pragma once
// The data-compile run (the client's -compileData switch): starts the asset catalog on the
// data root with a scan of the XML folder that compiles every stale asset to its binary image,
// then shuts it down, which writes the catalog file. The root is "Data/" when that folder
// exists, else "./". The type descriptors are finalised first when they are not yet.

#include <string>

namespace OV {

// "Data/" when it exists (from the current folder), else "./".
std::u16string DefaultDataCompileRoot();

// 0 when the catalog file was written, 1 otherwise.
int RunDataCompile();
int RunDataCompile(const std::u16string& root);

} // namespace OV
