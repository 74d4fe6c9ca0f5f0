#include "app/shell/AppMain.h"
#include "app/shell/tests/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the body with the current folder moved to folder, and moves it back.
class CurrentFolder
{
public:
    explicit CurrentFolder(const fs::path& folder) : mSaved(fs::current_path()) { fs::current_path(folder); }
    ~CurrentFolder() { fs::current_path(mSaved); }

private:
    fs::path mSaved;
};

} // namespace

TEST(AppMainTest, CompileDataWritesTheCatalogAndEndsWithoutAGame)
{
    ScratchFolder scratch("compile");
    fs::create_directories(scratch.Path() / "Data");
    CommandLine commandLine = MakeCommandLine({"quillmoor", "-compileData"});
    CurrentFolder here(scratch.Path());
    EXPECT_EQ(AppMain(commandLine), 0);
    EXPECT_TRUE(fs::exists(scratch.Path() / "Data/AssetData/Binary/catalog_131.bin"));
}

TEST(AppMainTest, ACompileThatCannotWriteItsCatalogEndsWithItsFailure)
{
    // The current folder is gone: nothing can be written below it.
    ScratchFolder scratch("compile_gone");
    fs::create_directories(scratch.Path() / "gone");
    CommandLine commandLine = MakeCommandLine({"quillmoor", "-compileData"});
    CurrentFolder here(scratch.Path() / "gone");
    fs::remove(scratch.Path() / "gone");
    EXPECT_EQ(AppMain(commandLine), 1);
}
