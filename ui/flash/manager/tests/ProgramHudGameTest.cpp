#include "ui/flash/manager/ProgramHudGame.h"

#include "data/descriptors/level/DefinitionRecords.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "simulator/globaldata/TarnGlobalData.h"

#include <gtest/gtest.h>

#include <cstring>

#include <vector>

namespace {

// Without a game client the HUD sees no player, no creature and no abilities.
TEST(ProgramHudGame, WithoutAGameClientEveryAnswerIsNone)
{
    cProgramHudGame game;
    EXPECT_FALSE(game.HasLocalPlayer());
    EXPECT_FALSE(game.HasCreature());
    EXPECT_EQ(game.GetActiveDeckIndex(), -1);
    EXPECT_EQ(game.GetDeckCount(), 0);
    EXPECT_EQ(game.GetCreatureHandle(), 0u);
    EXPECT_FALSE(game.CanAct());
    EXPECT_FALSE(game.CanSwap());
    double h = 1, mh = 1, m = 1, mm = 1;
    game.GetCreatureVitals(h, mh, m, mm);
    EXPECT_EQ(h + mh + m + mm, 0.0);
    cHudAbility ability;
    EXPECT_FALSE(game.GetAbility(0, ability));
    std::vector<cHudModifier> modifiers;
    EXPECT_FALSE(game.GetModifiers(modifiers));
    EXPECT_EQ(game.GetSimTimeMs(), 0.0);
}

// The icon's key text: the icons' group, the icon id as the instance, then the texture type
// (its number when no name is registered for it).
TEST(ProgramHudGame, TheIconKeyTextNamesGroupInstanceAndType)
{
    cProgramHudGame game;
    EXPECT_EQ(game.GetIconKeyText(0x1234), "0x099dfb95!0x00001234.0x2f7d0004");
}

// The slot's text identifier is the name the ability was registered by, which is what the
// game looks abilities up by, not its script table's name.
TEST(ProgramHudGame, AnAbilitysTextIdentifierIsItsRegisteredName)
{
    OV::TarnGlobalData::Clear();
    OV::ability* record = OV::TarnGlobalData::GetOrCreateAbility(0x5150u);
    ASSERT_NE(record, nullptr);
    OV::SetCompactText(record->mNameText, "Bolt");
    std::strcpy(record->mNamespace, "nLightningBolt");
    record->mIcon = 77;

    cProgramHudGame game;
    cHudAbility ability;
    ASSERT_TRUE(game.GetAbility(0x5150u, ability));
    EXPECT_EQ(ability.mTextId, "Bolt");
    EXPECT_EQ(ability.mIconId, 77u);
    EXPECT_FALSE(game.GetAbility(0x5151u, ability));
    OV::TarnGlobalData::Clear();
}

} // namespace
