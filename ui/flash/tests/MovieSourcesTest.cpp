// Every movie file the program's code names is in the data folder's UI package: the names are
// read from the code itself (each quoted "<name>.swf" or "<name>.gfx" in the sources of the
// program's folders, tests, fuzz targets, benchmarks and tools left out), so a screen added
// with a new movie is checked without anyone listing it; each is loaded through the Flash UI
// started over the package on the headless kit, the way the program loads it.

#include "ui/flash/host/tests/support/PackageFlashUIFixture.h"
#include "testing/paths/TestPaths.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// The top folders that hold no program code.
const std::set<std::string> kNotProgram = {"bench", "build", "cmake", "data", "docs",
                                           "fuzz", "scripts", "testing", "tools"};

// The quoted movie file names of the text: "<letters, digits and _>.swf" or ".gfx".
void AddQuotedMovieNames(const std::string& text, std::set<std::string>& names)
{
    for (const char* extension : {".swf\"", ".gfx\""})
        for (size_t end = text.find(extension); end != std::string::npos; end = text.find(extension, end + 1))
        {
            size_t start = end;
            while (start > 0 && (std::isalnum(static_cast<unsigned char>(text[start - 1])) || text[start - 1] == '_'))
                --start;
            if (start > 0 && start < end && text[start - 1] == '"')
                names.insert(text.substr(start, end + 4 - start));
        }
}

// The movie file names quoted in the program's C++ sources.
std::set<std::string> MovieNamesInCode(const fs::path& root)
{
    std::set<std::string> names;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
    {
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        if (it->is_directory())
        {
            if (name.front() == '.' || name == "tests" || (it.depth() == 0 && kNotProgram.count(name) != 0))
                it.disable_recursion_pending();
            continue;
        }
        if (path.extension() != ".cpp" && path.extension() != ".h")
            continue;
        std::ifstream in(path, std::ios::binary);
        AddQuotedMovieNames(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), names);
    }
    return names;
}

void NoCallback(void*, const char*, const FlashValue*, uint32_t) {}

class cMovieSourcesTest : public cPackageFlashUIFixture
{
protected:
    // Whether the Flash UI loads the file as a movie of its own.
    bool Loads(const std::string& file)
    {
        const std::string movie = "Check" + std::to_string(mLoads++);
        const bool loaded = mUI.LoadMovie(file.c_str(), movie.c_str(), 1.0, &NoCallback, nullptr);
        mKit.Advance();
        const bool alive = mKit.IsMovieLoaded(movie);
        mUI.UnloadMovie(movie.c_str());
        return loaded && alive;
    }

    int32_t mLoads = 0;
};

TEST_F(cMovieSourcesTest, EveryMovieTheCodeNamesLoadsFromTheUIPackage)
{
    const std::set<std::string> names = MovieNamesInCode(QmTest::TestPath("QM_SOURCE_DIR"));
    // The screens of the front end, the HUD, the collection room and the editor at least: a
    // scan that finds few names has lost its way.
    ASSERT_GT(names.size(), 30u);
    for (const std::string& name : names)
        EXPECT_TRUE(Loads(name)) << name << " is loaded by the code but the UI package has no movie of that name";
    // A name nothing provides is refused, so the check can tell.
    EXPECT_FALSE(Loads("NoSuchScreen.swf"));
}

} // namespace
