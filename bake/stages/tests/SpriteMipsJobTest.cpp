// A sprite sheet's mips made on a job thread: with the one general job thread held by a gate
// job, queueing hands the work over and returns with nothing built and nothing posted; once
// the gate opens the job builds and compresses the chain and posts the reply once, holding it.
// Expected pixels by hand: an 8 x 8 opaque image, red (255, 0, 0) on its left half and blue
// (0, 0, 255) on its right, keeps those halves at 4 x 4 and 2 x 2 (each texel the mean of four
// equal ones); both colours are exact in 565, so libsquish decodes them back exactly.
#include "bake/stages/sprites/SpriteMipsJob.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/JobManager.h"
#include "graphics/core/textures/ImageLevel.h"
#include "graphics/core/textures/MipChain.h"

#include <squish.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

using BakeSprites::QueueSpriteMips;
using OV::Graphics::cImageLevel;
using OV::Graphics::cMipChain;

constexpr uint32_t kReplyId = 0x5E1Fu;

class cReplies final : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t, Zo::Messaging::IMessageRC* message) override
    {
        mSeen.push_back(message);
        return true;
    }
    std::vector<Zo::Messaging::IMessageRC*> mSeen;
};

class SpriteMipsJobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mServer.Init());
        SetMessageManager(&mServer);
        mServer.AddHandler(&mReplies, kReplyId);
        ASSERT_TRUE(mJobs.Init(0, nullptr));
        // The only thread that runs general jobs is the job manager's own.
        ASSERT_NE(mJobs.CreateThread(kJobClassGeneral, true, -1), nullptr);
        mPreviousJobs = SetJobManager(&mJobs);
        mImage = cImageLevel::Create(8, 8, 2);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                uint8_t* p = mImage->mPixels.data() + size_t(y * 8 + x) * 4;
                // Bytes B, G, R, A: red on the left, blue on the right.
                p[0] = x < 4 ? 0 : 255, p[1] = 0, p[2] = x < 4 ? 255 : 0, p[3] = 255;
            }
        mReply->AddRef();
    }
    void TearDown() override
    {
        OpenGate();
        if (mGate) {
            mGate->Wait();
            mGate->Release();
        }
        mReply->Release();
        mImage->Release();
        SetJobManager(mPreviousJobs);
        mJobs.Shutdown();
        mServer.RemoveHandler(&mReplies, kReplyId, Zo::Messaging::kPriorityAny);
        SetMessageManager(nullptr);
        mServer.Shutdown();
    }
    // Holds the job thread until OpenGate: returns once the gate job runs there.
    void HoldTheJobThread()
    {
        ASSERT_TRUE(mJobs.CreateJob(&mGate));
        mGate->mClassMask = kJobClassGeneral;
        mGate->mUserData = this;
        mGate->mFunction = [](cJob*, void* data) {
            auto* test = static_cast<SpriteMipsJobTest*>(data);
            test->mGateRunning.set_value();
            test->mGateOpen.get_future().wait();
            return true;
        };
        mGate->Submit();
        // A guard against a hang, not a measured time.
        ASSERT_EQ(mGateRunning.get_future().wait_for(std::chrono::minutes(2)), std::future_status::ready);
    }
    void OpenGate()
    {
        if (mGate && !mOpened) {
            mOpened = true;
            mGateOpen.set_value();
        }
    }

    Zo::Messaging::MessageServer mServer;
    cReplies mReplies;
    cJobManager mJobs;
    IJobManager* mPreviousJobs = nullptr;
    cJob* mGate = nullptr;
    std::promise<void> mGateRunning, mGateOpen;
    bool mOpened = false;
    cImageLevel* mImage = nullptr;
    OV::MessageBasicRC* mReply = new OV::MessageBasicRC(kReplyId, 1);
};

// The RGBA of a decoded 4 x 4 block at pixel (x, y).
const uint8_t* Texel(const uint8_t (&rgba)[64], int x, int y)
{
    return rgba + (y * 4 + x) * 4;
}

TEST_F(SpriteMipsJobTest, TheChainIsMadeOnTheJobThreadAndPostedOnceWhenItEnds)
{
    ASSERT_NO_FATAL_FAILURE(HoldTheJobThread());
    cJob* job = QueueSpriteMips(mImage, 6, 50, 1, kReplyId, mReply);
    ASSERT_NE(job, nullptr);
    // Handed over, not made: the only thread that could make it is held.
    mServer.ProcessQueue();
    EXPECT_TRUE(mReplies.mSeen.empty());
    EXPECT_EQ(mReply->GetObjectParam<cMipChain>(0), nullptr);
    EXPECT_NE(job->GetState(), kJobDone);

    OpenGate();
    job->Wait();
    EXPECT_EQ(job->GetState(), kJobDone);
    mServer.ProcessQueue();
    mServer.ProcessQueue();
    ASSERT_EQ(mReplies.mSeen.size(), 1u);
    EXPECT_EQ(mReplies.mSeen[0], mReply);
    job->Release();

    // From the chain's second level: 4 x 4, 2 x 2 and 1 x 1, in DXT5.
    const cMipChain* chain = mReply->GetObjectParam<cMipChain>(0);
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(chain->mLevels.size(), 3u);
    int32_t side = 4;
    for (const cImageLevel* level : chain->mLevels) {
        EXPECT_EQ(level->mKind, 6);
        EXPECT_EQ(level->mWidth, side);
        side /= 2;
    }
    for (size_t index : {0u, 1u}) {
        SCOPED_TRACE(testing::Message() << "level " << index);
        uint8_t rgba[64] = {};
        squish::Decompress(rgba, chain->mLevels[index]->mPixels.data(), squish::kDxt5);
        const int half = index == 0 ? 2 : 1;
        for (int x = 0; x < 2 * half; ++x) {
            const uint8_t* texel = Texel(rgba, x, 0);
            const bool left = x < half;
            EXPECT_EQ(texel[0], left ? 255 : 0) << x;
            EXPECT_EQ(texel[1], 0) << x;
            EXPECT_EQ(texel[2], left ? 0 : 255) << x;
            EXPECT_EQ(texel[3], 255) << x;
        }
    }
}

TEST_F(SpriteMipsJobTest, AJobCancelledBeforeItRunsPostsNothing)
{
    ASSERT_NO_FATAL_FAILURE(HoldTheJobThread());
    cJob* job = QueueSpriteMips(mImage, 4, 50, 1, kReplyId, mReply);
    ASSERT_NE(job, nullptr);
    EXPECT_TRUE(job->Cancel(false));
    OpenGate();
    mGate->Wait();
    job->Wait();
    EXPECT_EQ(job->GetState(), kJobCancelled);
    job->Release();
    mServer.ProcessQueue();
    EXPECT_TRUE(mReplies.mSeen.empty());
    EXPECT_EQ(mReply->GetObjectParam<cMipChain>(0), nullptr);
}

TEST_F(SpriteMipsJobTest, AChainThatCannotBeBuiltIsPostedEmptyAndNothingIsQueuedWithoutImageOrReply)
{
    // An 8 x 8 image has four levels: none to start from at the fifth.
    cJob* job = QueueSpriteMips(mImage, 6, 50, 4, kReplyId, mReply);
    ASSERT_NE(job, nullptr);
    job->Wait();
    job->Release();
    mServer.ProcessQueue();
    ASSERT_EQ(mReplies.mSeen.size(), 1u);
    EXPECT_EQ(mReply->GetObjectParam<cMipChain>(0), nullptr);
    EXPECT_EQ(QueueSpriteMips(nullptr, 6, 50, 1, kReplyId, mReply), nullptr);
    EXPECT_EQ(QueueSpriteMips(mImage, 6, 50, 1, kReplyId, nullptr), nullptr);
}

} // namespace
