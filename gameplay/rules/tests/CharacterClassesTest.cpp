/*
 * Checks which class and attribute record an object uses, and how class tags and character kinds
 * turn into text and assets. The fixture builds a noun that refers to a player class and an NPC
 * class, each referring to its own attributes. Tests spawn an object from such a noun, flip
 * mbPlayerControlled and ask again, so the lookups have to follow the flag at the time of the
 * call. Tag formatting gets its text through a callback, which lets the test record the table and
 * id of each request.
 */
#include "gameplay/rules/CharacterClasses.h"
#include "gameplay/rules/tests/RulesFixture.h"

#include "data/descriptors/tables/ClassRecords.h"

using namespace Gameplay;

namespace {

// The pointers below are null until Hero() is called; it fills them all, and the tests then
// compare lookups against them.
class CharacterClassesTest : public RulesFixture
{
protected:
    // A noun with a player class and an NPC class, each with its own attribute record.
    OV::cAsset* Hero()
    {
        OV::Noun* noun = nullptr;
        OV::cAsset* asset = MakeNoun("Hero.Noun", &noun);
        mPlayerAttributes = MakeAsset<OV::ClassAttributes>("HeroPlayer.ClassAttributes");
        mNpcAttributes = MakeAsset<OV::ClassAttributes>("HeroNpc.ClassAttributes");
        mPlayerClassAsset = MakeAsset("Hero.PlayerClass", &mPlayerClass);
        mNpcClassAsset = MakeAsset("Hero.NonPlayerClass", &mNpcClass);
        // References hold catalog slots and not asset pointers. The chain is noun to class to
        // attributes, and a lookup needs both links.
        mPlayerClass->mpClassAttributes.SetOffset(OV::AssetCatalog::SlotOf(mPlayerAttributes));
        mNpcClass->mpClassAttributes.SetOffset(OV::AssetCatalog::SlotOf(mNpcAttributes));
        noun->mPlayerClassData.SetOffset(OV::AssetCatalog::SlotOf(mPlayerClassAsset));
        noun->mNpcClassData.SetOffset(OV::AssetCatalog::SlotOf(mNpcClassAsset));
        return asset;
    }

    OV::PlayerClass* mPlayerClass = nullptr;
    OV::NonPlayerClass* mNpcClass = nullptr;
    OV::cAsset* mPlayerClassAsset = nullptr;
    OV::cAsset* mNpcClassAsset = nullptr;
    OV::cAsset* mPlayerAttributes = nullptr;
    OV::cAsset* mNpcAttributes = nullptr;
};

} // namespace

// The class is chosen at each call, so setting the flag on a live object switches its class and
// attributes together. A null object and one spawned without a class both give a null asset.
TEST_F(CharacterClassesTest, ThePlayerClassAppliesWhilePlayerControlled)
{
    cGameObject* object = Spawn(Hero());
    EXPECT_EQ(GetObjectClass(object).mAsset, mNpcClassAsset);
    EXPECT_EQ(GetObjectClassAttributes(*object), mNpcAttributes);
    object->mbPlayerControlled = true;
    EXPECT_EQ(GetObjectClass(object).mAsset, mPlayerClassAsset);
    EXPECT_TRUE(GetObjectClass(object).mPlayer);
    EXPECT_EQ(GetObjectClassAttributes(*object), mPlayerAttributes);
    EXPECT_EQ(GetObjectClass(nullptr).mAsset, nullptr);
    EXPECT_EQ(GetObjectClass(Spawn()).mAsset, nullptr);
}

TEST_F(CharacterClassesTest, APlayerControlledObjectWithoutAPlayerClassFallsBackToItsNpcClass)
{
    OV::Noun* noun = nullptr;
    OV::cAsset* asset = MakeNoun("Grunt.Noun", &noun);
    OV::NonPlayerClass* npc = nullptr;
    OV::cAsset* npcAsset = MakeAsset("Grunt.NonPlayerClass", &npc);
    noun->mNpcClassData.SetOffset(OV::AssetCatalog::SlotOf(npcAsset));
    cGameObject* object = Spawn(asset);
    object->mbPlayerControlled = true;
    EXPECT_EQ(GetObjectClass(object).mAsset, npcAsset);
    // mPlayer tells which kind of class was found, not who controls the object, so it is false
    // here although the flag is set.
    EXPECT_FALSE(GetObjectClass(object).mPlayer);
}

TEST_F(CharacterClassesTest, ThreeDescriptionTagsAreJoinedByCommas)
{
    OV::cAsset* hero = Hero();
    // No player class on the noun's NPC side matters here: the tags are the player class's.
    int32_t* tags = ArenaRecord<int32_t[3]>()[0];
    tags[0] = 1;
    tags[1] = 2;
    tags[2] = 3;
    mPlayerClass->mDescriptionTag.Set(tags);
    mPlayerClass->mDescriptionTagCount = 3;
    std::vector<std::pair<uint32_t, uint32_t>> asked;
    // Stands in for the text tables: it notes each request and turns the id into a letter. Tag 1
    // asks for the first id and gives A; tag 3 asks for the id two further on and gives C.
    const auto lookUp = [&](uint32_t table, uint32_t id) {
        asked.emplace_back(table, id);
        return std::u16string(1, char16_t(u'A' + (id - 0x0aca85f1u)));
    };
    std::u16string text;
    FormatClassDescriptionTags(hero->mId, text, lookUp);
    EXPECT_EQ(text, u"A, B, C");
    // Counted before the second call, which adds three more requests to the same list.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0], std::make_pair(0xae63d045u, 0x0aca85f1u));
    // The tags are appended to what the string already holds, with a comma between, and the
    // caller's text is kept.
    std::u16string more = u"Brute";
    FormatClassDescriptionTags(hero->mId, more, lookUp);
    EXPECT_EQ(more, u"Brute, A, B, C");
    std::u16string none;
    FormatClassDescriptionTags(0x1234u, none, lookUp);
    EXPECT_TRUE(none.empty());
}

// Kinds count from 0, with 4 the highest one checked here to have an asset; 5 gives null.
TEST_F(CharacterClassesTest, CharacterTypeAssetsByKind)
{
    EXPECT_EQ(GetCharacterTypeAsset(5), nullptr);
    OV::cAsset* life = GetCharacterTypeAsset(2);
    ASSERT_NE(life, nullptr);
    EXPECT_STREQ(life->mName.c_str(), "Life.CharacterType");
    EXPECT_STREQ(GetCharacterTypeAsset(0)->mName.c_str(), "Technology.CharacterType");
    EXPECT_STREQ(GetCharacterTypeAsset(4)->mName.c_str(), "Supernatural.CharacterType");
}
