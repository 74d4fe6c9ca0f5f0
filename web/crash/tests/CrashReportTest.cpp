#include "web/crash/CrashReport.h"
#include "web/crash/ReportWriter.h"
#include "web/crash/SafeText.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <vector>

namespace {

// Keeps what is written, as the text writer would put it in its file.
class cRecordingWriter : public cReportWriter
{
public:
    const char* GetExtension() const override { return ".txt"; }
    bool Open(const char*) override { return true; }
    void Close() override {}
    void BeginReport(const char*) override {}
    void EndReport() override {}
    void BeginSection(const char*) override {}
    void EndSection(const char*) override {}
    void WriteText(const char* text, bool newline) override { mText += text; if (newline) mText += "\r\n"; }
    void WriteKeyValue(const char* key, const char* value) override { mText += std::string(key) + ": " + value + "\r\n"; }
    void WriteNewline() override { mText += "\r\n"; }
    void WriteRaw(const char* data, size_t length) override { mText.append(data, length); }
    int64_t Tell() const override { return static_cast<int64_t>(mText.size()); }
    std::string mText;
};

std::string Hex16(uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

} // namespace

TEST(CrashReport, MemoryDumpMarkerAcrossRowEnd)
{
    alignas(16) uint8_t bytes[32];
    for (int i = 0; i < 32; ++i)
        bytes[i] = static_cast<uint8_t>(i < 16 ? i : 'A' + i - 16);
    uint64_t base = reinterpret_cast<uint64_t>(bytes);
    cRecordingWriter writer;
    WriteMemoryDump(writer, base, 32, base + 15, nullptr);
    std::string expected = Hex16(base) + " | 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e<0f | ................ |\r\n" +
                           Hex16(base + 16) + " |>41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50 | ABCDEFGHIJKLMNOP |\r\n";
    EXPECT_EQ(writer.mText, expected);
}

TEST(CrashReport, MemoryDumpPartialRowsAndUnreadableBytes)
{
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    uint64_t base = reinterpret_cast<uint64_t>(page);
    cRecordingWriter writer;
    WriteMemoryDump(writer, base + 4, 4, base + 4, "rax ");
    EXPECT_EQ(writer.mText, "rax " + Hex16(base) + " |            <??" ">?? ?? ??" + std::string(8 * 3, ' ') +
                                " |     ????         |\r\n");
    munmap(page, 4096);
}

TEST(CrashReport, RegisterMemoryFromSixteen)
{
    const char* const names[] = {"rax", "rbx"};
    const uint64_t values[] = {15, 16};
    cRecordingWriter writer;
    WriteRegisterMemory(writer, names, values, 2);
    EXPECT_EQ(writer.mText.find("rax"), std::string::npos);
    EXPECT_EQ(writer.mText.rfind("rbx 0000000000000010 |<??" ">?? ?? ??", 0), 0u) << writer.mText;
    EXPECT_NE(writer.mText.find("\r\n    0000000000000020 | ?? ??"), std::string::npos) << writer.mText;
}

TEST(CrashReport, ReportFolderSeparators)
{
    struct Case { std::string in, out; };
    const Case cases[] = {
        {"/var/crash", "/var/crash/"}, {"/var/crash/", "/var/crash/"}, {"C:", "C:"},
        {"C:\\games\\", "C:\\games\\"}, {std::string(300, 'a'), std::string(255, 'a') + "/"}, {"", ""},
    };
    for (const Case& c : cases) {
        char out[260];
        NormaliseReportFolder(c.in.c_str(), out, sizeof out);
        EXPECT_EQ(out, c.out) << c.in;
    }
}

TEST(CrashReport, ModulesListedUpToTheLimit)
{
    std::vector<sCrashModule> modules(300);
    for (size_t i = 0; i < modules.size(); ++i) {
        modules[i].mBase = 0x10000 * (i + 1);
        modules[i].mSize = 0x1000;
        std::snprintf(modules[i].mPath, sizeof modules[i].mPath, "/lib/m%zu.so", i);
    }
    modules[1].mPath[0] = 0;
    cRecordingWriter writer;
    WriteModules(writer, modules.data(), modules.size());
    const std::string message = "Module count exceeds our enumeration limit of 256. Only 256 will be displayed.\r\n";
    ASSERT_EQ(writer.mText.rfind(message, 0), 0u);
    std::string first = "base 0x0000000000010000 size 0x0000000000001000 entry 0x0000000000000000 \"m0.so\"" +
                        std::string(48 - 7, ' ') + " \"/lib/m0.so\"\r\n";
    EXPECT_EQ(writer.mText.substr(message.size(), first.size()), first);
    EXPECT_NE(writer.mText.find("\"<unknown>\"" + std::string(48 - 11, ' ') + " \"<unknown>\""), std::string::npos);
    EXPECT_NE(writer.mText.find("\"/lib/m255.so\"\r\n"), std::string::npos);
    EXPECT_EQ(writer.mText.find("m256.so"), std::string::npos);
}

TEST(CrashReport, ExceptionTypes)
{
    struct Case { int signal, code; uint64_t address; bool writing, overflow; const char* text; };
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, 0, true, false, "ACCESS_VIOLATION writing address 0x0000000000000000"},
        {SIGSEGV, SEGV_ACCERR, 0x1234, false, false, "ACCESS_VIOLATION reading address 0x0000000000001234"},
        {SIGSEGV, SEGV_MAPERR, 0x7ff000, true, true, "STACK_OVERFLOW"},
        {SIGFPE, FPE_INTDIV, 0, false, false, "INT_DIVIDE_BY_ZERO"},
        {SIGFPE, FPE_FLTDIV, 0, false, false, "FLT_DIVIDE_BY_ZERO"},
        {SIGFPE, FPE_FLTINV, 0, false, false, "FLT_INVALID_OPERATION"},
        {SIGILL, ILL_ILLOPC, 0, false, false, "ILLEGAL_INSTRUCTION"},
        {SIGTRAP, TRAP_BRKPT, 0, false, false, "BREAKPOINT"},
        {SIGBUS, BUS_ADRALN, 0, false, false, "DATATYPE_MISALIGNMENT"},
        {SIGBUS, BUS_ADRERR, 0, false, false, "IN_PAGE_ERROR"},
        {SIGABRT, SI_TKILL, 0, false, false, "ABORT"},
        {SIGFPE, 99, 0, false, false, "Unknown exception: signal 8 code 99"},
    };
    for (const Case& c : cases) {
        cSafeText text;
        ExceptionTypeText(text, c.signal, c.code, c.address, c.writing, c.overflow);
        EXPECT_STREQ(text.Text(), c.text);
    }
}

TEST(CrashReport, ReportFileName)
{
    // 19 February 2011, 14:05:33 (date -u -d "2011-02-19 14:05:33" +%s).
    sCrashTime time = CrashTimeFromSeconds(1298124333);
    cSafeText name;
    MakeReportFileName(name, "/r/", "Exception Report", "BOX", time, ".txt");
    EXPECT_STREQ(name.Text(), "/r/Exception Report BOX 02-19-11 14.05.33 exception.txt");
    sCrashTime leap = CrashTimeFromSeconds(951782400); // 29 February 2000, 00:00:00
    EXPECT_EQ(leap.mYear, 2000);
    EXPECT_EQ(leap.mMonth, 2);
    EXPECT_EQ(leap.mDay, 29);
}

TEST(CrashReport, CopyTextKeepsTheTerminator)
{
    struct Case { const char* text; size_t capacity; const char* out; };
    const Case cases[] = {
        {"Tarn", 8, "Tarn"}, {"Tarn", 5, "Tarn"}, {"Tarn", 4, "Tar"}, {"Tarn", 1, ""}, {nullptr, 8, ""}, {"", 8, ""},
    };
    for (const Case& c : cases) {
        char out[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
        CopyText(out, c.capacity, c.text);
        EXPECT_STREQ(out, c.out) << c.capacity;
        if (c.capacity < sizeof out) {
            EXPECT_EQ(out[c.capacity], 'x') << "nothing written past the capacity";
        }
    }
}
