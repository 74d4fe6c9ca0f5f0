// Runs a fuzz target over every file of a corpus folder, in name order, so the corpus
// is a deterministic regression test under CTest:  <runner> <fuzz target> <corpus folder>...
// A runner holds the fuzz targets that link the same libraries (fuzz/CorpusRunner.h).
#include "fuzz/CorpusRunner.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv)
{
    const QmFuzz::sCorpusTarget* target = nullptr;
    for (size_t i = 0; argc >= 3 && i < QmFuzz::kCorpusTargetCount; ++i)
        if (std::strcmp(QmFuzz::kCorpusTargets[i].mName, argv[1]) == 0)
            target = &QmFuzz::kCorpusTargets[i];
    if (!target) {
        std::fprintf(stderr, "usage: %s <fuzz target> <corpus-folder>..., the fuzz target one of:", argv[0]);
        for (size_t i = 0; i < QmFuzz::kCorpusTargetCount; ++i)
            std::fprintf(stderr, " %s", QmFuzz::kCorpusTargets[i].mName);
        std::fprintf(stderr, "\n");
        return 2;
    }
    std::vector<std::filesystem::path> files;
    for (int i = 2; i < argc; ++i) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[i], ec))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        if (ec) {
            std::fprintf(stderr, "cannot read corpus %s: %s\n", argv[i], ec.message().c_str());
            return 2;
        }
    }
    std::sort(files.begin(), files.end());
    // The empty input always runs too.
    target->mTestOneInput(nullptr, 0);
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        target->mTestOneInput(bytes.data(), bytes.size());
    }
    std::printf("%zu corpus inputs ran\n", files.size() + 1);
    return 0;
}
