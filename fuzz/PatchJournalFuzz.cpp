// The patch journal is read at every start from the program's Patches folder.
#include "app/shell/patch/PatchFiles.h"
#include "app/shell/patch/PatchJournal.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<cJournalRecord> records;
    bool committed = false;
    if (!PatchJournal::Parse(text, records, committed))
        return 0;
    std::vector<std::string> roots;
    for (const cJournalRecord& record : records) {
        // Every path the undo may touch is absolute and lies below a listed folder.
        if (record.mPath.empty() || record.mPath[0] != '/' || record.mPath.find("/../") != std::string::npos)
            std::abort();
        if (record.mKind == 'R') {
            roots.push_back(record.mPath);
            continue;
        }
        bool inside = false;
        for (const std::string& root : roots)
            inside = inside || PatchFiles::IsBelow(record.mPath, root);
        if (!inside)
            std::abort();
    }
    std::vector<cJournalRecord> again;
    bool committedAgain = false;
    if (!PatchJournal::Parse(PatchJournal::Format(records), again, committedAgain) || again.size() != records.size())
        std::abort();
    return 0;
}
