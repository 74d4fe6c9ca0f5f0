/*
 * Drives a thumbnail job from queueing to its closing message against one fake that plays
 * renderer, script and viewer together. QueueEditorThumbnail hands the job to Queue, which keeps
 * it until the test calls RunQueue; the job then calls back into the same fake to find the script,
 * place the camera, register its callbacks and run. Many calls leave a line of text in one shared
 * log, so a single comparison checks arguments and order, while aspect ratios, texture keys and
 * copies have lists of their own.
 */
#include "editor/mode/game/EditorThumbnailJob.h"

#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "graphics/core/textures/Texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

struct TestTexture final : cTexture
{
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    uint32_t mFormat = 21;
};

class Renderer final : public IThumbnailJobRenderer, public IThumbnailScript, public IThumbnailViewer
{
public:
    // The queue takes its own reference so the job outlives the QueueEditorThumbnail call that
    // made it; RunQueue gives that reference back after the run.
    bool Queue(cEditorThumbnailJob* job) override
    {
        job->AddRef();
        mQueue.push_back(job);
        return true;
    }
    void RunQueue()
    {
        // Run must not queue another job here, since a push_back could move the vector's storage
        // under the loop. After Release the pointers may dangle, which is why the queue is emptied
        // at once.
        for (cEditorThumbnailJob* job : mQueue)
        {
            job->Run(10, 20, mViewers, nullptr);
            job->Release();
        }
        mQueue.clear();
    }
    IThumbnailScript* FindScript(uint32_t id) override
    {
        mLog.push_back("find " + std::to_string(id));
        return mHasScript ? this : nullptr;
    }
    // The viewer handed out is the fake itself, which lives on the test's stack, so FreeViewer
    // logs the call and deletes nothing.
    IThumbnailViewer* MakeViewer() override { return this; }
    void FreeViewer(IThumbnailViewer*) override { mLog.push_back("free viewer"); }
    bool GetTextureSize(cTexture* texture, uint32_t& width, uint32_t& height) override
    {
        width = static_cast<TestTexture*>(texture)->mWidth;
        height = static_cast<TestTexture*>(texture)->mHeight;
        return true;
    }
    // The answer is the same for any key, so a test has to check the recorded key itself; a null
    // mpThumb means that no thumbnail texture was found.
    cTexture* FindTexture(const Zo::ResourceKey& key) override
    {
        mFound.push_back(key);
        return mpThumb;
    }
    bool CopyTexturePixels(cTexture* destination, cTexture* source) override
    {
        mCopies.push_back({destination, source});
        return true;
    }
    void RenderModels(IEditorModelWorld* world, uint32_t flags, uint32_t word, IViewer* const*,
                      FrameStatistics*) override
    {
        mLog.push_back("render " + std::to_string(reinterpret_cast<uintptr_t>(world)) + " " + std::to_string(flags) +
                       " " + std::to_string(word));
    }
    void SendMessage(uint32_t id) override { mLog.push_back("done " + std::to_string(id)); }

    // The script: runs both callbacks of whoever registered them.
    void SetOutputSize(uint32_t width, uint32_t height) override
    {
        mLog.push_back("size " + std::to_string(width) + "x" + std::to_string(height));
    }
    void RegisterCallback(const char* name, Callback function, void* context) override
    {
        mCallbacks[name] = {function, context};
    }
    // A name is removed only for the context that registered it, so a job that unregisters with
    // another context leaves an entry behind and the tests' check for empty mCallbacks fails.
    void UnregisterCallback(const char* name, Callback, void* context) override
    {
        if (mCallbacks.count(name) && mCallbacks[name].second == context)
            mCallbacks.erase(name);
    }
    void Run(uint32_t flags, uint32_t mode, IViewer* const (&viewers)[4], FrameStatistics*) override
    {
        // The job's viewer first, then the renderer's second to fourth.
        mLog.push_back("run " + std::to_string(flags) + " " + std::to_string(mode) + " " +
                       std::to_string(viewers[0] == reinterpret_cast<IViewer*>(&mViewer)) + std::to_string(viewers[1] == mViewers[1]) +
                       std::to_string(viewers[3] == mViewers[3]));
        // One list per script run, so mContexts.size() counts the runs and each list holds the
        // contexts in the order the callbacks were called.
        mContexts.push_back({});
        for (const char* name : {"drawThumbnailModels", "exportThumbnail"})
        {
            const auto& [function, context] = mCallbacks.at(name);
            mContexts.back().push_back(context);
            // The 7 comes back as the last number of the "render" line, which shows that the job
            // passes it through.
            function(context, 0, 7, nullptr, nullptr);
        }
    }
    void Finish() override { mLog.push_back("finish"); }

    // The viewer.
    void SetCameraTransform(const float position[3], float scale, const float rotation[9]) override
    {
        mLog.push_back("camera " + std::to_string(int(position[0])) + " " + std::to_string(int(scale)) + " " +
                       std::to_string(int(rotation[8])));
    }
    void SetFieldOfView(float degrees) override { mLog.push_back("fov " + std::to_string(int(degrees))); }
    void SetAspectRatio(float ratio) override { mAspects.push_back(ratio); }
    void SetNearClip(float distance) override { mLog.push_back("near " + std::to_string(int(distance))); }
    void SetFarClip(float distance) override { mLog.push_back("far " + std::to_string(int(distance))); }
    IViewer* GetViewer() override { return reinterpret_cast<IViewer*>(&mViewer); }

    // Plain ints whose addresses serve as distinct viewer handles; the fake compares these
    // pointers or hands them on and never reads through them.
    int mViewer = 0;
    int mOthers[4] = {};
    IViewer* mViewers[4] = {reinterpret_cast<IViewer*>(&mOthers[0]), reinterpret_cast<IViewer*>(&mOthers[1]),
                            reinterpret_cast<IViewer*>(&mOthers[2]), reinterpret_cast<IViewer*>(&mOthers[3])};
    bool mHasScript = true;
    cTexture* mpThumb = nullptr;
    std::vector<cEditorThumbnailJob*> mQueue;
    std::vector<std::string> mLog;
    std::vector<float> mAspects;
    std::vector<Zo::ResourceKey> mFound;
    std::vector<std::pair<cTexture*, cTexture*>> mCopies;
    std::map<std::string, std::pair<Callback, void*>> mCallbacks;
    std::vector<std::vector<void*>> mContexts;
};

sThumbnailCamera Camera()
{
    // Field of view, near and far are finite and above zero, as a job needs to run; the last test
    // spoils one of them at a time. The 3, 2 and 1 make up the log line "camera 3 2 1".
    sThumbnailCamera camera;
    camera.mFieldOfView = 40;
    camera.mNear = 1;
    camera.mFar = 500;
    camera.mPosition[0] = 3;
    camera.mScale = 2;
    camera.mRotation[8] = 1;
    return camera;
}

TEST(EditorThumbnailJobTest, AJobPlacesTheCameraRunsTheScriptAndSendsDone)
{
    Renderer renderer;
    TestTexture target, thumb;
    target.mWidth = 256;
    target.mHeight = 128; // not square
    target.mUseCount = 1; // the texture manager's
    renderer.mpThumb = &thumb;
    FakeEditorModelWorld world;
    QueueEditorThumbnail(renderer, &world, Camera(), &target, 0x1234);
    ASSERT_EQ(renderer.mQueue.size(), 1u);
    EXPECT_EQ(target.GetUseCount(), 2); // and the job's
    EXPECT_EQ(world.mRefCount, 1);      // the job's
    renderer.RunQueue();
    EXPECT_EQ(target.GetUseCount(), 1);
    EXPECT_EQ(world.mRefCount, 0);
    const std::string worldText = std::to_string(reinterpret_cast<uintptr_t>(&world));
    // The viewer is set up before the script runs, the drawing callback fires inside the run, and
    // the message goes out after the viewer is freed. The 0x1234 given at queueing is 4660 in
    // decimal.
    EXPECT_EQ(renderer.mLog,
              (std::vector<std::string>{"find " + std::to_string(0xFE13BB5Eu), "camera 3 2 1", "fov 40", "near 1",
                                        "far 500", "size 256x128", "run 10 20 111", "render " + worldText + " 4 7",
                                        "finish",
                                        "free viewer", "done 4660"}));
    EXPECT_EQ(renderer.mAspects, (std::vector<float>{2.0f}));
    ASSERT_EQ(renderer.mFound.size(), 1u);
    EXPECT_EQ(renderer.mFound[0], (Zo::ResourceKey{0x45469606u, 0, 0x40212A00u})); // FNV-1 of "editorthumb"
    EXPECT_EQ(renderer.mCopies, (std::vector<std::pair<cTexture*, cTexture*>>{{&target, &thumb}}));
    EXPECT_TRUE(renderer.mCallbacks.empty());
}

TEST(EditorThumbnailJobTest, TwoQueuedJobsEachSeeOnlyTheirOwnContext)
{
    Renderer renderer;
    TestTexture first, second;
    first.mWidth = first.mHeight = 256;
    second.mWidth = second.mHeight = 128;
    FakeEditorModelWorld worldA, worldB;
    QueueEditorThumbnail(renderer, &worldA, Camera(), &first, 1);
    QueueEditorThumbnail(renderer, &worldB, Camera(), &second, 2);
    // Copied before the run because RunQueue empties mQueue; afterwards the pointers serve as
    // addresses to compare, not to be followed.
    const std::vector<cEditorThumbnailJob*> jobs = renderer.mQueue;
    renderer.RunQueue();
    ASSERT_EQ(renderer.mContexts.size(), 2u);
    EXPECT_EQ(renderer.mContexts[0], (std::vector<void*>{jobs[0], jobs[0]}));
    EXPECT_EQ(renderer.mContexts[1], (std::vector<void*>{jobs[1], jobs[1]}));
    EXPECT_TRUE(renderer.mCallbacks.empty());
    EXPECT_EQ(renderer.mAspects, (std::vector<float>{1.0f, 1.0f}));
    // No "editorThumb": nothing copied.
    EXPECT_TRUE(renderer.mCopies.empty());
}

TEST(EditorThumbnailJobTest, AMissingScriptOrAnUnusableCameraStillSendsDone)
{
    Renderer renderer;
    TestTexture target;
    target.mWidth = target.mHeight = 64;
    renderer.mHasScript = false;
    QueueEditorThumbnail(renderer, nullptr, Camera(), &target, 9);
    renderer.RunQueue();
    EXPECT_EQ(renderer.mLog.back(), "done 9");
    EXPECT_TRUE(renderer.mContexts.empty());

    // The script can be found again, so from here on the camera alone can stop a job.
    renderer.mHasScript = true;
    const float kInf = std::numeric_limits<float>::infinity();
    const float kBad[] = {std::nanf(""), kInf, -kInf, 0.0f, -1.0f};
    for (int field = 0; field < 3; ++field)
        for (float bad : kBad)
        {
            sThumbnailCamera camera = Camera();
            (field == 0 ? camera.mFieldOfView : field == 1 ? camera.mNear : camera.mFar) = bad;
            renderer.mLog.clear();
            QueueEditorThumbnail(renderer, nullptr, camera, &target, 9);
            renderer.RunQueue();
            // Three fields times five values make fifteen jobs. The log holds the message alone,
            // without even a "find" line, so the camera is rejected before the script is looked
            // up.
            EXPECT_EQ(renderer.mLog, (std::vector<std::string>{"done 9"})) << field << " " << bad;
        }
    EXPECT_TRUE(renderer.mContexts.empty());
}

} // namespace
