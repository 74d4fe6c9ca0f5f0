/*
 * Drives a Flash host's text focus through calls from its movie and checks that the mode manager's
 * listener list, and with it the routing of typed characters, follows that focus.
 */
#include "ui/flash/host/ModeTextInputListeners.h"

#include "app/script/modes/AppModeManager.h"

#include <gtest/gtest.h>

using namespace FlashKit;

namespace {

TEST(ModeTextInputListenersTest, TypedCharactersReachTheMovieWhileItsTextFieldHasTheFocus)
{
    auto* modes = new AppModeManager; // its listener list only
    cModeTextInputListeners listeners(modes);
    {
        cMovieStore kit;
        cFlashUI ui;
        ASSERT_TRUE(ui.Init(kit, 800, 600));
        ui.SetTextInputListeners(&listeners);
        EXPECT_FALSE(modes->DispatchCharacter(u'a'));
        kit.CallFromMovie("TextInputFocus", {cLoggedValue::Boolean(true)});
        // A repeated focus report must not add a second entry: the count stays 1, and one loss of
        // focus empties the list.
        kit.CallFromMovie("TextInputFocus", {cLoggedValue::Boolean(true)});
        EXPECT_EQ(modes->GetListCount(), 1);
        EXPECT_TRUE(modes->DispatchCharacter(u'b'));
        kit.CallFromMovie("TextInputFocus", {cLoggedValue::Boolean(false)});
        EXPECT_EQ(modes->GetListCount(), 0);
        EXPECT_FALSE(modes->DispatchCharacter(u'c'));
        // Of a, b and c, b alone was dispatched while the focus was held, so the view has one
        // event.
        ASSERT_EQ(kit.View().Events().size(), 1u);
        EXPECT_EQ(kit.View().Events()[0].mType, kEventChar);
        EXPECT_EQ(kit.View().Events()[0].mCharacter, uint32_t(u'b'));
        // A host destroyed with the focus leaves the list.
        kit.CallFromMovie("TextInputFocus", {cLoggedValue::Boolean(true)});
    }
    EXPECT_EQ(modes->GetListCount(), 0);
    modes->Release();
}

} // namespace
