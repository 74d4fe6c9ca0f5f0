/*
 * Tests cWebKitFontServerProxy with no font server behind it: character properties called
 * directly, then text iterators through the IWebFontServer interface. The expected values are
 * exact class numbers and code unit offsets.
 */
#include "web/webkit/WebKitFontServerProxy.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WebKitFontServerProxyTest, CharacterPropertiesInTheEngineRanges)
{
    cWebKitFontServerProxy proxy;
    EXPECT_EQ(proxy.MarkClass(0x0301), 230u);
    EXPECT_EQ(proxy.MarkClass(0x05B0), 10u);
    EXPECT_EQ(proxy.MarkClass(0x3099), 0u); // a mark, but past U+2FFF
    EXPECT_EQ(proxy.MapCharacter(u'['), u']');
    EXPECT_EQ(proxy.MapCharacter(0x00E9), char16_t(0x00E9));
    EXPECT_EQ(proxy.Category(0x0378), 0u);
    EXPECT_EQ(proxy.Category(0x00E9), 6u);
    EXPECT_EQ(proxy.Category(0x20AC), 27u);
    EXPECT_EQ(proxy.DirectionClass(0x05D0), 2u);
    EXPECT_EQ(proxy.DirectionClass(u'!'), 0u); // ON
}

TEST(WebKitFontServerProxyTest, IteratorsThroughTheInterface)
{
    cWebKitFontServerProxy proxy;
    ZoWebKit::IWebFontServer& server = proxy;
    const std::u16string text = u"\u00C7a va? Oui.";
    ZoWebKit::WebTextIterator* lines = server.StartIterator(3, text.data(), uint32_t(text.size()));
    ASSERT_NE(lines, nullptr);
    // The text has 11 code units. A line may wrap after each space, so the stops are 3 and 7, then
    // the end at 11, and past the end the answer is -1.
    EXPECT_EQ(server.IteratorNext(lines), 3);
    EXPECT_EQ(server.IteratorNext(lines), 7);
    EXPECT_TRUE(server.IteratorIsBoundary(lines, 3));
    EXPECT_FALSE(server.IteratorIsBoundary(lines, 4));
    EXPECT_EQ(server.IteratorFollowing(lines, 7), 11);
    EXPECT_EQ(server.IteratorNext(lines), -1);
    EXPECT_EQ(server.StartIterator(0, text.data(), 3), nullptr);
    EXPECT_EQ(server.IteratorNext(nullptr), -1);
    // Position 3 starts "va", whose end is 5.
    EXPECT_EQ(server.WordBoundary(text.data(), uint32_t(text.size()), 3, true), 5);

}

} // namespace
