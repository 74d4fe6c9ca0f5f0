// The XML report, checked with xmllint: a text report written again through the XML writer.

#include "web/crash/ReportReplay.h"
#include "web/crash/XmlReportWriter.h"
#include "web/crash/tests/CrashTestTools.h"

#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using crashtest::RunCommand;

// The expression goes in double shell quotes, so it may hold single quotes but no double ones.
// Error output is included, so a failed query shows its reason in the mismatch.
std::string XPath(const std::string& path, const std::string& expression)
{
    std::string out = RunCommand("xmllint --xpath \"" + expression + "\" '" + path + "' 2>&1");
    // Drops the line end xmllint prints, which would spoil the comparison with the plain value.
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

} // namespace

// The report holds text that XML cannot take as it stands: markup characters in a path, a control
// character, and ]]>, which would end a CDATA section early.
TEST(XmlReport, TextReportAsWellFormedXml)
{
    if (!crashtest::HaveProgram("xmllint"))
        GTEST_SKIP() << "xmllint is not installed (Debian package libxml2-utils)";
    const std::string report =
        "[Build info]\r\nTarn\r\n\r\n"
        "[System info]\r\nComputer name: box.example\r\nZO_PLATFORM: Linux on x86-64\r\n\r\n"
        "[Application info]\r\nApp path: /games/a&b<c>/quillmoor\r\n\r\n"
        "[Exception info]\r\ntype: ACCESS_VIOLATION writing address 0x0000000000000000\r\n\r\n"
        "[Call stack]\r\n/games/quillmoor\r\n0x0000000000401000 \"/games/quillmoor\":0x0010:0x0000000000000000\r\n"
        "\r\n/lib/libc.so.6\r\n0x00007f0000001000 \"/lib/libc.so.6\":0x000f:0x0000000000000100\r\n\r\n\r\n"
        "[Registers]\r\nrip: 0000000000401000\r\nrax: 0000000000000000\r\n\r\n"
        "[Extra]\r\nlua \x01 stack ]]> here\r\n\r\n";
    const Zo::Test::ScratchDirectory scratch; // removed with the report however the test ends
    const std::filesystem::path path = scratch / "xmlreport.xml";
    {
        // The writer lives in its own block, so it is destroyed before xmllint opens the file;
        // nothing else here ends the document.
        cXmlReportWriter writer;
        writer.SetStylesheet("report.xsl");
        ASSERT_TRUE(writer.Open(path.c_str()));
        // The refused second Open must leave the first document usable, as the replay goes on with
        // the same writer.
        EXPECT_FALSE(writer.Open(path.c_str())) << "already open";
        ReplayReport(report, writer);
        EXPECT_GT(writer.Tell(), 0);
    }
    const std::string file = path.string();
    // With --noout xmllint prints nothing for a well-formed file, so any text here is an error
    // message.
    EXPECT_EQ(RunCommand("xmllint --noout '" + file + "' 2>&1"), "");
    struct Case { const char* expression; const char* value; };
    // Spaces in section and key names turn into underscores, as in Computer_name, and sections
    // keep their order. The \x01 comes back as a question mark, while & and < return unchanged
    // after parsing.
    const Case cases[] = {
        {"string(/Report_info/@type)", "exception"},
        {"string(/Report_info/@schemaVersion)", "1.1"},
        {"name(/Report_info/*[1])", "Build_info"},
        {"normalize-space(/Report_info/Build_info)", "Tarn"},
        {"string(/Report_info/System_info/ZO_PLATFORM)", "Linux on x86-64"},
        {"string(/Report_info/System_info/Computer_name)", "box.example"},
        {"string(/Report_info/Application_info/App_path)", "/games/a&b<c>/quillmoor"},
        {"count(/Report_info/Call_stack/Callstack_entry)", "2"},
        {"string(/Report_info/Registers/rip)", "0000000000401000"},
        {"name(/Report_info/*[last()])", "Extra"},
        {"normalize-space(/Report_info/Extra)", "lua ? stack ]]> here"},
        {"string(/processing-instruction('xml-stylesheet'))", "type=\"text/xsl\" href=\"report.xsl\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XPath(file, c.expression), c.value) << c.expression;
}

// Section and key names become element names, so this feeds names XML would refuse: empty, blank,
// starting with a digit, or 300 characters long. Empty input and a section cut off after its
// heading must also give a complete document.
TEST(XmlReport, OddTextStaysBalanced)
{
    if (!crashtest::HaveProgram("xmllint"))
        GTEST_SKIP() << "xmllint is not installed (Debian package libxml2-utils)";
    const std::string reports[] = {
        "", "no sections", "[Call stack]\r\n", "[]\r\n[ ]\r\nx: y\r\n", "[System info]\r\n: empty key\r\n9 lives: yes\r\n",
        "[" + std::string(300, 'k') + "]\r\n",
    };
    const Zo::Test::ScratchDirectory scratch; // removed with the report however the test ends
    const std::filesystem::path path = scratch / "xmlreport-odd.xml";
    for (const std::string& report : reports) {
        {
            // Each round writes to the same path, so Open has to replace the previous document; a
            // second root element would fail the check.
            cXmlReportWriter writer;
            ASSERT_TRUE(writer.Open(path.c_str()));
            ReplayReport(report, writer);
        }
        EXPECT_EQ(RunCommand("xmllint --noout '" + path.string() + "' 2>&1"), "") << report;
    }
}
