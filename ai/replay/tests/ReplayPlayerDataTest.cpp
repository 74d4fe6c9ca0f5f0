// A player's data in a replay's header: the bytes written for a persona name and the names
// read back, each worked out by hand from the form (form byte 1, then the UTF-8 name).

#include "ai/replay/ReplayPlayerData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Navigation::ReadReplayPlayerName;
using Navigation::WriteReplayPlayerData;

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(ReplayPlayerData, ANameIsWrittenAfterTheFormByteInWholeCharactersOfAtMost79Bytes)
{
    const std::string a78(78, 'a'), a80(80, 'a');
    const struct
    {
        const char* what;
        std::string name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a plain name", "Wren", {0x01, 0x57, 0x72, 0x65, 0x6E}},
        {"e with diaeresis", "Zo\xC3\xAB", {0x01, 0x5A, 0x6F, 0xC3, 0xAB}},
        {"no name", "", {}},
        {"80 letters keep 79", a80, Bytes("\x01" + a80.substr(0, 79))},
        // 78 letters and a two-byte letter make 80: the letter does not fit whole.
        {"a letter cut", a78 + "\xC3\xA9", Bytes("\x01" + a78)},
        {"a stray byte ends the name", "ab\xFF" "cd", {0x01, 0x61, 0x62}},
        {"nothing before a stray byte", "\x80" "ab", {}},
        {"a NUL ends the name", std::string("ab\0cd", 5), {0x01, 0x61, 0x62}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WriteReplayPlayerData(c.name), c.bytes) << c.what;
}

TEST(ReplayPlayerData, OnlyTheFormsWholeUtf8NameIsReadBack)
{
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool named;
        std::string name;
    } cases[] = {
        {"a plain name", {0x01, 0x57, 0x72, 0x65, 0x6E}, true, "Wren"},
        {"a two-byte letter", {0x01, 0x5A, 0x6F, 0xC3, 0xAB}, true, "Zo\xC3\xAB"},
        {"a four-byte character", {0x01, 0xF0, 0x9F, 0x98, 0x80}, true, "\xF0\x9F\x98\x80"},
        {"no data (an older recording)", {}, false, ""},
        {"the form alone", {0x01}, false, ""},
        {"another form", {0x02, 0x57}, false, ""},
        {"raw text without the form", Bytes("Alice"), false, ""},
        {"a NUL inside", {0x01, 0x61, 0x00, 0x62}, false, ""},
        {"a cut sequence", {0x01, 0x61, 0xC3}, false, ""},
        {"a surrogate", {0x01, 0xED, 0xA0, 0x80}, false, ""},
        {"an overlong slash", {0x01, 0xC0, 0xAF}, false, ""},
        {"above U+10FFFF", {0x01, 0xF4, 0x90, 0x80, 0x80}, false, ""},
        {"a continuation byte first", {0x01, 0x80}, false, ""},
        {"81 bytes", Bytes("\x01" + std::string(80, 'a')), false, ""},
    };
    for (const auto& c : cases) {
        std::string name = "left over";
        EXPECT_EQ(ReadReplayPlayerName(c.bytes.data(), uint32_t(c.bytes.size()), name), c.named) << c.what;
        EXPECT_EQ(name, c.name) << c.what;
    }
    std::string name = "left over";
    EXPECT_FALSE(ReadReplayPlayerName(nullptr, 5, name));
    EXPECT_TRUE(name.empty());
}

TEST(ReplayPlayerData, TheLongestNameWrittenIsReadBackWhole)
{
    // 26 three-byte letters (78 bytes) and one more letter that does not fit whole.
    std::string name;
    for (int i = 0; i < 27; ++i)
        name += "\xE2\x82\xAC";
    const std::vector<uint8_t> data = WriteReplayPlayerData(name);
    ASSERT_EQ(data.size(), 79u);
    std::string read;
    ASSERT_TRUE(ReadReplayPlayerName(data.data(), uint32_t(data.size()), read));
    EXPECT_EQ(read, name.substr(0, 78));
}

} // namespace
