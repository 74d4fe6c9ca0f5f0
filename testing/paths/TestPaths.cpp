/*
 * Resolves a test's path name to a path: the environment is asked first, then the table
 * ReadPathsFile parses from the nearest paths file. TestPath asks the environment on each call but
 * keeps the parsed table for the whole process, so a changed variable is seen and a changed file
 * is not. FindTestPath parses afresh for the folder it is given and leaves the environment out.
 * TestPathText stores what TestPath returns, so its first successful answer for a name stays.
 */
#include "testing/paths/TestPaths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>

#include <gtest/gtest.h>

namespace QmTest {

namespace {

constexpr const char* kPathsFile = "QmTestPaths.txt";

// The running executable's folder, or an empty path when /proc does not say.
std::filesystem::path ExecutableFolder()
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : exe.parent_path();
}

using PathTable = std::map<std::string, std::string, std::less<>>;

// Reads the first QmTestPaths.txt found in folder or a folder above it into table. False when
// there is none.
bool ReadPathsFile(const std::string& folder, PathTable& table)
{
    // ExecutableFolder reports failure as an empty path, which ends the search here.
    if (folder.empty())
        return false;
    std::error_code error;
    std::filesystem::path dir = std::filesystem::absolute(folder, error);
    if (error)
        return false;
    for (;;) {
        const std::filesystem::path file = dir / kPathsFile;
        if (std::filesystem::is_regular_file(file, error)) {
            std::ifstream in(file);
            std::string line;
            while (std::getline(in, line)) {
                // getline removes just the '\n', so a line ending in CRLF would otherwise leave
                // '\r' at the end of the path.
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                const std::string::size_type equals = line.find('=');
                // Lines without '=' are skipped, and try_emplace keeps the first of two lines with
                // the same name.
                if (equals != std::string::npos)
                    table.try_emplace(line.substr(0, equals), line.substr(equals + 1));
            }
            return true;
        }
        // The parent of the root is the root itself, so without this test the loop would not end.
        if (!dir.has_relative_path())
            return false; // the root, with no file on the way
        dir = dir.parent_path();
    }
}

// The build folder's paths, read once, from the file found above the running executable.
const PathTable& BuildPaths()
{
    static const PathTable table = [] {
        PathTable paths;
        ReadPathsFile(ExecutableFolder().string(), paths);
        return paths;
    }();
    return table;
}

} // namespace

bool FindTestPath(const std::string& folder, std::string_view name, std::string& path)
{
    PathTable table;
    if (name.empty() || !ReadPathsFile(folder, table))
        return false;
    const auto it = table.find(name);
    if (it == table.end())
        return false;
    path = it->second;
    return true;
}

std::string TestPath(std::string_view name)
{
    const std::string key(name);
    // A variable set to empty text counts as unset. getenv needs the terminated copy in key, as a
    // string_view need not end in a null.
    if (const char* value = std::getenv(key.c_str()); value && *value)
        return value;
    const PathTable& paths = BuildPaths();
    if (const auto it = paths.find(name); it != paths.end())
        return it->second;
    const std::filesystem::path folder = ExecutableFolder();
    ADD_FAILURE() << "The test path " << key << " is not known: set the environment variable " << key
                  << ", or keep the test executable in its build folder, whose " << kPathsFile << " names it (looked up from "
                  << (folder.empty() ? std::string("an unknown folder") : folder.string()) << ")";
    return {};
}

const char* TestPathText(std::string_view name)
{
    static std::mutex lock;
    static std::map<std::string, std::string, std::less<>> found; // nodes stay where they are
    {
        std::lock_guard<std::mutex> guard(lock);
        if (const auto it = found.find(name); it != found.end())
            return it->second.c_str();
    }
    // The lock is not held while the path is resolved. Two threads may both get here; try_emplace
    // keeps the first text and gives both the same pointer.
    std::string path = TestPath(name);
    // A failed lookup is not stored, so a later call tries again and reports again.
    if (path.empty())
        return "";
    std::lock_guard<std::mutex> guard(lock);
    return found.try_emplace(std::string(name), std::move(path)).first->second.c_str();
}

} // namespace QmTest
