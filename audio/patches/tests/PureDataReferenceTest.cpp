// Pure Data (Debian's puredata-core, run in batch mode) reads and prints message text the way
// this engine does: its [fudiparse] object parses bytes with the same syntax and its
// [fudiformat] object prints messages back. These tests hand Pure Data the same texts as our
// parser and compare what comes out.
//
// Expected differences, kept out of the texts below: Pure Data refuses "$" in [fudiparse];
// it makes any token with "$" and a digit inside ("a$1") a dollar-symbol, where ours needs the
// "$" first; it does not cut tokens at 1000 characters; its printing escapes blanks inside
// symbols; and [fudiparse] turns a message that starts with a float into a "list" message,
// which [fudiformat] prints with its "list" selector.
#include "PatchTestSupport.h"

#include "audio/patches/AtomText.h"
#include "audio/patches/Binbuf.h"
#include "audio/patches/PdAlloc.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ZoPd {
namespace {

namespace fs = std::filesystem;

bool HavePureData() { return std::system("command -v pd > /dev/null 2>&1") == 0; }

// Runs patch in Pure Data and sends the bytes of text to its [r in] as a list of numbers;
// returns the lines it prints, watchdog noise left out.
std::vector<std::string> RunPureData(const std::string& patch, const std::string& text)
{
    const fs::path folder = Zo::Test::ProcessScratchDirectory() / "qm_pd";
    fs::create_directories(folder);
    const fs::path file = folder / "reference.pd";
    std::ofstream(file) << patch;
    std::string bytes;
    for (unsigned char c : text)
        bytes += ' ' + std::to_string(int(c));
    // Only digits, blanks and fixed words reach the command line.
    const std::string command = "timeout 20 pd -batch -nosound -nomidi -noprefs -stderr -open '" + file.string() +
                                "' -send 'in" + bytes + "; pd quit' 2>&1";
    std::vector<std::string> lines;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char line[65536];
        while (std::fgets(line, sizeof line, pipe))
        {
            std::string s(line);
            while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
                s.pop_back();
            if (s.rfind("watchdog", 0) != 0)
                lines.push_back(s);
        }
        pclose(pipe);
    }
    fs::remove_all(folder);
    return lines;
}

// Each message, then its atoms last to first ([list split] feeds itself), each typed by [route].
constexpr const char* kTypedAtomsPatch = R"(#N canvas 0 0 450 300 12;
#X obj 10 10 r in;
#X obj 10 40 fudiparse;
#X obj 10 70 t a b;
#X obj 10 100 list;
#X obj 10 130 list split 1;
#X obj 10 160 route float symbol;
#X obj 10 190 print F;
#X obj 100 190 print S;
#X obj 200 190 print O;
#X obj 200 70 print M;
#X connect 0 0 1 0;
#X connect 1 0 2 0;
#X connect 2 0 3 0;
#X connect 2 1 9 0;
#X connect 3 0 4 0;
#X connect 4 0 5 0;
#X connect 4 1 4 0;
#X connect 5 0 6 0;
#X connect 5 1 7 0;
#X connect 5 2 8 0;
)";

constexpr const char* kFormatPatch = R"(#N canvas 0 0 450 300 12;
#X obj 10 10 r in;
#X obj 10 40 fudiparse;
#X obj 10 70 fudiformat;
#X obj 10 100 print B;
#X connect 0 0 1 0;
#X connect 1 0 2 0;
#X connect 2 0 3 0;
)";

class PureDataReferenceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HavePureData())
            GTEST_SKIP() << "Pure Data (pd) is not installed; scripts/setup installs puredata-core";
        ASSERT_TRUE(engine.ready);
        b = NewBinbuf();
    }
    void TearDown() override { FreeBinbuf(b); }

    PdTest::cEngine engine;
    t_binbuf* b = nullptr;
};

const char* const kTexts[] = {
    "1 2;3",
    "a\\;b 1e5 -.5 1e - . 1. \\1 1\\2 +5 a\\\\b 1e+5 5,6 1.5e-3x",
    "sel 0.1 123456789 3.14159265 -0 1e-05 .5e2 1E3 16777217 -1e-3 0001 1e39x 2.;\n next\tline\r\n",
    "x\\,y semi\\;colon back\\\\slash q.e.d 1.2.3 --5 -e 5e 5e+ .e5 7;",
};

TEST_F(PureDataReferenceTest, ParsesLikePureData)
{
    for (const char* text : kTexts)
    {
        ParseText(b, text, std::strlen(text));
        // Our atoms in Pure Data's order of printing.
        std::vector<std::string> expected;
        std::vector<std::string> message;
        auto flush = [&] {
            if (message.empty())
                return;
            expected.push_back("M: bang");
            expected.insert(expected.end(), message.rbegin(), message.rend());
            message.clear();
        };
        for (int32_t i = 0; i < b->count; ++i)
        {
            const t_atom& a = b->atoms[i];
            char printed[1000];
            AtomToText(&a, printed, sizeof printed);
            if (a.type == kAtomFloat)
                message.push_back(std::string("F: ") + printed);
            else if (a.type == kAtomSymbol)
                message.push_back(std::string("S: symbol ") + printed);
            else
                flush();
        }
        flush();
        const std::vector<std::string> lines = RunPureData(kTypedAtomsPatch, text);
        ASSERT_FALSE(lines.empty()) << "Pure Data printed nothing";
        EXPECT_EQ(lines, expected) << text;
    }
}

TEST_F(PureDataReferenceTest, PrintsLikePureData)
{
    const std::string text = "foo 1; a\\;b 0.1 123456789 3.14159265 -0 1e-05 1e+39x; sym x\\,y back\\\\slash "
                             "2.5e-7 65536 1234567;x;";
    ParseText(b, text.data(), text.size());
    char* ours = nullptr;
    size_t length = 0;
    ASSERT_TRUE(ToText(b, &ours, &length));
    const std::string printed(ours, length);
    PdFree(ours, length);

    std::string theirs;
    for (const std::string& line : RunPureData(kFormatPatch, text))
    {
        ASSERT_EQ(line.rfind("B: ", 0), 0u) << line;
        std::istringstream numbers(line.substr(3));
        int byte = 0;
        while (numbers >> byte)
            theirs += char(byte);
    }
    ASSERT_FALSE(theirs.empty()) << "Pure Data printed nothing";
    EXPECT_EQ(printed, theirs);
}

} // namespace
} // namespace ZoPd
