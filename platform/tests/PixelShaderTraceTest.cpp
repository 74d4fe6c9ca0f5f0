// The pixel-shader version query reports each new answer once on its trace channel.
#include "platform/src/graphics/core/device/target/dx9/DriverLink.h"

#include "bake/trace/TraceChannel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Reports in order of arrival; global because the trace handler is a plain function without a
// context argument.
std::vector<std::string> gReports;

void Record(const char* name, uint32_t, int32_t, const char* format, va_list arguments)
{
    char text[128];
    // The argument list is valid only during this call, so the text is formatted now and stored as
    // a string, cut at 127 characters.
    std::vsnprintf(text, sizeof text, format, arguments);
    gReports.push_back(std::string(name) + ": " + text);
}

TEST(PixelShaderTrace, EachNewVersionIsReportedOnce)
{
    BakeTrace::TraceHandler previous = BakeTrace::SetTraceHandler(&Record);
    gReports.clear();
    tz::graphics::link::SetPixelShaderVersion(0xFFFF0300u);
    EXPECT_EQ(tz::graphics::link::PixelShaderVersion(), 0xFFFF0300u);
    // Asking again with the same answer must not add a report: three queries in all give two
    // entries.
    EXPECT_EQ(tz::graphics::link::PixelShaderVersion(), 0xFFFF0300u);
    tz::graphics::link::SetPixelShaderVersion(0xFFFF0200u);
    EXPECT_EQ(tz::graphics::link::PixelShaderVersion(), 0xFFFF0200u);
    // No query follows, so this change adds no report.
    tz::graphics::link::SetPixelShaderVersion(0);
    // The handler is process-wide and goes back before the comparison.
    BakeTrace::SetTraceHandler(previous);
    EXPECT_EQ(gReports, (std::vector<std::string>{"PixelShaderVersion: pixel shader version 0xFFFF0300",
                                                  "PixelShaderVersion: pixel shader version 0xFFFF0200"}));
}

} // namespace
