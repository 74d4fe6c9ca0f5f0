/*
 * Checks how descriptions of text effects become ids, both in cWebKitTextEffects and through the
 * font server proxy. A new description takes the next id and passes it with its program to an add
 * callback; a repeated one gets its earlier id back. Destroying the object removes its effects
 * through a second callback. The id counter belongs to the process, so an exact first id can be
 * tested only in a fresh one.
 */
#include "web/webkit/WebKitTextEffects.h"

#include "web/webkit/WebKitFontServerProxy.h"
#include "web/webkit/tests/support/FakeTextEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(WebKitTextEffectsTest, SpreadOfLargeSteps)
{
    // From 15 up, the cases lie on straight lines: step 20 gives a = 5.0 + 5 * 0.1 = 5.5 and b =
    // 0.99 + 5 * 0.004 = 1.01. The steps 2 and -3 do not follow them.
    struct Case
    {
        int32_t step;
        float a, b;
        uint32_t c;
    } cases[] = {{15, 5.0f, 0.99f, 3}, {21, 5.6f, 1.014f, 4}, {20, 5.5f, 1.01f, 3}, {-3, 0.3f, 1.1f, 1},
                 {2, 0.53f, 1.0f, 2}};
    for (const Case& c : cases)
    {
        const WebTextSpread spread = WebTextSpreadFor(c.step);
        EXPECT_FLOAT_EQ(spread.a, c.a) << c.step;
        EXPECT_FLOAT_EQ(spread.b, c.b) << c.step;
        EXPECT_EQ(spread.c, c.c) << c.step;
    }
}

TEST(WebKitTextEffectsTest, OneDescriptionOneIdAndOneRegistration)
{
    // Both lists outlive the inner block, since the removals are recorded when the effects object
    // is destroyed at its end.
    std::vector<uint32_t> registered;
    std::vector<uint32_t> removed;
    uint32_t first = 0, again = 0, other = 0;
    {
        cWebKitTextEffects effects([&](uint32_t id, const std::vector<uint32_t>& program) {
            registered.push_back(id);
            EXPECT_EQ(program.size(), 22u);
            return true;
        }, [&](uint32_t id) { removed.push_back(id); });
        const WebTextEffect shadow{1, 2, 15, 0xFF000000u, 0xFFFFFFFFu};
        first = effects.EffectId(shadow);
        again = effects.EffectId(shadow);
        other = effects.EffectId({1, 2, 21, 0xFF000000u, 0xFFFFFFFFu});
    }
    // Ids count process-wide (from 0x76543211: the test below); other tests may have taken some.
    EXPECT_GE(first, 0x76543211u);
    EXPECT_EQ(again, first);
    // Consecutive ids show that the repeated request used none up.
    EXPECT_EQ(other, first + 1);
    EXPECT_EQ(registered, (std::vector<uint32_t>{first, other}));
    EXPECT_EQ(removed.size(), 2u);
}

// The ids are the process's: a fresh one (the test binary run again for this test alone) gives
// 0x76543211 first.
TEST(WebKitTextEffectsTest, TheFirstIdOfAProcessIs0x76543211)
{
    // This style runs the binary anew for the child, whereas a plain fork would inherit the
    // counter as earlier tests left it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            cWebKitTextEffects effects([](uint32_t, const std::vector<uint32_t>&) { return true; }, [](uint32_t) {});
            std::_Exit(effects.EffectId({1, 2, 15, 0xFF000000u, 0xFFFFFFFFu}) == 0x76543211u ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(WebKitTextEffectsTest, TheEnginesFontServerGivesIdsTheSameWay)
{
    WebTextTest::Log log;
    WebTextTest::FakeFontServer fonts(log);
    uint32_t id = 0;
    {
        cWebKitFontServerProxy proxy(&fonts);
        ZoWebKit::IWebFontServer& server = proxy;
        const ZoWebKit::WebTextEffectDescription glow{0, 0, 15, 0xFF00FF00u, 0xFFFFFFFFu};
        id = server.EffectId(glow);
        EXPECT_GT(id, 0x76543211u);
        EXPECT_EQ(server.EffectId(glow), id);
        ASSERT_EQ(fonts.mEffects.count(id), 1u);
        EXPECT_EQ(fonts.mEffects[id].size(), 22u);
    }
    // The proxy's end takes its effects back from the server.
    EXPECT_TRUE(fonts.mEffects.empty());
    // One add and one remove in the log: the repeated request never reached the server.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"AddEffect(" + std::to_string(id) + ",22)",
                                                   "RemoveEffect(" + std::to_string(id) + ")"}));
}

} // namespace
