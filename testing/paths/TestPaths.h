#pragma once
// Paths of the source tree and the build folder that tests read, learnt at run time so that no
// test source holds a path of the clone it was built in (the compiler cache then serves every
// clone of the machine alike).
//
// CMake writes QmTestPaths.txt at the top of the build folder, one "NAME=path" a line. A test
// asks for a path by name: the environment variable of that name wins when it is set (CTest or
// a user can point a test elsewhere), else the file's line, the file being the first one found
// walking up from the running executable's folder. A test executable run by hand from any
// working folder finds its paths the same way.

#include <string>
#include <string_view>

namespace QmTest {

// The path named name (no trailing slash); the file is read once a run. A name found nowhere
// fails the running test with a message saying what is missing, and gives an empty path.
std::string TestPath(std::string_view name);

// The same path as a C string that lives as long as the process, for the C interfaces a test
// calls (exec, dlopen). A name found nowhere fails the running test and gives "".
const char* TestPathText(std::string_view name);

// Looks name up in the first QmTestPaths.txt found in folder or a folder above it. Returns false
// when no such file names it (the first file found is the only one read).
bool FindTestPath(const std::string& folder, std::string_view name, std::string& path);

} // namespace QmTest
