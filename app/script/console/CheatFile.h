#pragma once
// Console lines read from a text file ("localCheats.txt"): each line is run through
// CheatManager::ExecuteLine, in order, as if typed. Blank lines and lines that hold only a
// comment ("#...") are skipped. A line longer than kMaxCheatLineLength, or a file larger
// than kMaxCheatFileSize, is refused with a console message and nothing of it runs. Lines
// may end in LF or CR LF.

#include <cstddef>
#include <cstdint>
#include <string_view>

class CheatManager;

inline constexpr size_t kMaxCheatLineLength = 2047;
inline constexpr size_t kMaxCheatFileSize = 1u << 20;

// What one run did.
struct CheatFileResult
{
    int32_t mLinesRun = 0;    // lines handed to ExecuteLine
    int32_t mLinesFailed = 0; // of those, the ones that failed, plus refused long lines
};

// Runs the lines of text.
CheatFileResult RunCheatText(CheatManager& manager, std::string_view text);
// Runs the lines of the file (the path is resolved without regard to case). False when the
// file cannot be read or is too large; result, when given, receives the counts.
bool RunCheatFile(CheatManager& manager, const char* path, CheatFileResult* result = nullptr);
