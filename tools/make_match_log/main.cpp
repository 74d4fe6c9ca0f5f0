// Regenerates the golden event log of the first scripted match, or with "arena" of the arena
// match:
//   make_match_log <data folder> <script folder> <output file> [arena]
// The new log replaces the old one only when the match ran (written to a temporary file, then
// renamed).

#include "testing/match/MatchSimulator.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    const bool arena = argc == 5 && std::string(argv[4]) == "arena";
    if (argc != 4 && !arena) {
        std::fprintf(stderr, "usage: make_match_log <data folder> <script folder> <output file> [arena]\n");
        return 2;
    }
    Match::cMatchOptions options;
    options.mDataDir = argv[1];
    options.mScriptDir = argv[2];
    std::string error;
    const std::string log = arena ? Match::RunArenaMatch(options, &error) : Match::RunFirstMatch(options, &error);
    if (!error.empty()) {
        std::fprintf(stderr, "make_match_log: %s\n", error.c_str());
        return 1;
    }
    const std::string out = argv[3], temporary = out + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << log;
        if (!file) {
            std::fprintf(stderr, "make_match_log: cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    std::error_code failure;
    std::filesystem::rename(temporary, out, failure);
    if (failure) {
        std::fprintf(stderr, "make_match_log: %s\n", failure.message().c_str());
        return 1;
    }
    std::printf("%s: %zu bytes\n", out.c_str(), log.size());
    return 0;
}
