// The game editor's creature data and loot item data, read from records the asset catalog
// loads from its XML files, and what the parts palette then offers.

#include "editor/mode/game/GameCreatureDataReader.h"

#include "editor/mode/game/EditorThumbnailJob.h"
#include "editor/mode/game/LootRecords.h"

#include "data/descriptors/IAssetIdLookup.h"
#include "data/descriptors/LootPartHooks.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/tests/AssetTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Names the one creature a restricted part may be made for.
class cHeroIds final : public OV::IAssetIdLookup
{
public:
    bool ResolveAssetId(const char* fullName, uint32_t* id) override
    {
        if (std::strcmp(fullName, "Hero.Noun") != 0)
            return false;
        *id = 0x4E4E;
        return true;
    }
};

struct GameCreatureDataReaderTest : ::testing::Test
{
    void SetUp() override
    {
        mPrevious = OV::SetLootAssetIdLookup(&mIds);
        mRoot.WriteXml("Hero.Noun.xml", "<Noun><assetId>4660</assetId>"
                                        "<playerClassData>Hero.PlayerClass</playerClassData>"
                                        "<creatureThumbnailData><fovY>45</fovY><cameraScale>2</cameraScale>"
                                        "<cameraRotation_1>0 0 1</cameraRotation_1><poseAnimID>7</poseAnimID>"
                                        "</creatureThumbnailData></Noun>");
        mRoot.WriteXml("Hero.PlayerClass.xml",
                       "<PlayerClass><creatureType>life</creatureType><creatureClass>Tempest</creatureClass>"
                       "<originalHandBlock>0x40600000!0x00000011</originalHandBlock>"
                       "<originalFootBlock>0x40600000!0x00000012</originalFootBlock>"
                       "<originalWeaponBlock>0x40600000!0x00000013</originalWeaponBlock>"
                       "<editableCharacterPart><key>0x40600000!0x00000021</key></editableCharacterPart>"
                       "<editableCharacterPart><key>0x40600000!0x00000022</key></editableCharacterPart>"
                       "</PlayerClass>");
        mRoot.WriteXml("Rock.Noun.xml", "<Noun><isFixed>true</isFixed></Noun>");
        mRoot.WriteXml("Claw.LootRigblock.xml",
                       "<LootRigblock><classTypes><name>tempest</name></classTypes>"
                       "<classTypes><name>sentinel</name></classTypes>"
                       "<scienceTypes><name>bio</name></scienceTypes></LootRigblock>");
        mRoot.WriteXml("Fang.LootRigblock.xml",
                       "<LootRigblock><classTypes><name>tempest</name></classTypes>"
                       "<scienceTypes><name>bio</name></scienceTypes>"
                       "<playerCharacters><name>Hero.Noun</name></playerCharacters></LootRigblock>");
        OV::testing::StartCatalog(mRoot, true, true);
    }
    void TearDown() override
    {
        OV::AssetCatalog::Shutdown();
        OV::SetLootAssetIdLookup(mPrevious);
    }
    static OV::cAsset* Find(const char* name) { return OV::AssetCatalog::FindAssetByName(name); }

    OV::testing::ScratchRoot mRoot;
    cHeroIds mIds;
    OV::IAssetIdLookup* mPrevious = nullptr;
};

TEST_F(GameCreatureDataReaderTest, TheCreatureDataComesFromTheNounsClassRecord)
{
    OV::cAsset* hero = Find("Hero.Noun");
    ASSERT_NE(hero, nullptr);
    cEditorCreatureData data;
    ASSERT_TRUE(ReadGameCreatureData(hero, data));
    EXPECT_EQ(data.mKind, 2);  // life, the third science type
    EXPECT_EQ(data.mClass, 2); // Tempest
    EXPECT_EQ(data.mAssetId, hero->mId);
    EXPECT_EQ(data.mGrasperKey, (Zo::ResourceKey{0x11u, 0u, 0x40600000u}));
    EXPECT_EQ(data.mFootKey, (Zo::ResourceKey{0x12u, 0u, 0x40600000u}));
    EXPECT_EQ(data.mWeaponKey, (Zo::ResourceKey{0x13u, 0u, 0x40600000u}));
    ASSERT_EQ(data.mEditableParts.size(), 2u);
    EXPECT_EQ(data.mEditableParts[1], (Zo::ResourceKey{0x22u, 0u, 0x40600000u}));

    // A noun without a class record, and no asset, give no creature data.
    ASSERT_NE(Find("Rock.Noun"), nullptr);
    EXPECT_FALSE(ReadGameCreatureData(Find("Rock.Noun"), data));
    EXPECT_FALSE(ReadGameCreatureData(nullptr, data));
}

TEST_F(GameCreatureDataReaderTest, ThePartsPaletteOffersTheItemsTheCreatureMayWear)
{
    cEditorCreatureData creature;
    ASSERT_TRUE(ReadGameCreatureData(Find("Hero.Noun"), creature));
    cLootItemAssetData claw;
    ASSERT_TRUE(ReadGameItemAssetData(Find("Claw.LootRigblock"), claw));
    EXPECT_EQ(claw.mAllowedClasses, 0b101u); // sentinel and tempest
    EXPECT_EQ(claw.mAllowedKinds, 0b100u);   // bio
    EXPECT_EQ(claw.mbRestricted, 0);
    cLootItemAssetData fang;
    ASSERT_TRUE(ReadGameItemAssetData(Find("Fang.LootRigblock"), fang));
    EXPECT_EQ(fang.mbRestricted, 1);
    EXPECT_EQ(fang.mAllowedCreatures[0], 0x4E4Eu);
    EXPECT_FALSE(ReadGameItemAssetData(Find("Hero.Noun"), fang));
    EXPECT_FALSE(ReadGameItemAssetData(nullptr, fang));

    // A free part of the player's, for the hero (asset 0x4E4E) and for another creature.
    cLootItem item;
    item.mOwnerId = 1;
    item.mpAsset = Find("Claw.LootRigblock");
    EXPECT_TRUE(IsPaletteItemOffered(item, false, 1, 77, &claw, creature.mClass, creature.mKind, 0x4E4E));
    EXPECT_TRUE(IsPaletteItemOffered(item, false, 1, 77, &fang, creature.mClass, creature.mKind, 0x4E4E));
    EXPECT_FALSE(IsPaletteItemOffered(item, false, 1, 77, &fang, creature.mClass, creature.mKind, 0x5555));
    // A ravager of the same science may not wear either.
    EXPECT_FALSE(IsPaletteItemOffered(item, false, 1, 77, &claw, 1, creature.mKind, 0x4E4E));
}

TEST_F(GameCreatureDataReaderTest, TheSharedAssetIdComesFromTheNoun)
{
    EXPECT_EQ(ReadGameCreatureSharedAssetId(Find("Hero.Noun")), 4660u);
    EXPECT_EQ(ReadGameCreatureSharedAssetId(Find("Rock.Noun")), 0u);
    EXPECT_EQ(ReadGameCreatureSharedAssetId(Find("Claw.LootRigblock")), 0u); // not a noun
    EXPECT_EQ(ReadGameCreatureSharedAssetId(nullptr), 0u);
}

TEST_F(GameCreatureDataReaderTest, TheThumbnailCameraIsTheNounsCaptureParametersWordForWord)
{
    sThumbnailCamera camera;
    ASSERT_TRUE(ReadGameCreatureThumbnailCamera(Find("Hero.Noun"), camera));
    // Given: field of view 45, scale 2, the second rotation row (0, 0, 1), the pose animation
    // 7 (the last of the eleven further words); the rest are the record's defaults.
    EXPECT_EQ(camera.mFieldOfView, 45.0f);
    EXPECT_EQ(camera.mNear, 5.0f);
    EXPECT_EQ(camera.mFar, 200.0f);
    EXPECT_EQ(camera.mPosition[0], -10.0f);
    EXPECT_EQ(camera.mPosition[1], 0.0f);
    EXPECT_EQ(camera.mScale, 2.0f);
    const float rotation[9] = {1, 0, 0, 0, 0, 1, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(camera.mRotation[i], rotation[i]) << i;
    EXPECT_EQ(camera.mExtra[10], 7u);
    // A noun without the parameters, or no noun at all, has no thumbnail camera.
    EXPECT_FALSE(ReadGameCreatureThumbnailCamera(Find("Rock.Noun"), camera));
    EXPECT_FALSE(ReadGameCreatureThumbnailCamera(Find("Claw.LootRigblock"), camera));
    EXPECT_FALSE(ReadGameCreatureThumbnailCamera(nullptr, camera));
}

} // namespace
