#include "Core/AxlKernel/trace/LogFilterGroupLevels.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/tests/TraceTestSupport.h"
#include "Core/AxlKernel/trace/LogRecord.h"

using namespace Zo::Trace;

using LogFilterGroupLevelsTest = Zo::Test::TraceFixture;

namespace {
const SourceLocation kHere{"F.cpp", 1, "F"};
}

TEST_F(LogFilterGroupLevelsTest, GroupLevelsAndDefaultLevel)
{
    zostl::intrusive_ptr<LogFilterGroupLevels> filter(new LogFilterGroupLevels("Patching"));
    filter->SetGroupLevel(nullptr, 251);
    filter->SetGroupLevel("patching", 1); // names match without regard to case
    struct Case
    {
        const char* group;
        int32_t level;
        bool filtered;
    };
    const Case cases[] = {
        {"Patching", 1, false}, {"PATCHING", 25, false}, {"Other", 250, true}, {"Other", 251, false}, {"", 150, true},
    };
    for (const Case& c : cases)
    {
        TraceHelper helper(4, c.group, c.level, kHere);
        EXPECT_EQ(filter->IsFiltered(&helper), c.filtered) << c.group << " " << c.level;
        const LogRecord record(0, &helper, "t", "Info");
        EXPECT_EQ(filter->IsFiltered(&record), c.filtered);
    }

    filter->SetGroupLevel("", 5); // the default level, not the groups
    EXPECT_EQ(filter->GetDefaultLevel(), 5);
    EXPECT_EQ(filter->GetGroupCount(), 1u);
    filter->SetGroupLevel("Patching", 30); // replaced, not added
    EXPECT_EQ(filter->GetGroupCount(), 1u);

    zostl::intrusive_ptr<ILogFilter> clone(filter->Clone());
    filter->RemoveGroup("PATCHING");
    EXPECT_EQ(filter->GetGroupCount(), 0u);
    TraceHelper patch(4, "Patching", 20, kHere);
    EXPECT_FALSE(filter->IsFiltered(&patch));
    EXPECT_TRUE(clone->IsFiltered(&patch)); // the clone kept its own copy (level 30)
    EXPECT_STREQ(clone->GetName(), "Patching");

    filter->SetGroupLevel("A", 3);
    filter->SetGroupLevel("B", 3);
    filter->RemoveGroup(nullptr);
    EXPECT_EQ(filter->GetGroupCount(), 0u);
    EXPECT_EQ(filter->GetDefaultLevel(), 5);
    EXPECT_TRUE(filter->IsFiltered(static_cast<const TraceHelper*>(nullptr)));
    EXPECT_EQ(filter->AsInterface(kIIdLogFilterGroupLevels), filter.get());
    EXPECT_EQ(filter->AsInterface(kIIdLogFormatter), nullptr);
}
