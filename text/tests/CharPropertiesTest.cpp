/*
 * Checks the character property lookups in two ways: against small sets of hand-picked characters,
 * then code unit by code unit against the text files of Debian's unicode-data package. The second
 * way reads a property file into a table indexed by code unit, translates the names found there
 * into the library's own codes and compares them with what the lookup returns. The readers hand
 * back tables of defaults when a file can't be opened, so the tests also check that real data
 * arrived. Mismatches are listed up to a cap, while their full number is asserted to be zero.
 */
#include "text/unicode/CharProperties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace ZoText;

// kScriptNone stands for two cases here: characters Unicode calls Common, such as the space and
// the micro sign, and characters of a script that has no code of its own. Combining marks like
// U+0301 are kept apart from both as kScriptInherited.
TEST(CharProperties, ScriptsOfLatin1)
{
    EXPECT_EQ(GetScript(0x00BA), kScriptLatin);
    EXPECT_EQ(GetScript(0x00B5), kScriptNone); // MICRO SIGN: Common in Scripts.txt
    EXPECT_EQ(GetScript(0x0041), kScriptLatin);
    EXPECT_EQ(GetScript(0x00FF), kScriptLatin);
    EXPECT_EQ(GetScript(0x0020), kScriptNone);
    EXPECT_EQ(GetScript(0x0E01), kScriptThai);
    EXPECT_EQ(GetScript(0x05D0), kScriptHebrew);
    EXPECT_EQ(GetScript(0x0301), kScriptInherited);
    EXPECT_EQ(GetScript(0x9FA5), kScriptHan);
    EXPECT_EQ(GetScript(0x9FA6), kScriptHan); // Scripts.txt: 4E00..9FFF Han
    EXPECT_EQ(GetScript(0x0375), kScriptGreek);
    EXPECT_EQ(GetScript(0x03F6), kScriptGreek);
    EXPECT_EQ(GetScript(0x058A), kScriptNone); // Armenian has no script code here
    EXPECT_EQ(GetScript(0x1EA0), kScriptLatin);
}

// The categories are frozen at an early Unicode level. U+9FBB has to stay unassigned (Cn) although
// later versions assign it, so refreshing the tables from newer data would break this test.
TEST(CharProperties, GeneralCategories)
{
    EXPECT_EQ(GetCharCategory(0x0378), kCategoryCn);
    EXPECT_EQ(GetCharCategory(0x00AD), kCategoryCf);
    EXPECT_EQ(GetCharCategory(0x0041), kCategoryLu);
    EXPECT_EQ(GetCharCategory(0x0061), kCategoryLl);
    EXPECT_EQ(GetCharCategory(0xD800), kCategoryCs);
    EXPECT_EQ(GetCharCategory(0xE000), kCategoryCo);
    EXPECT_EQ(GetCharCategory(0x9FBB), kCategoryCn); // assigned in 4.1
    EXPECT_EQ(GetCharCategory(0xFFFF), kCategoryCn);
    // The mask form answers whether the character's category is in a set: 'A' (Lu) is in the
    // upper-case mask, 'a' (Ll) is not.
    EXPECT_TRUE(IsCategoryInMask(0x0041, kCategoryMaskUpper));
    EXPECT_FALSE(IsCategoryInMask(0x0061, kCategoryMaskUpper));
}

TEST(CharProperties, BidiClasses)
{
    // The list favours characters whose class is easy to get wrong. For instance U+06F5, an
    // extended Arabic-Indic digit, is EN while U+0660 is AN, and the isolate controls U+2066 and
    // U+2069 read as BN because the class set has no isolates.
    const std::pair<char16_t, BidiClass> cases[] = {
        {0x05C4, kBidiNSM}, {0x05C5, kBidiNSM},  {0x0660, kBidiAN},  {0x06F5, kBidiEN}, {0x0EB1, kBidiNSM},
        {0x0EB0, kBidiL},   {0x0009, kBidiS},   {0x000A, kBidiB},   {0x0020, kBidiWS}, {0x00A0, kBidiCS},
        {0x202A, kBidiLRE}, {0x202B, kBidiRLE}, {0x202C, kBidiPDF}, {0x202D, kBidiLRO}, {0x202E, kBidiRLO},
        {0x2018, kBidiON},  {0x201D, kBidiON},  {0x060C, kBidiCS},  {0x0627, kBidiAL}, {0x20AC, kBidiET},
        {0xFF10, kBidiEN},  {0x4E00, kBidiL},   {0x3000, kBidiWS},  {0x0300, kBidiNSM}, {0x0031, kBidiEN},
        {0x0375, kBidiON},  {0x03F6, kBidiON},  {0x058A, kBidiON},  {0x0BF3, kBidiON}, {0x0606, kBidiON},
        {0x0E3F, kBidiET},  {0x2066, kBidiBN},  {0x2069, kBidiBN},  {0x05BE, kBidiR},  {0x07C0, kBidiR},
        {0x0750, kBidiAL},  {0xFDD0, kBidiBN},  {0x2190, kBidiON},  {0x0600, kBidiAN}, {0xFB1D, kBidiR},
    };
    for (const auto& [c, cls] : cases)
        EXPECT_EQ(GetBidiClass(c), cls) << std::hex << int(c);
}

TEST(CharProperties, LineBreakClasses)
{
    // These are the raw classes, before any resolution. U+AC00 and U+AC1C are both H2 because
    // Hangul syllables come in runs of 28: the first of a run has no trailing consonant, the other
    // 27 do (H3), and 0xAC00 + 28 = 0xAC1C starts the next run.
    const std::pair<char16_t, LineBreakClass> cases[] = {
        {0xAC00, kLineH2}, {0xAC01, kLineH3}, {0xAC1C, kLineH2}, {0x0590, kLineXX}, {0x06F5, kLineNU},
        {0x0E01, kLineSA}, {0x0020, kLineSPACE}, {0x0028, kLineOP}, {0x0029, kLineCL}, {0x00A0, kLineGL},
        {0x3041, kLineNS}, {0x3042, kLineID}, {0xFF08, kLineOP}, {0xFF10, kLineID}, {0x2014, kLineB2},
        {0x1100, kLineJL}, {0x1160, kLineJV}, {0x11A8, kLineJT}, {0x037E, kLineIS}, {0x0E3F, kLinePR},
        {0x0964, kLineBA}, {0x0085, kLineNL}, {0xFFFC, kLineCB}, {0x00A7, kLineAI}, {0x00A1, kLineOP},
        {0x05D0, kLineAL}, {0x3063, kLineNS}, {0x0029, kLineCL}, {0x200D, kLineCM}, {0xFFFE, kLineXX},
    };
    for (const auto& [c, cls] : cases)
        EXPECT_EQ(GetLineBreakClass(c), cls) << std::hex << int(c);
    // Resolution folds the raw classes that a break algorithm has no pair rules for. U+0085 goes
    // from NL to BK, while CB (U+FFFC), AI (U+00A7) and XX (U+0590) end up as AL.
    EXPECT_EQ(ResolveLineBreakClass(0x0085), kLineBK);
    EXPECT_EQ(ResolveLineBreakClass(0x2029), kLineBK);
    EXPECT_EQ(ResolveLineBreakClass(0xFFFC), kLineAL);
    EXPECT_EQ(ResolveLineBreakClass(0x00A7), kLineAL);
    EXPECT_EQ(ResolveLineBreakClass(0x0590), kLineAL);
}

TEST(CharProperties, HangulMirrorsAndCombiningClasses)
{
    // LV is a syllable without a trailing consonant and LVT one with it. The conjoining jamo
    // report their own position as L, V or T, and characters outside Hangul report kHangulNone.
    EXPECT_EQ(GetHangulSyllableType(0xAC00), kHangulLV);
    EXPECT_EQ(GetHangulSyllableType(0xAC01), kHangulLVT);
    EXPECT_EQ(GetHangulSyllableType(0x1100), kHangulL);
    EXPECT_EQ(GetHangulSyllableType(0x1161), kHangulV);
    EXPECT_EQ(GetHangulSyllableType(0x11A8), kHangulT);
    EXPECT_EQ(GetHangulSyllableType(0x0041), kHangulNone);
    // Mirroring works in both directions for a listed pair, and a character without a partner
    // comes back unchanged, so callers can apply it without testing first.
    EXPECT_EQ(GetMirrorChar(0x0028), 0x0029);
    EXPECT_EQ(GetMirrorChar(0x0029), 0x0028);
    EXPECT_EQ(GetMirrorChar(0xFF60), 0xFF5F);
    EXPECT_EQ(GetMirrorChar(0x300C), 0x300C); // not among the pairs
    EXPECT_EQ(GetMirrorChar(0x0041), 0x0041);
    EXPECT_EQ(GetCombiningClass(0x0301), 230);
    EXPECT_EQ(GetCombiningClass(0x05B0), 10);
    EXPECT_EQ(GetCombiningClass(0x3099), 8);
    // Zero is the class of characters that don't reorder, and it is also the answer for a code
    // unit that is no mark at all.
    EXPECT_EQ(GetCombiningClass(0x3100), 0);
    EXPECT_EQ(GetCombiningClass(0x1DC0), 230); // assigned in 4.1
}

TEST(CharProperties, SpaceClassesAndWordClasses)
{
    // The space class is a set of bits rather than a number to compare: tab (0x15) holds the bits
    // of the space (0x05) plus 0x10. A character that is no space has no bits set.
    EXPECT_EQ(GetSpaceClass(0x0009), 0x15);
    EXPECT_EQ(GetSpaceClass(0x0020), 0x05);
    EXPECT_EQ(GetSpaceClass(0xFEFF), 0x0A);
    EXPECT_EQ(GetSpaceClass(0x0041), 0);
    // The last argument can turn the answer around for one and the same character and mask, as the
    // no-break space shows here, so it must be passed deliberately.
    EXPECT_FALSE(TestSpaceClass(0x00A0, 0x0C, true));
    EXPECT_TRUE(TestSpaceClass(0x00A0, 0x0C, false));
    // A word letter is not the same as an alphabetic character. The no-break space and the Hebrew
    // geresh U+05F3 count, whereas Thai, Han, Hiragana and Katakana letters don't.
    EXPECT_TRUE(IsWordLetter(0x00A0));
    EXPECT_TRUE(IsWordLetter(0x05F3));
    EXPECT_FALSE(IsWordLetter(0x30A2));
    EXPECT_FALSE(IsWordLetter(0x0E01));
    EXPECT_FALSE(IsWordLetter(0x4E00));
    EXPECT_FALSE(IsWordLetter(0x3042)); // Hiragana
    EXPECT_TRUE(IsWordLetter(0x0061));
    EXPECT_TRUE(IsAlphabetic(0x05B0));
    EXPECT_TRUE(IsIdeographic(0x9FBB));
    EXPECT_FALSE(IsIdeographic(0x0041));
    EXPECT_TRUE(IsGraphemeExtend(0x0301));
    // U+034F is the combining grapheme joiner. It is a nonspacing mark like U+0301 but is not
    // reported as an extender.
    EXPECT_FALSE(IsGraphemeExtend(0x034F));
    EXPECT_TRUE(IsNumeric(0x0E50));
    EXPECT_TRUE(IsMidNum(0x002C));
    EXPECT_TRUE(IsSentenceTerminal(0xFF61));
    EXPECT_FALSE(IsSentenceTerminal(0x002C));
}

TEST(CharProperties, ScriptProperties)
{
    ScriptProperties out{};
    EXPECT_TRUE(GetScriptProperties(99, &out, true));
    EXPECT_EQ(out.mScript, 30);
    EXPECT_EQ(out.mFlags, 0x0504u);
    EXPECT_FALSE(GetScriptProperties(99, &out, false));
    EXPECT_TRUE(GetScriptProperties(kScriptArabic, &out, false));
    EXPECT_EQ(out.mScript, kScriptArabic);
    EXPECT_EQ(out.mFlags, 0x0E34u);
    // The output may be null, which turns the call into a plain test of whether the script is
    // known.
    EXPECT_TRUE(GetScriptProperties(kScriptThai, nullptr, false));
}

// Debian's unicode-data is the reference for the categories of every character assigned by
// Unicode 4.0 and the combining classes of the marks kept (assigned by 4.1). Expected
// differences: none, since later versions changed no category of these characters that the
// tables were taken from, and combining classes are stable.
namespace {

// Maps each BMP code unit to the Unicode version that introduced it, as (major, minor). Code units
// without an entry are unassigned. If the file can't be read the map stays empty, which the caller
// notices because nothing then counts as old enough to check.
std::map<uint32_t, std::pair<int, int>> ReadAges()
{
    std::map<uint32_t, std::pair<int, int>> ages;
    std::ifstream in("/usr/share/unicode/DerivedAge.txt");
    std::string line;
    while (std::getline(in, line))
    {
        // Cutting at '#' leaves pure comment lines empty, so the search for a semicolon below
        // drops them. Without a '#', find gives npos and the whole line is kept.
        line = line.substr(0, line.find('#'));
        const size_t semi = line.find(';');
        if (semi == std::string::npos)
            continue;
        const std::string codes = line.substr(0, semi);
        int major = 0, minor = 0;
        std::sscanf(line.c_str() + semi + 1, " %d.%d", &major, &minor);
        unsigned first = 0, last = 0;
        // The codes are either a range, "0000..001F", or a single value, "0378". For a single
        // value sscanf converts one number and returns 1, so the range is closed on itself.
        if (std::sscanf(codes.c_str(), "%x..%x", &first, &last) < 2)
            last = first;
        for (uint32_t c = first; c <= last && c <= 0xFFFF; ++c)
            ages[c] = {major, minor};
    }
    return ages;
}

} // namespace

// Walks UnicodeData.txt and checks categories for characters up to Unicode 4.0 and combining
// classes for the main mark blocks up to 4.1. Newer characters are passed over since the tables
// don't know them.
TEST(CharProperties, AgreesWithDebianUnicodeData)
{
    std::ifstream in("/usr/share/unicode/UnicodeData.txt");
    ASSERT_TRUE(in) << "unicode-data is not installed";
    const auto ages = ReadAges();
    // Indexed by the value GetCharCategory returns, so the order has to follow the category
    // enumeration exactly.
    static const char* kNames[] = {"Cn", "Cc", "Cf", "Co", "Cs", "Lu", "Ll", "Lt", "Lm", "Lo",
                                   "Mn", "Me", "Mc", "Nd", "Nl", "No", "Zs", "Zl", "Zp", "Pd",
                                   "Ps", "Pe", "Pc", "Po", "Pi", "Pf", "Sm", "Sc", "Sk", "So"};
    std::string line;
    uint32_t rangeStart = 0;
    int checked = 0, mismatches = 0;
    while (std::getline(in, line))
    {
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string field; std::getline(ss, field, ';');)
            f.push_back(field);
        const uint32_t code = uint32_t(std::stoul(f[0], nullptr, 16));
        // The file is sorted by code, so the first value above U+FFFF ends the part that fits in a
        // char16_t.
        if (code > 0xFFFF)
            break;
        // Large blocks are given as two lines, "<..., First>" and "<..., Last>". The first line
        // just records the start. The Last line then checks the whole span with its own fields,
        // which are the same for the block.
        if (f[1].find(", First>") != std::string::npos)
        {
            rangeStart = code;
            continue;
        }
        const uint32_t first = f[1].find(", Last>") != std::string::npos ? rangeStart : code;
        for (uint32_t c = first; c <= code; ++c)
        {
            // Version 99.0 marks a character without an age, which fails both limits below. Pairs
            // compare by major and then minor, so (3, 2) passes the limit (4, 0) and (4, 1) does
            // not.
            const auto age = ages.count(c) ? ages.at(c) : std::make_pair(99, 0);
            if (age <= std::make_pair(4, 0))
            {
                ++checked;
                // The counter goes up for every difference because the comparison comes first, but
                // only the first nine are printed. The assertion at the end still sees the full
                // count.
                if (f[2] != kNames[GetCharCategory(char16_t(c))] && ++mismatches < 10)
                    ADD_FAILURE() << std::hex << c << " " << f[2] << " " << kNames[GetCharCategory(char16_t(c))];
            }
            const bool markRange = (c >= 0x0300 && c <= 0x036F) || (c >= 0x0591 && c <= 0x05C7) ||
                                   (c >= 0x064B && c <= 0x065E) || (c >= 0x20D0 && c <= 0x20EB);
            if (markRange && age <= std::make_pair(4, 1)) {
                // Field 3 of UnicodeData.txt is the canonical combining class in decimal.
                EXPECT_EQ(GetCombiningClass(char16_t(c)), std::stoi(f[3])) << std::hex << c;
            }
        }
    }
    // Guards against a test that passes without checking anything: with no ages read, checked
    // would be 0 and mismatches too.
    EXPECT_GT(checked, 50000);
    EXPECT_EQ(mismatches, 0);
}

// The bidi classes and scripts of every code unit against Debian's unicode-data, read here:
// DerivedBidiClass.txt (its @missing defaults for the unassigned ones) and Scripts.txt.
namespace {

// Reads "codes ; value" lines over U+0000-U+FFFF; with defaults, the @missing lines come first,
// each later one over the earlier.
std::vector<std::string> ReadUnicodeProperty(const char* path, bool defaults, const std::string& fill)
{
    // Every code unit starts as the fill value, which therefore also marks whatever the file
    // leaves out or the whole table if the file can't be read. Explicit ranges are set aside and
    // written last, so they win over the defaults wherever those stand in the file.
    std::vector<std::string> values(0x10000, fill);
    std::vector<std::tuple<uint32_t, uint32_t, std::string>> explicitRanges;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        // The defaults are written as comments, so they have to be recognised before the text
        // after '#' is cut off. The marker is 11 characters long, and removing it leaves an
        // ordinary "codes ; value" line.
        const bool missing = line.rfind("# @missing:", 0) == 0;
        if (missing)
        {
            if (!defaults)
                continue;
            line = line.substr(11);
        }
        line = line.substr(0, line.find('#'));
        const size_t semi = line.find(';');
        if (semi == std::string::npos)
            continue;
        std::stringstream value(line.substr(semi + 1));
        std::string name;
        // Extraction skips leading blanks and stops at the next one, which trims the padding
        // around the name.
        value >> name;
        unsigned first = 0, last = 0;
        if (std::sscanf(line.c_str(), "%x..%x", &first, &last) < 2)
            last = first;
        if (first > 0xFFFF)
            continue;
        // A range may run past the BMP. The default range 0000..10FFFF, for example, is cut to
        // 0000..FFFF so that it stays inside the table.
        last = std::min(last, 0xFFFFu);
        if (missing)
            for (uint32_t c = first; c <= last; ++c)
                values[c] = name;
        else
            explicitRanges.emplace_back(first, last, name);
    }
    for (const auto& [first, last, name] : explicitRanges)
        for (uint32_t c = first; c <= last; ++c)
            values[c] = name;
    return values;
}

} // namespace

TEST(CharProperties, BidiClassesAgreeWithUnicodeData)
{
    ASSERT_TRUE(std::ifstream("/usr/share/unicode/extracted/DerivedBidiClass.txt")) << "unicode-data is not installed";
    const auto expected = ReadUnicodeProperty("/usr/share/unicode/extracted/DerivedBidiClass.txt", true, "");
    // Explicit lines use the short names and the defaults the long ones, so both spellings lead to
    // the same class.
    const std::map<std::string, BidiClass> classes = {
        {"ON", kBidiON}, {"L", kBidiL}, {"R", kBidiR}, {"AN", kBidiAN}, {"EN", kBidiEN}, {"AL", kBidiAL},
        {"NSM", kBidiNSM}, {"CS", kBidiCS}, {"ES", kBidiES}, {"ET", kBidiET}, {"BN", kBidiBN}, {"S", kBidiS},
        {"WS", kBidiWS}, {"B", kBidiB}, {"RLO", kBidiRLO}, {"RLE", kBidiRLE}, {"LRO", kBidiLRO},
        {"LRE", kBidiLRE}, {"PDF", kBidiPDF},
        // The long names of the @missing lines.
        {"Left_To_Right", kBidiL}, {"Right_To_Left", kBidiR}, {"Arabic_Letter", kBidiAL},
        {"European_Terminator", kBidiET},
        // No isolates: their controls are ignored.
        {"LRI", kBidiBN}, {"RLI", kBidiBN}, {"FSI", kBidiBN}, {"PDI", kBidiBN}};
    int mismatches = 0;
    for (uint32_t c = 0; c <= 0xFFFF; ++c)
    {
        const auto it = classes.find(expected[c]);
        // A name that isn't in the table above stops the test. This also catches an unreadable
        // file, since the empty fill value is not a key.
        ASSERT_NE(it, classes.end()) << std::hex << c << " " << expected[c];
        if (GetBidiClass(char16_t(c)) != it->second && ++mismatches <= 20)
            ADD_FAILURE() << "U+" << std::hex << c << " reads " << int(GetBidiClass(char16_t(c))) << ", Unicode "
                          << expected[c];
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(CharProperties, ScriptsAgreeWithUnicodeData)
{
    ASSERT_TRUE(std::ifstream("/usr/share/unicode/Scripts.txt")) << "unicode-data is not installed";
    // The @missing lines are skipped here, so unlisted code units keep "Unknown".
    const auto expected = ReadUnicodeProperty("/usr/share/unicode/Scripts.txt", false, "Unknown");
    const std::map<std::string, int32_t> kept = {
        {"Inherited", kScriptInherited}, {"Arabic", kScriptArabic},     {"Cyrillic", kScriptCyrillic},
        {"Devanagari", kScriptDevanagari}, {"Greek", kScriptGreek},     {"Han", kScriptHan},
        {"Hangul", kScriptHangul},       {"Hebrew", kScriptHebrew},     {"Hiragana", kScriptHiragana},
        {"Katakana", kScriptKatakana},   {"Latin", kScriptLatin},       {"Thai", kScriptThai}};
    int mismatches = 0;
    for (uint32_t c = 0; c <= 0xFFFF; ++c)
    {
        const auto it = kept.find(expected[c]);
        // Scripts without a code, Common and Unknown alike, are expected to read as kScriptNone.
        // An unreadable file would therefore still fail, at the first letter that has a script.
        const int32_t want = it == kept.end() ? kScriptNone : it->second;
        if (GetScript(char16_t(c)) != want && ++mismatches <= 20)
            ADD_FAILURE() << "U+" << std::hex << c << " reads " << std::dec << GetScript(char16_t(c))
                          << ", Unicode " << expected[c];
    }
    EXPECT_EQ(mismatches, 0);
}

// The line-break classes of every code unit against LineBreak.txt, each class added to UAX #14
// since the older set read as the class its characters had before it.
TEST(CharProperties, LineBreakClassesAgreeWithUnicodeData)
{
    ASSERT_TRUE(std::ifstream("/usr/share/unicode/LineBreak.txt")) << "unicode-data is not installed";
    const auto expected = ReadUnicodeProperty("/usr/share/unicode/LineBreak.txt", true, "");
    // Several names may share one class. The closing parenthesis, for example, is CP in the file
    // and must read as kLineCL, and small kana (CJ) read as kLineNS.
    const std::map<std::string, LineBreakClass> classes = {
        {"OP", kLineOP}, {"CL", kLineCL}, {"QU", kLineQU}, {"GL", kLineGL}, {"NS", kLineNS}, {"EX", kLineEX},
        {"SY", kLineSY}, {"IS", kLineIS}, {"PR", kLinePR}, {"PO", kLinePO}, {"NU", kLineNU}, {"AL", kLineAL},
        {"ID", kLineID}, {"IN", kLineIN}, {"HY", kLineHY}, {"BA", kLineBA}, {"BB", kLineBB}, {"B2", kLineB2},
        {"ZW", kLineZW}, {"CM", kLineCM}, {"WJ", kLineWJ}, {"H2", kLineH2}, {"H3", kLineH3}, {"JL", kLineJL},
        {"JV", kLineJV}, {"JT", kLineJT}, {"SA", kLineSA}, {"SP", kLineSPACE}, {"BK", kLineBK}, {"CR", kLineCR},
        {"LF", kLineLF}, {"NL", kLineNL}, {"CB", kLineCB}, {"SG", kLineSG}, {"AI", kLineAI}, {"XX", kLineXX},
        // Classes the older set lacks.
        {"CP", kLineCL}, {"CJ", kLineNS}, {"HL", kLineAL}, {"RI", kLineAL}, {"EB", kLineID}, {"EM", kLineCM},
        {"ZWJ", kLineCM}};
    int mismatches = 0;
    for (uint32_t c = 0; c <= 0xFFFF; ++c)
    {
        const auto it = classes.find(expected[c]);
        ASSERT_NE(it, classes.end()) << std::hex << c << " " << expected[c];
        if (GetLineBreakClass(char16_t(c)) != it->second && ++mismatches <= 20)
            ADD_FAILURE() << "U+" << std::hex << c << " reads " << std::dec << int(GetLineBreakClass(char16_t(c)))
                          << ", Unicode " << expected[c];
    }
    EXPECT_EQ(mismatches, 0);
}

namespace {

// The code units a binary property of a "codes ; name" file holds.
std::vector<bool> ReadBinaryProperty(const char* path, const std::string& property)
{
    // Starts with the property off everywhere, so an unreadable file looks just like a property
    // that no character has.
    std::vector<bool> on(0x10000, false);
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        line = line.substr(0, line.find('#'));
        const size_t semi = line.find(';');
        if (semi == std::string::npos)
            continue;
        std::stringstream value(line.substr(semi + 1));
        std::string name;
        value >> name;
        // One file lists many properties in turn, so lines of the others are passed over.
        if (name != property)
            continue;
        unsigned first = 0, last = 0;
        if (std::sscanf(line.c_str(), "%x..%x", &first, &last) < 2)
            last = first;
        // The upper bound is clamped in the condition, and a range that starts above U+FFFF runs
        // no iterations at all.
        for (uint32_t c = first; c <= std::min(last, 0xFFFFu); ++c)
            on[c] = true;
    }
    return on;
}

} // namespace

// Ideographic (PropList.txt), Alphabetic (DerivedCoreProperties.txt) and the numeric characters
// of the word finder (line-break class NU) of every code unit.
TEST(CharProperties, CharacterFlagsAgreeWithUnicodeData)
{
    ASSERT_TRUE(std::ifstream("/usr/share/unicode/PropList.txt")) << "unicode-data is not installed";
    const auto ideographic = ReadBinaryProperty("/usr/share/unicode/PropList.txt", "Ideographic");
    const auto alphabetic = ReadBinaryProperty("/usr/share/unicode/DerivedCoreProperties.txt", "Alphabetic");
    const auto linebreak = ReadUnicodeProperty("/usr/share/unicode/LineBreak.txt", true, "");
    // One known member from each table proves that all three files were read. U+4E00 is
    // ideographic, 'A' alphabetic and '0' of class NU.
    ASSERT_TRUE(ideographic[0x4E00] && alphabetic[0x0041] && linebreak[0x0030] == "NU") << "unreadable data";
    int mismatches = 0;
    for (uint32_t c = 0; c <= 0xFFFF; ++c)
    {
        const char16_t u = char16_t(c);
        // Expected and actual answers sit at the same index, 0 ideographic, 1 alphabetic and 2
        // numeric, and the message below relies on that order. One code unit can add up to three
        // mismatches.
        const bool want[] = {ideographic[c], alphabetic[c], linebreak[c] == "NU"};
        const bool got[] = {IsIdeographic(u), IsAlphabetic(u), IsNumeric(u)};
        for (int k = 0; k < 3; ++k)
            if (want[k] != got[k] && ++mismatches <= 20)
                ADD_FAILURE() << "U+" << std::hex << c << (k == 0 ? " ideographic " : k == 1 ? " alphabetic " : " numeric ")
                              << got[k] << ", Unicode " << want[k];
    }
    EXPECT_EQ(mismatches, 0);
}
