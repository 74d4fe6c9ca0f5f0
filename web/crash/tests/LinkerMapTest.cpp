/*
 * Checks how cLinkerMap turns GNU ld map text into code symbols, answers addresses from them, and
 * tells symbol files apart. The tests share no state: each parsed text gets its own map, and
 * KindOf is called without one. Parse has to succeed before FindFunction can give a name and
 * offset.
 */
#include "web/crash/LinkerMap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Cut from a map that GNU ld wrote for a two-function C program, with a few lines added: a
// linkonce section (its next line is the wrapped section line), a symbol at address 0, a name
// too long to keep and a symbol of a data section.
const std::string kMap = std::string() +
    "Archive member included to satisfy reference by file (symbol)\n"
    "\n"
    "Linker script and memory map\n"
    "\n"
    ".text           0x0000000000001040      0x1a5\n"
    " *(.text .stub .text.* .gnu.linkonce.t.*)\n"
    " .text          0x0000000000001040       0x22 /usr/lib/x86_64-linux-gnu/Scrt1.o\n"
    "                0x0000000000001040                _start\n"
    " *fill*         0x0000000000001062        0xe \n"
    " .text          0x0000000000001129       0x1e /tmp/cc6e98os.o\n"
    "                0x0000000000001129                helper\n"
    "                0x0000000000001137                main\n"
    "                0x0000000000000000                at_zero\n"
    " .gnu.linkonce.t._ZN4tarn4stepEv\n"
    "                0x0000000000001200       0x10 linkonce.o\n"
    "                0x0000000000001200                _ZN4tarn4stepEv\n"
    "                0x0000000000001300                " + std::string(256, 'n') + "\n"
    "                0x0000000000001400                . = ALIGN (0x10)\n"
    "\n"
    ".fini           0x0000000000001500        0x9\n"
    " .fini          0x0000000000001500        0x4 crti.o\n"
    "                0x0000000000001500                _fini\n"
    " .data          0x0000000000004000        0x4 /tmp/cc6e98os.o\n"
    "                0x0000000000004000                counter\n";

} // namespace

// An address belongs to the nearest kept symbol at or below it, with no upper end: 0x4002 lies in
// .data, yet it answers tarn::step() at 0x4002 - 0x1200 = 0x2e02.
TEST(LinkerMap, CodeSymbolsByAddress)
{
    cLinkerMap map;
    ASSERT_TRUE(map.Parse(kMap));
    // Left out are at_zero, the 256-character name, the ". = ALIGN" assignment, _fini and counter.
    EXPECT_EQ(map.SymbolCount(), 4u); // _start, helper, main, tarn::step()
    struct Case { uint64_t address; const char* name; uint64_t offset; };
    const Case cases[] = {
        {0x1040, "_start", 0}, {0x1061, "_start", 0x21}, {0x1130, "helper", 7}, {0x1137, "main", 0},
        {0x1204, "tarn::step()", 4}, {0x1500, "tarn::step()", 0x300}, {0x4002, "tarn::step()", 0x2e02},
    };
    for (const Case& c : cases) {
        std::string name;
        uint64_t offset = 0;
        // ASSERT rather than EXPECT, since name and offset mean nothing after a failed lookup.
        ASSERT_TRUE(map.FindFunction(c.address, name, offset)) << std::hex << c.address;
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(offset, c.offset);
    }
    std::string name;
    uint64_t offset = 0;
    // One byte below _start, the lowest symbol, there is nothing to answer with.
    EXPECT_FALSE(map.FindFunction(0x103f, name, offset));
}

// Parse returns false when no symbol is kept: empty text, a data section alone, or a .text whose
// lines hold a zero address or an address without a name. Lookups on such a map must fail too.
TEST(LinkerMap, NothingToKeep)
{
    for (const char* text : {"", "\n\n", ".data 0x10 0x4\n 0x10 x\n", " .text 0x10 0x4 a.o\n  0x0 zero\n  0x12\n"}) {
        cLinkerMap map;
        EXPECT_FALSE(map.Parse(text)) << text;
        std::string name;
        uint64_t offset = 0;
        EXPECT_FALSE(map.FindFunction(0x1000, name, offset));
    }
}

TEST(LinkerMap, KindsOfSymbolFile)
{
    struct Case { const char* path; std::string head; cLinkerMap::eKind kind; };
    // The opening bytes decide as well as the extension: "Timestamp is" starting at offset 255
    // comes too late to count. The literals are split after \x1a and \x7f because D and E are hex
    // digits and would extend the escape.
    const Case cases[] = {
        {"/g/quillmoor.map", "\nArchive member included", cLinkerMap::eKind::kGnuMap},
        {"/g/quillmoor.map", " Tarn\n\n Timestamp is 4d5e7a1b (Sat Feb 19 14:05:33 2011)", cLinkerMap::eKind::kOtherPlatformMap},
        {"/g/quillmoor.map", std::string(255, ' ') + "Timestamp is", cLinkerMap::eKind::kGnuMap},
        {"/g/quillmoor.pdb", "Microsoft C/C++ MSF 7.00\r\n\x1a" "DS", cLinkerMap::eKind::kProgramDatabase},
        {"/g/quillmoor.pdb", "Microsoft C/C++ MSF 8.00\r\n", cLinkerMap::eKind::kProgramDatabase},
        {"/g/quillmoor.pdb", "Microsoft C/C++ program database 2.00\r\n", cLinkerMap::eKind::kUnused},
        {"/g/quillmoor", "\x7f" "ELF", cLinkerMap::eKind::kUnused},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cLinkerMap::KindOf(c.path, c.head), c.kind) << c.path << " " << c.head;
}
