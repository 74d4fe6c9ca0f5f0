// Records a replay of the default data: the first scripted match (the sample replay), or with
// "arena" the arena match (the arena replay), run as a server runs it, written by the
// simulator's replay writer.
//   make_sample_replay <data folder> <script folder> <output replay file> [arena]
// The new replay replaces the old one only when the match ran (recorded to a temporary file,
// then renamed).

#include "testing/match/MatchSimulator.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    const bool arena = argc == 5 && std::string(argv[4]) == "arena";
    if (argc != 4 && !arena) {
        std::fprintf(stderr, "usage: make_sample_replay <data folder> <script folder> <output replay file> [arena]\n");
        return 2;
    }
    const std::string out = argv[3], temporary = out + ".tmp";
    std::error_code failure;
    std::filesystem::create_directories(std::filesystem::path(out).parent_path(), failure);
    Match::cMatchOptions options;
    options.mDataDir = argv[1];
    options.mScriptDir = argv[2];
    options.mReplayPath = temporary;
    std::string error;
    // The match closes its replay when it ends.
    const std::string log = arena ? Match::RunArenaMatch(options, &error) : Match::RunFirstMatch(options, &error);
    if (!error.empty() || log.empty()) {
        std::fprintf(stderr, "make_sample_replay: %s\n", error.empty() ? "the match sent nothing" : error.c_str());
        std::filesystem::remove(temporary, failure);
        return 1;
    }
    std::filesystem::rename(temporary, out, failure);
    if (failure) {
        std::fprintf(stderr, "make_sample_replay: %s\n", failure.message().c_str());
        return 1;
    }
    std::printf("%s: %ju bytes\n", out.c_str(), uintmax_t(std::filesystem::file_size(out, failure)));
    return 0;
}
