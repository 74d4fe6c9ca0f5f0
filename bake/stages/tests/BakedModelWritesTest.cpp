// The writes that end a model's texture bake, with a recording writer and the program's job
// manager run on this thread: the order in which the writes are started and run, the groups
// they go to (worked out by hand from the second-byte rules), the marks on the meshes and the
// write notifier's one notice.
#include "bake/stages/textures/BakedModelWrites.h"
#include "bake/stages/tests/RecordingModelWriter.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyManager.h"
#include "app/kernel/render/MeshData.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace BakeTextures;
using BakeWritesTest::cRecordingModelWriter;

namespace {

constexpr uint32_t kMsgWriteDone = 0x029D3C4Cu;
constexpr uint32_t kInstance = 0x367E1AAFu;
// The three groups differ only in their second-lowest byte: 0x62, 0x7E and 0x71, the characters
// noted beside them. The model is baked under the first, and the tests expect the derived groups
// from it.
constexpr uint32_t kGroup = 0x40636200u; // "b"
constexpr uint32_t kLodGroup = 0x40637E00u; // "~"
constexpr uint32_t kPartSetGroup = 0x40637100u; // "q"

// Notes every write-done notice (its two words) in the writer's run order.
class cNoticeHandler final : public Zo::Messaging::IHandler
{
public:
    explicit cNoticeHandler(cRecordingModelWriter& writer) : mWriter(writer) {}
    // The cast relies on this handler being registered for kMsgWriteDone alone. A null message is
    // noted as two zero words, which matches no expected notice. Ran puts the notice into the same
    // list as the finished writes, so one comparison covers the order of both.
    bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC* message) override
    {
        auto* basic = static_cast<OV::MessageBasicRC*>(message);
        mNotices.push_back({basic ? basic->GetUInt32(0) : 0, basic ? basic->GetUInt32(1) : 0});
        mWriter.Ran("write done");
        return true;
    }
    cRecordingModelWriter& mWriter;
    std::vector<std::array<uint32_t, 2>> mNotices;
};

class BakedModelWritesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mServer.Init());
        SetMessageManager(&mServer);
        mServer.AddHandler(&mHandler, kMsgWriteDone);
        // No job runs by itself here: the one job thread made below is pumped by Run, on the
        // test's own thread. This lets a test look at the chain between starting it and running
        // it.
        mJobs.Init(0, nullptr);
        mpThread = mJobs.CreateThread(0xFFFFFFFFu, false, -1);
        mpPreviousJobs = SetJobManager(&mJobs);
        // The earlier managers are kept so that TearDown can put them back, because the fixture's
        // own are members and are destroyed with it.
        mpPreviousProperties = GetPropertyManager();
        SetPropertyManager(&mProperties);
        // Two baked meshes and one high-detail mesh, so that a mix-up of the two lists shows in
        // the sizes as well as in the pointers.
        for (int i = 0; i < 2; ++i)
            mMeshes.push_back(cMeshData::Create());
        mHires.push_back(cMeshData::Create());
    }
    void TearDown() override
    {
        // Lets a chain that a test left pending finish while the meshes and managers still exist.
        // It does nothing if a notice has already been noted.
        Run();
        for (cMeshData* mesh : mMeshes)
            mesh->Release();
        for (cMeshData* mesh : mHires)
            if (mesh)
                mesh->Release();
        SetPropertyManager(mpPreviousProperties);
        SetJobManager(mpPreviousJobs);
        mJobs.DestroyThread(mpThread);
        mJobs.Shutdown();
        mServer.RemoveHandler(&mHandler, kMsgWriteDone, Zo::Messaging::kPriorityAny);
        SetMessageManager(nullptr);
    }
    // The jobs and the posted messages until the notice came or nothing is left.
    void Run()
    {
        // Jobs go before messages in each turn, since the notice is posted by the chain and
        // reaches the handler only through ProcessQueue. The limit of 200 turns ends the loop when
        // no notice comes. A noted notice also keeps the loop from starting, so mNotices must be
        // cleared before a second chain is run.
        for (int32_t turn = 0; turn < 200 && mHandler.mNotices.empty(); ++turn)
        {
            mJobs.RunJobs(mpThread, nullptr, true);
            mServer.ProcessQueue();
        }
    }
    sBakedModelWrites Writes(uint16_t flags, bool writeMeshes)
    {
        sBakedModelWrites writes;
        writes.mModel = {kInstance, 0x2399BE55u, kGroup};
        writes.mFlags = flags;
        writes.mMeshes = mMeshes;
        writes.mHiresMeshes = mHires;
        writes.mWriteMeshes = writeMeshes;
        return writes;
    }
    // One string per started write, its name and its group in decimal: the baked meshes in kGroup
    // give "baked meshes 1080254976".
    std::vector<std::string> StartedNames() const
    {
        std::vector<std::string> names;
        for (const auto& write : mWriter.mStarted)
            names.push_back(write.mWhat + " " + std::to_string(write.mGroup));
        return names;
    }

    Zo::Messaging::MessageServer mServer;
    cJobManager mJobs;
    cJobThread* mpThread = nullptr;
    IJobManager* mpPreviousJobs = nullptr;
    cPropertyManager mProperties;
    IPropertyManager* mpPreviousProperties = nullptr;
    cRecordingModelWriter mWriter;
    // Declared after mWriter, to which it keeps a reference, so it is destroyed first.
    cNoticeHandler mHandler{mWriter};
    std::vector<cMeshData*> mMeshes;
    std::vector<cMeshData*> mHires;
};

TEST(BakedModelGroupsTest, TheLevelOfDetailAndPartSetGroupsChangeOnlyTheSecondByte)
{
    const struct
    {
        uint32_t mGroup, mLod, mPartSet;
    } cases[] = {
        {0x40636200u, 0x40637E00u, 0x40637100u},
        {0x4063FF13u, 0x40637E13u, 0x40637113u}, // bits 0x8000 and 0x0100 cleared before the or
        {0x40630000u, 0x40637E00u, 0x40637100u},
    };
    // For 0x40636200 a plain or with 0x7100 would give 0x73 as the second byte, since 0x62 has bit
    // 0x02 set; the expected 0x71 needs the old byte cleared. The low byte stays, as 0x13 does in
    // the second case.
    for (const auto& c : cases)
    {
        EXPECT_EQ(LodModelGroup(c.mGroup), c.mLod);
        EXPECT_EQ(PartSetGroup(c.mGroup), c.mPartSet);
    }
}

TEST_F(BakedModelWritesTest, TheWriteStartedLastRunsFirstAndTheNoticeComesAfterEveryWrite)
{
    const auto g = [](uint32_t group) { return " " + std::to_string(group); };
    // Without mWriteMeshes the level-of-detail write drops out and the baked meshes are still
    // written. Flag 0x100 puts the high-detail write between the two, and its results step then
    // runs directly after it. In each row the run order is the start order reversed, with the
    // notice at the end.
    const struct
    {
        uint16_t mFlags;
        bool mWriteMeshes;
        std::vector<std::string> mStarted;
        std::vector<std::string> mRan;
    } cases[] = {
        {0, true,
         {"level-of-detail model" + g(kLodGroup), "baked meshes" + g(kGroup)},
         {"baked meshes", "level-of-detail model", "write done"}},
        {0, false, {"baked meshes" + g(kGroup)}, {"baked meshes", "write done"}},
        {0x100, true,
         {"level-of-detail model" + g(kLodGroup), "high-detail meshes" + g(kPartSetGroup), "baked meshes" + g(kGroup)},
         {"baked meshes", "high-detail meshes", "high-detail results", "level-of-detail model", "write done"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags " << c.mFlags << ", meshes written " << c.mWriteMeshes);
        mWriter.Reset();
        mHandler.mNotices.clear();
        ASSERT_TRUE(StartBakedModelWrites(mJobs, mWriter, Writes(c.mFlags, c.mWriteMeshes)));
        // Nothing has run while the chain was made.
        EXPECT_TRUE(mWriter.RunOrder().empty());
        EXPECT_EQ(StartedNames(), c.mStarted);
        Run();
        EXPECT_EQ(mWriter.RunOrder(), c.mRan);
        // The whole list is compared, so a missing notice, a repeated one or one with the wrong
        // key all fail.
        EXPECT_EQ(mHandler.mNotices, (std::vector<std::array<uint32_t, 2>>{{kInstance, kGroup}}));
        // The baked meshes go with the part-set key; the others without a second key.
        const auto& baked = mWriter.mStarted.back();
        EXPECT_EQ(baked.mMeshes, mMeshes);
        EXPECT_TRUE(baked.mHasSecondKey);
        EXPECT_EQ(baked.mSecondKey.mInstance, kInstance);
        EXPECT_EQ(baked.mSecondKey.mGroup, kPartSetGroup);
        for (size_t i = 0; i + 1 < mWriter.mStarted.size(); ++i)
            EXPECT_FALSE(mWriter.mStarted[i].mHasSecondKey);
    }
}

TEST_F(BakedModelWritesTest, WithTheHighDetailFlagButNoHighDetailMeshesNothingOfThatPathIsWrittenOrCopied)
{
    for (cMeshData* mesh : mHires)
        mesh->Release();
    // The list holds one null entry rather than being empty, so the high-detail path has to be
    // skipped on the entries and not on the list's size.
    mHires = {nullptr};
    ASSERT_TRUE(StartBakedModelWrites(mJobs, mWriter, Writes(0x100, true)));
    Run();
    EXPECT_EQ(mWriter.RunOrder(), (std::vector<std::string>{"baked meshes", "level-of-detail model", "write done"}));
    EXPECT_TRUE(mWriter.mSaved.empty());
    EXPECT_TRUE(mWriter.mCopied.empty());
    mHires.clear();
}

TEST_F(BakedModelWritesTest, TheHighDetailPathCopiesThePartSetTemplateAndTheResultsOfTheModel)
{
    auto* source = new cPropertyList;
    // The test's own reference keeps the template alive for the pointer comparison below, and is
    // given back at the end.
    source->AddRef();
    source->SetProperty(0x12345678u, ZoVariant(int32_t(7)));
    mProperties.SetPropertyList(source, kTemplateListInstance, kPartSetGroup);
    ASSERT_TRUE(StartBakedModelWrites(mJobs, mWriter, Writes(0x100, true)));
    Run();
    // A new list, holding the template's properties, under the model's instance in the part-set group.
    ASSERT_EQ(mWriter.mSaved.size(), 1u);
    cPropertyList* copy = mWriter.mSaved[0].first;
    EXPECT_NE(copy, source);
    EXPECT_EQ(mWriter.mSaved[0].second.mInstance, kInstance);
    EXPECT_EQ(mWriter.mSaved[0].second.mGroup, kPartSetGroup);
    cPropertyList* registered = nullptr;
    ASSERT_TRUE(mProperties.GetPropertyList(kInstance, kPartSetGroup, registered));
    EXPECT_EQ(registered, copy);
    // Starts at 0, so the 7 can only come from the registered copy.
    int32_t value = 0;
    EXPECT_TRUE(cPropertyList::GetInt32(registered, 0x12345678u, value));
    EXPECT_EQ(value, 7);
    // Gives back the reference that GetPropertyList handed out.
    registered->Release();
    EXPECT_EQ(mWriter.mCopied, (std::vector<Zo::ResourceKey>{{kInstance, 0, kGroup}}));
    EXPECT_EQ(mWriter.mStarted[1].mMeshes, mHires);
    source->Release();
}

TEST_F(BakedModelWritesTest, TheBakedMeshesAreMarkedAndTheLevelOfDetailModelTakesMarkedCopies)
{
    ASSERT_TRUE(StartBakedModelWrites(mJobs, mWriter, Writes(0x100, true)));
    Run();
    ASSERT_EQ(mWriter.mStarted.size(), 3u);
    const std::vector<cMeshData*>& lod = mWriter.mStarted[0].mMeshes;
    ASSERT_EQ(lod.size(), 2u);
    // The marks in the order they are set: both baked meshes, the high-detail mesh, then the two
    // level-of-detail copies with a different value. The originals appear once each, so the second
    // value never reaches them.
    const std::vector<std::pair<cMeshData*, uint32_t>> marks = {
        {mMeshes[0], 0x09CFF27Cu}, {mMeshes[1], 0x09CFF27Cu}, {mHires[0], 0x09CFF27Cu},
        {lod[0], 0x407DFDDBu},     {lod[1], 0x407DFDDBu}};
    EXPECT_EQ(mWriter.mMarks, marks);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_NE(lod[i], mMeshes[i]);
}

TEST_F(BakedModelWritesTest, AHighDetailWriteThatCannotStartEndsWithFalseAndTheNoticeStillComesOnce)
{
    mWriter.mRefused = "high-detail meshes";
    EXPECT_FALSE(StartBakedModelWrites(mJobs, mWriter, Writes(0x100, true)));
    // The refusal also stops the baked meshes from being started, while the level-of-detail write
    // already in the chain still runs below.
    EXPECT_EQ(StartedNames(), (std::vector<std::string>{"level-of-detail model " + std::to_string(kLodGroup)}));
    Run();
    // The results of a write that never started are not copied.
    EXPECT_EQ(mWriter.RunOrder(), (std::vector<std::string>{"level-of-detail model", "write done"}));
    EXPECT_TRUE(mWriter.mCopied.empty());
    EXPECT_EQ(mHandler.mNotices.size(), 1u);
}

TEST_F(BakedModelWritesTest, ABakedMeshWriteThatCannotStartEndsWithFalseAfterTheOthersAndOneNotice)
{
    // The baked meshes are started last, so the level-of-detail write is already in the chain when
    // this one is refused.
    mWriter.mRefused = "baked meshes";
    EXPECT_FALSE(StartBakedModelWrites(mJobs, mWriter, Writes(0, true)));
    Run();
    EXPECT_EQ(mWriter.RunOrder(), (std::vector<std::string>{"level-of-detail model", "write done"}));
    EXPECT_EQ(mHandler.mNotices.size(), 1u);
}

TEST_F(BakedModelWritesTest, ANotifierLetGoWithoutRunningPostsOnceAndOneThatRanPostsNoSecond)
{
    auto* unrun = new cBakeWriteNotifier(1, 2);
    unrun->AddRef();
    // Dropping the only reference makes the notifier post, which is how the notice still comes
    // when its job is never run.
    unrun->Release();
    mServer.ProcessQueue();
    EXPECT_EQ(mHandler.mNotices, (std::vector<std::array<uint32_t, 2>>{{1, 2}}));
    mHandler.mNotices.clear();
    auto* ran = new cBakeWriteNotifier(3, 4);
    ran->AddRef();
    EXPECT_TRUE(cBakeWriteNotifier::Run(nullptr, ran));
    EXPECT_TRUE(ran->HasRun());
    // The queue is processed only after this release, so a second post from it would show up
    // beside the first.
    ran->Release();
    mServer.ProcessQueue();
    EXPECT_EQ(mHandler.mNotices, (std::vector<std::array<uint32_t, 2>>{{3, 4}}));
}

TEST_F(BakedModelWritesTest, TheLevelOfDetailDistanceIsTheModelListsFloatElseTwentyFive)
{
    auto* list = new cPropertyList;
    list->AddRef();
    EXPECT_EQ(LodDistanceOf(nullptr), 25.0f);
    EXPECT_EQ(LodDistanceOf(list), 25.0f);
    // The integer 40 is not converted: a property of another type counts as a missing one and
    // gives 25.
    list->SetProperty(0x00F9EFB9u, ZoVariant(int32_t(40))); // not a float
    EXPECT_EQ(LodDistanceOf(list), 25.0f);
    list->SetProperty(0x00F9EFB9u, ZoVariant(12.5f));
    EXPECT_EQ(LodDistanceOf(list), 12.5f);
    list->Release();
}

} // namespace
