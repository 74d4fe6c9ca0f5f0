#include "web/crash/LinkerMap.h"

#include "web/crash/ElfImage.h"

#include "Core/AxlKernel/text/HexDigit.h"

#include <algorithm>

namespace {

constexpr size_t kMaxNameLength = 255;

bool EndsWith(const std::string& text, const char* suffix)
{
    std::string_view end(suffix);
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool StartsWith(std::string_view text, std::string_view start)
{
    return text.substr(0, start.size()) == start;
}

// "0x<hex>" at the start of text (after blanks); false when there is none or it overflows.
bool TakeAddress(std::string_view& text, uint64_t& value)
{
    size_t at = text.find_first_not_of(" \t");
    if (at == std::string_view::npos || text.substr(at, 2) != "0x")
        return false;
    at += 2;
    size_t start = at;
    value = 0;
    while (at < text.size()) {
        char c = text[at];
        int digit = Zo::HexDigitValue(static_cast<unsigned char>(c));
        if (digit < 0)
            break;
        if (at - start >= 16)
            return false;
        value = value << 4 | static_cast<uint64_t>(digit);
        ++at;
    }
    if (at == start)
        return false;
    text.remove_prefix(at);
    return true;
}

} // namespace

cLinkerMap::eKind cLinkerMap::KindOf(const std::string& path, std::string_view head)
{
    head = head.substr(0, 255);
    if (EndsWith(path, ".map"))
        return head.find("Timestamp is") != std::string_view::npos ? eKind::kOtherPlatformMap : eKind::kGnuMap;
    if (EndsWith(path, ".pdb") && (StartsWith(head, "Microsoft C/C++ MSF 7.00") || StartsWith(head, "Microsoft C/C++ MSF 8.00")))
        return eKind::kProgramDatabase;
    return eKind::kUnused;
}

bool cLinkerMap::Parse(std::string_view text)
{
    mSymbols.clear();
    bool inCode = false;
    bool skipNext = false;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (skipNext) {
            skipNext = false;
            continue;
        }
        if (StartsWith(line, " .text") || StartsWith(line, " .gnu.linkonce")) {
            inCode = true;
            skipNext = StartsWith(line, " .gnu.linkonce");
            continue;
        }
        // Another input section (" .data"), or an output section or heading at the line start.
        if (StartsWith(line, " .") || (!line.empty() && line[0] != ' ' && line[0] != '\t')) {
            inCode = false;
            continue;
        }
        uint64_t address = 0;
        if (!inCode || !TakeAddress(line, address) || line.empty() || (line[0] != ' ' && line[0] != '\t'))
            continue;
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos)
            continue;
        std::string_view name = line.substr(first);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
            name.remove_suffix(1);
        // A second number (a wrapped section line's size), an assignment or a note is no name.
        if (address == 0 || name.empty() || name.size() > kMaxNameLength || StartsWith(name, "0x") ||
            name.find('=') != std::string_view::npos || name[0] == '[' || name[0] == '*')
            continue;
        mSymbols.push_back({address, std::string(name)});
    }
    std::stable_sort(mSymbols.begin(), mSymbols.end(),
                     [](const sSymbol& a, const sSymbol& b) { return a.mAddress < b.mAddress; });
    return !mSymbols.empty();
}

bool cLinkerMap::FindFunction(uint64_t address, std::string& name, uint64_t& offset) const
{
    auto after = std::upper_bound(mSymbols.begin(), mSymbols.end(), address,
                                  [](uint64_t value, const sSymbol& symbol) { return value < symbol.mAddress; });
    if (after == mSymbols.begin())
        return false;
    const sSymbol& symbol = *(after - 1);
    name = DemangleSymbol(symbol.mName);
    offset = address - symbol.mAddress;
    return true;
}
