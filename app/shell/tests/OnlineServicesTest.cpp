// The online services' redirector switch: a value that names no host or no port (0, beyond
// 65535, not a number) is refused with one line and no SDK is made.

#include "app/shell/OnlineServices.h"
#include "app/kernel/AppLog.h"
#include "app/shell/tests/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

TEST(OnlineServicesTest, ARedirectorSwitchWithoutHostOrPortIsRefused)
{
    const struct
    {
        const char* argument;
        const char* line;
    } cases[] = {
        {"-redirector:127.0.0.1:", "names no port"},
        {"-redirector:127.0.0.1:0", "names no port"},
        {"-redirector:127.0.0.1:65536", "names no port"},
        {"-redirector:127.0.0.1:8x", "names no port"},
        {"-redirector::5", "names no host"},
    };
    for (const auto& c : cases)
    {
        AppLogCapture(true);
        cOnlineServices online;
        CommandLine commandLine = MakeCommandLine({"quillmoor", c.argument});
        EXPECT_FALSE(online.Start(commandLine)) << c.argument;
        EXPECT_EQ(online.GetHub(), nullptr) << c.argument;
        EXPECT_TRUE(online.HasFailed()) << c.argument;
        const auto& lines = AppLogLines();
        ASSERT_EQ(lines.size(), 1u) << c.argument;
        EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("going on offline"), std::string::npos) << lines[0];
        AppLogCapture(false);
    }
}

} // namespace
