/*
 * Checks the registry that maps message names to ids, and the call object that carries arguments
 * one way and a reply the other. Names match whole and without regard to case, and id 0 means not
 * found.
 */
#include "app/kernel/NamedMessages.h"

#include <gtest/gtest.h>

TEST(NamedMessages, RegisterFindUnregister)
{
    // The registry outlives a single test, so counts are compared with this starting value.
    const size_t before = GetNamedMessageCount();
    EXPECT_TRUE(RegisterNamedMessage(kNamedMessageButtonClick, 1));
    EXPECT_EQ(FindNamedMessage(u"ButtonClick"), 0x2703C9Bu);
    EXPECT_EQ(FindNamedMessage(u"BUTTONCLICK"), 0x2703C9Bu);
    EXPECT_EQ(FindNamedMessage(u"ButtonClicks"), 0u);
    EXPECT_EQ(FindNamedMessage(nullptr), 0u);
    // The same name again for the same id is fine, for another id it is refused.
    EXPECT_TRUE(RegisterNamedMessage(kNamedMessageButtonClick, 1));
    EXPECT_FALSE(RegisterNamedMessage({0x1234, u"buttonclick"}, 1));
    EXPECT_FALSE(RegisterNamedMessage({0x1234, u""}, 1));
    EXPECT_FALSE(RegisterNamedMessage({0x1234, nullptr}, 1));
    EXPECT_EQ(GetNamedMessageCount(), before + 1);
    // Removal needs the matching id as well as the name.
    EXPECT_FALSE(UnregisterNamedMessage({0x1234, u"ButtonClick"}, 1));
    EXPECT_TRUE(UnregisterNamedMessage(kNamedMessageButtonClick, 1));
    EXPECT_FALSE(UnregisterNamedMessage(kNamedMessageButtonClick, 1));
    EXPECT_EQ(FindNamedMessage(u"ButtonClick"), 0u);
}

TEST(NamedMessages, CallCarriesArgumentsAndReply)
{
    cNamedMessageCall call({"0x10"});
    // -1 marks a call nobody answered, which keeps a reply of 0 distinct.
    EXPECT_EQ(call.GetReply(), -1);
    call.SetReply(0);
    EXPECT_EQ(call.GetReply(), 0);
    EXPECT_EQ(call.GetArguments(), (std::vector<std::string>{"0x10"}));
}
