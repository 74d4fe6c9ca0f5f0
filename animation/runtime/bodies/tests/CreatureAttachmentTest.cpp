/*
 * Drives a creature body's keyed attachment entries through their whole life: acquiring, binding
 * an object, voice or model, updating, stopping, purging and going back to the pool. A test makes
 * its body through the fixture, writes the entry's fields by hand, calls one operation and reads
 * the outcome from fakes that record references, stops, releases and positions. Entries sit in a
 * table held by the body, while the count of pooled entries is asked for without naming a body.
 * Entries that hold a model or the body itself are cleared before their test ends.
 */
#include "animation/runtime/bodies/CreatureAttachment.h"

#include "animation/runtime/tests/support/BodyFixtures.h"
#include "animation/runtime/tests/support/FakeAttachments.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class CreatureAttachmentTest : public BodyTest
{
protected:
    // Copies the entry pointers into a vector by walking First and Next, so a later purge cannot
    // disturb the list being examined. The pointers are not owning: once an entry is released, the
    // copy may only be compared, not read. The order is the table's own, so tests look an entry up
    // or compare sizes unless one entry is left.
    std::vector<CreatureAttachment*> Entries(cCreatureInstance& body)
    {
        std::vector<CreatureAttachment*> out;
        AttachmentTable& table = body.Attachments();
        for (AttachmentTable::Node* node = table.First(); node; node = table.Next(node))
            out.push_back(node->value);
        return out;
    }
    FakeVoices mVoices;
    // Objects outlive the bodies that hold them.
    FakeAttachedObject mObjects[3];
};

TEST_F(CreatureAttachmentTest, APresentKeyGivesNullOrADuplicateBesideIt)
{
    cCreatureInstance& body = *NewBody();
    AttachmentTable::Node* position = nullptr;
    CreatureAttachment* first = AcquireAttachment(body, 7, false, &position);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->key, 7u);
    // Kept because `position` is reused below; a refused acquire has to report this very node.
    AttachmentTable::Node* firstNode = position;
    // Other keys, one of them in the same bucket.
    const uint32_t sameBucket = 7 + body.Attachments().BucketCount();
    ASSERT_NE(AcquireAttachment(body, sameBucket, false, nullptr), nullptr);
    ASSERT_NE(AcquireAttachment(body, 8, false, nullptr), nullptr);

    // Set back to null so that the check after the next call proves the refused acquire wrote the
    // node itself, and that it is not a leftover of the first call.
    position = nullptr;
    EXPECT_EQ(AcquireAttachment(body, 7, false, &position), nullptr);
    EXPECT_EQ(position, firstNode);
    // Keys 7, 7 plus the bucket count, and 8 make three; the refused acquire added nothing.
    EXPECT_EQ(body.Attachments().Size(), 3u);

    // With duplicates allowed the same key succeeds, and `position` now names the new node instead
    // of the existing one.
    CreatureAttachment* second = AcquireAttachment(body, 7, true, &position);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->allowDuplicates, 1);
    EXPECT_EQ(firstNode->next, position) << "the duplicate follows the first of its key";
    // No position is asked for here, so `position` still names the second node and its `next` has
    // to be the third. Insertion at the head of the run would fail this check.
    CreatureAttachment* third = AcquireAttachment(body, 7, true, nullptr);
    EXPECT_EQ(position->next->value, third) << "a new duplicate goes after the last of its key";
}

TEST_F(CreatureAttachmentTest, ReleasingTwiceDoesNothingTheSecondTimeAndTheEntryComesBackNext)
{
    cCreatureInstance& body = *NewBody();
    CreatureAttachment* a = AcquireAttachment(body, 1, false, nullptr);
    CreatureAttachment* b = AcquireAttachment(body, 2, false, nullptr);
    ASSERT_TRUE(a && b);
    FakeAttachedObject& object = mObjects[0];
    BindAttachmentObject(*a, &object, 3, 4);
    EXPECT_EQ(object.mRefs, 1);

    ReleaseAttachment(body, a);
    EXPECT_EQ(object.mRefs, 0) << "the released entry lets its object go";
    EXPECT_EQ(body.Attachments().Size(), 1u);
    // Measured after the first release, so the second one is seen to add nothing. An entry pooled
    // twice could be handed out to two owners.
    const size_t pooled = PooledAttachmentCount();
    ReleaseAttachment(body, a);
    EXPECT_EQ(body.Attachments().Size(), 1u);
    EXPECT_EQ(PooledAttachmentCount(), pooled);
    ReleaseAttachment(body, nullptr);

    // Key 9 was never used before: the pool hands back the entry released last, whatever key it
    // had.
    CreatureAttachment* again = AcquireAttachment(body, 9, false, nullptr);
    EXPECT_EQ(again, a);
    // The entry was bound with block index 3 before its release, so 0 shows that the old binding
    // was wiped and not merely overwritten by the acquire.
    EXPECT_EQ(again->blockIndex, 0) << "handed out reset";
    EXPECT_EQ(again->object, nullptr);
    EXPECT_EQ(Entries(body).size(), 2u);
}

TEST_F(CreatureAttachmentTest, ThePoolOfNodesFallsBackToTheGeneralAllocator)
{
    cCreatureInstance& body = *NewBody();
    // The number of keys has to stay above kPoolNodes, or the fallback is never reached.
    for (uint32_t key = 0; key < 200; ++key)
        ASSERT_NE(AcquireAttachment(body, key, false, nullptr), nullptr);
    // Counts table nodes, not entries: the first kPoolNodes nodes come from the table's own pool
    // and the remainder from the heap.
    EXPECT_EQ(body.Attachments().HeapNodes(), 200 - AttachmentTable::kPoolNodes);
    std::vector<CreatureAttachment*> entries = Entries(body);
    EXPECT_EQ(entries.size(), 200u);
    ClearAttachments(body);
    EXPECT_EQ(body.Attachments().Size(), 0u);
    EXPECT_EQ(body.Attachments().HeapNodes(), 0);
    // Clearing frees the heap nodes but keeps the entries for reuse. Entries pooled by earlier
    // tests do not spoil the number as long as there were at most 200, because the 200 acquires
    // take those first.
    EXPECT_EQ(PooledAttachmentCount(), 200u);
}

TEST_F(CreatureAttachmentTest, PurgeDropsAFollowEntryWhoseObjectStoppedAndVoiceEnded)
{
    cCreatureRig* rig = LoadRig("quadruped.blocks");
    cCreatureInstance& body = *NewBody(rig);
    FakeAttachedObject& ended = mObjects[0];
    FakeAttachedObject& running = mObjects[1];
    // The entry ends only because both its parts are over: the object is inactive here and voice 5
    // is marked as not playing below.
    ended.mActive = false;
    CreatureAttachment* dead = AcquireAttachment(body, 1, false, nullptr);
    BindAttachmentObject(*dead, &ended, 0, 0);
    dead->follow = 1;
    dead->sound = 5;
    mVoices.mVoices[5].playing = false;
    CreatureAttachment* alive = AcquireAttachment(body, 2, false, nullptr);
    BindAttachmentObject(*alive, &running, 0, 0);
    alive->follow = 1;
    // Has no object at all, and the entry before it has no voice. Both survive, so one running
    // part is enough to keep a follow entry.
    CreatureAttachment* voiceOnly = AcquireAttachment(body, 3, false, nullptr);
    voiceOnly->follow = 1;
    voiceOnly->sound = 6;

    PurgeAttachments(body, 0);
    std::vector<CreatureAttachment*> left = Entries(body);
    ASSERT_EQ(left.size(), 2u);
    // Searched for instead of compared by index, since the order in the table is not part of what
    // is tested.
    EXPECT_NE(std::find(left.begin(), left.end(), alive), left.end());
    EXPECT_NE(std::find(left.begin(), left.end(), voiceOnly), left.end());
    EXPECT_EQ(ended.mRefs, 0);
    EXPECT_EQ(mVoices.mVoices[5].releases, 1);
    // The purge also notifies the object of an entry it keeps, once per pass.
    EXPECT_EQ(running.mNotifications, std::vector<int32_t>{0});

    // A target that is no longer bound ends an entry too.
    cCreatureInstance* target = NewBody(rig);
    // The object of this entry is still active, so its removal below can only come from the lost
    // target. The voice entry has no target and stays.
    alive->SetTarget(0, target, 0);
    target->DropLinkedBody();
    PurgeAttachments(body, 0);
    EXPECT_EQ(Entries(body), std::vector<CreatureAttachment*>{voiceOnly});
}

TEST_F(CreatureAttachmentTest, AFollowingVoiceMovesOnlyAfterHalfAUnit)
{
    cCreatureRig* rig = LoadRig("quadruped.blocks");
    cCreatureInstance& body = *NewBody(rig);
    cCreatureInstance* target = NewBody(rig);
    CreatureAttachment* entry = AcquireAttachment(body, 1, false, nullptr);
    entry->follow = 1;
    entry->followFlags = kAttachFollowPosition;
    entry->sound = 9;
    entry->SetTarget(0, target, 0);

    // The distance is taken from the position last sent to the voice, not from the previous step,
    // and half a unit itself counts. From 0, x 0.4 and 0.49 send nothing and 0.5 sends. Then 0.9
    // is only 0.4 further on and sends nothing, while 1.0 is 0.5 further on and sends again. The
    // first update gets no special treatment, so the remembered position starts at the origin.
    const struct
    {
        float x;
        // Total number of positions sent since the start, not the number for this step.
        size_t moves;
    } steps[] = {{0.4f, 0}, {0.49f, 0}, {0.5f, 1}, {0.9f, 1}, {1.0f, 2}};
    for (const auto& step : steps)
    {
        const float p[3] = {step.x, 0, 0};
        target->SetTransform(p, nullptr, nullptr);
        EXPECT_TRUE(body.UpdateAttachment(*entry, 0));
        EXPECT_EQ(mVoices.mVoices[9].positions.size(), step.moves) << step.x;
    }
    EXPECT_FLOAT_EQ(mVoices.mVoices[9].positions.back()[0], 1.0f);
}

TEST_F(CreatureAttachmentTest, APlainEntryPastTheJointsHangsOnTheBody)
{
    cCreatureRig* rig = LoadRig("quadruped.blocks");
    const float p[3] = {1, 2, 3};
    cCreatureInstance& body = *NewBody(rig, p);
    // A quarter turn about z.
    const float q[4] = {0, 0, std::sqrt(0.5f), std::sqrt(0.5f)};
    // A null argument leaves that part of the transform as it was, so the body stays at (1, 2, 3).
    body.SetTransform(nullptr, q, nullptr);
    FakeAttachedObject& object = mObjects[0];
    CreatureAttachment* entry = AcquireAttachment(body, 1, false, nullptr);
    // Joint indices end at size minus one, so an index equal to the size selects the body's own
    // transform instead of a joint's.
    BindAttachmentObject(*entry, &object, int32_t(body.joints.size()), 0);
    entry->offset[0] = 1;
    EXPECT_TRUE(body.UpdateAttachment(*entry, 0));
    // (1, 0, 0) turned a quarter about z is (0, 1, 0).
    EXPECT_NEAR(object.mTransform.mPosition[0], 1.0f, 1e-6f);
    // Body y 2 plus the turned offset's 1 gives 3; x stays 1 and z stays 3.
    EXPECT_NEAR(object.mTransform.mPosition[1], 3.0f, 1e-6f);
    EXPECT_NEAR(object.mTransform.mPosition[2], 3.0f, 1e-6f);
    // The matrix of the conjugate: its first row is (cos, -sin, 0) with the angle 90 degrees.
    EXPECT_NEAR(object.mTransform.mRotation[0], 0.0f, 1e-6f);
    // Conjugating makes the angle -90 degrees, so minus its sine is +1. The matrix without the
    // conjugate would have -1 here, which makes this the element that tells the two apart.
    EXPECT_NEAR(object.mTransform.mRotation[1], 1.0f, 1e-6f);
    EXPECT_TRUE(object.mTransform.mFlags & Transform::kFlagPosition);
    EXPECT_TRUE(object.mTransform.mFlags & Transform::kFlagRotation);

    // On joint 0 the joint's pose comes in between.
    entry->blockIndex = 0;
    body.SetTransform(nullptr, (const float[4]){0, 0, 0, 1}, nullptr);
    EXPECT_TRUE(body.UpdateAttachment(*entry, 0));
    // Body x 1, the joint's x and the offset's 1 simply add up, because the body's rotation was
    // put back to identity just before.
    EXPECT_NEAR(object.mTransform.mPosition[0], 1 + body.joints[0].position[0] + 1, 1e-5f);
    EXPECT_NEAR(object.mTransform.mPosition[2], 3 + body.joints[0].position[2], 1e-5f);
}

TEST_F(CreatureAttachmentTest, AModelEntryMakesMovesAndDestroysItsModel)
{
    // Model bindings succeed only while such an object exists; the next test shows them failing
    // without it.
    FakeModels models;
    cCreatureRig* rig = LoadRig("quadruped.blocks");
    const float p[3] = {1, 2, 3};
    cCreatureInstance& body = *NewBody(rig, p);
    const float q[4] = {0, 0, std::sqrt(0.5f), std::sqrt(0.5f)}; // a quarter turn about z
    body.SetTransform(nullptr, q, nullptr);
    CreatureAttachment* entry = AcquireAttachment(body, 7, false, nullptr);
    ASSERT_TRUE(BindAttachmentModel(*entry, 0x1234, 0x40626000u, int32_t(body.joints.size()), 2));
    EXPECT_EQ(entry->key, 7u);
    EXPECT_EQ(entry->pointIndex, 2);
    ASSERT_EQ(models.mModels.size(), 1u);
    // Copied out because the entry is released further down, while the handle is still needed to
    // look up the destroyed model.
    const IAttachmentModels::Handle handle = entry->model;
    EXPECT_EQ(models.mModels[handle].instance, 0x1234u);
    EXPECT_EQ(models.mModels[handle].group, 0x40626000u);

    // Hung on the body: (1, 0, 0) turned a quarter about z is (0, 1, 0); the model alone keeps
    // the entry alive.
    entry->offset[0] = 1;
    // The purge also updates the entries it keeps, so this one call both spares the entry and
    // places its model, giving exactly one recorded position.
    PurgeAttachments(body, 0);
    ASSERT_EQ(Entries(body).size(), 1u);
    const FakeModels::Model& model = models.mModels[handle];
    ASSERT_EQ(model.positions.size(), 1u);
    EXPECT_NEAR(model.positions[0][0], 1.0f, 1e-6f);
    EXPECT_NEAR(model.positions[0][1], 3.0f, 1e-6f);
    EXPECT_NEAR(model.positions[0][2], 3.0f, 1e-6f);
    EXPECT_NEAR(model.rotation.m[0], 0.0f, 1e-6f);
    EXPECT_NEAR(model.rotation.m[1], 1.0f, 1e-6f);

    // Releasing the entry destroys the model; binding again destroys the old one first.
    CreatureAttachment* second = AcquireAttachment(body, 8, false, nullptr);
    ASSERT_TRUE(BindAttachmentModel(*second, 1, 2, 0, 0));
    const IAttachmentModels::Handle first = second->model;
    // Rebinding overwrites the handle in the entry. The old model has to be destroyed on the way,
    // since nothing else would still know its handle.
    ASSERT_TRUE(BindAttachmentModel(*second, 3, 4, 0, 0));
    EXPECT_FALSE(models.mModels[first].alive);
    ReleaseAttachment(body, entry);
    EXPECT_FALSE(models.mModels[handle].alive);
    const IAttachmentModels::Handle last = second->model;
    // The model of the second entry goes by way of the clear, the third route to destruction after
    // rebinding and releasing. It also leaves no entry with a live handle when the local `models`
    // goes out of scope.
    ClearAttachments(body);
    EXPECT_FALSE(models.mModels[last].alive);
}

TEST_F(CreatureAttachmentTest, AModelThatCannotBeMadeLeavesTheEntryWithout)
{
    cCreatureInstance& body = *NewBody();
    CreatureAttachment* entry = AcquireAttachment(body, 7, false, nullptr);
    // No model world for creatures.
    EXPECT_FALSE(BindAttachmentModel(*entry, 1, 2, 0, 0));
    // Handle 0 means that the entry has no model.
    EXPECT_EQ(entry->model, 0u);
    FakeModels models;
    // The second way to fail: a model world exists now, but it declines to make the model.
    models.mRefuse = true;
    EXPECT_FALSE(BindAttachmentModel(*entry, 1, 2, 0, 0));
    EXPECT_EQ(entry->model, 0u);
    // Nothing attached: the purge removes the entry.
    PurgeAttachments(body, 0);
    EXPECT_TRUE(Entries(body).empty());
}

TEST_F(CreatureAttachmentTest, TheMouthTagTakesItsWeightFromTheMode)
{
    cCreatureRig* rig = LoadRigText(R"(version 4
numBlocks 2
block 0
  name body
  position 0 0 1
  cap spin 1
end
block 1
  name mouth
  parentIndex 0
  position 0 -1 1
  cap mout 1
end
)");
    ASSERT_EQ(rig->blocks.size(), 2u);
    // Checks that the `mout` line of the rig text really gave block 1 its mouth capability, before
    // anything is concluded from the tag.
    ASSERT_TRUE(rig->blocks[1].capabilities.activeFlags & 0x20);
    cCreatureInstance& body = *NewBody(rig);
    // Only 0x200 on its own takes the weight from followValue, 0.3. With 0x300 the weight is 1
    // again, so the two mode bits have to be compared together and not tested for 0x200 alone. The
    // amount is the voice level, 0.7, in every row.
    const struct
    {
        uint32_t mode;
        float weight;
    } cases[] = {{0x100, 1.0f}, {0x000, 1.0f}, {0x300, 1.0f}, {0x200, 0.3f}};
    // Serves as both voice number and key. It goes up with each case because earlier entries stay
    // in the table, and an acquire of a present key without duplicates would give null.
    uint32_t voice = 20;
    for (const auto& c : cases)
    {
        // Emptied so that the contact found below comes from this case and not from the one
        // before.
        body.joints[1].sums.contacts = DeformChannelList();
        CreatureAttachment* entry = AcquireAttachment(body, voice, false, nullptr);
        entry->follow = 1;
        entry->followFlags = kAttachMouthFromVoice | c.mode;
        entry->followValue = 0.3f;
        entry->sound = voice;
        mVoices.mVoices[voice].level = 0.7f;
        // Joint 1 is the mouth block, and the target is the same body that owns the entry.
        entry->SetTarget(0, &body, 1);
        ASSERT_TRUE(body.UpdateAttachment(*entry, 0));
        const DeformChannelList& contacts = body.joints[1].sums.contacts;
        const int32_t i = contacts.Find(kMouthContactId);
        ASSERT_GE(i, 0) << std::hex << c.mode;
        EXPECT_EQ(contacts.entries[i].kind, 1);
        EXPECT_FLOAT_EQ(contacts.entries[i].amount, 0.7f);
        EXPECT_FLOAT_EQ(contacts.entries[i].weight, c.weight) << std::hex << c.mode;
        ++voice;
    }
    ClearAttachments(body); // the entries hold the body itself
}

TEST_F(CreatureAttachmentTest, TheStopsKeepPlayingOnlyForFollowEntriesWithTheKeepFlagAlone)
{
    // Keep-playing spares a sound only with follow set and the guard flag absent, and it then wins
    // over the stop flag, as the second row shows. The stop flag makes the stop a hard one, but
    // only for a follow entry: with follow 0 the same flag gives a soft stop.
    const struct
    {
        uint8_t follow;
        uint32_t flags;
        bool stops;
        // The argument the stop is expected to be called with; it has no meaning in rows that do
        // not stop.
        bool hard;
    } cases[] = {
        {1, kAttachKeepPlaying, false, false},
        {1, kAttachKeepPlaying | kAttachStopFlag, false, false},
        {1, kAttachKeepPlaying | kAttachKeepPlayingGuard, true, false},
        {0, kAttachKeepPlaying, true, false},
        {1, kAttachStopFlag, true, true},
        {0, kAttachStopFlag, true, false},
    };
    uint32_t voice = 40;
    for (const auto& c : cases)
    {
        FakeAttachedObject object;
        // Made on the stack without a body or table; the stop methods work from the entry's own
        // fields.
        CreatureAttachment entry;
        BindAttachmentObject(entry, &object, 0, 0);
        entry.follow = c.follow;
        entry.followFlags = c.flags;
        entry.sound = voice;
        entry.StopSound();
        entry.StopObject();
        FakeVoices::Voice& v = mVoices.mVoices[voice];
        EXPECT_EQ(v.stops.size(), c.stops ? 1u : 0u) << std::hex << c.flags;
        EXPECT_EQ(object.mStops.size(), c.stops ? 1u : 0u) << std::hex << c.flags;
        if (c.stops)
        {
            EXPECT_EQ(v.stops[0], c.hard);
            EXPECT_EQ(object.mStops[0], c.hard);
        }
        // The voice and the object are let go in every row, including those that stop nothing:
        // what keeps playing does so without the entry.
        EXPECT_EQ(v.releases, 1);
        EXPECT_EQ(object.mRefs, 0);
        EXPECT_EQ(entry.sound, 0u);
        EXPECT_EQ(entry.object, nullptr);
        ++voice;
    }
    // StopAll has no exception and releases nothing.
    FakeAttachedObject object;
    CreatureAttachment entry;
    BindAttachmentObject(entry, &object, 0, 0);
    entry.follow = 1;
    // The same follow and flags as the first row above, which spared both parts there.
    entry.followFlags = kAttachKeepPlaying;
    entry.sound = 99;
    entry.StopAll();
    EXPECT_EQ(object.mStops.size(), 1u);
    EXPECT_EQ(mVoices.mVoices[99].stops.size(), 1u);
    EXPECT_EQ(object.mRefs, 1);
    EXPECT_TRUE(entry.StopObjectOnly());
}

} // namespace
