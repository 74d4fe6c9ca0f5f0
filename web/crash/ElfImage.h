#pragma once
// An ELF image read from a file for the crash report program: its sections, function names from
// the symbol tables (demangled) and source positions from the DWARF line tables. The file is
// outside input: every offset is checked, a damaged file answers nothing.

#include <cstdint>
#include <string>
#include <vector>

// The readable form of a C++ symbol name; other names as they are.
std::string DemangleSymbol(const std::string& name);

class cElfImage
{
public:
    bool Load(const std::string& path);
    // Takes the image from memory (for tests and the fuzz target).
    bool LoadBytes(std::vector<uint8_t> bytes);

    // The address a section's offset stands for; false for an unknown section.
    bool SectionAddress(uint32_t section, uint64_t offset, uint64_t& address) const;
    // The function that holds the address and the distance from its start.
    bool FindFunction(uint64_t address, std::string& name, uint64_t& offset) const;
    // The source file and line of the address, from the line table.
    bool FindLine(uint64_t address, std::string& file, uint32_t& line) const;
    // True when the image holds a line table (a stripped program does not; its debug file does).
    bool HasLineTable() const { return Find(".debug_line") != nullptr; }
    // The GNU build-id in lower-case hexadecimal, empty when the image has none.
    std::string BuildId() const;

private:
    struct sSection
    {
        std::string mName;
        uint32_t mType = 0;
        uint64_t mFlags = 0;
        uint64_t mAddress = 0, mOffset = 0, mSize = 0, mLink = 0, mEntrySize = 0;
        // A compressed section's contents, inflated on its first read.
        mutable bool mInflated = false;
        mutable std::vector<uint8_t> mInflatedBytes;
    };
    const sSection* Find(const char* name) const;
    bool Bytes(const sSection& section, const uint8_t*& data, size_t& size) const;

    // Indexes built on the first look-up: functions and line ranges by start address.
    struct sFunction
    {
        uint64_t mStart = 0, mSize = 0;
        std::string mName;
    };
    struct sLineRange
    {
        uint64_t mStart = 0, mEnd = 0;
        uint32_t mPath = 0, mLine = 0;
    };
    void IndexFunctions() const;
    void IndexLines() const;

    std::vector<uint8_t> mBytes;
    std::vector<sSection> mSections;
    mutable bool mFunctionsIndexed = false;
    mutable std::vector<sFunction> mFunctions;
    mutable bool mLinesIndexed = false;
    mutable std::vector<sLineRange> mLineRanges;
    mutable std::vector<std::string> mLinePaths;
};
