/*
 * Runs whole text reports through EnrichReport with a fresh cSymbolEngine and compares the full
 * result, line ends included. Recognised lines are rewritten, and the rest has to come back byte
 * for byte.
 */
#include "web/crash/ReportEnricher.h"
#include "web/crash/SymbolEngine.h"

#include <gtest/gtest.h>

#include <string>

TEST(ReportEnricher, CodeBytesBecomeInstructions)
{
    // push rbp; mov rbp, rsp; mov dword ptr [rax], 42; pop rbp; ret; then unreadable bytes.
    const std::string report =
        "[Instruction data]\r\n"
        "0000555555554000 | 55 48 89 e5<c7>00 2a 00 00 00 5d c3 ?? ?? ?? ?? | UH.....*...]???? |\r\n"
        "\r\n[Registers]\r\nrip: 0000555555554004\r\n\r\n";
    cSymbolEngine symbols;
    EXPECT_EQ(EnrichReport(report, symbols),
              "[Instruction data]\r\n"
              "0000555555554000    push rbp\r\n"
              "0000555555554001    mov rbp, rsp\r\n"
              "0000555555554004 => mov dword ptr [rax], 0x2a\r\n"
              "000055555555400a    pop rbp\r\n"
              "000055555555400b    ret \r\n"
              "\r\n[Registers]\r\nrip: 0000555555554004\r\n\r\n");
}

// Covers a missing module, cut-off lines and a byte row without its closing column.
TEST(ReportEnricher, UnknownLinesStayAsTheyAre)
{
    const std::string reports[] = {
        "[Call stack]\r\n/gone\r\n0x0000000000001000 \"/no/such/module\":0x0010:0x0000000000000281\r\nf + 1\r\n\r\n",
        "[Call stack]\r\n0x1 \"x\":0x:0x\r\n0x \"",
        "[Instruction data]\r\n0000555555554000 | 55 48\r\n\r\n",
        "no sections at all",
    };
    for (const std::string& report : reports) {
        cSymbolEngine symbols;
        EXPECT_EQ(EnrichReport(report, symbols), report);
    }
}
