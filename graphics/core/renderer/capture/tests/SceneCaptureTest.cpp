/*
 * Tests the capture logic without a device. FakeServices records what SceneCapture asks for and
 * holds back its draw requests and jobs, so a test can look at the state before drawing, after
 * drawing and after the file is written. RunRequests plays the renderer's part and RunJobs the job
 * threads'; SceneCapture.Update is called by hand where a capture needs it to go on. The colours
 * drawn carry the pass number and pixel position, which lets the finished PNG be traced back to
 * its passes.
 */
#include "graphics/core/renderer/capture/SceneCapture.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace OV::Graphics;

// Renders into target memory: every pass fills the target with its own colour, red = 10 + 20 x
// the pass's number, green and blue the pixel's column and row (low bytes).
class FakeServices final : public ICaptureServices
{
public:
    bool GetBackBufferSize(int32_t& width, int32_t& height) override
    {
        width = mBackWidth;
        height = mBackHeight;
        return true;
    }
    // The index goes straight into an array of three, so it must be 0, 1 or 2.
    bool GetSwitch(int32_t index) override { return mSwitches[size_t(index)]; }
    void SetSwitch(int32_t index, bool value) override { mSwitches[size_t(index)] = value; }
    // The slot number is the count of targets acquired so far, so each handle differs. mHeld goes
    // up here and down in ReleaseTarget, and a capture that cleans up brings it back to 0.
    CaptureTarget AcquireTarget(int32_t width, int32_t height, int32_t format, const char* name) override
    {
        mAcquired.push_back({width, height, format, name});
        ++mHeld;
        return {7, int32_t(mAcquired.size())};
    }
    void ReleaseTarget(const CaptureTarget&) override { --mHeld; }
    // This target is lent rather than acquired, so it does not count in mHeld.
    CaptureTarget GetCameraSnapshotTarget(int32_t& width, int32_t& height) override
    {
        width = mCameraWidth;
        height = mCameraHeight;
        return {1, 0};
    }
    bool ReadTargetPixels(const CaptureTarget&, void* pixels) override
    {
        // The handle is ignored and the latest pass is what gets copied, so a capture must read
        // each pass before it draws the next. The caller's buffer must hold that pass's width x
        // height pixels.
        std::copy(mTarget.begin(), mTarget.end(), static_cast<uint32_t*>(pixels));
        return true;
    }
    std::vector<CaptureLayer> GetLayers() override { return {}; }
    bool PrepareSnapshotViewer(float aspect) override
    {
        mAspect = aspect;
        return true;
    }
    bool GetCameraPosition(float (&position)[3]) override
    {
        // Three different values, none of them 0, so that a test can tell the camera's position
        // from one given in the parameters.
        position[0] = 1;
        position[1] = 2;
        position[2] = 3;
        return true;
    }
    void DrawPass(const CapturePass& pass) override
    {
        // Taken before the pass is stored, so the first pass gets 10 and the ninth 170. The value
        // fits its byte for 13 passes (250); clearing mPasses starts the count again.
        const uint32_t red = 10 + 20 * uint32_t(mPasses.size());
        mPasses.push_back(pass);
        mTarget.assign(size_t(pass.mWidth) * size_t(pass.mHeight), 0);
        // In the second pass (red 30) pixel (300, 2) becomes 0xFF1E2C02, since 300 & 0xFF is 44.
        for (int32_t y = 0; y < pass.mHeight; ++y)
            for (int32_t x = 0; x < pass.mWidth; ++x)
                mTarget[size_t(y) * size_t(pass.mWidth) + size_t(x)] =
                    0xFF000000u | red << 16 | (uint32_t(x) & 0xFF) << 8 | (uint32_t(y) & 0xFF);
    }
    void QueueDrawRequest(uint32_t messageId, int32_t value) override { mRequests.push_back({messageId, value}); }
    // Held until RunJobs, which gives the tests a moment when the image is drawn but its file is
    // not yet written.
    void RunJob(std::function<void()> job) override { mJobs.push_back(std::move(job)); }
    void SendMessage(uint32_t messageId) override { mSent.push_back(messageId); }
    void StartEffect(uint32_t effect) override { mEffects.push_back(int64_t(effect)); }
    // Stops are stored as negative ids in the list that also takes the starts, so one comparison
    // checks both the calls and their order.
    void StopEffect(uint32_t effect) override { mEffects.push_back(-int64_t(effect)); }
    void* CreateCubeTexture(int32_t size) override
    {
        mCubeSize = size;
        // Only the address matters: the cube is an opaque pointer here, compared but not read.
        return &mCube;
    }
    bool WriteCubeFace(void* cube, int32_t face, const void* pixels) override
    {
        EXPECT_EQ(cube, &mCube);
        // Keeps just the first pixel of the face. It lies in column 0 and row 0, so green and blue
        // are 0 and red alone names the pass.
        mFaces.push_back({face, *static_cast<const uint32_t*>(pixels)});
        return true;
    }
    void SetCubeTexture(void* cube) override { mHandedOver = cube; }
    void StoreCubeTexture(void* holder, void* cube) override { mStored.push_back({holder, cube}); }

    // Runs the queued draw requests as the renderer does: draw, then the message.
    void RunRequests(SceneCapture& capture)
    {
        // Draw and the handlers must not queue requests from inside this loop, since growing the
        // vector would invalidate its iterators. The next queued capture is started by a later
        // Update, after the list is cleared.
        for (const auto& [id, value] : mRequests)
        {
            capture.Draw(id, value);
            // The message follows its own draw before the next request is drawn. False means that
            // no snapshot effect is started, which keeps mEffects empty in the tests that use this
            // helper.
            if (id == kMsgSnapshotDrawn)
                capture.OnSnapshotDrawn(false);
            else if (id == kMsgCubeFaceDrawn)
                capture.OnCubeFaceDrawn(value);
            else
                capture.OnQueuedCubeFaceDrawn(value);
        }
        mRequests.clear();
    }
    void RunJobs()
    {
        for (auto& job : mJobs)
            job();
        mJobs.clear();
    }

    struct Acquired
    {
        int32_t mWidth, mHeight, mFormat;
        std::string mName;
    };
    int32_t mBackWidth = 1280, mBackHeight = 720;
    int32_t mCameraWidth = 1280, mCameraHeight = 720;
    std::array<bool, 3> mSwitches{};
    std::vector<Acquired> mAcquired;
    int32_t mHeld = 0;
    std::vector<uint32_t> mTarget;
    float mAspect = 0;
    std::vector<CapturePass> mPasses;
    std::vector<std::pair<uint32_t, int32_t>> mRequests;
    std::vector<std::function<void()>> mJobs;
    std::vector<uint32_t> mSent;
    std::vector<int64_t> mEffects;
    int mCube = 0;
    int32_t mCubeSize = 0;
    std::vector<std::pair<int32_t, uint32_t>> mFaces;
    void* mHandedOver = nullptr;
    std::vector<std::pair<void*, void*>> mStored;
};

class SceneCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One folder per test inside a directory of the process, so tests do not see each other's
        // files.
        mFolder = Zo::Test::ProcessScratchDirectory() /
                  (std::string("qm-capture-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes what an interrupted run may have left, as one test counts the files in its
        // folder.
        fs::remove_all(mFolder);
        fs::create_directories(mFolder / "shots");
    }
    void TearDown() override { fs::remove_all(mFolder); }

    // Runs a shell command and returns its standard output; error output is included only if the
    // command redirects it. The status is left unset when the command cannot be started, so
    // callers begin with a value other than 0 or reuse one already set.
    static std::string Run(const std::string& command, int* status)
    {
        std::string out;
        FILE* p = ::popen(command.c_str(), "r");
        if (!p)
            return out;
        std::array<char, 256> buffer{};
        // A line longer than 255 characters arrives in several reads, which the appending joins
        // again.
        while (std::fgets(buffer.data(), int(buffer.size()), p))
            out += buffer.data();
        *status = ::pclose(p);
        return out;
    }

    fs::path mFolder;
    FakeServices mServices;
};

TEST(SceneCapturePlan, SizesAndCaps)
{
    struct Case
    {
        int32_t requested, backWidth, backHeight, width, height, tiles;
    };
    // H = rint(W / aspect) of the requested width (3000 x 720 / 1280 = 1687.5 rounds to even).
    const Case cases[] = {
        {0, 1280, 720, 1280, 720, 1},
        {640, 1280, 720, 1280, 720, 1},
        {1280, 1280, 720, 1280, 720, 1},
        {3000, 1280, 720, 3840, 1688, 3},
        {100000, 1280, 720, 5120, 2880, 4},  // at most four tiles
        {100000, 5000, 3000, 15000, 9000, 3}, // at most 16384 per side
        {20000, 16384, 9000, 16384, 9000, 1},
    };
    for (const Case& c : cases)
    {
        // The width is a whole number of back buffer widths: 3000 on 1280 needs three tiles, so
        // 3840, while the height still follows the 3000 asked for. Four tiles of 5000 would be
        // 20000, over the limit of 16384, so three are taken; on a width of 16384 a second tile no
        // longer fits.
        const SnapshotPlan plan = SceneCapture::PlanSnapshot(c.requested, c.backWidth, c.backHeight);
        EXPECT_EQ(plan.mWidth, c.width) << c.requested << " on " << c.backWidth;
        EXPECT_EQ(plan.mHeight, c.height) << c.requested << " on " << c.backWidth;
        EXPECT_EQ(plan.mTiles, c.tiles) << c.requested << " on " << c.backWidth;
    }
}

TEST(SceneCaptureLayers, SortedByOrder)
{
    // Made-up addresses that serve only as identities: sorting has to move the pointers without
    // following them.
    IRenderLayer* const l[] = {reinterpret_cast<IRenderLayer*>(0x10), reinterpret_cast<IRenderLayer*>(0x20),
                               reinterpret_cast<IRenderLayer*>(0x30), reinterpret_cast<IRenderLayer*>(0x40),
                               reinterpret_cast<IRenderLayer*>(0x50), reinterpret_cast<IRenderLayer*>(0x60),
                               reinterpret_cast<IRenderLayer*>(0x70), reinterpret_cast<IRenderLayer*>(0x80)};
    // The orders sit at the edges of the ranges: 3 falls out of the scene list while 0 and 9 stay,
    // 10 has a list of its own, 11 and 29 are overlay.
    const std::vector<CaptureLayer> layers = {{l[0], 0}, {l[1], 3}, {l[2], 9},  {l[3], 10},
                                              {l[4], 11}, {l[5], 29}, {l[6], 35}, {l[7], 36}};
    const CaptureLayerLists plain = SceneCapture::SortLayers(layers, false);
    EXPECT_EQ(plain.mScene, (std::vector<IRenderLayer*>{l[0], l[2]}));
    EXPECT_EQ(plain.mOrder10, (std::vector<IRenderLayer*>{l[3]}));
    EXPECT_EQ(plain.mOverlay, (std::vector<IRenderLayer*>{l[4], l[5]}));
    // The flag lets in order 35 and nothing else from this set; 36 stays out either way.
    EXPECT_EQ(SceneCapture::SortLayers(layers, true).mOverlay, (std::vector<IRenderLayer*>{l[4], l[5], l[6]}));

    // Queued cube captures: 0, 3, 4, 8, 9; 10; 11..19, 23, 24, 26..28.
    const std::vector<CaptureLayer> queued = {{l[0], 3}, {l[1], 5}, {l[2], 10}, {l[3], 19},
                                              {l[4], 20}, {l[5], 24}, {l[6], 25}, {l[7], 28}};
    // Of these, order 5 is missing from the scene range, and 20 and 25 fall in the gaps of the
    // overlay range, so three of the eight layers end up in no list.
    const CaptureLayerLists lists = SceneCapture::SortQueuedLayers(queued);
    EXPECT_EQ(lists.mScene, (std::vector<IRenderLayer*>{l[0]}));
    EXPECT_EQ(lists.mOrder10, (std::vector<IRenderLayer*>{l[2]}));
    EXPECT_EQ(lists.mOverlay, (std::vector<IRenderLayer*>{l[3], l[5], l[7]}));
}

TEST_F(SceneCaptureTest, LargeSnapshotInterleavesNinePassesIntoThePng)
{
    SceneCapture capture(&mServices);
    const std::string base = (mFolder / "shots" / "big").string();
    ASSERT_TRUE(capture.TakeSnapshot({base.c_str(), 3000, 0x1234, false, false}));
    EXPECT_TRUE(mServices.mSwitches[1]);
    // The refused call must leave the first snapshot as it was; the single acquired target checked
    // next shows that it took none of its own.
    EXPECT_FALSE(capture.TakeSnapshot({base.c_str(), 3000, 0, false, false})) << "one snapshot at a time";
    ASSERT_EQ(mServices.mAcquired.size(), 1u);
    EXPECT_EQ(mServices.mAcquired[0].mWidth, 1280);
    // A third of the planned height in whole rows: 1688 / 3 = 562.
    EXPECT_EQ(mServices.mAcquired[0].mHeight, 1688 / 3);
    EXPECT_EQ(mServices.mAcquired[0].mFormat, 21);
    EXPECT_EQ(mServices.mAcquired[0].mName, "TempSnapshot");
    // The view keeps the back buffer's aspect, not that of the 1280 x 562 target.
    EXPECT_FLOAT_EQ(mServices.mAspect, 1280.0f / 720.0f);

    mServices.RunRequests(capture);
    ASSERT_EQ(mServices.mPasses.size(), 9u);
    for (size_t k = 0; k < 9; ++k)
    {
        EXPECT_EQ(mServices.mPasses[k].mWidth, 1280);
        // Passes run along a row of the 3 x 3 grid first: pass 5 is shifted by 2/3 of a pixel
        // across and 1/3 down.
        EXPECT_FLOAT_EQ(mServices.mPasses[k].mShiftX, float(k % 3) / 3.0f);
        EXPECT_FLOAT_EQ(mServices.mPasses[k].mShiftY, float(k / 3) / 3.0f);
    }
    EXPECT_EQ(capture.GetImageWidth(), 3840);
    // Three times the 720 rows of the camera snapshot target that the fake reports, where the plan
    // alone had 1688.
    EXPECT_EQ(capture.GetImageHeight(), 2160);
    EXPECT_EQ(mServices.mHeld, 0) << "the temporary target is released once drawn";
    EXPECT_FALSE(mServices.mSwitches[1]);
    // Sent as soon as the image is drawn: the job that writes the file has not run yet.
    EXPECT_EQ(mServices.mSent, (std::vector<uint32_t>{0x1234}));

    ASSERT_EQ(mServices.mJobs.size(), 1u);
    mServices.RunJobs();
    const std::string png = base + ".png";
    ASSERT_TRUE(fs::exists(png));
    // The PNG must be the only entry in the folder once the job is done.
    EXPECT_EQ(std::distance(fs::directory_iterator(mFolder / "shots"), fs::directory_iterator{}), 1)
        << "no temporary file is left";
    int status = -1;
    // Needs the pngcheck tool on the path. It checks the file's structure independently of the
    // code that wrote it.
    const std::string check = Run("pngcheck '" + png + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << check;
    EXPECT_NE(check.find("3840x2160, 24-bit RGB"), std::string::npos) << check;

    // Image pixel (X, Y) is pixel (X / 3, Y / 3) of pass (Y % 3) x 3 + X % 3.
    const std::array<std::array<int, 2>, 7> points{
        {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1000, 1001}, {3839, 2159}}};
    // The print call is left open here; the loop adds one getpixel per point and the closing
    // bracket comes with the command line. The script stands in double quotes there, so it must
    // contain none itself.
    std::string script = "import sys; from PIL import Image; im = Image.open(sys.argv[1]); print(im.mode";
    std::string expected = "RGB";
    for (const auto& [x, y] : points)
    {
        script += ", im.getpixel((" + std::to_string(x) + ", " + std::to_string(y) + "))";
        // For (1000, 1001) the pass is 2 x 3 + 1 = 7, so red is 150; both coordinates divide to
        // 333, whose low byte is 77.
        const int pass = (y % 3) * 3 + x % 3;
        expected += " (" + std::to_string(10 + 20 * pass) + ", " + std::to_string((x / 3) & 0xFF) + ", " +
                    std::to_string((y / 3) & 0xFF) + ")";
    }
    const std::string read = Run("/usr/bin/python3 -c \"" + script + ")\" '" + png + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << read;
    EXPECT_EQ(read, expected + "\n");
}

TEST_F(SceneCaptureTest, SmallOrNamelessSnapshotsTakeOnePass)
{
    SceneCapture capture(&mServices);
    const std::string base = (mFolder / "small").string();
    // Asks for less than the back buffer's 1280, which still gives the full 1280 x 720 in a single
    // pass.
    ASSERT_TRUE(capture.TakeSnapshot({base.c_str(), 640, 0, false, false}));
    mServices.RunRequests(capture);
    EXPECT_EQ(mServices.mPasses.size(), 1u);
    EXPECT_EQ(capture.GetImageWidth(), 1280);
    EXPECT_EQ(capture.GetImageHeight(), 720);
    mServices.RunJobs();
    EXPECT_TRUE(fs::exists(base + ".png"));

    // Without a name every other parameter counts as 0: one pass, nothing written or sent.
    mServices.mPasses.clear();
    // The same width of 3000 that takes nine passes with a name. The message 0x99 and the request
    // to keep the snapshot running have no effect either.
    ASSERT_TRUE(capture.TakeSnapshot({nullptr, 3000, 0x99, true, false}));
    mServices.RunRequests(capture);
    EXPECT_EQ(mServices.mPasses.size(), 1u);
    EXPECT_EQ(capture.GetImageWidth(), 1280);
    EXPECT_TRUE(mServices.mJobs.empty());
    EXPECT_TRUE(mServices.mSent.empty());
    EXPECT_FALSE(capture.IsSnapshotRunning());
}

TEST_F(SceneCaptureTest, KeptSnapshotEndsWhenItsFileIsWritten)
{
    SceneCapture capture(&mServices);
    const std::string base = (mFolder / "kept").string();
    // The fourth value keeps the snapshot running past the drawing, until its file exists.
    ASSERT_TRUE(capture.TakeSnapshot({base.c_str(), 0, 0x55, true, false}));
    mServices.RunRequests(capture);
    // The job is still waiting, so this update must neither end the snapshot nor send the message.
    capture.Update();
    EXPECT_TRUE(capture.IsSnapshotRunning());
    EXPECT_TRUE(mServices.mSwitches[1]);
    EXPECT_TRUE(mServices.mSent.empty());
    mServices.RunJobs();
    // The job alone does not end the snapshot: the next update notices that the file is written,
    // then clears the switch and sends 0x55.
    capture.Update();
    EXPECT_FALSE(capture.IsSnapshotRunning());
    EXPECT_FALSE(mServices.mSwitches[1]);
    EXPECT_EQ(mServices.mSent, (std::vector<uint32_t>{0x55}));
    EXPECT_TRUE(fs::exists(base + ".png"));
}

TEST_F(SceneCaptureTest, SnapshotEffectIsRestarted)
{
    SceneCapture capture(&mServices);
    for (int k = 0; k < 2; ++k)
    {
        ASSERT_TRUE(capture.TakeSnapshot({nullptr, 0, 0, false, false}));
        // Drawn by hand because RunRequests would report the snapshot without its effect.
        capture.Draw(kMsgSnapshotDrawn, 0);
        capture.OnSnapshotDrawn(true);
    }
    // The first snapshot only starts the effect. The second finds it started, so it stops it and
    // starts it again.
    EXPECT_EQ(mServices.mEffects, (std::vector<int64_t>{0x044ED103, -0x044ED103, 0x044ED103}));
}

TEST_F(SceneCaptureTest, CubeCaptureFillsSixFacesInOrder)
{
    SceneCapture capture(&mServices);
    mServices.mSwitches[0] = false;
    // The true asks for the camera's position, so the zeros given here are replaced by the fake's
    // 1, 2, 3.
    ASSERT_TRUE(capture.CaptureCubeMap({64, {0, 0, 0}, true, 0x77}));
    EXPECT_TRUE(mServices.mSwitches[0]);
    EXPECT_FALSE(capture.CaptureCubeMap({64, {0, 0, 0}, true, 0})) << "one cube capture at a time";
    ASSERT_EQ(mServices.mAcquired.size(), 1u);
    EXPECT_EQ(mServices.mAcquired[0].mWidth, 64);
    EXPECT_EQ(mServices.mAcquired[0].mHeight, 64);
    EXPECT_EQ(mServices.mAcquired[0].mFormat, 22);
    EXPECT_EQ(mServices.mAcquired[0].mName, "CubemapCapture");
    // The six faces are queued at once, but they share the one target acquired above, so each must
    // be copied out before the next is drawn.
    ASSERT_EQ(mServices.mRequests.size(), 6u);

    mServices.RunRequests(capture);
    // Faces look along +x, -x, +z, -z, +y, -y from the camera; each face holds its own pass.
    const float looks[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}};
    ASSERT_EQ(mServices.mPasses.size(), 6u);
    ASSERT_EQ(mServices.mFaces.size(), 6u);
    for (int face = 0; face < 6; ++face)
    {
        const CapturePass& pass = mServices.mPasses[size_t(face)];
        EXPECT_EQ(pass.mFace, face);
        for (int a = 0; a < 3; ++a)
        {
            EXPECT_EQ(pass.mLook[a], looks[face][a]) << face;
            EXPECT_EQ(pass.mPosition[a], float(a + 1));
        }
        const float dot = pass.mLook[0] * pass.mUp[0] + pass.mLook[1] * pass.mUp[1] + pass.mLook[2] * pass.mUp[2];
        // An exact comparison is fine, as each look vector has a single component other than 0.
        EXPECT_EQ(dot, 0.0f) << "the up vector is perpendicular";
        EXPECT_EQ(mServices.mFaces[size_t(face)].first, face);
        // Red 10 + 20 x face proves that each face holds its own pass: face 2 must read 50.
        EXPECT_EQ(mServices.mFaces[size_t(face)].second, 0xFF000000u | uint32_t(10 + 20 * face) << 16);
    }
    EXPECT_EQ(mServices.mCubeSize, 64);
    EXPECT_EQ(mServices.mHandedOver, &mServices.mCube);
    EXPECT_EQ(mServices.mHeld, 0);
    EXPECT_FALSE(mServices.mSwitches[0]);
    EXPECT_EQ(mServices.mSent, (std::vector<uint32_t>{0x77}));
}

TEST_F(SceneCaptureTest, QueuedCubeCapturesRunOneAfterAnother)
{
    SceneCapture capture(&mServices);
    int holders[2] = {};
    // Both wait in a queue. The holder is where the finished cube is to be stored, so each capture
    // has its own.
    capture.QueueCubeCapture({32, {4, 5, 6}, 50.0f, &holders[0], 0x81});
    capture.QueueCubeCapture({16, {0, 0, 0}, 10.0f, &holders[1], 0x82});
    EXPECT_TRUE(mServices.mRequests.empty()) << "the update starts them";
    capture.Update();
    ASSERT_EQ(mServices.mRequests.size(), 6u);
    EXPECT_EQ(mServices.mRequests[0].first, kMsgQueuedCubeFaceDrawn);
    // The depth raster is the first target acquired, before any for the faces.
    EXPECT_EQ(mServices.mAcquired[0].mFormat, 75) << "a depth raster of its own";
    EXPECT_EQ(mServices.mAcquired[0].mWidth, 32);
    capture.Update();
    EXPECT_EQ(mServices.mRequests.size(), 6u) << "one queued capture at a time";

    mServices.RunRequests(capture);
    // Faces 2 and 3 look along -z and then +z here, the reverse of the direct cube capture.
    const float looks[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, -1, 0}};
    ASSERT_EQ(mServices.mPasses.size(), 6u);
    for (int face = 0; face < 6; ++face)
    {
        const CapturePass& pass = mServices.mPasses[size_t(face)];
        for (int a = 0; a < 3; ++a)
            EXPECT_EQ(pass.mLook[a], looks[face][a]) << face;
        // Twice the 50 given when the capture was queued.
        EXPECT_EQ(pass.mFar, 100.0f);
        EXPECT_EQ(pass.mPosition[2], 6.0f);
        EXPECT_TRUE(pass.mDepth.IsValid());
        EXPECT_EQ(mServices.mFaces[size_t(face)].first, face);
    }
    // Only the first holder has been served; the second capture has not started yet.
    EXPECT_EQ(mServices.mStored, (std::vector<std::pair<void*, void*>>{{&holders[0], &mServices.mCube}}));
    EXPECT_EQ(mServices.mSent, (std::vector<uint32_t>{0x81}));
    EXPECT_EQ(mServices.mHeld, 0) << "face targets and the depth raster are released";

    capture.Update();
    // RunRequests emptied the list, so these six belong to the second capture.
    ASSERT_EQ(mServices.mRequests.size(), 6u);
    mServices.RunRequests(capture);
    EXPECT_EQ(mServices.mSent, (std::vector<uint32_t>{0x81, 0x82}));
    EXPECT_EQ(mServices.mCubeSize, 16);
    EXPECT_EQ(mServices.mHeld, 0);
}

TEST_F(SceneCaptureTest, MessagesDriveCapturesUntilShutdown)
{
    Zo::Messaging::MessageServer server;
    ASSERT_TRUE(server.Init());
    SceneCapture capture(&mServices);
    capture.Start(&server);
    // The sender holds a reference of its own across Send, so the message outlives its delivery
    // whatever the handlers do with it.
    auto send = [&server](uint32_t id, auto&& fill) {
        auto* message = new OV::MessageBasicRC(id, 6);
        message->AddRef();
        fill(*message);
        server.Send(id, message);
        message->Release();
    };
    const std::string base = (mFolder / "sent").string();
    // Parameters 0 to 2 are name, width and completion message. The others are left unset, so the
    // snapshot is not kept running and 0x66 goes out once it is drawn.
    send(kMsgTakeSnapshot, [&](OV::MessageBasicRC& m) {
        m.SetStringParam(0, base.c_str());
        m.SetInt32(1, 2000);
        m.SetUInt32(2, 0x66);
    });
    ASSERT_EQ(mServices.mRequests.size(), 1u);
    capture.Draw(kMsgSnapshotDrawn, 0);
    EXPECT_EQ(mServices.mPasses.size(), 4u) << "2000 on 1280 takes two tiles";
    // Parameter 0 set to 1 asks for the snapshot effect, the same as OnSnapshotDrawn(true).
    send(kMsgSnapshotDrawn, [](OV::MessageBasicRC& m) { m.SetUInt32(0, 1); });
    EXPECT_EQ(mServices.mEffects, (std::vector<int64_t>{0x044ED103}));
    EXPECT_EQ(mServices.mSent, (std::vector<uint32_t>{0x66}));

    // Size, position and, in parameter 5, the completion message. Parameter 4 stays unset, so the
    // position sent is used instead of the camera's.
    send(kMsgCaptureCubeMap, [](OV::MessageBasicRC& m) {
        m.SetInt32(0, 8);
        m.SetFloat(1, 7.0f);
        m.SetFloat(2, 8.0f);
        m.SetFloat(3, 9.0f);
        m.SetUInt32(5, 0x67);
    });
    // The snapshot's request is still in the list, as this test draws by hand and does not clear
    // it: 1 + 6 = 7.
    ASSERT_EQ(mServices.mRequests.size(), 7u);
    mServices.mPasses.clear();
    for (int face = 0; face < 6; ++face)
    {
        capture.Draw(kMsgCubeFaceDrawn, face);
        // Each face is reported right after its draw, because the handler reads back whatever was
        // drawn last.
        send(kMsgCubeFaceDrawn, [face](OV::MessageBasicRC& m) { m.SetInt32(0, face); });
    }
    ASSERT_EQ(mServices.mPasses.size(), 6u);
    EXPECT_EQ(mServices.mPasses[0].mPosition[0], 7.0f);
    EXPECT_EQ(mServices.mSent, (std::vector<uint32_t>{0x66, 0x67}));
    // The finished message carries another id, 0x68, which the capture sends on.
    send(kMsgSceneCaptureFinished, [](OV::MessageBasicRC& m) { m.SetUInt32(0, 0x68); });
    EXPECT_EQ(mServices.mSent.back(), 0x68u);

    capture.Shutdown();
    send(kMsgTakeSnapshot, [](OV::MessageBasicRC&) {});
    // The count stays at 7: after Shutdown the message no longer reaches the capture.
    EXPECT_EQ(mServices.mRequests.size(), 7u) << "unregistered";
    // The snapshot's file job is still waiting and runs here, while the capture and the test's
    // folder still exist.
    mServices.RunJobs();
    server.Shutdown();
}

} // namespace
