/*
 * Checks how an animation is chosen for an editor event: choices are property lists that name
 * events, an animation and optional conditions, and a pick goes to one whose conditions hold.
 * Small fakes supply the creature, its parts, the recent animations and a database of keys, so the
 * picker runs without the editor. The fixture switches reactions on in the application's property
 * list and fixes the program's random state before a test. Tests build choices with Choice and
 * Keys, add them to a picker and read the result that a pick fills in.
 */
#include "ui/windows/editor/EditorAnimationPicker.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/assets/RandomHelpers.h"
#include "app/resources/IDatabase.h"
#include "app/resources/ResourceManager.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "editor/parts/IReactionParts.h"
#include "editor/tools/IRecentAnimations.h"
#include "ui/windows/testing/PropertyListFakes.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace OV::Editor;

namespace {

constexpr uint32_t kEvent = 0x0ABC0001u;
constexpr uint32_t kLegGroup = 0x0000A000u;

// Key and flag are fixed on construction; the creature is set afterwards, because parts and
// creature point at each other.
class cPart final : public IReactionPart
{
public:
    cPart(Zo::ResourceKey key, bool flagged) : mKey(key), mFlagged(flagged) {}
    Zo::ResourceKey GetResourceKey() const override { return mKey; }
    bool SelfOrAncestorHasFlags() const override { return mFlagged; }
    IReactionCreature* GetCreature() const override { return mpCreature; }

    Zo::ResourceKey mKey;
    bool mFlagged;
    IReactionCreature* mpCreature = nullptr;
};

class cCreature final : public IReactionCreature
{
public:
    int32_t GetRigblockCount() const override { return int32_t(mParts.size()); }
    IReactionPart* GetRigblock(int32_t index) const override
    {
        return index >= 0 && index < int32_t(mParts.size()) ? mParts[size_t(index)] : nullptr;
    }
    std::vector<IReactionPart*> mParts;
};

class cRecent final : public IRecentAnimations
{
public:
    bool IsRecentAnimation(uint32_t id) const override { return mIds.count(id) != 0; }
    std::set<uint32_t> mIds;
};

// Lists keys only.
class cKeyDatabase final : public IDatabase
{
public:
    // Counts without deleting at zero, because the database lives on the test's stack.
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    void* QueryInterface(uint32_t) override { return nullptr; }
    bool Init() override { return true; }
    bool Shutdown() override { return true; }
    uint32_t GetType() override { return 0x4B455953u; }
    int32_t GetRefCount() override { return mRefs; }
    bool Lock(bool) override { return true; }
    bool Open(int32_t, int32_t, bool) override { return true; }
    bool Close() override { return true; }
    int32_t GetAccessFlags() override { return 1; }
    bool Flush() override { return true; }
    const char16_t* GetPath() override { return u""; }
    bool SetPath(const char16_t*) override { return false; }
    // Ignores the filter and appends the whole list, so leaving out keys of another group falls to
    // the code that asked.
    uint32_t GetKeys(std::vector<Zo::ResourceKey>* keys, IDatabaseKeyFilter*) override
    {
        if (keys)
            keys->insert(keys->end(), mKeys.begin(), mKeys.end());
        return uint32_t(mKeys.size());
    }
    bool OpenRecord(const Zo::ResourceKey&, IDatabaseRecord**, int32_t, int32_t, bool, RecordInfo*) override
    {
        return false;
    }
    int32_t CountOpenRecords(const Zo::ResourceKey&) override { return 0; }
    bool CloseRecord(IDatabaseRecord*) override { return true; }
    bool DeleteRecord(const Zo::ResourceKey&) override { return false; }
    bool SetObserver(bool, IDatabaseObserver*, bool) override { return true; }
    Zo::ICoreAllocator* GetAllocator() override { return nullptr; }

    std::vector<Zo::ResourceKey> mKeys;
    int32_t mRefs = 1;
};

class EditorAnimationPickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppPropertyList().SetBool(cEditorAnimationPicker::kAppReactionsProperty, true);
        // A fixed start makes the random picks repeat from run to run.
        ProgramRandomState() = 20261219u;
    }
    void TearDown() override
    {
        AppPropertyList().SetBool(cEditorAnimationPicker::kAppReactionsProperty, false);
        for (cPropertyList* list : mLists)
            list->Release();
    }

    // Makes a choice for the given events, each stored as a key with only its first field set. The
    // fixture keeps a reference in mLists and drops it in TearDown.
    cPropertyList* Choice(uint32_t animation, std::vector<uint32_t> events = {kEvent})
    {
        auto* list = new cPropertyList;
        list->AddRef();
        mLists.push_back(list);
        std::vector<Zo::ResourceKey> keys;
        for (uint32_t e : events)
            keys.push_back({e, 0, 0});
        cPropertyList::SetArrayKey(list, cEditorAnimationPicker::kPropEvents, uint32_t(keys.size()), keys.data());
        list->SetProperty(cEditorAnimationPicker::kPropAnimation, ZoVariant(animation));
        return list;
    }
    // An empty vector still sets the property, as an array of count 0, so a test can have a
    // condition that is present but empty.
    static void Keys(cPropertyList* list, uint32_t id, std::vector<Zo::ResourceKey> keys)
    {
        cPropertyList::SetArrayKey(list, id, uint32_t(keys.size()), keys.data());
    }

    std::vector<cPropertyList*> mLists;
    cEditorAnimationPicker mPicker;
};

} // namespace

// The code's text is packed with its first character in the lowest byte: 'a' 0x61 and 'b' 0x62
// give 0x6261.
TEST_F(EditorAnimationPickerTest, CodeAndFlagComeWithTheAnimation)
{
    cPropertyList* choice = Choice(0x1111u);
    std::string code = "ab";
    ZoVariant text;
    text.SetString8(&code);
    choice->SetProperty(cEditorAnimationPicker::kPropCode, text);
    choice->SetProperty(cEditorAnimationPicker::kPropFlag, ZoVariant(false));
    mPicker.AddChoice(choice);
    sReactionResult result;
    ASSERT_TRUE(mPicker.PickAnimation({kEvent}, result, nullptr));
    EXPECT_EQ(result.mAnimationId, 0x1111u);
    EXPECT_EQ(result.mCode, 0x00006261u);
    EXPECT_EQ(result.mFlag, 0);

    // An event no choice names.
    result = {};
    EXPECT_FALSE(mPicker.PickAnimation({0x0ABC0002u}, result, nullptr));
    EXPECT_EQ(result.mAnimationId, 0u);
}

// The 99 shows that a refused pick clears the old animation id instead of leaving it. The explicit
// event is refused as well, though it needs no choices.
TEST_F(EditorAnimationPickerTest, ReactionsOffPickNothing)
{
    mPicker.AddChoice(Choice(0x1111u));
    AppPropertyList().SetBool(cEditorAnimationPicker::kAppReactionsProperty, false);
    sReactionResult result;
    result.mAnimationId = 99;
    EXPECT_FALSE(mPicker.PickAnimation({kEvent}, result, nullptr));
    EXPECT_EQ(result.mAnimationId, 0u);
    EXPECT_FALSE(mPicker.PickAnimation({cEditorAnimationPicker::kExplicitEvent, nullptr, nullptr, 5}, result, nullptr));
}

// The explicit event carries its animation in the fourth field and is answered with it directly.
// mFlag starts at 0, so the 1 afterwards must have been written by the pick. With no animation
// given, the pick fails.
TEST_F(EditorAnimationPickerTest, ExplicitEventNeedsNoChoices)
{
    sReactionResult result;
    result.mFlag = 0;
    ASSERT_TRUE(mPicker.PickAnimation({cEditorAnimationPicker::kExplicitEvent, nullptr, nullptr, 0x77u}, result,
                                      nullptr));
    EXPECT_EQ(result.mAnimationId, 0x77u);
    EXPECT_EQ(result.mFlag, 1);
    EXPECT_FALSE(mPicker.PickAnimation({cEditorAnimationPicker::kExplicitEvent}, result, nullptr));
}

// Two separate conditions: required parts are looked for among the creature's flagged parts, while
// event parts are compared with the part named in the event.
TEST_F(EditorAnimationPickerTest, RequiredPartsAmongTheFlaggedParts)
{
    // Empty required array: no creature needed.
    cPropertyList* open = Choice(0x1000u);
    Keys(open, cEditorAnimationPicker::kPropRequiredParts, {});
    mPicker.AddChoice(open);
    sReactionResult result;
    ASSERT_TRUE(mPicker.PickAnimation({kEvent}, result, nullptr));
    EXPECT_EQ(result.mAnimationId, 0x1000u);

    // A wildcard key of the leg group, on a creature reached through the event's part.
    cEditorAnimationPicker legs;
    cPropertyList* needsLeg = Choice(0x2000u);
    // Zero in the instance and type fields matches anything, so this key asks for a part of the
    // leg group.
    Keys(needsLeg, cEditorAnimationPicker::kPropRequiredParts, {{0, 0, kLegGroup}});
    legs.AddChoice(needsLeg);
    cCreature creature;
    cPart unflaggedLeg({0x51u, 0x52u, kLegGroup}, false);
    cPart arm({0x61u, 0x52u, 0x0000B000u}, true);
    unflaggedLeg.mpCreature = arm.mpCreature = &creature;
    // Each part meets half the condition: one is in the leg group but unflagged, the other is
    // flagged but in another group.
    creature.mParts = {&unflaggedLeg, &arm};
    EXPECT_FALSE(legs.PickAnimation({kEvent}, result, nullptr)); // no creature
    EXPECT_FALSE(legs.PickAnimation({kEvent, &arm}, result, nullptr));
    // This leg needs no creature pointer, as the picker finds the creature through the arm in the
    // event and then looks at its parts.
    cPart leg({0x99u, 0x1234u, kLegGroup}, true);
    creature.mParts.push_back(&leg);
    ASSERT_TRUE(legs.PickAnimation({kEvent, &arm}, result, nullptr));
    EXPECT_EQ(result.mAnimationId, 0x2000u);

    // The event's part must match one key of the part array; flags do not matter there.
    cEditorAnimationPicker onLeg;
    cPropertyList* partChoice = Choice(0x3000u);
    // Here the instance counts and the type does not: 0x51 matches the unflagged leg, and the
    // other leg's 0x99 fails.
    Keys(partChoice, cEditorAnimationPicker::kPropEventParts, {{0x51u, 0, kLegGroup}});
    onLeg.AddChoice(partChoice);
    EXPECT_TRUE(onLeg.PickAnimation({kEvent, &unflaggedLeg}, result, nullptr));
    EXPECT_FALSE(onLeg.PickAnimation({kEvent, &leg}, result, nullptr));
    // With no part in the event this condition does not apply, unlike a required part, which fails
    // without a creature.
    EXPECT_TRUE(onLeg.PickAnimation({kEvent}, result, nullptr));
}

TEST_F(EditorAnimationPickerTest, RecentAnimationsAreAvoidedUnlessAllAreRecent)
{
    for (uint32_t animation : {0xA1u, 0xA2u, 0xA3u})
        mPicker.AddChoice(Choice(animation));
    cRecent recent;
    recent.mIds = {0xA1u, 0xA3u};
    sReactionResult result;
    // Two of the three are recent, so each pick must give 0xA2; the repeats would expose a random
    // choice among all three.
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(mPicker.PickAnimation({kEvent}, result, &recent));
        EXPECT_EQ(result.mAnimationId, 0xA2u);
    }
    // With everything recent the avoidance is dropped instead of failing the pick, and the three
    // share evenly: about 1000 of 3000 each, accepted between 750 and 1250.
    recent.mIds = {0xA1u, 0xA2u, 0xA3u};
    std::map<uint32_t, int> picks;
    constexpr int kPicks = 3000;
    for (int i = 0; i < kPicks; ++i) {
        ASSERT_TRUE(mPicker.PickAnimation({kEvent}, result, &recent));
        ++picks[result.mAnimationId];
    }
    ASSERT_EQ(picks.size(), 3u);
    for (const auto& [animation, count] : picks) {
        EXPECT_GT(count, kPicks / 4) << animation;
        EXPECT_LT(count, kPicks * 5 / 12) << animation;
    }
}

TEST_F(EditorAnimationPickerTest, LoadsTheChoicesOfTheGroup)
{
    UIWindowsTesting::cPropertyListStore properties;
    cPropertyList& reaction = properties.List(0x10u, cEditorAnimationPicker::kChoiceGroup);
    cPropertyList::SetArrayKey(&reaction, cEditorAnimationPicker::kPropEvents, 1,
                               std::vector<Zo::ResourceKey>{{kEvent, 0, 0}}.data());
    reaction.SetProperty(cEditorAnimationPicker::kPropAnimation, ZoVariant(0xBEEFu));
    properties.List(0x11u, 0x12345u); // another group
    cKeyDatabase database;
    // One key is right, one is in another group though its list exists, and one has the right
    // group but no list, so a single choice must remain.
    database.mKeys = {{0x10u, cEditorAnimationPicker::kChoiceType, cEditorAnimationPicker::kChoiceGroup},
                      {0x11u, cEditorAnimationPicker::kChoiceType, 0x12345u},
                      {0x12u, cEditorAnimationPicker::kChoiceType, cEditorAnimationPicker::kChoiceGroup}};
    ResourceManager resources;
    ASSERT_TRUE(resources.RegisterDatabase(true, &database, 0));
    mPicker.LoadChoices(&resources, &properties);
    // Unregistered before the pick, which shows that choices already loaded do not need the
    // database.
    resources.RegisterDatabase(false, &database, 0);
    EXPECT_EQ(mPicker.GetChoiceCount(), 1u); // 0x12 has no list
    sReactionResult result;
    ASSERT_TRUE(mPicker.PickAnimation({kEvent}, result, nullptr));
    EXPECT_EQ(result.mAnimationId, 0xBEEFu);
}
