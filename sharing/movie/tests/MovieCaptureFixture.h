/*
 * Lets a test drive a movie object frame by frame and see what it asked of its surroundings. Make
 * builds the object on the fake host and, if wanted, the fake audio link; Frame then draws the
 * registered layers and ticks, while Deliver and ReturnAll play the mixer by calling back with the
 * buffers handed over. The fakes note calls as they come in, and Messages, Movie and Probe give
 * access to the results. Make must come before Frame, which uses the object without a null test.
 */
#pragma once
// The movie object's test surroundings: a host with a chosen display size whose back buffer
// is a numbered picture, an audio link that records the capture events, a message server, a
// cheat manager with a recording console, and a Movies folder in a temporary place.

#include "sharing/movie/MovieManager.h"

#include "sharing/movie/tests/MovieTestSupport.h"

#include "app/kernel/AppServiceTables.h"
#include "app/script/console/CheatManager.h"
#include "app/script/tests/support/ConsoleTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace MovieTest {

class FakeHost final : public Movie::IMovieHost
{
public:
    uint32_t mDisplayWidth = 1280, mDisplayHeight = 720;
    std::set<uint32_t> mLayers;
    uint32_t mPicture = 0; // what the next grab shows
    uint32_t mGrabs = 0;
    uint32_t mGrabWidth = 0, mGrabHeight = 0;
    uint32_t mTextureReleases = 0;
    std::u16string mFolder;
    Movie::LocalTime mNow{2026, 12, 28, 9, 5, 7};

    bool GetDisplaySize(uint32_t& width, uint32_t& height) override
    {
        width = mDisplayWidth;
        height = mDisplayHeight;
        return true;
    }
    // Layers form a set, so one registered twice is still drawn once a frame and a single
    // unregister removes it.
    void RegisterLayer(Movie::cMovieManager&, uint32_t layer) override { mLayers.insert(layer); }
    void UnregisterLayer(Movie::cMovieManager&, uint32_t layer) override { mLayers.erase(layer); }
    bool GrabBackBuffer(uint8_t* pixels, uint32_t width, uint32_t height) override
    {
        ++mGrabs;
        mGrabWidth = width;
        mGrabHeight = height;
        // Four bytes a pixel with no row padding, so the caller's block must hold 4 * width *
        // height bytes. Values wrap at 256: picture 7 gives 7 * 37 = 259, stored as 3, while its
        // second byte runs from 77 to 83.
        for (size_t i = 0; i < size_t(width) * height; ++i) {
            pixels[4 * i + 0] = uint8_t(mPicture * 37);
            pixels[4 * i + 1] = uint8_t(mPicture * 11 + i % 7);
            pixels[4 * i + 2] = uint8_t(200 - mPicture);
            pixels[4 * i + 3] = 255;
        }
        return true;
    }
    void ReleaseCaptureTexture() override { ++mTextureReleases; }
    std::u16string MoviesFolder() override { return mFolder; }
    Movie::LocalTime Now() override { return mNow; }
};

class FakeAudio final : public Movie::IMovieAudio
{
public:
    bool mExists = true;
    float mRate = 44100.0f;
    std::mutex mLock;
    std::vector<void*> mHeld; // buffers the "mixer" holds
    std::vector<std::string> mEvents;
    Movie::CaptureCallback mCallback = nullptr;
    void* mUser = nullptr;
    uint32_t mDrains = 0;

    bool Exists() override { return mExists; }
    float OutputRate() override { return mRate; }
    // Keeps the pointers without owning the blocks, and appends, so a second call adds to those
    // still held. The callback is stored under the same lock, so a held buffer has one to go back
    // through.
    void HandBuffers(void* const* buffers, uint32_t count, Movie::CaptureCallback callback, void* user) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        mHeld.insert(mHeld.end(), buffers, buffers + count);
        mEvents.push_back("buffers " + std::to_string(count));
        mCallback = callback;
        mUser = user;
    }
    void StartCapture(uint32_t bytes, uint32_t rate, Movie::CaptureCallback callback, void* user) override
    {
        std::lock_guard<std::mutex> lock(mLock);
        mEvents.push_back("start " + std::to_string(bytes) + " " + std::to_string(rate));
        mCallback = callback;
        mUser = user;
    }
    // Held buffers and the callback stay in place, so Deliver and ReturnAll still work after a
    // stop.
    void StopCapture() override
    {
        std::lock_guard<std::mutex> lock(mLock);
        mEvents.push_back("stop");
    }
    void Drain() override { ++mDrains; }
    // The mixer fills its oldest held buffer with the samples and hands it back.
    bool Deliver(const int16_t* samples)
    {
        // The pointers are copied out under the lock and the callback runs after its release:
        // std::mutex is not recursive, so a callback that came back into HandBuffers would
        // otherwise deadlock. The samples must hold kCaptureBufferBytes bytes.
        void* buffer = nullptr;
        Movie::CaptureCallback callback = nullptr;
        void* user = nullptr;
        {
            std::lock_guard<std::mutex> lock(mLock);
            if (mHeld.empty())
                return false;
            buffer = mHeld.front();
            mHeld.erase(mHeld.begin());
            callback = mCallback;
            user = mUser;
        }
        std::memcpy(buffer, samples, Movie::cMovieManager::kCaptureBufferBytes);
        callback(buffer, user);
        return true;
    }
    // Buffers still held when the tap stops come back too (and are freed by the object).
    void ReturnAll()
    {
        std::vector<void*> held;
        Movie::CaptureCallback callback = nullptr;
        void* user = nullptr;
        {
            std::lock_guard<std::mutex> lock(mLock);
            // The swap empties mHeld in one step, so a buffer goes back once even with Deliver on
            // another thread, and a second call finds nothing.
            held.swap(mHeld);
            callback = mCallback;
            user = mUser;
        }
        for (void* buffer : held)
            callback(buffer, user);
    }
};

class MovieCapture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = mScratch.Path();
        mHost.mFolder = std::u16string(mFolder.u16string());
        mCheats = new CheatManager;
        mCheats->Init();
        mCheats->AddListener(&mConsole);
        SetCheatManager(mCheats);
        for (uint32_t id : {Movie::cMovieManager::kMsgRecordingStarted, Movie::cMovieManager::kMsgRecordingStopped,
                            Movie::cMovieManager::kMsgRecordingTimeUp})
            mServer.Listen(id);
        // Checked last, because gtest runs TearDown even when SetUp fails, and TearDown uses
        // mCheats without a null test.
        ASSERT_FALSE(mFolder.empty()) << "no scratch folder could be made";
    }
    void TearDown() override
    {
        // The movie object goes first, while the cheat manager is still installed; the manager is
        // uninstalled before its release so that no stale pointer stays behind.
        mMovies.reset();
        SetCheatManager(nullptr);
        mCheats->RemoveListener(&mConsole);
        mCheats->Shutdown();
        mCheats->Release();
    }
    Movie::cMovieManager& Make(bool withAudio = true)
    {
        mMovies = std::make_unique<Movie::cMovieManager>(&mHost, withAudio ? &mAudio : nullptr);
        mMovies->Init();
        return *mMovies;
    }
    // One game frame: the renderer draws the record layer, then the App's tick.
    void Frame(uint32_t ms)
    {
        ++mHost.mPicture;
        // Loops over a copy, since drawing may change mLayers, and erasing the current element
        // would invalidate the iterator.
        for (uint32_t layer : std::set<uint32_t>(mHost.mLayers))
            mMovies->DrawLayer(layer);
        mMovies->Update(ms);
    }
    std::vector<uint32_t> Messages() const
    {
        std::vector<uint32_t> ids;
        for (const auto& m : const_cast<testsupport::ScopedMessageServer&>(mServer).Recorder().mMessages)
            ids.push_back(m.mId);
        return ids;
    }
    // Sharing the namespace's name does no harm to Movie::cMovieManager: a name before :: is
    // looked up without regard to functions.
    std::filesystem::path Movie(const std::string& name) const { return mFolder / (name + ".avi"); }
    std::string Probe(const std::filesystem::path& file, const std::string& entries)
    {
        return RunProgram("ffprobe -v error -count_frames -of default=nw=1 -show_entries " + entries + " '" +
                          file.string() + "' 2>&1");
    }

    Zo::Test::ScratchDirectory mScratch; // the test's files, removed after every other member
    std::filesystem::path mFolder;
    FakeHost mHost;
    FakeAudio mAudio;
    testsupport::ScopedMessageServer mServer;
    testsupport::RecordingListener mConsole;
    CheatManager* mCheats = nullptr;
    std::unique_ptr<Movie::cMovieManager> mMovies;
};

inline cMovieCaptureSettings Params(int32_t width, int32_t height, float fps, float duration = 0.0f,
                                    bool audio = false, bool crop = true)
{
    // Fields not set below, mFlags[1] among them, keep their defaults.
    cMovieCaptureSettings params = Movie::DefaultRecordParams();
    params.mWidth = width;
    params.mHeight = height;
    params.mFrameRate = fps;
    params.mMaxSeconds = duration;
    params.mFlags[0] = audio ? 1 : 0;
    params.mFlags[2] = crop ? 1 : 0;
    return params;
}

} // namespace MovieTest
