/*
 * Sends one character event through a cModeInputBridge and checks that it counts as handled only
 * once listeners are registered with the mode manager, and that both listeners then receive it.
 */
#include "app/shell/ModeInputBridge.h"

#include "app/script/modes/AppModeManager.h"
#include "app/shell/window/CanvasMessage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct cCharacters : ICharacterInput
{
    std::vector<uint32_t> mSeen;
    bool OnChar(uint32_t character) override
    {
        mSeen.push_back(character);
        // Claiming the character must not stop delivery: first returns true here and second still
        // has to see 0xE9.
        return true;
    }
};

TEST(ModeInputBridgeTest, CharactersGoToEveryTextInputListener)
{
    auto* manager = new AppModeManager; // not initialised: its listener list is enough
    AppModeManager& modes = *manager;
    cModeInputBridge bridge(&modes);
    CanvasInputEvent character;
    character.kind = CanvasInputEvent::kKindCharacter;
    character.character = {u'\u00e9', 0, 1};
    CanvasMessage message(kCanvasMsgInput, nullptr, &character);
    EXPECT_FALSE(bridge.HandleMessage(kCanvasMsgInput, &message));
    cCharacters first, second;
    modes.AddListEntry(&first);
    modes.AddListEntry(&second);
    EXPECT_TRUE(bridge.HandleMessage(kCanvasMsgInput, &message));
    EXPECT_EQ(first.mSeen, std::vector<uint32_t>{0xE9});
    EXPECT_EQ(second.mSeen, std::vector<uint32_t>{0xE9});
    // Both listeners are locals, so they leave the manager's list before it is released.
    modes.RemoveListEntry(&first);
    modes.RemoveListEntry(&second);
    manager->Release();
}

} // namespace
