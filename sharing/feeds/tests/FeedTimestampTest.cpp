// Feed times into UTC. Expected second counts from Python:
//   calendar.timegm(datetime.fromisoformat(s).utctimetuple()) + 62135683200
// (the calendar's value of 1970-01-01).

#include "sharing/feeds/FeedTimestamp.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

namespace {


TEST(FeedTimestamp, ZonesGiveUtc)
{
    struct Case
    {
        const char16_t* mText;
        int64_t mSeconds;
    };
    const Case cases[] = {
        {u"2008-06-17T21:05:33Z", 63349419933},
        {u"2008-06-17T14:05:33-07:00", 63349419933},
        {u"2008-06-17T14:05:33-0700", 63349419933},
        {u"2008-06-17T23:30:00+01:30", 63349423200},
        {u"2008-06-17t21:05:33.250z", 63349419933}, // lower-case letters, fraction ignored
        {u"2008-12-31T23:30:00-01:00", 63366453000}, // runs into the next year
        {u"2008-06-17T10:00:00", 63349380000},       // no zone: UTC
    };
    for (const Case& c : cases) {
        DateTime out;
        EXPECT_TRUE(ParseFeedTimestamp(c.mText, out));
        EXPECT_EQ(out.GetSeconds(), c.mSeconds);
    }
}

TEST(FeedTimestamp, IncompleteTextsGiveTheCurrentTime)
{
    Zo::Time::cManualClock clock(0, 1'213'736'733'000'000); // 2008-06-17T21:05:33Z
    Zo::Time::cScopedClock scoped(clock);
    const char16_t* texts[] = {u"2008-06-17", u"2008-06-17T21", u"June 17", u"", nullptr};
    for (const char16_t* text : texts) {
        DateTime out(5);
        EXPECT_FALSE(ParseFeedTimestamp(text, out));
        EXPECT_EQ(out.GetSeconds(), 63349419933);
    }
    // A sign with no offset behind it keeps the time unadjusted.
    DateTime out;
    EXPECT_FALSE(ParseFeedTimestamp(u"2008-06-17T10:00:00+hh", out));
    EXPECT_EQ(out.GetSeconds(), 63349380000);
}

} // namespace
