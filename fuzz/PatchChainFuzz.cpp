// The patch entries of the web service's bootstrap reply: one entry a line, its fields
// target|from_version|to_version|locale|file_url.
#include "app/shell/patch/PatchChain.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<cPatchEntry> entries;
    size_t start = 0;
    while (start < text.size() && entries.size() < 200) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::vector<std::string> fields;
        size_t at = start;
        while (fields.size() < 5) {
            size_t bar = text.find('|', at);
            if (bar == std::string::npos || bar > end)
                bar = end;
            fields.push_back(text.substr(at, bar - at));
            at = bar + 1;
            if (bar == end)
                break;
        }
        fields.resize(5);
        entries.push_back(cPatchEntry{fields[0], fields[1], fields[2], fields[3], fields[4], 1, 1});
        start = end + 1;
    }
    std::vector<PatchRecord> chain;
    std::string line;
    const int32_t code = PatchChain::Build(entries, "en-us", "5.2.0.44", chain, line);
    if (code != 0)
        return (chain.empty() && !line.empty()) ? 0 : (std::abort(), 0);
    // A chain is the binary entry, then data steps from the running build to its target,
    // then one media entry per step.
    if (chain.empty() || chain.size() % 2 == 0 || PatchChain::CompareNoCase(chain[0].mEntry.mTarget, "binary") != 0)
        std::abort();
    const size_t steps = chain.size() / 2;
    std::string current = "5.2.0.44";
    for (size_t i = 1; i <= steps; ++i) {
        if (PatchChain::CompareNoCase(chain[i].mEntry.mFromVersion, current) != 0)
            std::abort();
        current = chain[i].mEntry.mToVersion;
    }
    if (PatchChain::CompareNoCase(current, chain[0].mEntry.mToVersion) != 0)
        std::abort();
    return 0;
}
