// Spline cameras: paths of nodes, timing, node messages, skipping and chained cameras.

#include "simulator/components/SplineCamera.h"
#include "simulator/components/tests/LevelTestSupport.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <cmath>
#include <functional>
#include <string>

namespace {

using namespace OV;

// The fixture is itself the handler of the node messages. It installs its own message server, and
// what a camera sends arrives in HandleMessage during the call that sent it, so a test can compare
// messages after each step.
class SplineCameraTest : public LevelFixture, public Zo::Messaging::IHandler
{
protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        // The current server is shared by the whole process. The previous one is kept and put back
        // in TearDown, because mServer is destroyed together with the fixture.
        mPrevious = Zo::Messaging::SetMessageServer(&mServer);
        mServer.AddHandler(static_cast<Zo::Messaging::IHandler*>(this), cSplineCamera::kNodeMessageId);
    }
    void TearDown() override
    {
        mServer.RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), cSplineCamera::kNodeMessageId, 0);
        Zo::Messaging::SetMessageServer(mPrevious);
        LevelFixture::TearDown();
    }
    // Field 0 of a message is the sending object, 1 the text and 2 a number, which is 0 for
    // messages of normal playing and 1 for those sent while skipping. A message is recorded as
    // "text/number", for example "cam/0".
    bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC* message) override
    {
        auto* m = static_cast<MessageBasicRC*>(message);
        const std::string text = static_cast<const char*>(m->GetPointer(1));
        mMessages.push_back(text + "/" + std::to_string(m->GetUInt32(2)));
        mSenders.push_back(m->GetPointer(0));
        // Called after the message is recorded and while the sender is still inside Update or
        // Skip. A test can therefore start another camera from here, as a level script reacting to
        // the message would.
        if (mOnMessage)
            mOnMessage(text);
        return true;
    }

    // Copies at most size - 1 characters and leaves the last byte of each text alone, so
    // termination rests on that byte being zero already.
    static void Fill(cSplineCameraNodeBaseData& node, const char* name, int32_t knot, float wait, const char* message,
                     float fov = 45.0f)
    {
        std::strncpy(node.mName, name, sizeof node.mName - 1);
        std::strncpy(node.mMessage, message, sizeof node.mMessage - 1);
        node.mKnot = knot;
        node.mWait = wait;
        node.mFov = fov;
        node.mNear = 5.0f;
        node.mFar = 200.0f;
    }
    // Puts the record on a marker and places an object with the camera's noun, which creates the
    // component returned here. The camera's own node has knot 0 and is the start of its path; x is
    // where it stands.
    cSplineCamera* Camera(const char* name, float wait, float duration, const char* message, float x = 0.0f,
                          float fov = 45.0f)
    {
        cTarnMarker* marker = Marker();
        auto* data = ArenaRecord<cSplineCameraData>();
        Fill(data->mNode, name, 0, wait, message, fov);
        data->mDuration = duration;
        marker->mSplineCameraData.Set(data);
        cGameObject* object = Place(NounOf(cSplineCamera::kTypeId), marker, x, 0.0f, 0.0f);
        return static_cast<cSplineCamera*>(object->mSplineCamera);
    }
    // A node is an object of its own and is tied to a camera only by having the same name. The
    // knot, not the order of creation, gives its place on the path.
    cGameObject* Node(const char* name, int32_t knot, float wait, const char* message, float x, bool skipable = false,
                      float fov = 45.0f)
    {
        cTarnMarker* marker = Marker();
        auto* data = ArenaRecord<cSplineCameraNodeData>();
        Fill(data->mNode, name, knot, wait, message, fov);
        data->mNode.mSkipable = skipable;
        marker->mSplineCameraNodeData.Set(data);
        return Place(NounOf(cSplineCameraNode::kTypeId), marker, x, 0.0f, 0.0f);
    }
    // Swaps the list out, so that each check sees only what was sent since the last one. mSenders
    // is not emptied, which is why tests look at its back().
    std::vector<std::string> TakeMessages()
    {
        std::vector<std::string> taken;
        taken.swap(mMessages);
        return taken;
    }

    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mPrevious = nullptr;
    std::vector<std::string> mMessages;
    std::vector<void*> mSenders;
    std::function<void(const std::string&)> mOnMessage;
};

using Messages = std::vector<std::string>;

// The curve meets the second value at 0 and the third at 1 exactly, hence the plain equality. The
// outer two values only bend the part in between.
TEST_F(SplineCameraTest, CatmullRomPassesThroughTheInnerPoints)
{
    EXPECT_EQ(CatmullRomScalar(7.0f, 1.0f, 3.0f, -2.0f, 0.0f), 1.0f);
    EXPECT_EQ(CatmullRomScalar(7.0f, 1.0f, 3.0f, -2.0f, 1.0f), 3.0f);
    // 0.5 (2 + (3 - 7) 0.5 + (14 - 5 + 12 + 2) 0.25 + (3 - 7 - 9 - 2) 0.125) = 0.5 x 3.875
    EXPECT_FLOAT_EQ(CatmullRomScalar(7.0f, 1.0f, 3.0f, -2.0f, 0.5f), 1.9375f);
}

// With no node to travel to there is no end: steps of 100 s against a duration of 2 s neither
// finish the camera nor send its message. Only Stop ends it.
TEST_F(SplineCameraTest, ACameraWithoutNodesKeepsItsOwnPoseUntilStopped)
{
    cSplineCamera* camera = Camera("Solo", 0.0f, 2.0f, "solo", 4.0f, 30.0f);
    ASSERT_NE(camera, nullptr);
    EXPECT_FALSE(cSplineCamera::Update(camera, 0.1f)) << "not playing";
    cSplineCamera::Play(camera);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(cSplineCamera::Update(camera, 100.0f));
        EXPECT_EQ(camera->mPosition[0], 4.0f);
        EXPECT_EQ(camera->mOrientation[3], 1.0f);
        EXPECT_EQ(camera->mFov, 30.0f);
    }
    EXPECT_TRUE(cSplineCamera::IsPlaying(camera));
    EXPECT_TRUE(mMessages.empty());
    cSplineCamera::Stop(camera);
    EXPECT_EQ(cSplineCamera::GetActive(), nullptr);
    EXPECT_FALSE(cSplineCamera::Update(camera, 0.1f));
}

// The times add up to the camera's wait of 1 s, the travel of 2 s and the node's wait of 1 s. Each
// message is sent when the wait of its node is over, not on arrival, so the node reached at 3 s
// stays silent until 4 s.
TEST_F(SplineCameraTest, OneNodeHoldsTravelsHoldsAndEndsAtFourSeconds)
{
    cSplineCamera* camera = Camera("Path", 1.0f, 2.0f, "cam", 0.0f, 40.0f);
    cGameObject* node = Node("path", 1, 1.0f, "node", 10.0f, false, 60.0f); // names match in any case
    cSplineCamera::Play(camera);

    ASSERT_TRUE(cSplineCamera::Update(camera, 0.5f));
    // The camera's own entry counts too: one node makes two entries.
    EXPECT_EQ(camera->mCount, 2);
    EXPECT_EQ(camera->mPosition[0], 0.0f);
    EXPECT_EQ(TakeMessages(), Messages{});
    ASSERT_TRUE(cSplineCamera::Update(camera, 0.75f)); // 1.25 s: the wait is over
    EXPECT_EQ(TakeMessages(), Messages{"cam/0"});
    EXPECT_EQ(mSenders.back(), camera->mOwner);
    ASSERT_TRUE(cSplineCamera::Update(camera, 0.75f)); // 2 s: half way, u = 0.5
    // The travelled part is (2 - 1) / 2 = 0.5, which lies half way between x = 0 and x = 10. The
    // field of view goes from 40 to 60 in the same way and is at 50.
    EXPECT_FLOAT_EQ(camera->mPosition[0], 5.0f);
    EXPECT_FLOAT_EQ(camera->mFov, 50.0f);
    ASSERT_TRUE(cSplineCamera::Update(camera, 1.0f)); // 3 s: at the node
    EXPECT_FLOAT_EQ(camera->mPosition[0], 10.0f);
    ASSERT_TRUE(cSplineCamera::Update(camera, 0.5f)); // 3.5 s: holding
    EXPECT_EQ(TakeMessages(), Messages{});
    EXPECT_TRUE(cSplineCamera::IsPlaying(camera));
    // The step that reaches the end still returns true, as there is a last pose to show. Only
    // IsPlaying and GetActive tell that the camera has finished.
    ASSERT_TRUE(cSplineCamera::Update(camera, 0.5f)); // 4 s: the end
    EXPECT_EQ(TakeMessages(), Messages{"node/0"});
    EXPECT_EQ(mSenders.back(), node);
    EXPECT_FALSE(cSplineCamera::IsPlaying(camera));
    EXPECT_EQ(cSplineCamera::GetActive(), nullptr);
}

// The nodes are created as 3, 1, 2 and have to be sorted by knot. Three segments share the 3 s, so
// 2.5 s falls in the third one at u = 0.5.
TEST_F(SplineCameraTest, ALargeStepSendsTheJumpedMessagesButNotSkipableOnes)
{
    cSplineCamera* camera = Camera("Jump", 0.0f, 3.0f, "cam");
    Node("Jump", 3, 0.0f, "n3", 30.0f);
    Node("Jump", 1, 0.0f, "n1", 10.0f, true);
    Node("Jump", 2, 0.0f, "n2", 20.0f);
    cSplineCamera::Play(camera);
    ASSERT_TRUE(cSplineCamera::Update(camera, 2.5f)); // segment 2 (n2 to n3), half way
    // One step passes the camera and two nodes, and their messages come in path order. n1 is
    // missing because it is skipable and was jumped over.
    EXPECT_EQ(TakeMessages(), (Messages{"cam/0", "n2/0"}));
    // Points 10, 20, 30 and 30 again (the last entry repeats) at u = 0.5.
    EXPECT_FLOAT_EQ(camera->mPosition[0], 25.625f);
    ASSERT_TRUE(cSplineCamera::Update(camera, 0.5f));
    EXPECT_EQ(TakeMessages(), Messages{"n3/0"});
}

// Nothing links the two cameras in their data. The chain comes from the handler, which plays b
// when it hears "startB" in the middle of the skip.
TEST_F(SplineCameraTest, SkipSendsTheRemainingMessagesAndFollowsAChainedCamera)
{
    cSplineCamera* a = Camera("A", 1.0f, 2.0f, "a0");
    Node("A", 1, 0.0f, "a1", 10.0f, true);
    Node("A", 2, 0.0f, "startB", 20.0f);
    cSplineCamera* b = Camera("B", 0.0f, 1.0f, "b0", 100.0f);
    Node("B", 1, 0.0f, "b1", 110.0f);
    mOnMessage = [b](const std::string& text) {
        if (text == "startB")
            cSplineCamera::Play(b);
    };
    cSplineCamera::Play(a);
    // Returns the last camera of the chain rather than the one that was playing when Skip was
    // called.
    EXPECT_EQ(cSplineCamera::Skip(), b);
    // a1 is skipable and left out. The messages of b come twice, first with 1 as part of the skip
    // and then with 0 as in normal playing, so a handler must cope with hearing them again.
    EXPECT_EQ(TakeMessages(), (Messages{"a0/1", "startB/1", "b0/1", "b1/1", "b0/0", "b1/0"}));
    // The last camera is left posed at its final node, so the view ends where the whole chain
    // would have ended.
    EXPECT_FLOAT_EQ(b->mPosition[0], 110.0f);
    EXPECT_EQ(cSplineCamera::GetActive(), nullptr);
    EXPECT_FALSE(cSplineCamera::IsPlaying(b));
    EXPECT_EQ(cSplineCamera::Skip(), nullptr);
}

// Each message starts the other camera, so following the chain until nothing new starts would
// never finish. Skip has to put a bound on the number of cameras it follows.
TEST_F(SplineCameraTest, TwoCamerasThatStartEachOtherDoNotHoldASkipForever)
{
    cSplineCamera* a = Camera("A", 0.0f, 1.0f, "startB");
    cSplineCamera* b = Camera("B", 0.0f, 1.0f, "startA");
    mOnMessage = [a, b](const std::string& text) { cSplineCamera::Play(text == "startA" ? a : b); };
    cSplineCamera::Play(a);
    EXPECT_NE(cSplineCamera::Skip(), nullptr);
    // One message per camera of the chain, which stops after as many cameras as a pool holds.
    EXPECT_EQ(mMessages.size(), size_t(cSplineCamera::kCapacity));
}

// An entry table holds 32, and the camera itself takes the first place, which leaves 31 of the 40
// nodes. The rest are ignored rather than written past the table.
TEST_F(SplineCameraTest, OnlyTheFirstThirtyOneNodesOfANameJoin)
{
    cSplineCamera* camera = Camera("Long", 0.0f, 1.0f, "");
    std::vector<cGameObject*> nodes;
    for (int i = 0; i < 40; ++i)
        nodes.push_back(Node("Long", i + 1, 0.5f, "", float(i)));
    cSplineCamera::RebuildNodes(camera);
    ASSERT_EQ(camera->mCount, 32);
    // The camera's own wait is 0, so the sum is 31 x 0.5 = 15.5. The waits of the nodes left out
    // must not be counted, or the path would last longer than its entries.
    EXPECT_FLOAT_EQ(camera->mWaitSum, 31 * 0.5f);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(camera->mEntries[i].mOwner, i == 0 ? camera->mOwner : nodes[size_t(i - 1)]) << i;
}

// Dividing the elapsed travel time by a duration of 0 would give no usable fraction. At 1.5 s the
// camera's wait of 1 s is over and it stands at the node at once; the node's own wait keeps Update
// returning true.
TEST_F(SplineCameraTest, AZeroDurationJumpsOnceTheWaitIsOverInsteadOfPosingNaN)
{
    cSplineCamera* camera = Camera("Cut", 1.0f, 0.0f, "");
    Node("Cut", 1, 1.0f, "", 10.0f);
    cSplineCamera::Play(camera);
    ASSERT_TRUE(cSplineCamera::Update(camera, 0.5f));
    EXPECT_EQ(camera->mPosition[0], 0.0f);
    ASSERT_TRUE(cSplineCamera::Update(camera, 1.0f));
    EXPECT_EQ(camera->mPosition[0], 10.0f);
    for (float c : camera->mOrientation)
        EXPECT_FALSE(std::isnan(c));
    EXPECT_FALSE(std::isnan(camera->mFov));
}

TEST_F(SplineCameraTest, UnterminatedTextsOfANodeRecordAreCutInsideTheirBuffers)
{
    cSplineCamera* camera = Camera("", 0.0f, 1.0f, "");
    camera->mData.mNode.mWait = 0.0f;
    cTarnMarker* marker = Marker();
    auto* data = ArenaRecord<cSplineCameraNodeData>();
    // Fills both texts to the last byte, leaving no terminator. The name must then be hashed as 31
    // characters and the message end after 74; reading on would take in whatever follows the
    // buffers.
    std::memset(data->mNode.mName, 'x', sizeof data->mNode.mName);
    std::memset(data->mNode.mMessage, 'y', sizeof data->mNode.mMessage);
    data->mNode.mKnot = 1;
    marker->mSplineCameraNodeData.Set(data);
    const auto* node = static_cast<const cSplineCameraNode*>(
        Place(NounOf(cSplineCameraNode::kTypeId), marker, 1.0f, 0.0f, 0.0f)->mSplineCameraNode);
    EXPECT_EQ(node->mNameHash, Zo::StdC::FNV1HashString8NoCase(std::string(31, 'x').c_str()));
    EXPECT_EQ(std::strlen(node->mNode.mMessage), 74u);
}

// The active camera is kept outside the simulator it belongs to. It has to be cleared when that
// simulator is destroyed, or GetActive would return a pointer to freed memory.
TEST_F(SplineCameraTest, DestroyingTheSimulatorForgetsItsActiveCamera)
{
    auto* owner = new SimTest::cTestObjectManager();
    cGameSimulator* other = cGameSimulator::Create(owner, 1, true, cSimulatorNeighbours{});
    // The second simulator is current while its camera is created and played. mSim is made current
    // again after the destruction, because the fixture goes on to use it.
    cGameSimulator::SetCurrent(other);
    Gameplay::cObjectCreateRequest request;
    cTarnMarker* marker = Marker();
    auto* data = ArenaRecord<cSplineCameraData>();
    data->mDuration = 1.0f;
    marker->mSplineCameraData.Set(data);
    request.mNoun = NounOf(cSplineCamera::kTypeId);
    request.mCreateData = marker;
    cSplineCamera::Play(static_cast<cSplineCamera*>(owner->CreateObject(request)->mSplineCamera));
    ASSERT_NE(cSplineCamera::GetActive(), nullptr);
    cGameSimulator::Destroy(other);
    cGameSimulator::SetCurrent(mSim);
    EXPECT_EQ(cSplineCamera::GetActive(), nullptr);
}

// The name is looked up by a hash that ignores case, so "NAMED" finds "Named". Destroying the
// camera's object must clear the active camera, as destroying its simulator does.
TEST_F(SplineCameraTest, FindByNameAndDestroyingTheActiveCamera)
{
    cSplineCamera* camera = Camera("Named", 0.0f, 1.0f, "");
    EXPECT_EQ(cSplineCamera::FindByName(Zo::StdC::FNV1HashString8NoCase("NAMED")), camera);
    EXPECT_EQ(cSplineCamera::FindByName(Zo::StdC::FNV1HashString8NoCase("other")), nullptr);
    cSplineCamera::Play(camera);
    mOwner->DestroyObject(camera->mOwner->mHandle);
    EXPECT_EQ(cSplineCamera::GetActive(), nullptr);
}

} // namespace

// The view direction is the y axis turned by the orientation, stored as x, y, z, w. With the eye
// at (1, 2, 3), a quarter turn about z gives (-1, 0, 0) and so a target of (0, 2, 3).
TEST_F(SplineCameraTest, ThePoseLooksAlongTheOrientationsYAxis)
{
    cSplineCamera* camera = Camera("Pose", 0.0f, 2.0f, "", 0.0f);
    ASSERT_NE(camera, nullptr);
    // The sine and cosine of 45 degrees, half of the quarter turn, as a quaternion holds half
    // angles.
    const float half = std::sqrt(0.5f);
    const struct
    {
        float q[4];
        float forward[3];
    } cases[] = {
        {{0, 0, 0, 1}, {0, 1, 0}},
        {{0, 0, half, half}, {-1, 0, 0}}, // a quarter turn about z
        {{half, 0, 0, half}, {0, 0, 1}},  // a quarter turn about x
    };
    for (const auto& c : cases)
    {
        camera->mPosition[0] = 1, camera->mPosition[1] = 2, camera->mPosition[2] = 3;
        std::copy(c.q, c.q + 4, camera->mOrientation);
        camera->mFov = 40, camera->mNear = 2, camera->mFar = 300;
        float eye[3], target[3], view[3];
        cSplineCamera::GetPose(camera, eye, target, view);
        const float at[3] = {1, 2, 3};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_FLOAT_EQ(eye[i], at[i]);
            EXPECT_NEAR(target[i], at[i] + c.forward[i], 1e-6f) << i;
        }
        // The third output packs the field of view and the near and far distances, in that order.
        EXPECT_EQ(view[0], 40.0f);
        EXPECT_EQ(view[1], 2.0f);
        EXPECT_EQ(view[2], 300.0f);
    }
}
