/*
 * Checks script parsing, priorities, error reports and the binary cache of animation lists. Most
 * tests put list texts into a test database, have the creature animation manager load them and
 * inspect the resulting table; the last two hand cache bytes straight to ReadAnimListCache. The
 * fixture creates the manager on first use and shuts it down before the base fixture's teardown.
 * The report hook is global, so tests that look at reports capture them with an object that
 * unhooks itself.
 */
#include "animation/runtime/lists/AnimList.h"
#include "animation/runtime/manager/CreatureAnimManager.h"

#include "animation/runtime/tests/support/AnimTestDatabase.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include <string>
#include <vector>

// FNV-1 ids worked out with a few lines of Python over the lower-cased names:
// "wolf_run" 0x8E6EB74F, "walk_a" 0x568ED2FE.

namespace {

using namespace AnimTest;

constexpr uint32_t kListType = 0x4AEB6BC6u;

Zo::ResourceKey ListKey(uint32_t instance)
{
    return {instance, kListType, 0};
}

// Collects the list loader's reports.
class ReportCapture
{
public:
    ReportCapture() { SetAnimListReportHook(&Collect, this); }
    // The hook holds this object's address, so it has to be cleared before the object goes. It
    // becomes null, not an earlier hook, so captures do not nest.
    ~ReportCapture() { SetAnimListReportHook(nullptr, nullptr); }
    std::vector<std::string> texts;

private:
    // Static, because the hook is a plain function pointer; the object comes back through context.
    // The text is copied into a string, as the reporter's buffer may be gone after the call.
    static void Collect(const char* text, const char* caption, void* context)
    {
        EXPECT_STREQ(caption, "AnimList parsing error!");
        static_cast<ReportCapture*>(context)->texts.push_back(text);
    }
};

class AnimListTest : public ServicesFixture
{
protected:
    void TearDown() override
    {
        if (mManager)
        {
            mManager->Shutdown();
            mManager->Release();
        }
        ServicesFixture::TearDown();
    }
    cCreatureAnimManager& Manager()
    {
        if (!mManager)
        {
            mManager = CreateCreatureAnimManager();
            mManager->AddRef();
        }
        return *mManager;
    }
    // Loads the lists given as texts, file i under instance i + 1.
    const AnimListTable& Load(const std::vector<std::string>& files)
    {
        for (size_t i = 0; i < files.size(); ++i)
            mDatabase.PutText(ListKey(uint32_t(i + 1)), files[i]);
        // Forced, since an unforced call does not read the lists again and a second Load in one
        // test would have no effect.
        Manager().LoadAnimLists(true);
        // Static, so that the returned reference stays valid after the call.
        static const AnimListTable kEmpty;
        const AnimListTable* table = Manager().GetAnimListTable();
        return table ? *table : kEmpty;
    }

    cCreatureAnimManager* mManager = nullptr;
};

TEST_F(AnimListTest, TheCurrentFormWithChoicesMasksAndOptions)
{
    const AnimListTable& table = Load({R"(
anim2 0x100 "Wolf run"
  endMode 1
  idle true
  blendInTime 0.25
  allowLocomotion 1
  randomizeChoicePerLoop 1
  disableToolOverlay 1 3
  matchVariantForTool -1 2
  choice -probability 1
    animation "Creatures/Wolf/Wolf_Run"
  end
  choice -probability 1
    animation walk -instanceId 0x1234 -durationScale 2 -duration 1.5
    animation trot -instanceId 7
  end
  choice -probability 2
    animation lope -instanceId 8
  end
end
)"});
    ASSERT_EQ(table.size(), 1u);
    const AnimListEntry& entry = table.at(0x100);
    EXPECT_EQ(entry.name, u"Wolf run");
    EXPECT_EQ(entry.endMode, 1u);
    EXPECT_EQ(entry.idle, 1);
    EXPECT_EQ(entry.blendInTime, 0.25f);
    EXPECT_EQ(entry.allowLocomotion, 1);
    EXPECT_EQ(entry.randomizeChoicePerLoop, 1);
    // Bits 1 and 3 give 2 + 8 = 0xA. For the other mask, -1 fills the word and the 2 after it is
    // not read.
    EXPECT_EQ(entry.disableToolOverlayMask, 0x0000000Au);
    EXPECT_EQ(entry.matchVariantForToolMask, 0xFFFFFFFFu);
    ASSERT_EQ(entry.mChoices.size(), 3u);
    // Weights 1, 1 and 2 are scaled by 1/4 and summed to 0.25, 0.5 and 1. The last is assigned
    // rather than computed, so it can be compared exactly.
    EXPECT_FLOAT_EQ(entry.mChoices[0].probability, 0.25f);
    EXPECT_FLOAT_EQ(entry.mChoices[1].probability, 0.5f);
    EXPECT_EQ(entry.mChoices[2].probability, 1.0f);
    const AnimListAnimation& run = entry.mChoices[0].animations.at(0);
    EXPECT_EQ(run.id, 0x8E6EB74Fu); // the file-name part, lower-cased
    EXPECT_EQ(run.name, u"Creatures/Wolf/Wolf_Run");
    EXPECT_EQ(run.durationScale, 1.0f);
    EXPECT_EQ(run.duration, -1.0f);
    const AnimListAnimation& walk = entry.mChoices[1].animations.at(0);
    EXPECT_EQ(walk.id, 0x1234u);
    EXPECT_EQ(walk.durationScale, 2.0f);
    EXPECT_EQ(walk.duration, 1.5f);
    EXPECT_EQ(entry.mChoices[1].animations.at(1).id, 7u);
}

TEST_F(AnimListTest, ZeroWeightsLeaveTheLastChoiceCertain)
{
    const AnimListTable& table = Load({R"(
anim2 5 zero
  endMode 0
  choice -probability 0
    animation a -instanceId 1
  end
  choice -probability 0
    animation b -instanceId 2
  end
  choice -probability 0
    animation c -instanceId 3
  end
end
)"});
    const AnimListEntry& entry = table.at(5);
    ASSERT_EQ(entry.mChoices.size(), 3u);
    // The weights add up to 0, so they are scaled by 1 and the sums stay at 0 until the last is
    // set to 1.
    EXPECT_EQ(entry.mChoices[0].probability, 0.0f);
    EXPECT_EQ(entry.mChoices[1].probability, 0.0f);
    EXPECT_EQ(entry.mChoices[2].probability, 1.0f);
}

TEST_F(AnimListTest, MaskArgumentsOf32AndMoreSetNothing)
{
    const AnimListTable& table = Load({R"(
anim2 6 masks
  endMode 2
  disableToolOverlay 31 32 40
  matchVariantForTool 0
  choice
    animation a -instanceId 1
  end
end
)"});
    // 31 is the top bit; 32 and 40 are skipped, since shifting a 32-bit word that far is
    // undefined. An argument of 0 names bit 0, so the other mask is 1, not empty.
    EXPECT_EQ(table.at(6).disableToolOverlayMask, 0x80000000u);
    EXPECT_EQ(table.at(6).matchVariantForToolMask, 1u);
}

TEST_F(AnimListTest, TheOldFormTakesItsNameAndIdFromTheFirstAnimation)
{
    const AnimListTable& table = Load({R"(
anim
  animID 0x200
  animName "Folder/Walk_A"
  animName other
  durationOverride 2
  durationScale 0.5
  endMode 3
  priorityOverride 4
end
)"});
    // The entry is filed under the number given by animID; the hash 0x568ED2FE is the id of its
    // first animation.
    const AnimListEntry& entry = table.at(0x200);
    EXPECT_EQ(entry.name, u"Walk_A");
    EXPECT_EQ(entry.priority, 4.0f);
    ASSERT_EQ(entry.mChoices.size(), 1u);
    ASSERT_EQ(entry.mChoices[0].animations.size(), 2u);
    EXPECT_EQ(entry.mChoices[0].animations[0].id, 0x568ED2FEu);
    // The duration lines come after both names in the script and still apply to each animation.
    for (const AnimListAnimation& animation : entry.mChoices[0].animations)
    {
        EXPECT_EQ(animation.duration, 2.0f);
        EXPECT_EQ(animation.durationScale, 0.5f);
    }
}

TEST_F(AnimListTest, PrioritiesDecideAcrossFiles)
{
    // The entries compared share the id 0x100, so endMode tells which one survived.
    auto entry = [](const char* priority, uint32_t end) {
        return std::string("anim2 0x100 e\n  endMode ") + std::to_string(end) + "\n  priorityOverride " + priority +
               "\n  choice\n    animation a -instanceId 1\n  end\nend\n";
    };
    // Higher first: it stays. Equal: the later replaces.
    EXPECT_EQ(Load({entry("2", 1), entry("1", 2)}).at(0x100).endMode, 1u);
    EXPECT_EQ(Load({entry("1", 1), entry("1", 2)}).at(0x100).endMode, 2u);
    // A file-level priority reaches the entries of the files after it.
    const AnimListTable& table =
        Load({"priority 5\n" + entry("5", 1), "anim2 0x100 e\n endMode 2\n choice\n animation a -instanceId 1\n end\nend\n",
              "anim2 0x101 f\n endMode 0\n choice\n animation a -instanceId 1\n end\nend\n"});
    // The second file names no priority and takes over 5 from the first. That ties with the stored
    // entry and replaces it; with anything below 5 it would have lost and endMode would be 1.
    EXPECT_EQ(table.at(0x100).endMode, 2u);
    EXPECT_EQ(table.at(0x101).priority, 5.0f);
}

TEST_F(AnimListTest, EntriesWithoutAnEndModeOrWithAnErrorAreDropped)
{
    ReportCapture reports;
    // Entry 1 lacks an endMode and is reported, yet parsing goes on to entry 2. In the second file
    // an animation without a name is an error inside open blocks, so entry 3 is never stored.
    const AnimListTable& table = Load({R"(
anim2 1 noEnd
  choice
    animation a -instanceId 1
  end
end
anim2 2 good
  endMode 1
  choice
    animation a -instanceId 1
  end
end
)",
                                       R"(
anim2 3 broken
  endMode 1
  choice
    animation
  end
end
)"});
    EXPECT_EQ(table.count(1), 0u);
    EXPECT_EQ(table.count(2), 1u);
    EXPECT_EQ(table.count(3), 0u);
    ASSERT_FALSE(reports.texts.empty());
    EXPECT_EQ(reports.texts[0], "animId 0x00000001 : No end mode defined");
}

TEST_F(AnimListTest, NoReadAgainWithoutForceAndAFailedLoadKeepsTheTable)
{
    ReportCapture reports;
    Load({"anim2 9 a\n endMode 1\n choice\n animation a -instanceId 1\n end\nend\n"});
    EXPECT_EQ(Manager().GetAnimListLoadCount(), 1u);
    // Unforced, with lists already loaded: neither the load count nor the number of times the
    // resource was opened may go up.
    Manager().LoadAnimLists(false);
    EXPECT_EQ(Manager().GetAnimListLoadCount(), 1u);
    EXPECT_EQ(mDatabase.mOpened[ListKey(1)], 1);

    // With no list left to find, the forced load fails, and the table from before must survive.
    mDatabase.mRecords.clear();
    Manager().LoadAnimLists(true);
    ASSERT_NE(Manager().GetAnimListTable(), nullptr);
    EXPECT_EQ(Manager().GetAnimListTable()->count(9), 1u);
    EXPECT_EQ(reports.texts, std::vector<std::string>{"No AnimLists found"});
}

TEST_F(AnimListTest, TheBinaryCacheRoundTripsAndIsReadInPlaceOfAScript)
{
    // A copy, not a reference: the manager loads again further down, and its table would then be
    // compared with itself.
    const AnimListTable original = Load({R"(
anim2 0x300 "second"
  endMode 2
  blendInTime 0.5
  idle 1
  randomizeChoicePerLoop 1
  disableToolOverlay 2
  choice -probability 3
    animation "A/b" -duration 2
  end
  choice
    animation c -instanceId 4
    animation d -instanceId 5 -durationScale 3
  end
end
anim
  animID 0x10
  animName "x/Walk_A"
  endMode 0
end
)"});
    ASSERT_EQ(original.size(), 2u);
    AnimTestDatabase out;
    ASSERT_TRUE(Manager().SaveAnimListCache(&out));
    ASSERT_EQ(out.mRecords.size(), 1u);
    const auto& [key, bytes] = *out.mRecords.begin();
    EXPECT_EQ(key.mType, kListType);
    EXPECT_EQ(key.mGroup & 0xF0000000u, 0u);
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), (Bytes{'t', 's', 'l', 'a', 0, 0, 0, 10}));
    AnimListTable read;
    ASSERT_TRUE(ReadAnimListCache(bytes, read));
    // Exact equality holds because floats are stored by their bits. The sums 0.75 and 1, from
    // weights 3 and 1, come back without being scaled again.
    EXPECT_EQ(read, original);

    // The cache as a list resource loads like the script it came from.
    mDatabase.mRecords.clear();
    mDatabase.Put(ListKey(1), bytes);
    Manager().LoadAnimLists(true);
    ASSERT_NE(Manager().GetAnimListTable(), nullptr);
    EXPECT_EQ(*Manager().GetAnimListTable(), original);
}

// Cache bytes written out by hand.
class CacheBytes
{
public:
    // WriteAnimListCache only produces the current version, so older and broken layouts are built
    // field by field; returning the object lets the calls follow the stored order in one chain.
    CacheBytes& U32(uint32_t v)
    {
        for (int s = 24; s >= 0; s -= 8)
            bytes.push_back(uint8_t(v >> s));
        return *this;
    }
    CacheBytes& F32(float v) { return U32(std::bit_cast<uint32_t>(v)); }
    CacheBytes& U8(uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    CacheBytes& Name(const char* text)
    {
        U32(uint32_t(std::strlen(text)));
        for (const char* c = text; *c; ++c)
            bytes.insert(bytes.end(), {uint8_t(*c), 0});
        return *this;
    }
    Bytes bytes;
};

TEST(AnimListCacheTest, VersionSixSingleChoiceEntries)
{
    CacheBytes in;
    in.U32(kAnimListMagic).U32(6).U32(1);
    // Id, animation count, names, ids, then one scale and duration for both animations, idle,
    // blend-in time and locomotion. This version stores no priority.
    in.U32(0x42).U32(2).Name("run").Name("jog").U32(11).U32(12).F32(2.0f).F32(0.5f).U8(1).F32(0.3f).U8(0);
    in.U32(0x6).U32(1);
    AnimListTable table;
    ASSERT_TRUE(ReadAnimListCache(in.bytes, table));
    const AnimListEntry& entry = table.at(0x42);
    EXPECT_EQ(entry.name, u"run");
    EXPECT_EQ(entry.idle, 1);
    EXPECT_EQ(entry.blendInTime, 0.3f);
    EXPECT_EQ(entry.disableToolOverlayMask, 6u);
    EXPECT_EQ(entry.matchVariantForToolMask, 6u); // versions 5 and 6 have one mask
    EXPECT_EQ(entry.endMode, 1u);
    EXPECT_EQ(entry.priority, 0.0f);
    ASSERT_EQ(entry.mChoices.size(), 1u);
    ASSERT_EQ(entry.mChoices[0].animations.size(), 2u);
    EXPECT_EQ(entry.mChoices[0].animations[1].id, 12u);
    EXPECT_EQ(entry.mChoices[0].animations[1].name, u"jog");
    EXPECT_EQ(entry.mChoices[0].animations[1].durationScale, 2.0f);
    EXPECT_EQ(entry.mChoices[0].animations[1].duration, 0.5f);
}

TEST(AnimListCacheTest, CountsPastTheBytesOrUnknownVersionsLeaveTheTableAlone)
{
    AnimListTable table;
    table[7].id = 7;
    table[7].endMode = 1;
    const AnimListTable before = table;
    CacheBytes good;
    good.U32(kAnimListMagic).U32(10).U32(1);
    // An entry with no choices is accepted from a cache, although an anim2 block without choices
    // is dropped.
    good.U32(0x50).Name("a").F32(0).F32(-1).U8(0).U8(0).U8(0).U32(0).U32(0).U32(1).U32(0);
    Bytes twoEntries = good.bytes; // claims two entries, holds one
    // The count is big-endian in bytes 8 to 11, so byte 11 is its low end. The first entry reads
    // well and the second fails, which shows that nothing is stored early.
    twoEntries[11] = 2;
    const struct
    {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"entry count past the bytes", twoEntries},
        {"version 4", [] { CacheBytes b; b.U32(kAnimListMagic).U32(4).U32(0); return b.bytes; }()},
        {"version 11", [] { CacheBytes b; b.U32(kAnimListMagic).U32(11).U32(0); return b.bytes; }()},
        {"name length past the bytes", [] {
             // 0x7FFFFFFF units are 0xFFFFFFFE bytes; the read has to fail before a string of that
             // size is allocated.
             CacheBytes b;
             b.U32(kAnimListMagic).U32(10).U32(1).U32(0x50).U32(0x7FFFFFFF);
             return b.bytes;
         }()},
        {"choice count past the bytes", [] {
             // Choices are added one at a time, so this fails on the first for want of bytes
             // instead of making room for 0xFFFFFFFF.
             CacheBytes b;
             b.U32(kAnimListMagic).U32(10).U32(1);
             b.U32(0x50).Name("a").F32(0).F32(-1).U8(0).U8(0).U8(0).U32(0).U32(0).U32(1).U32(0xFFFFFFFF);
             return b.bytes;
         }()},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(ReadAnimListCache(c.bytes, table)) << c.what;
        EXPECT_EQ(table, before) << c.what;
    }
    // The same entry with a true count is accepted, which ties the failures above to the altered
    // parts. Entry 0x50 joins entry 7.
    EXPECT_TRUE(ReadAnimListCache(good.bytes, table));
    EXPECT_EQ(table.size(), 2u);
}

} // namespace
