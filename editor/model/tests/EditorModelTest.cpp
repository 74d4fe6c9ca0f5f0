/*
 * Tests the model's part list, texts, colours, header and statistics, and the observer that models
 * register with. The model's text messages go through a real message server to Record, which
 * copies them into mSent for the tests to compare. Parts are made by Make with one reference owned
 * by the test, so a count of 2 means the model holds the part and 1 means it has let go. Models
 * and observers refer to each other, and Clear is the call that breaks that tie before the last
 * references are released.
 */
#include "editor/model/EditorModel.h"

#include "editor/model/EditorModelMessages.h"
#include "editor/model/EditorModelObserver.h"
#include "editor/parts/EditorRigblock.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A copy of one text message, made while the handler runs, so the tests can read it after the
// message is gone.
struct SentText
{
    uint32_t id;
    cEditorModel* model;
    std::u16string text;
    uint32_t reserved;
};

class EditorModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetMessageManager(&mServer);
        // The fixture itself is the context, which Record casts back. Both ids carry a
        // cEditorModelTextMessage; listening to an id with another message type would make
        // Record's cast wrong.
        for (uint32_t id : {kMsgModelNameChanged, kMsgModelDescriptionChanged})
            mServer.AddHandlerFunction(&EditorModelTest::Record, this, id, false, 0);
        mModel = new cEditorModel;
        mModel->AddRef();
    }
    void TearDown() override
    {
        // Gives back only the reference taken in Make. A part still in the model lives on until
        // the model lets it go.
        for (cEditorRigblock* part : mParts)
            part->Release();
        if (mModel)
            mModel->Release();
        // The server is a member of this fixture, so the global slot must not point at it once the
        // test ends.
        SetMessageManager(nullptr);
    }
    static bool Record(uint32_t code, Zo::Messaging::IMessageRC* message, void* context)
    {
        auto* self = static_cast<EditorModelTest*>(context);
        const auto* text = static_cast<const cEditorModelTextMessage*>(message);
        self->mSent.push_back({code, text->GetModel(), text->GetText(), text->GetReserved()});
        return true;
    }
    // A part held by the test (one reference), not yet in the model.
    cEditorRigblock* Make()
    {
        auto* part = new cEditorRigblock;
        part->AddRef();
        mParts.push_back(part);
        return part;
    }

    Zo::Messaging::MessageServer mServer;
    cEditorModel* mModel = nullptr;
    std::vector<cEditorRigblock*> mParts;
    std::vector<SentText> mSent;
};

TEST_F(EditorModelTest, GetRigblockPastTheEndIsNull)
{
    cEditorRigblock* part = Make();
    mModel->AddRigblock(part);
    EXPECT_EQ(mModel->GetRigblock(0), part);
    EXPECT_EQ(mModel->GetRigblock(1), nullptr);
    // The index is unsigned, so -1 arrives as the largest value and counts as past the end.
    EXPECT_EQ(mModel->GetRigblock(0xFFFFFFFFu), nullptr);
}

TEST_F(EditorModelTest, SetNameKeepsTheNameAndCleansTheFileName)
{
    // Some characters are dropped and others replaced: in the second case '!' becomes '_' while
    // '?' vanishes. The limit of 256 applies after the dropping: the last name has 259 characters,
    // loses its slash, and keeps 'a' and 255 'b'. Cutting first would leave only 254 'b'.
    const struct
    {
        std::u16string name;
        std::u16string fileName;
    } cases[] = {
        {u"\"*/:<>?\\|", u""},
        {u"Big!Bad?Wolf", u"Big_BadWolf"},
        {std::u16string(300, u'a'), std::u16string(256, u'a')},
        {u"a/" + std::u16string(256, u'b') + u"!", u"a" + std::u16string(255, u'b')},
    };
    for (const auto& c : cases)
    {
        // Each case must send exactly one message, so those of the case before are dropped.
        mSent.clear();
        mModel->SetName(c.name.c_str());
        EXPECT_EQ(std::u16string(mModel->GetName()), c.name);
        EXPECT_EQ(std::u16string(mModel->GetNameChars()), c.fileName);
        ASSERT_EQ(mSent.size(), 1u);
        EXPECT_EQ(mSent[0].id, 0x7AA519DCu);
        EXPECT_EQ(mSent[0].model, mModel);
        // The message carries the name as it was given, not the cleaned file name.
        EXPECT_EQ(mSent[0].text, c.name);
        EXPECT_EQ(mSent[0].reserved, 0u);
    }
}

TEST_F(EditorModelTest, SetDescriptionSendsItsMessage)
{
    mModel->SetDescription(u"six legs");
    EXPECT_EQ(std::u16string(mModel->GetDescription()), u"six legs");
    ASSERT_EQ(mSent.size(), 1u);
    EXPECT_EQ(mSent[0].id, 0x14418C3Fu);
    EXPECT_EQ(mSent[0].text, u"six legs");
}

TEST_F(EditorModelTest, ClearRigblocksOfAnEmptyModelSendsBothMessages)
{
    // Nothing changes in an empty model, yet listeners still get both messages, the name's first,
    // each with an empty text.
    mModel->ClearRigblocks();
    ASSERT_EQ(mSent.size(), 2u);
    EXPECT_EQ(mSent[0].id, kMsgModelNameChanged);
    EXPECT_EQ(mSent[1].id, kMsgModelDescriptionChanged);
    EXPECT_TRUE(mSent[0].text.empty());
    EXPECT_TRUE(mSent[1].text.empty());
}

TEST_F(EditorModelTest, EffectiveColorIsSkinColorOneWhileTheOverrideIsWhite)
{
    mModel->SetSkinColor(0, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(mModel->GetEffectiveColor(), (ModelColor{0.2f, 0.3f, 0.4f}));
    // Only exact white means that there is no override. One component at 0.999 is enough to make
    // the override count.
    mModel->SetColorOverride({1, 1, 0.999f});
    EXPECT_EQ(mModel->GetEffectiveColor(), (ModelColor{1, 1, 0.999f}));
    mModel->SetColorOverride({1, 1, 1});
    EXPECT_EQ(mModel->GetEffectiveColor(), (ModelColor{0.2f, 0.3f, 0.4f}));
}

TEST_F(EditorModelTest, AddingAPartTwiceKeepsOneEntryAndOneReference)
{
    cEditorRigblock* part = Make();
    mModel->AddRigblock(part);
    mModel->AddRigblock(part);
    mModel->AddRigblock(nullptr);
    EXPECT_EQ(mModel->GetRigblockCount(), 1);
    // One reference from Make and one from the model. The second add must not take another, and
    // the null is ignored.
    EXPECT_EQ(part->GetRefCount(), 2);
    EXPECT_EQ(part->GetModel(), mModel);
    EXPECT_EQ(mModel->mbRigblocksChanged, 1);
}

TEST_F(EditorModelTest, RecursiveRemovalTakesChildrenFirstAndKeepsTheOthersOrder)
{
    cEditorRigblock* a = Make();
    cEditorRigblock* b = Make();
    cEditorRigblock* c = Make();
    cEditorRigblock* b1 = Make();
    cEditorRigblock* b2 = Make();
    cEditorRigblock* b11 = Make();
    // The family of b is scattered through the list, with b1 ahead of its parent and b2 at the
    // end, so the removal has to take entries on both sides of b and still leave a before c.
    for (cEditorRigblock* part : {a, b1, b, b11, c, b2})
        mModel->AddRigblock(part);
    b->AddChild(b1);
    b->AddChild(b2);
    b1->AddChild(b11);
    // Adding the parts raised the flag, so it is lowered here to show that the removal raises it
    // again.
    mModel->mbRigblocksChanged = 0;
    EXPECT_TRUE(mModel->RemoveRigblock(b, true));
    ASSERT_EQ(mModel->GetRigblockCount(), 2);
    EXPECT_EQ(mModel->GetRigblock(0), a);
    EXPECT_EQ(mModel->GetRigblock(1), c);
    EXPECT_EQ(mModel->mbRigblocksChanged, 1);
    for (cEditorRigblock* gone : {b, b1, b2, b11})
    {
        EXPECT_EQ(gone->GetModel(), nullptr); // shut down
        EXPECT_TRUE(gone->GetChildren().empty());
        EXPECT_EQ(gone->GetRefCount(), 1); // only the test's reference
    }
    // A part that is not listed changes nothing.
    EXPECT_TRUE(mModel->RemoveRigblock(b, false));
    // Removing an unlisted part still returns true, so the result does not tell whether anything
    // was removed.
    EXPECT_EQ(mModel->GetRigblockCount(), 2);
}

TEST_F(EditorModelTest, DetachingKeepsThePartSetUp)
{
    cEditorRigblock* part = Make();
    mModel->AddRigblock(part);
    auto* observer = new cEditorModelObserver;
    observer->AddRef();
    mModel->SetObserver(observer);
    EXPECT_EQ(part->mpObserver, observer);
    // Detaching takes the part off the list and cuts its observer link, but leaves its model
    // pointer, unlike RemoveRigblock, which resets that too.
    mModel->DetachRigblock(part, false, true);
    EXPECT_EQ(mModel->GetRigblockCount(), 0);
    EXPECT_EQ(part->mpObserver, nullptr);
    EXPECT_EQ(part->GetModel(), mModel); // not torn down
    EXPECT_FALSE(part->HasFlag(cEditorRigblock::kFlagHidden));
    // Clear also takes the model off the observer's list.
    mModel->Clear();
    EXPECT_TRUE(observer->GetModels().empty());
    observer->Release();
}

TEST_F(EditorModelTest, ARecursiveDetachKeepsTheChildrensObserverLinks)
{
    cEditorRigblock* part = Make();
    cEditorRigblock* child = Make();
    part->AddChild(child);
    mModel->AddRigblock(part);
    mModel->AddRigblock(child);
    auto* observer = new cEditorModelObserver;
    observer->AddRef();
    // Lowered so that the 1 seen below can only come from SetObserver.
    child->mbRefreshPending = 0;
    mModel->SetObserver(observer);
    EXPECT_EQ(child->mbRefreshPending, 1);
    ASSERT_EQ(observer->GetModels().size(), 1u);
    mModel->DetachRigblock(part, true, true);
    EXPECT_EQ(mModel->GetRigblockCount(), 0);
    EXPECT_EQ(part->mpObserver, nullptr);
    // The child left the list with its parent, but only the part named in the call loses its
    // observer link.
    EXPECT_EQ(child->mpObserver, observer);
    EXPECT_EQ(child->GetParent(), part); // detached, not torn down
    // Detaching left the family link in place, so the test undoes it before the parts are
    // released.
    part->RemoveChild(child);
    mModel->Clear();
    observer->Release();
}

TEST_F(EditorModelTest, RemovingAShownOwnSkinSegmentIsReported)
{
    cEditorRigblock* part = Make();
    mModel->AddRigblock(part);
    // The flags are set after the part was added, so the removal has to look at them as they are
    // at that moment.
    part->SetFlag(cEditorRigblock::kFlagSegment, true);
    part->SetFlag(cEditorRigblock::kFlagOwnSkin, true);
    mModel->RemoveRigblock(part, false);
    EXPECT_EQ(mModel->mbSpecialRigblockRemoved, 1);
}

TEST_F(EditorModelTest, StatisticsCountAPartThatWillBeMirroredTwice)
{
    // A part on the plane counts twice only while mirroring is on, neither bit 7 nor bit 57 is set
    // and it has no twin. In the first case the block values 3, 5, 1 and 2.5 thus give 6, 10, 2
    // and 5, and the part count is 2. Each other case breaks one of these conditions.
    const struct
    {
        const char* name;
        bool mirror;
        int extraBit;
        bool twin;
        int times;
    } cases[] = {
        {"mirrored on the plane", true, -1, false, 2}, {"mirroring off", false, -1, false, 1},
        {"body part", true, 7, false, 1},              {"asymmetric", true, 57, false, 1},
        {"has a twin", true, -1, true, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* model = new cEditorModel;
        model->AddRef();
        model->SetMirrorEdits(c.mirror);
        auto* part = new cEditorRigblock;
        part->AddRef();
        part->mBlockInts[1] = 3;
        part->mBlockInts[2] = 5;
        part->mBlockInts[3] = 1;
        part->mBlockWeight = 2.5f;
        part->SetFlag(cEditorRigblock::kFlagOnPlane, true);
        if (c.extraBit >= 0)
            part->SetFlag(c.extraBit, true);
        // Made in every case so that the release below is the same for all. It is never added to
        // the model, so it adds nothing to the sums itself.
        auto* twin = new cEditorRigblock;
        twin->AddRef();
        if (c.twin)
            part->SetTwin(twin);
        model->AddRigblock(part);
        // The outputs start at -1, a value no sum here can give, so one that is left unwritten
        // shows.
        int32_t out1 = -1, out2 = -1, out3 = -1, out5 = -1;
        float out4 = -1;
        model->GetStatistics(&out1, &out2, &out3, &out4, &out5);
        EXPECT_EQ(out1, 3 * c.times);
        EXPECT_EQ(out2, 5 * c.times);
        EXPECT_EQ(out3, 1 * c.times);
        EXPECT_FLOAT_EQ(out4, 2.5f * static_cast<float>(c.times));
        EXPECT_EQ(out5, c.times);
        model->GetStatistics(nullptr, nullptr, nullptr, nullptr, &out5); // the others may be null
        model->Release();
        part->Release();
        twin->Release();
    }
    // An empty model must write zeros rather than leave the outputs alone.
    int32_t parts = -1, fromBlocks = -1;
    mModel->GetStatistics(&fromBlocks, nullptr, nullptr, nullptr, &parts);
    EXPECT_EQ(parts, 0);
    EXPECT_EQ(fromBlocks, 0);
}

TEST_F(EditorModelTest, HeaderRoundTripsAndDefaults)
{
    ModelHeader header;
    // A new model fills the header with its defaults, which are then changed in three places and
    // written back.
    mModel->GetHeader(header);
    EXPECT_EQ(header.mSkinEffectSeed[2], 1234u);
    EXPECT_EQ(header.mSkinColor[1][0], 1.0f);
    header.mModelType = 0xABCu;
    header.mSkinEffect[1] = 7;
    header.mMatEffectParams[1][3] = 0.5f;
    mModel->SetHeader(header);
    EXPECT_EQ(mModel->mModelType, 0xABCu);
    EXPECT_EQ(mModel->GetSkinEffect(1), 7u);
    EXPECT_EQ(mModel->GetMatEffectParams(1)[3], 0.5f);
    EXPECT_EQ(mModel->GetBoundsFloor(), -2.0f);
    EXPECT_EQ(mModel->GetBoundsCeiling(), 2.0f);
}

TEST_F(EditorModelTest, BodyChainQueries)
{
    cEditorRigblock* loose = Make();
    cEditorRigblock* top = Make();
    cEditorRigblock* end = Make();
    top->SetFlag(7, true);
    end->SetFlag(7, true);
    end->SetFlag(45, true);
    top->AddChild(end);
    // The end of the chain is listed before its top. Taking the first part with flag 7 would give
    // end, so the search has to pass over a part whose parent has the flag as well.
    for (cEditorRigblock* part : {loose, end, top})
        mModel->AddRigblock(part);
    EXPECT_EQ(mModel->FindRootFlag7Rigblock(), top);
    EXPECT_EQ(cEditorModel::FindRootFlag7Part(mModel), top);
    EXPECT_EQ(mModel->FindFlag7ChainEnd(), end);
    EXPECT_TRUE(cEditorModel::AnyPartHasFlag45(mModel));
    // The static form accepts a null model and finds nothing.
    EXPECT_EQ(cEditorModel::FindRootFlag7Part(nullptr), nullptr);
    mModel->ClearRigblocks();
}

TEST(EditorModelObserver, ListsAModelOnceAndRemovesEveryEntry)
{
    auto* observer = new cEditorModelObserver;
    observer->AddRef();
    cEditorModel* models[3] = {new cEditorModel, new cEditorModel, new cEditorModel};
    for (cEditorModel* model : models)
    {
        model->AddRef();
        model->SetObserver(observer);
    }
    // This model is already listed through SetObserver. A second entry or a second reference would
    // show in the size of 3 and the count of 2 below.
    observer->AddModel(models[1]);
    ASSERT_EQ(observer->GetModels().size(), 3u);
    EXPECT_EQ(models[1]->GetRefCount(), 2);
    EXPECT_EQ(observer->GetRefCount(), 4); // the test and three models
    observer->RemoveModel(models[1]);
    ASSERT_EQ(observer->GetModels().size(), 2u);
    EXPECT_EQ(observer->GetModels()[0], models[0]);
    EXPECT_EQ(observer->GetModels()[1], models[2]);
    EXPECT_EQ(models[1]->GetRefCount(), 1);
    // The model in the middle is no longer listed but still holds its reference to the observer,
    // so Clear must work for it too. Afterwards only the test's reference is left.
    for (cEditorModel* model : models)
        model->Clear();
    EXPECT_TRUE(observer->GetModels().empty());
    for (cEditorModel* model : models)
        model->Release();
    EXPECT_EQ(observer->GetRefCount(), 1);
    observer->Release();
}

TEST(EditorModelObserver, TickBanksAtMostAFifthOfASecondAndConsumesFixedSteps)
{
    auto* observer = new cEditorModelObserver;
    observer->AddRef();
    observer->Tick(1000);
    // 0.2 s banked, then 0.016 s steps taken while one remains: 0.2 - 12 x 0.016 = 0.008.
    EXPECT_LT(observer->GetTimeBank(), 0.016f);
    EXPECT_NEAR(observer->GetTimeBank(), 0.008f, 1e-5f);
    observer->Reset();
    // Read as a signed number this would be negative and slip under the cap.
    observer->Tick(0x80000001u); // read unsigned: capped as well
    EXPECT_NEAR(observer->GetTimeBank(), 0.008f, 1e-5f);
    observer->Reset();
    // Without fixed steps nothing is taken from the bank: two ticks of 10 ms leave 0.02 s,
    // although that is more than one step of 0.016 s.
    observer->mbFixedStep = 0;
    observer->Tick(10);
    observer->Tick(10);
    EXPECT_NEAR(observer->GetTimeBank(), 0.02f, 1e-6f);
    observer->Release();
}

} // namespace
