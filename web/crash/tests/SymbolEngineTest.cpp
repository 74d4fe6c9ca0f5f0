/*
 * Checks cSymbolEngine and cElfImage against the probe program, with nm, addr2line and readelf as
 * independent witnesses. An address from ProbeSymbol goes into Lookup, which fills an
 * sSymbolLookup and returns a mask of the parts it could answer. The remaining tests cover source
 * context, the failure limit, damaged images, and symbol files found beside a module or by
 * build-id. Engines count their reads and failures, so tests and table cases start with a new one.
 */
#include "web/crash/ElfImage.h"
#include "web/crash/SymbolEngine.h"
#include "web/crash/tests/CrashTestTools.h"
#include "testing/paths/TestPaths.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using crashtest::RunCommand;

// The image address of a probe function, from nm.
uint64_t ProbeSymbol(const std::string& name)
{
    // The pattern wants a space or colon before the name and the line's end after it, with
    // optional parentheses, so a longer name that merely contains this one does not match.
    std::string line = RunCommand("nm -C " + QmTest::TestPath("QM_CRASH_PROBE") + " | grep -E '[ :]" + name + "(\\(\\))?$'");
    // An nm line starts with the address in hex without 0x. If nothing matched, stoull throws and
    // the test fails there.
    return std::stoull(line.substr(0, line.find(' ')), nullptr, 16);
}

// The file name is fixed within the process's scratch folder, so callers remove the file when
// done.
std::filesystem::path WriteNumberedFile(int lines)
{
    std::filesystem::path path = Zo::Test::ProcessScratchDirectory() / "source.cpp";
    std::ofstream file(path);
    for (int i = 1; i <= lines; ++i)
        file << "line " << i << "\n";
    return path;
}

} // namespace

TEST(SymbolEngine, AgreesWithAddr2line)
{
    for (const char* function : {"ProbeCrashThree", "ProbeCrashTwo", "main"}) {
        // Four bytes past the entry, so that the offset in the answer is known and not zero.
        uint64_t address = ProbeSymbol(function) + 4;
        char hex[24];
        std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(address));
        // "<function>\n<file>:<line>\n" (addr2line may add " (discriminator n)").
        std::string expected = RunCommand("addr2line -f -C -e " + QmTest::TestPath("QM_CRASH_PROBE") + " " + hex);
        std::string expectedFunction = expected.substr(0, expected.find('\n'));
        std::string position = expected.substr(expected.find('\n') + 1);
        // "a.cpp:12 (discriminator 3)" becomes "a.cpp:12", the form built from mSourceFile and
        // mLine below.
        position = position.substr(0, position.find_first_of(" \n"));
        cSymbolEngine engine;
        sSymbolLookup result;
        uint32_t answered = engine.Lookup(sSymbolLookup::kAll, QmTest::TestPathText("QM_CRASH_PROBE"), address, result);
        EXPECT_EQ(answered, sSymbolLookup::kAll) << function;
        EXPECT_EQ(result.mFunction, expectedFunction);
        EXPECT_EQ(result.mOffset, 4u);
        EXPECT_EQ(result.mSourceFile + ":" + std::to_string(result.mLine), position);
        EXPECT_NE(result.mSourceText.find("> => "), std::string::npos);
        char full[24];
        std::snprintf(full, sizeof full, "0x%016llx", static_cast<unsigned long long>(address));
        EXPECT_EQ(result.mAddressText, full);
    }
}

// The second lookup must give the same text without opening the source again, so the count stays
// at 1.
TEST(SymbolEngine, SameAddressReadsTheSourcesOnce)
{
    cSymbolEngine engine;
    sSymbolLookup first, second;
    uint64_t address = ProbeSymbol("ProbeCrashOne") + 4;
    engine.Lookup(sSymbolLookup::kAll, QmTest::TestPathText("QM_CRASH_PROBE"), address, first);
    engine.Lookup(sSymbolLookup::kAll, QmTest::TestPathText("QM_CRASH_PROBE"), address, second);
    EXPECT_EQ(engine.SourceFilesRead(), 1);
    EXPECT_EQ(first.mSourceText, second.mSourceText);
    EXPECT_FALSE(second.mSourceText.empty());
}

TEST(SymbolEngine, ContextLines)
{
    std::filesystem::path path = WriteNumberedFile(20);
    struct Case { uint32_t line; std::string text; };
    const Case cases[] = {
        {3, ">    line 1\r\n>    line 2\r\n> => line 3\r\n>    line 4\r\n>    line 5\r\n>    line 6\r\n>    line 7\r\n"},
        {19, ">    line 15\r\n>    line 16\r\n>    line 17\r\n>    line 18\r\n> => line 19\r\n>    line 20\r\n"},
    };
    for (const Case& c : cases) {
        cSymbolEngine engine;
        EXPECT_EQ(engine.ReadSourceLines(path.string(), c.line), c.text);
    }
    std::filesystem::remove(path);
}

// A source path that does not exist here is found by its file name in a search folder. After 64
// failed lookups the engine stops trying, so even the file it read before answers empty.
TEST(SymbolEngine, SearchFoldersAndTheFailureLimit)
{
    std::filesystem::path path = WriteNumberedFile(3);
    cSymbolEngine engine;
    engine.AddSearchFolder(path.parent_path().string());
    EXPECT_FALSE(engine.ReadSourceLines("/build/elsewhere/src/" + path.filename().string(), 2).empty());
    for (int i = 0; i < 64; ++i)
        EXPECT_TRUE(engine.ReadSourceLines("/no/such/file" + std::to_string(i) + ".cpp", 1).empty());
    EXPECT_EQ(engine.FailedSourceLookups(), 64);
    EXPECT_TRUE(engine.ReadSourceLines(path.string(), 2).empty());
    // Only the first lookup read a file; neither the failures nor the refused request count.
    EXPECT_EQ(engine.SourceFilesRead(), 1);
    std::filesystem::remove(path);
}

TEST(SymbolEngine, DamagedImagesAnswerNothing)
{
    std::ifstream file(QmTest::TestPathText("QM_CRASH_PROBE"), std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    uint64_t address = ProbeSymbol("ProbeCrashThree") + 4;
    cElfImage truncated;
    // 40 bytes are fewer than an ELF header takes, 52 bytes for 32-bit and 64 for 64-bit.
    EXPECT_FALSE(truncated.LoadBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 40)));
    // The section table cut off: the image is refused.
    cElfImage cut;
    EXPECT_FALSE(cut.LoadBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2)));
    std::string name, source;
    uint64_t offset = 0;
    uint32_t line = 0;
    // A refused image can still be asked; it must answer false rather than read from the partial
    // bytes.
    EXPECT_FALSE(cut.FindFunction(address, name, offset));
    EXPECT_FALSE(cut.FindLine(address, source, line));
}

TEST(SymbolEngine, SymbolFilesBesideTheModule)
{
    // A module that is no ELF image, beside the probe's own GNU linker map (global symbols only).
    std::filesystem::path folder = Zo::Test::ProcessScratchDirectory() / "symfiles";
    std::filesystem::create_directories(folder);
    const std::string module = (folder / "CrashProbe").string();
    // The temporary stream closes at the end of the statement, so the text is on disk before an
    // engine looks for it.
    std::ofstream(module) << "not an image";
    const std::string gnuMap = crashtest::ReadFile(QmTest::TestPath("QM_CRASH_PROBE") + ".map");
    ASSERT_FALSE(gnuMap.empty());
    // main is global and therefore in the linker map; the ProbeCrash functions sit in an anonymous
    // namespace and are not.
    uint64_t address = ProbeSymbol("main") + 4;
    struct Case { const char* file; std::string text; uint32_t answered; };
    const Case cases[] = {
        {"CrashProbe.map", gnuMap, sSymbolLookup::kFunction | sSymbolLookup::kAddressText},
        // The desktop platform's map and a program database are never read.
        {"CrashProbe.map", " Tarn\n\n Timestamp is 4d5e7a1b (Sat Feb 19 14:05:33 2011)\n" + gnuMap, sSymbolLookup::kAddressText},
        {"CrashProbe.pdb", "Microsoft C/C++ MSF 7.00\r\n\x1a" "DS\n" + gnuMap, sSymbolLookup::kAddressText},
    };
    for (const Case& c : cases) {
        // Both names are cleared first, so that a file left by the previous case cannot supply the
        // answer.
        std::filesystem::remove(folder / "CrashProbe.map");
        std::filesystem::remove(folder / "CrashProbe.pdb");
        std::ofstream(folder / c.file, std::ios::binary) << c.text;
        cSymbolEngine engine;
        sSymbolLookup result;
        // The last two cases carry the same usable map text behind another format's heading, which
        // shows that the heading alone rules the file out. The address text needs no symbols and
        // is answered regardless.
        EXPECT_EQ(engine.Lookup(sSymbolLookup::kAll, module, address, result), c.answered) << c.file;
        if (c.answered & sSymbolLookup::kFunction) {
            EXPECT_EQ(result.mFunction, "main");
            EXPECT_EQ(result.mOffset, 4u);
        }
    }
    std::filesystem::remove_all(folder);
}

TEST(SymbolEngine, DebugFileByBuildId)
{
    std::filesystem::path folder = Zo::Test::ProcessScratchDirectory() / "buildid";
    std::filesystem::create_directories(folder);
    const std::string probe = QmTest::TestPathText("QM_CRASH_PROBE"), stripped = (folder / "CrashProbe").string();
    // The build-id as readelf reads it; the debug file and the stripped program made by objcopy.
    std::string notes = RunCommand("readelf -n '" + probe + "'");
    size_t at = notes.find("Build ID: ");
    ASSERT_NE(at, std::string::npos) << notes;
    // Skips the ten characters of "Build ID: " and takes the rest of the line.
    std::string id = notes.substr(at + 10, notes.find('\n', at) - at - 10);
    std::filesystem::create_directories(folder / ".build-id" / id.substr(0, 2));
    // The first two digits name the folder and the others the file: abcdef would give
    // .build-id/ab/cdef.debug.
    std::string debug = (folder / ".build-id" / id.substr(0, 2) / (id.substr(2) + ".debug")).string();
    RunCommand("objcopy --only-keep-debug '" + probe + "' '" + debug + "' && objcopy --strip-debug '" + probe + "' '" +
               stripped + "'");
    ASSERT_TRUE(std::filesystem::exists(debug));
    ASSERT_TRUE(std::filesystem::exists(stripped));
    uint64_t address = ProbeSymbol("ProbeCrashThree") + 4;
    char hex[24];
    std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(address));
    std::string expected = RunCommand("addr2line -e '" + probe + "' " + hex);
    expected = expected.substr(0, expected.find_first_of(" \n"));

    cSymbolEngine withoutDebug;
    // Without debug folders only the function is known: --strip-debug removes the line tables but
    // keeps the symbol table.
    withoutDebug.SetDebugFolders({});
    sSymbolLookup result;
    EXPECT_EQ(withoutDebug.Lookup(sSymbolLookup::kSourcePosition | sSymbolLookup::kFunction, stripped, address, result),
              uint32_t(sSymbolLookup::kFunction));
    cSymbolEngine engine;
    // The missing first folder must not end the search before the second is tried.
    engine.SetDebugFolders({"/no/such/folder", folder.string()});
    EXPECT_EQ(engine.Lookup(sSymbolLookup::kSourcePosition | sSymbolLookup::kFunction, stripped, address, result),
              uint32_t(sSymbolLookup::kSourcePosition | sSymbolLookup::kFunction));
    EXPECT_EQ(result.mSourceFile + ":" + std::to_string(result.mLine), expected);
    EXPECT_EQ(result.mFunction, "(anonymous namespace)::ProbeCrashThree()");
    std::filesystem::remove_all(folder);
}
