#pragma once
// Function names from a map file of the GNU linker ("-Wl,-Map=<program>.map" beside the
// program), for the crash report program. Only the code sections are read: lines that begin
// " .text" or " .gnu.linkonce" open one (the line after " .gnu.linkonce" is skipped), another
// input or output section closes it; inside, every line of an address, blanks and a name
// (non-zero address, 1 to 255 characters, not an assignment) is a symbol. The file is outside
// input: lines that do not fit are passed over.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class cLinkerMap
{
public:
    // Which symbol files the crash report program reads. Only the GNU linker's map is used; the
    // desktop platform's linker map (it says "Timestamp is" near its start) and program
    // databases are recognised and never read.
    enum class eKind { kUnused, kGnuMap, kOtherPlatformMap, kProgramDatabase };
    // From the file name and its first bytes (at most 255 are looked at).
    static eKind KindOf(const std::string& path, std::string_view head);

    // Reads the whole text; false when no symbol was found.
    bool Parse(std::string_view text);
    // The demangled name of the symbol with the greatest address not above address, and the
    // distance from it; false before the first symbol.
    bool FindFunction(uint64_t address, std::string& name, uint64_t& offset) const;
    size_t SymbolCount() const { return mSymbols.size(); }

private:
    struct sSymbol
    {
        uint64_t mAddress = 0;
        std::string mName;
    };
    std::vector<sSymbol> mSymbols;
};
