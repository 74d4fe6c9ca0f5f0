/*
 * Reads a 64-bit little-endian ELF file into memory and answers questions about addresses from it.
 * Loading copies the section headers into mSections and drops both indexes; the first function or
 * line look-up then builds its sorted index, and later ones just search it. Section contents reach
 * the parsers through Bytes, which checks bounds and inflates compressed sections, and sReader
 * guards the reads inside the line table and the notes. The const look-ups fill mutable caches
 * without a lock, so threads sharing one image need a lock of their own.
 */
#include "web/crash/ElfImage.h"

#include <algorithm>
#include <cstring>
#include <cxxabi.h>
#include <cstdlib>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <zlib.h>

namespace {

// The largest section contents a compressed section may announce (a program's line table is a
// few tens of megabytes); a larger announcement is taken for a damaged file.
constexpr uint64_t kMaxInflatedSection = uint64_t(1) << 30;

// A bounds-checked reader over a byte range; any read past the end sets mBad and yields 0.
struct sReader
{
    const uint8_t* mData = nullptr;
    size_t mSize = 0;
    size_t mAt = 0;
    bool mBad = false;

    // Compares count with the bytes left instead of adding it to mAt, so a huge count cannot wrap
    // around. This relies on mAt staying at or below mSize, which whoever sets mAt directly must
    // keep true.
    bool Has(size_t count) const { return !mBad && count <= mSize - mAt; }
    // Puts the bytes together lowest first, so 34 12 gives 0x1234 at any alignment. The count must
    // be at most 8, or the shift would leave the 64-bit value.
    uint64_t Fixed(size_t count)
    {
        if (!Has(count)) {
            mBad = true;
            // Moving to the end also stops loops that test just mAt against mSize.
            mAt = mSize;
            return 0;
        }
        uint64_t value = 0;
        for (size_t i = 0; i < count; ++i)
            value |= uint64_t(mData[mAt + i]) << (8 * i);
        mAt += count;
        return value;
    }
    // Takes seven bits from each byte, lowest group first; a set top bit means another byte
    // follows. The bytes e5 8e 26 give 0x65 + (0x0e << 7) + (0x26 << 14) = 624485.
    uint64_t Uleb()
    {
        uint64_t value = 0;
        for (int shift = 0;; shift += 7) {
            uint64_t byte = Fixed(1);
            if (mBad)
                return 0;
            // A shift by 64 or more is undefined, so the surplus groups of an overlong number are
            // read past and dropped.
            if (shift < 64)
                value |= (byte & 0x7f) << shift;
            if (!(byte & 0x80))
                return value;
        }
    }
    int64_t Sleb()
    {
        uint64_t value = 0;
        int shift = 0;
        uint64_t byte = 0;
        do {
            byte = Fixed(1);
            if (mBad)
                return 0;
            if (shift < 64)
                value |= (byte & 0x7f) << shift;
            shift += 7;
        } while (byte & 0x80);
        // Bit 6 of the last byte is the sign. The single byte 7f gives 127 at first; setting the
        // bits from 7 upward turns it into -1.
        if (shift < 64 && (byte & 0x40))
            value |= ~uint64_t(0) << shift;
        return static_cast<int64_t>(value);
    }
    // Returns the text up to the zero byte and steps past that byte. An empty result stands for an
    // empty string as well as a missing terminator; mBad tells them apart.
    std::string String()
    {
        size_t start = mAt;
        while (mAt < mSize && mData[mAt] != 0)
            ++mAt;
        if (mAt >= mSize) {
            mBad = true;
            return {};
        }
        return std::string(reinterpret_cast<const char*>(mData + start), mAt++ - start);
    }
    void Skip(uint64_t count)
    {
        if (!Has(static_cast<size_t>(count)) || count > mSize) {
            mBad = true;
            mAt = mSize;
            return;
        }
        mAt += static_cast<size_t>(count);
    }
};

// Looks for the terminator inside the range before building the string, because that constructor
// reads on until it meets a zero. A null table, an offset past the end and an unterminated tail
// all give an empty string, just like an entry that is really empty.
std::string StringAt(const uint8_t* data, size_t size, uint64_t offset)
{
    if (!data || offset >= size)
        return {};
    const void* end = std::memchr(data + offset, 0, size - static_cast<size_t>(offset));
    if (!end)
        return {};
    return std::string(reinterpret_cast<const char*>(data + offset));
}

// One file entry of a unit's header. mDirectory indexes the directory list of the same unit, so
// the entry means nothing outside it.
struct sLineFile
{
    std::string mName;
    uint64_t mDirectory = 0;
};

} // namespace

std::string DemangleSymbol(const std::string& name)
{
    int status = 0;
    // The demangler allocates its result with malloc, hence free below. For _Z3foov it gives
    // foo(), while main is not a mangled name and comes back unchanged.
    char* text = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    if (status != 0 || !text)
        return name;
    std::string result = text;
    std::free(text);
    return result;
}

bool cElfImage::Load(const std::string& path)
{
    // Module paths come from a report file: only regular files are read (not /dev/zero or a pipe).
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    // Opened at the end, so that tellg gives the length before the seek back to the start.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return false;
    std::streamoff length = file.tellg();
    // Covers an empty file as well as a failed tellg, which gives -1.
    if (length <= 0)
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), length))
        return false;
    return LoadBytes(std::move(bytes));
}

// Drops everything derived from the former image before looking at the new one, so a reload cannot
// answer from old indexes. When the header is refused, mSections stays empty and later look-ups
// find nothing.
bool cElfImage::LoadBytes(std::vector<uint8_t> bytes)
{
    mBytes = std::move(bytes);
    mSections.clear();
    mFunctionsIndexed = mLinesIndexed = false;
    mFunctions.clear();
    mLineRanges.clear();
    mLinePaths.clear();
    Elf64_Ehdr header;
    if (mBytes.size() < sizeof header)
        return false;
    std::memcpy(&header, mBytes.data(), sizeof header);
    // The structures are copied straight out of the bytes, so class, byte order and entry size
    // must match the Elf64 types used here.
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_shentsize != sizeof(Elf64_Shdr))
        return false;
    // The offset is tested first, which keeps the subtraction from wrapping. e_shnum has 16 bits,
    // so the product fits easily in 64.
    if (header.e_shoff > mBytes.size() || uint64_t(header.e_shnum) * sizeof(Elf64_Shdr) > mBytes.size() - header.e_shoff)
        return false;
    std::vector<Elf64_Shdr> headers(header.e_shnum);
    // Copied instead of cast, because the file may place the table at an offset that does not suit
    // the alignment of Elf64_Shdr.
    if (!headers.empty())
        std::memcpy(headers.data(), mBytes.data() + header.e_shoff, headers.size() * sizeof(Elf64_Shdr));
    const uint8_t* names = nullptr;
    size_t namesSize = 0;
    // A name table that is absent or out of range leaves the sections unnamed but does not fail
    // the load: symbol tables and notes are found by type, not by name.
    if (header.e_shstrndx < headers.size()) {
        const Elf64_Shdr& table = headers[header.e_shstrndx];
        if (table.sh_offset <= mBytes.size() && table.sh_size <= mBytes.size() - table.sh_offset) {
            names = mBytes.data() + table.sh_offset;
            namesSize = static_cast<size_t>(table.sh_size);
        }
    }
    for (const Elf64_Shdr& h : headers) {
        sSection section;
        section.mName = StringAt(names, namesSize, h.sh_name);
        section.mType = h.sh_type;
        section.mFlags = h.sh_flags;
        section.mAddress = h.sh_addr;
        section.mOffset = h.sh_offset;
        // A section such as .bss takes no room in the file; its size describes memory and would
        // make the bounds check in Bytes meaningless.
        section.mSize = h.sh_type == SHT_NOBITS ? 0 : h.sh_size;
        section.mLink = h.sh_link;
        section.mEntrySize = h.sh_entsize;
        mSections.push_back(std::move(section));
    }
    return true;
}

// Gives the first section of that name. The pointer goes into mSections and holds until the next
// load.
const cElfImage::sSection* cElfImage::Find(const char* name) const
{
    for (const sSection& section : mSections)
        if (section.mName == name)
            return &section;
    return nullptr;
}

// Points data either into mBytes or into the section's inflated copy. The image keeps ownership,
// so the pointer must not be used after the next load.
bool cElfImage::Bytes(const sSection& section, const uint8_t*& data, size_t& size) const
{
    if (section.mOffset > mBytes.size() || section.mSize > mBytes.size() - section.mOffset)
        return false;
    data = mBytes.data() + section.mOffset;
    size = static_cast<size_t>(section.mSize);
    if (!(section.mFlags & SHF_COMPRESSED))
        return true;
    // A compressed section (linked with --compress-debug-sections): a header, then zlib data.
    if (!section.mInflated) {
        // Set before the attempt, so a section that cannot be inflated is tried once; its empty
        // buffer then answers false on later calls.
        section.mInflated = true;
        Elf64_Chdr header;
        if (size >= sizeof header) {
            std::memcpy(&header, data, sizeof header);
            // The size is the file's own claim, so it is limited before anything is allocated. The
            // output is kept just when it fills that size exactly; a stream that ends early counts
            // as damaged.
            if (header.ch_type == ELFCOMPRESS_ZLIB && header.ch_size <= kMaxInflatedSection) {
                std::vector<uint8_t> out(static_cast<size_t>(header.ch_size));
                uLongf outSize = static_cast<uLongf>(out.size());
                if (uncompress(out.data(), &outSize, data + sizeof header,
                               static_cast<uLong>(size - sizeof header)) == Z_OK &&
                    outSize == out.size())
                    section.mInflatedBytes = std::move(out);
            }
        }
    }
    if (section.mInflatedBytes.empty())
        return false;
    data = section.mInflatedBytes.data();
    size = section.mInflatedBytes.size();
    return true;
}

// Entry 0 of an ELF section table is the reserved null entry and stands for no place. A section at
// 0x1000 with offset 0x234 gives 0x1234; the offset is not compared with the section's size.
bool cElfImage::SectionAddress(uint32_t section, uint64_t offset, uint64_t& address) const
{
    if (section == 0 || section >= mSections.size())
        return false;
    address = mSections[section].mAddress + offset;
    return true;
}

void cElfImage::IndexFunctions() const
{
    mFunctionsIndexed = true;
    for (const sSection& table : mSections) {
        // For a symbol table, mLink is the index of the section that holds its names.
        if ((table.mType != SHT_SYMTAB && table.mType != SHT_DYNSYM) || table.mLink >= mSections.size())
            continue;
        const uint8_t* symbols = nullptr;
        const uint8_t* strings = nullptr;
        size_t symbolsSize = 0, stringsSize = 0;
        if (!Bytes(table, symbols, symbolsSize) || !Bytes(mSections[table.mLink], strings, stringsSize))
            continue;
        // The condition leaves out a partial entry at the end of the table.
        for (size_t at = 0; at + sizeof(Elf64_Sym) <= symbolsSize; at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, symbols + at, sizeof symbol);
            // A function imported from another module normally has the value 0 here and names no
            // code of this image.
            if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_value == 0)
                continue;
            std::string text = StringAt(strings, stringsSize, symbol.st_name);
            if (!text.empty())
                mFunctions.push_back({symbol.st_value, symbol.st_size, std::move(text)});
        }
    }
    // In table order among equal starts: the first of them is the one named.
    std::stable_sort(mFunctions.begin(), mFunctions.end(),
                     [](const sFunction& a, const sFunction& b) { return a.mStart < b.mStart; });
}

// Symbols can overlap, so the nearest start below the address may not hold it and the search walks
// back from there. With an outer function at 0x100 of size 0x100 and an inner one at 0x120 of size
// 0x10, address 0x150 passes over the inner one (0x30 is not below 0x10) and gives the outer one
// with offset 0x50.
bool cElfImage::FindFunction(uint64_t address, std::string& name, uint64_t& offset) const
{
    if (!mFunctionsIndexed)
        IndexFunctions();
    auto after = std::upper_bound(mFunctions.begin(), mFunctions.end(), address,
                                  [](uint64_t value, const sFunction& f) { return value < f.mStart; });
    // The holder with the greatest start (a symbol of size 0 holds only its own address).
    const sFunction* best = nullptr;
    for (auto it = after; it != mFunctions.begin();) {
        const sFunction& f = *--it;
        // Once a holder is found, just symbols with the same start are still tried. The walk runs
        // backwards, so the last of them to match is the first in table order.
        if (best && f.mStart < best->mStart)
            break;
        uint64_t distance = address - f.mStart;
        if (f.mSize != 0 ? distance < f.mSize : distance == 0)
            best = &f;
    }
    if (!best)
        return false;
    name = DemangleSymbol(best->mName);
    offset = address - best->mStart;
    return true;
}

// Ranges include mStart and exclude mEnd. An address that no range holds costs a walk back to the
// first range, since a long range that starts early could still cover it.
bool cElfImage::FindLine(uint64_t address, std::string& file, uint32_t& line) const
{
    if (!mLinesIndexed)
        IndexLines();
    auto after = std::upper_bound(mLineRanges.begin(), mLineRanges.end(), address,
                                  [](uint64_t value, const sLineRange& r) { return value < r.mStart; });
    // The range with the greatest start that holds the address; among equal starts the last read.
    for (auto it = after; it != mLineRanges.begin();) {
        const sLineRange& range = *--it;
        if (address < range.mEnd) {
            file = mLinePaths[range.mPath];
            line = range.mLine;
            return true;
        }
    }
    return false;
}

// Runs the line number program of each unit and turns neighbouring rows into address ranges. A
// unit is read through its own sReader, limited to the unit's length, so damage inside one does
// not stop the next from being read; ranges taken before the damage stay.
void cElfImage::IndexLines() const
{
    mLinesIndexed = true;
    const sSection* lines = Find(".debug_line");
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!lines || !Bytes(*lines, data, size))
        return;
    // Lets units that name the same path share one entry of mLinePaths.
    std::map<std::string, uint32_t> pathIndex;
    const uint8_t* lineStrings = nullptr;
    const uint8_t* strings = nullptr;
    size_t lineStringsSize = 0, stringsSize = 0;
    // Version 5 headers can keep names in these two sections. When one is absent its pointer stays
    // null and StringAt gives empty names.
    if (const sSection* s = Find(".debug_line_str"))
        Bytes(*s, lineStrings, lineStringsSize);
    if (const sSection* s = Find(".debug_str"))
        Bytes(*s, strings, stringsSize);

    sReader unit{data, size};
    while (unit.Has(4)) {
        uint64_t length = unit.Fixed(4);
        size_t offsetSize = 4;
        // This length announces the 64-bit DWARF format: the real length follows in 8 bytes, and
        // the offsets in the header are 8 bytes wide as well.
        if (length == 0xffffffff) {
            length = unit.Fixed(8);
            offsetSize = 8;
        }
        if (unit.mBad || length > size - unit.mAt)
            break;
        sReader r{data + unit.mAt, static_cast<size_t>(length)};
        // The outer reader moves on before the unit is parsed, so each continue below lands on the
        // next unit.
        unit.Skip(length);
        uint64_t version = r.Fixed(2);
        if (version < 2 || version > 5)
            continue;
        if (version >= 5)
            r.Fixed(2); // address size, segment selector size
        uint64_t headerLength = r.Fixed(offsetSize);
        if (headerLength > r.mSize - r.mAt)
            continue;
        // The program's start comes from the header's own length, not from the place where the
        // parsing of the tables ends.
        size_t programStart = r.mAt + static_cast<size_t>(headerLength);
        uint64_t minLength = r.Fixed(1);
        if (version >= 4)
            r.Fixed(1);
        bool defaultIsStmt = r.Fixed(1) != 0;
        (void)defaultIsStmt;
        int lineBase = static_cast<int8_t>(r.Fixed(1));
        uint64_t lineRange = r.Fixed(1);
        uint64_t opcodeBase = r.Fixed(1);
        // lineRange is a divisor further down, so zero must not get past this point.
        if (r.mBad || lineRange == 0 || opcodeBase == 0)
            continue;
        // Holds the operand count of each standard opcode, with slot 0 unused. The default case
        // below needs it to step over opcodes that the switch does not handle.
        std::vector<uint8_t> opcodeLengths(opcodeBase, 0);
        for (uint64_t i = 1; i < opcodeBase; ++i)
            opcodeLengths[i] = static_cast<uint8_t>(r.Fixed(1));
        std::vector<std::string> directories;
        std::vector<sLineFile> files;
        if (version < 5) {
            // Before version 5 the numbers of directories and files in the tables count from 1,
            // and directory 0 is the compilation folder, which the table does not spell out. The
            // empty first entries make those numbers usable as indexes.
            directories.emplace_back();
            while (!r.mBad) {
                std::string dir = r.String();
                // An empty name ends the list. String also returns one after a broken read; mBad
                // then ends the unit below.
                if (dir.empty())
                    break;
                directories.push_back(dir);
            }
            files.emplace_back();
            while (!r.mBad) {
                sLineFile entry;
                entry.mName = r.String();
                if (entry.mName.empty())
                    break;
                entry.mDirectory = r.Uleb();
                // Modification time and length of the file, read just to reach the next entry.
                r.Uleb();
                r.Uleb();
                files.push_back(entry);
            }
        } else {
            // Version 5 stores directories and then files in the same shape, each list led by a
            // description of its entries' fields. Both count from 0, so no placeholder is added.
            for (int list = 0; list < 2 && !r.mBad; ++list) {
                uint64_t formatCount = r.Fixed(1);
                std::vector<std::pair<uint64_t, uint64_t>> format;
                for (uint64_t i = 0; i < formatCount && !r.mBad; ++i) {
                    // Read in a statement of its own, because the order in which function
                    // arguments are evaluated is not fixed and the type comes first in the data.
                    uint64_t type = r.Uleb();
                    format.emplace_back(type, r.Uleb());
                }
                uint64_t count = r.Uleb();
                // Every entry takes at least one byte per format entry: a count the bytes left
                // cannot hold (or entries of no bytes at all) is a broken table, not a long loop.
                if (count > 0 && (format.empty() || count > r.mSize - std::min(r.mAt, r.mSize)))
                    r.mBad = true;
                for (uint64_t i = 0; i < count && !r.mBad; ++i) {
                    sLineFile entry;
                    for (auto [type, form] : format) {
                        std::string text;
                        uint64_t number = 0;
                        // The cases are DWARF forms: inline text, offsets into the two string
                        // sections, numbers, a 16-byte value and a block with its length in front.
                        // A form not listed has an unknown length, so the next field could not be
                        // found and the unit is given up.
                        switch (form) {
                        case 0x08: text = r.String(); break;
                        case 0x1f: text = StringAt(lineStrings, lineStringsSize, r.Fixed(offsetSize)); break;
                        case 0x0e: text = StringAt(strings, stringsSize, r.Fixed(offsetSize)); break;
                        case 0x0f: number = r.Uleb(); break;
                        case 0x0b: number = r.Fixed(1); break;
                        case 0x05: number = r.Fixed(2); break;
                        case 0x06: number = r.Fixed(4); break;
                        case 0x07: number = r.Fixed(8); break;
                        case 0x1e: r.Skip(16); break;
                        case 0x09: r.Skip(r.Uleb()); break;
                        default: r.mBad = true; break;
                        }
                        // Type 1 is the path and type 2 the directory index. Other fields have
                        // been read past and are dropped.
                        if (type == 1)
                            entry.mName = text;
                        else if (type == 2)
                            entry.mDirectory = number;
                    }
                    if (list == 0)
                        directories.push_back(entry.mName);
                    else
                        files.push_back(entry);
                }
            }
        }
        if (r.mBad || programStart > r.mSize)
            continue;
        r.mAt = programStart;

        uint64_t rowAddress = 0, fileIndex = 1, lineNumber = 1;
        bool havePrevious = false;
        uint64_t previousAddress = 0, previousFile = 0, previousLine = 0;
        // -1 means that the path has not been put together yet. It is built at the first row that
        // uses the file, so files without rows add nothing to mLinePaths.
        std::vector<int64_t> unitPaths(files.size(), -1);
        auto take = [&](uint64_t fileOf, uint64_t lineOf, uint64_t startAddress, uint64_t endAddress) {
            // A row with a file number outside the table adds no range.
            if (fileOf >= files.size())
                return;
            int64_t& known = unitPaths[fileOf];
            if (known < 0) {
                // With version 5, directories {"/src/app", "include"} and the file a.h in
                // directory 1, the first step gives include/a.h and the second
                // /src/app/include/a.h. An absolute path passes both steps unchanged.
                const sLineFile& entry = files[fileOf];
                std::string path = entry.mName;
                if (!path.empty() && path[0] != '/' && entry.mDirectory < directories.size() &&
                    !directories[entry.mDirectory].empty())
                    path = directories[entry.mDirectory] + "/" + path;
                // Directories are relative to the unit's own folder (the first entry from version 5).
                if (version >= 5 && !path.empty() && path[0] != '/' && entry.mDirectory != 0 && !directories.empty() &&
                    !directories[0].empty())
                    path = directories[0] + "/" + path;
                // emplace leaves a known path alone, and slot then gives the number that path
                // already has.
                auto [slot, added] = pathIndex.emplace(path, static_cast<uint32_t>(mLinePaths.size()));
                if (added)
                    mLinePaths.push_back(path);
                known = slot->second;
            }
            mLineRanges.push_back({startAddress, endAddress, static_cast<uint32_t>(known), static_cast<uint32_t>(lineOf)});
        };
        auto emitRow = [&](bool endSequence) {
            if (havePrevious && previousAddress < rowAddress)
                take(previousFile, previousLine, previousAddress, rowAddress);
            // The closing row just supplies the end of the last range. Without clearing
            // havePrevious, the gap up to the next sequence would be credited to that last line.
            if (endSequence) {
                havePrevious = false;
                return;
            }
            havePrevious = true;
            previousAddress = rowAddress;
            previousFile = fileIndex;
            previousLine = lineNumber;
        };
        auto reset = [&] {
            rowAddress = 0;
            fileIndex = 1;
            lineNumber = 1;
        };
        while (r.mAt < r.mSize && !r.mBad) {
            uint64_t opcode = r.Fixed(1);
            // A special opcode moves address and line together and adds a row. With opcodeBase 13,
            // lineBase -5, lineRange 14 and minLength 1, opcode 75 gives 62: the address grows by
            // 62 / 14 = 4 and the line by -5 + 62 % 14 = 1.
            if (opcode >= opcodeBase) {
                uint64_t adjusted = opcode - opcodeBase;
                rowAddress += (adjusted / lineRange) * minLength;
                // A negative step becomes a huge unsigned number, and the addition wraps round to
                // the smaller line as intended.
                lineNumber += static_cast<uint64_t>(lineBase + static_cast<int64_t>(adjusted % lineRange));
                emitRow(false);
                continue;
            }
            switch (opcode) {
            case 0: {
                uint64_t extendedLength = r.Uleb();
                if (extendedLength == 0 || !r.Has(static_cast<size_t>(extendedLength)))
                    r.mBad = true;
                if (r.mBad)
                    break;
                // The length covers the sub-opcode and its operands, so an unknown sub-opcode can
                // be skipped whole.
                size_t next = r.mAt + static_cast<size_t>(extendedLength);
                uint64_t sub = r.Fixed(1);
                if (sub == 1) {
                    emitRow(true);
                    reset();
                } else if (sub == 2) {
                    // The address takes what the length leaves after the sub-opcode byte: a length
                    // of 9 means 8 bytes.
                    rowAddress = r.Fixed(extendedLength - 1 >= 8 ? 8 : static_cast<size_t>(extendedLength - 1));
                }
                r.mAt = next;
                break;
            }
            case 1: emitRow(false); break;
            case 2: rowAddress += r.Uleb() * minLength; break;
            case 3: lineNumber += static_cast<uint64_t>(r.Sleb()); break;
            case 4: fileIndex = r.Uleb(); break;
            // Advances the address as special opcode 255 would, but adds no row: with opcodeBase
            // 13, lineRange 14 and minLength 1 that is 242 / 14 = 17.
            case 8: rowAddress += ((255 - opcodeBase) / lineRange) * minLength; break;
            // DWARF defines this operand as a plain byte count, so it is not multiplied by
            // minLength.
            case 9: rowAddress += r.Fixed(2); break;
            default:
                for (uint8_t i = 0; i < opcodeLengths[opcode] && !r.mBad; ++i)
                    r.Uleb();
                break;
            }
        }
    }
    // Stable, because the backward walk in FindLine counts on equal starts staying in the order
    // they were read.
    std::stable_sort(mLineRanges.begin(), mLineRanges.end(),
                     [](const sLineRange& a, const sLineRange& b) { return a.mStart < b.mStart; });
}

// Goes through the note sections by type, so it also works when the sections have no names. A note
// is three 4-byte numbers, then name and description, each padded to a multiple of 4.
std::string cElfImage::BuildId() const
{
    for (const sSection& section : mSections) {
        const uint8_t* data = nullptr;
        size_t size = 0;
        if (section.mType != SHT_NOTE || !Bytes(section, data, size))
            continue;
        sReader r{data, size};
        while (r.Has(12)) {
            uint64_t nameSize = r.Fixed(4), descriptionSize = r.Fixed(4), type = r.Fixed(4);
            size_t nameAt = r.mAt;
            // Rounds up to the next multiple of 4: 5 becomes 8 and 20 stays 20.
            r.Skip((nameSize + 3) & ~uint64_t(3));
            size_t descriptionAt = r.mAt;
            r.Skip((descriptionSize + 3) & ~uint64_t(3));
            if (r.mBad || nameSize > size || descriptionSize > size - descriptionAt)
                break;
            // The size 4 counts the zero byte after GNU, which memcmp compares too.
            if (type != NT_GNU_BUILD_ID || nameSize != 4 || std::memcmp(data + nameAt, "GNU", 4) != 0 ||
                descriptionSize == 0)
                continue;
            std::string text;
            for (uint64_t i = 0; i < descriptionSize; ++i) {
                // High half first, so the byte 0xa7 gives a7.
                text += "0123456789abcdef"[data[descriptionAt + i] >> 4];
                text += "0123456789abcdef"[data[descriptionAt + i] & 15];
            }
            return text;
        }
    }
    return {};
}
