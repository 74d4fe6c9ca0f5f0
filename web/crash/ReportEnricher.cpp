/*
 * Rebuilds a text crash report line by line, adding source positions, function names and source
 * lines below call-stack entries and putting a disassembly in place of the code-byte dump.
 * EnrichReport walks the lines once and remembers the current bracketed section. Call-stack lines
 * go through ParseAddressLine to the symbol engine; instruction-data rows go through ParseDumpRow
 * into one run of bytes, which Disassemble prints when the section ends. The parsers move a shared
 * cursor and answer false on a mismatch, so a line that does not parse is just copied.
 */
#include "web/crash/ReportEnricher.h"

#include "web/crash/SymbolEngine.h"

#include "Core/AxlKernel/text/HexDigit.h"

#include <capstone/capstone.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Reads up to maxDigits digits and leaves at behind the last one; false when there is none.
// Sixteen digits fill 64 bits, so the shift loses nothing. From "1f|" it gets 0x1f and moves at by
// 2.
bool ParseHex(const std::string& text, size_t& at, uint64_t& value, size_t maxDigits = 16)
{
    size_t start = at;
    value = 0;
    while (at < text.size() && at - start < maxDigits) {
        char c = text[at];
        int digit = Zo::HexDigitValue(static_cast<unsigned char>(c));
        if (digit < 0)
            break;
        value = value << 4 | static_cast<uint64_t>(digit);
        ++at;
    }
    return at > start;
}

// On a mismatch at stays on the differing character and is not set back, so a caller has to give
// up on the line after false.
bool Expect(const std::string& text, size_t& at, const char* literal)
{
    for (size_t i = 0; literal[i]; ++i, ++at)
        if (at >= text.size() || text[at] != literal[i])
            return false;
    return true;
}

// "0x<address> "<path>":0x<section>:0x<offset>"
bool ParseAddressLine(const std::string& line, uint64_t& address, std::string& path, uint64_t& section, uint64_t& offset)
{
    size_t at = 0;
    if (!Expect(line, at, "0x") || !ParseHex(line, at, address) || !Expect(line, at, " \""))
        return false;
    // Searching from the right keeps a path whole even if it contains the same separator. For 0x10
    // "/a/b":0x1:0x20 the cursor is 6 and end is 10, which gives the path /a/b, section 1 and
    // offset 0x20.
    size_t end = line.rfind("\":0x");
    // end lies before at when the only match begins with the path's opening quote; the substr
    // length below would then wrap.
    if (end == std::string::npos || end < at)
        return false;
    path = line.substr(at, end - at);
    at = end;
    // The section limit lets the caller narrow the number to 32 bits without loss, and the final
    // size test rejects trailing text.
    return Expect(line, at, "\":0x") && ParseHex(line, at, section) && section < 0x10000 && Expect(line, at, ":0x") &&
           ParseHex(line, at, offset) && at == line.size();
}

// format must hold exactly one unsigned long long conversion. The text is joined outside the
// buffer, so a long path or function name is not cut.
std::string Format(const char* format, const std::string& text, unsigned long long number)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, number);
    return text + buffer;
}

// "<address> |" then 16 cells of marker and two hex digits ("??" unreadable, blanks outside).
void ParseDumpRow(const std::string& line, std::vector<uint8_t>& bytes, uint64_t& first, uint64_t& marked, bool& haveMarked)
{
    size_t at = 0;
    uint64_t row = 0;
    // The address must have its full 16 digits. 48 is 16 cells of 3 characters, which keeps
    // line[at] within the line for the whole loop.
    if (!ParseHex(line, at, row) || at != 16 || !Expect(line, at, " |") || line.size() < at + 48)
        return;
    for (int i = 0; i < 16; ++i, at += 3) {
        char marker = line[at];
        size_t digits = at + 1;
        uint64_t value = 0;
        if (!ParseHex(line, digits, value, 2) || digits != at + 3) {
            if (!bytes.empty())
                return; // an unreadable byte or the range's end ends what can be disassembled
            continue;
        }
        // The run starts at the first readable cell: in row 0x1000 with three blank cells, first
        // becomes 0x1003.
        if (bytes.empty())
            first = row + static_cast<uint64_t>(i);
        // The bytes must stay contiguous, because Disassemble derives addresses from first alone.
        // After 13 bytes from 0x1003 the next must be at 0x1010; a row at 0x1020 adds nothing.
        if (first + bytes.size() != row + static_cast<uint64_t>(i))
            return;
        if (marker == '<') {
            marked = row + static_cast<uint64_t>(i);
            haveMarked = true;
        }
        bytes.push_back(static_cast<uint8_t>(value));
    }
}

std::string Disassemble(const std::vector<uint8_t>& bytes, uint64_t first, uint64_t marked)
{
    csh handle = 0;
    if (cs_open(CS_ARCH_X86, CS_MODE_64, &handle) != CS_ERR_OK)
        return "Disassembly write failed due to an exception.\r\n";
    std::string text;
    const uint8_t* code = bytes.data();
    size_t size = bytes.size();
    uint64_t address = first;
    cs_insn* instruction = cs_malloc(handle);
    bool markedOne = false;
    while (size > 0) {
        char prefix[24];
        std::snprintf(prefix, sizeof prefix, "%016llx", static_cast<unsigned long long>(address));
        uint64_t start = address;
        // On success Capstone itself advances code, size and address. On failure they stay put, so
        // the branch steps over one byte by hand and decoding resumes at the next.
        if (!cs_disasm_iter(handle, &code, &size, &address, instruction)) {
            char invalid[32];
            std::snprintf(invalid, sizeof invalid, "(invalid) 0x%02x", *code);
            text += std::string(prefix) + "    " + invalid + "\r\n";
            ++code;
            --size;
            ++address;
            continue;
        }
        // The mark goes to the instruction that contains the marked address, even if it does not
        // start there: with marked 0x1003, one spanning 0x1000 to 0x1004 gets the arrow.
        bool mark = !markedOne && start <= marked && marked < address;
        markedOne = markedOne || mark;
        text += std::string(prefix) + (mark ? " => " : "    ") + instruction->mnemonic + " " + instruction->op_str + "\r\n";
    }
    cs_free(instruction, 1);
    cs_close(&handle);
    return text;
}

} // namespace

std::string EnrichReport(const std::string& report, cSymbolEngine& symbols)
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < report.size();) {
        size_t end = report.find("\r\n", at);
        if (end == std::string::npos)
            end = report.size();
        lines.push_back(report.substr(at, end - at));
        // For a last line without CR LF this lands past the end of the report, which ends the
        // loop.
        at = end + 2;
    }
    std::string out, section, pending;
    int frame = 0;
    std::vector<uint8_t> code;
    uint64_t codeFirst = 0, marked = 0;
    bool haveMarked = false;
    // The raw rows wait in pending because it is known only at the section's end whether a
    // disassembly can replace them.
    auto endCode = [&] {
        // The code bytes give way to their disassembly; without a marked instruction they stay.
        if (!code.empty() && haveMarked)
            out += Disassemble(code, codeFirst, marked) + "\r\n";
        else
            out += pending;
        // Clearing these lets a second section of the same name start afresh. codeFirst and marked
        // need no reset, as they are set again before they are next read.
        pending.clear();
        code.clear();
        haveMarked = false;
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            // The held-back code has to be written before the new header, or it would land in the
            // wrong section.
            if (section == "Instruction data")
                endCode();
            section = line.substr(1, line.size() - 2);
            out += line + "\r\n";
            continue;
        }
        if (section == "Instruction data") {
            ParseDumpRow(line, code, codeFirst, marked, haveMarked);
            pending += line + "\r\n";
            continue;
        }
        out += line + "\r\n";
        uint64_t address = 0, sectionNumber = 0, offset = 0;
        std::string path;
        if (section != "Call stack" || !ParseAddressLine(line, address, path, sectionNumber, offset))
            continue;
        // Return addresses point after the call: the call itself is one byte before.
        uint64_t back = frame++ == 0 ? 0 : 1;
        uint64_t imageAddress = 0;
        sSymbolLookup result;
        // The lookup works from section and offset, not from the address at the start of the line.
        // The comparison with back keeps the subtraction below from wrapping at image address 0.
        if (!symbols.SectionAddressOf(path, static_cast<uint32_t>(sectionNumber), offset, imageAddress) ||
            imageAddress < back)
            continue;
        uint32_t answered = symbols.Lookup(sSymbolLookup::kSourcePosition | sSymbolLookup::kFunction |
                                               sSymbolLookup::kSourceText,
                                           path, imageAddress - back, result);
        if (answered & sSymbolLookup::kSourcePosition)
            out += Format(": %llu\r\n", result.mSourceFile, result.mLine);
        if (answered & sSymbolLookup::kFunction) {
            // Adding back undoes the step into the call. A return address 0x1234 is looked up as
            // 0x1233; in a function starting at 0x1200 that is offset 0x33, and the line shows 52,
            // the decimal of 0x34.
            out += Format(" + %llu\r\n", result.mFunction, result.mOffset + back);
            // The handler's own name line gives way to the demangled one.
            if (i + 1 < lines.size() && lines[i + 1].find(" + ") != std::string::npos && !lines[i + 1].empty())
                ++i;
        }
        if (answered & sSymbolLookup::kSourceText)
            out += result.mSourceText;
    }
    // No header follows the last section, so its held-back rows are written here.
    if (section == "Instruction data")
        endCode();
    // A report whose last line has no line end (a single byte too) keeps it without one.
    const bool endsWithLineEnd = report.size() >= 2 && report.compare(report.size() - 2, 2, "\r\n") == 0;
    // The loop ended the last line with CR LF whatever the input had; here that pair is taken off
    // again.
    if (!report.empty() && !endsWithLineEnd && out.size() >= 2)
        out.resize(out.size() - 2);
    return out;
}
