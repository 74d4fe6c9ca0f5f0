/*
 * Picks from the offered entries those that lead from the running build to the version of the
 * binary patch. Build filters by locale, sorts the entries into groups by target, checks the
 * groups, then follows the data patches from version to version and finds the media patch for each
 * step. The chain comes out as the binary, the data steps in order, then the media steps in the
 * same order. On an error it is empty and errorLine tells why.
 */
#include "app/shell/patch/PatchChain.h"

#include "Core/AxlKernel/text/CString.h"

#include <algorithm>
#include <set>

namespace PatchChain {

namespace {

bool SameNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

// Puts the value in as plain text, so a '%' inside a file URL is not read as a format.
std::string Printed(const char* format, const std::string& value)
{
    std::string text(format);
    const size_t at = text.find("%s");
    return at == std::string::npos ? text : text.replace(at, 2, value);
}

} // namespace

// Orders by bytes, not by numbers: "1.10" comes before "1.9". A text that is the beginning of the
// other comes first.
int CompareNoCase(std::string_view a, std::string_view b)
{
    const size_t count = std::min(a.size(), b.size());
    for (size_t i = 0; i < count; ++i) {
        const auto x = uint8_t(Zo::StdC::ToLowerAscii(a[i]));
        const auto y = uint8_t(Zo::StdC::ToLowerAscii(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::vector<PatchRecord> FilterByLocale(const std::vector<cPatchEntry>& entries, std::string_view locale)
{
    std::vector<PatchRecord> kept;
    const std::string_view language = locale.substr(0, std::min<size_t>(2, locale.size()));
    for (const cPatchEntry& entry : entries) {
        const bool all = entry.mLocale == "all";
        // Only the first two letters count, so "en_US" accepts "en_GB". With a shorter locale only
        // the "all" entries remain.
        const bool same = language.size() == 2 && entry.mLocale.size() >= 2 &&
                          std::string_view(entry.mLocale).substr(0, 2) == language;
        if (all || same)
            kept.push_back(PatchRecord{entry, {}});
    }
    return kept;
}

int32_t Build(const std::vector<cPatchEntry>& entries, std::string_view locale, std::string_view runningBuild,
              std::vector<PatchRecord>& chain, std::string& errorLine)
{
    chain.clear();
    std::vector<PatchRecord> list = FilterByLocale(entries, locale);
    // The target names sort as binary, data_delta, media_data, which is why the checks below need
    // to look only at the first two entries and the last.
    std::stable_sort(list.begin(), list.end(), [](const PatchRecord& a, const PatchRecord& b) {
        if (int order = CompareNoCase(a.mEntry.mTarget, b.mEntry.mTarget))
            return order < 0;
        if (int order = CompareNoCase(a.mEntry.mFromVersion, b.mEntry.mFromVersion))
            return order < 0;
        return CompareNoCase(a.mEntry.mToVersion, b.mEntry.mToVersion) < 0;
    });

    if (list.size() < 3) {
        errorLine = "Error: patch is incomplete, there should be at least three patch files and there is only " +
                    std::to_string(list.size()) + ".";
        return kIncomplete;
    }
    if (!SameNoCase(list[0].mEntry.mTarget, "binary")) {
        errorLine = Printed("Error: binary patch file missing, \"%s\".", list[0].mEntry.mFileUrl);
        return kBinaryMissing;
    }
    if (SameNoCase(list[1].mEntry.mTarget, "binary")) {
        errorLine = Printed("Error: more then one binary patch file found, \"%s\".", list[1].mEntry.mFileUrl);
        return kSecondBinary;
    }
    if (!SameNoCase(list[1].mEntry.mTarget, "data_delta")) {
        errorLine = Printed("Error: data delta patch missing, \"%s\".", list[1].mEntry.mFileUrl);
        return kDataMissing;
    }
    if (!SameNoCase(list.back().mEntry.mTarget, "media_data")) {
        errorLine = Printed("Error: media delta patch missing, \"%s\".", list.back().mEntry.mFileUrl);
        return kMediaMissing;
    }
    size_t dataEnd = 1;
    while (dataEnd < list.size() && SameNoCase(list[dataEnd].mEntry.mTarget, "data_delta"))
        ++dataEnd;

    std::vector<PatchRecord> result{list[0]};
    const std::string& target = list[0].mEntry.mToVersion;
    std::string current(runningBuild);
    std::set<std::string> visited;
    // Points into list, which must not change from here on.
    std::vector<const PatchRecord*> steps;
    // If the running build is already the target, no step is taken and the chain is the binary
    // alone. Each version may be visited once, so the walk ends even when patches lead back.
    while (!SameNoCase(current, target)) {
        std::string folded;
        for (char c : current)
            folded += Zo::StdC::ToLowerAscii(c);
        if (!visited.insert(folded).second) {
            errorLine = Printed("Error: patch chain loops at version %s.", current);
            return kLoop;
        }
        const PatchRecord* best = nullptr;
        // Takes the highest target version: with 1 to 2 and 1 to 3 offered, version 1 goes
        // straight to 3.
        for (size_t i = 1; i < dataEnd; ++i)
            if (SameNoCase(list[i].mEntry.mFromVersion, current) &&
                (best == nullptr || CompareNoCase(list[i].mEntry.mToVersion, best->mEntry.mToVersion) > 0))
                best = &list[i];
        if (best == nullptr) {
            errorLine = Printed("Error: could not find a patch from version %s.", current);
            return kNoStep;
        }
        steps.push_back(best);
        current = best->mEntry.mToVersion;
    }
    for (const PatchRecord* step : steps)
        result.push_back(*step);
    for (const PatchRecord* step : steps) {
        const PatchRecord* media = nullptr;
        // The target is tested again because an unknown one may sort between the data and media
        // groups.
        for (size_t i = dataEnd; i < list.size() && media == nullptr; ++i)
            if (SameNoCase(list[i].mEntry.mTarget, "media_data") &&
                SameNoCase(list[i].mEntry.mFromVersion, step->mEntry.mFromVersion) &&
                SameNoCase(list[i].mEntry.mToVersion, step->mEntry.mToVersion))
                media = &list[i];
        if (media == nullptr) {
            errorLine = "Error: data patches are not in sync with media patches.";
            return kMediaOutOfSync;
        }
        result.push_back(*media);
    }
    chain = std::move(result);
    return 0;
}

} // namespace PatchChain
