/*
 * Most calls become one text line in the shared call log, so a test can check both what was asked
 * of the graphics and in which order. Some values, such as the minimap flag, path points and
 * overhead labels, go to public fields without a log line. Queries answer from public fields that
 * the test fills beforehand, such as model handles, joint places and pending creatures. The fade
 * is the one part that depends on time: StartScreenFade stores a start and a length, and
 * IsFadeFinished measures them against the tick count.
 */
#pragma once
// The game graphics as a recorder of fades, events and frame steps. A fade finishes when its
// time has passed on the clock seam.

#include "app/shell/states/tests/support/CallLog.h"
#include "graphics/objects/IGameGraphics.h"

#include "Core/AxlKernel/time/ClockSource.h"

#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class cFakeGameGraphics final : public IGameGraphics
{
public:
    // The log is held by reference and must outlive this object. Giving several fakes the same log
    // puts their lines into one common order.
    explicit cFakeGameGraphics(cCallLog& log) : mLog(log) {}
    void OnGameObjectCreated(cGameObject&) override { mLog.Add("graphics.objectCreated"); }
    void OnGameObjectDestroyed(cGameObject&) override { mLog.Add("graphics.objectDestroyed"); }
    void RearmDeathEffect(cGameObject&) override { mLog.Add("graphics.rearmDeathEffect"); }
    void Deactivate() override { mLog.Add("graphics.deactivate"); }
    void SendEvent(uint32_t id) override
    {
        char text[32];
        // Ids are padded to eight hex digits, so 0x1A reads "graphics.event 0000001a". An expected
        // line must keep the leading zeros.
        std::snprintf(text, sizeof text, "graphics.event %08x", id);
        mLog.Add(text);
    }
    void PreFrame() override { mLog.Add("graphics.preframe"); }
    void LoadLevelGraphics(OV::cAsset*) override { mLog.Add("graphics.loadLevel"); }
    void BuildLevelInstances(OV::cAsset*) override { mLog.Add("graphics.buildInstances"); }
    void ReleaseLevelInstances() override { mLog.Add("graphics.releaseInstances"); }
    void EndLevelGraphics() override { mLog.Add("graphics.endLevel"); }
    void ReleaseLevelRenderData() override { mLog.Add("graphics.releaseRenderData"); }
    void FrameStep(int32_t step) override { mLog.Add("graphics.frame " + std::to_string(step)); }
    void StartScreenFade(int32_t mode, float seconds) override
    {
        char text[48];
        // The duration is rounded to one decimal: mode 1 with 1.04 seconds reads "graphics.fade 1
        // 1.0".
        std::snprintf(text, sizeof text, "graphics.fade %d %.1f", mode, double(seconds));
        mLog.Add(text);
        // A new fade overwrites the start and length of the one before it, so only the latest fade
        // is timed.
        mFadeStartMs = Zo::Time::GetTickCount();
        // Cut to whole milliseconds: 0.5 seconds becomes 500.
        mFadeMs = uint32_t(seconds * 1000.0f);
        // Set when the fade starts, not when it ends. Code that needs the screen fully faded must
        // also ask IsFadeFinished.
        mFadedOut = mode == kFadeOut;
    }
    // A fade of 500 ms started at tick 1000 turns true at tick 1500. With no fade started the
    // length is 0, so the answer is true at once.
    bool IsFadeFinished() override { return Zo::Time::GetTickCount() - mFadeStartMs >= mFadeMs; }
    // Only the log changes here; the running fade's timing and mFadedOut keep their values.
    void ResetScreenFade() override { mLog.Add("graphics.resetFade"); }
    void SetScreenEffect(int32_t stage, bool on) override
    {
        mLog.Add("graphics.effect " + std::to_string(stage) + (on ? " on" : " off"));
    }

    void PlayServerEvent(const cServerEventRecord& event) override
    {
        char text[160];
        // Target and source are in hex, the amount in decimal. Text beyond 159 characters is cut
        // from the end, so a very long definition name costs the numbers first.
        std::snprintf(text, sizeof text, "graphics.serverEvent %s %x %x %d", event.mDefinitionName, event.mTarget,
                      event.mSource, event.mAmount);
        mLog.Add(text);
    }
    void SetHitFlashStrength(float strength) override
    {
        char text[48];
        std::snprintf(text, sizeof text, "graphics.hitFlash %.3f", double(strength));
        mLog.Add(text);
    }
    void SetLowHealthStrength(float strength) override
    {
        char text[48];
        std::snprintf(text, sizeof text, "graphics.lowHealth %.3f", double(strength));
        mLog.Add(text);
    }
    void SetPersistentEffect(uint32_t handle, bool on) override
    {
        char text[48];
        std::snprintf(text, sizeof text, "graphics.persistentEffect %x %s", handle, on ? "on" : "off");
        mLog.Add(text);
    }
    // Animations played on the models of the objects the test gave models.
    bool PlayAnimationOnModels(uint32_t handle, uint32_t animationId, int32_t mode, float speed) override
    {
        // The test comes before the logging, so an object without models leaves no line at all.
        if (mObjectsWithModels.count(handle) == 0)
            return false;
        char text[80];
        // The handle is decimal here but hex in SetPersistentEffect and ReplayModelAnimations:
        // handle 26 reads "26" here and "1a" there.
        std::snprintf(text, sizeof text, "graphics.animate %u %08x %d %.2f", handle, animationId, mode, double(speed));
        mLog.Add(text);
        return true;
    }
    bool PlayOverlayAnimationOnModels(uint32_t handle, uint32_t stateId) override
    {
        if (mObjectsWithModels.count(handle) == 0)
            return false;
        char text[64];
        std::snprintf(text, sizeof text, "graphics.overlay %u %08x", handle, stateId);
        mLog.Add(text);
        return true;
    }
    bool HasCreatureModels(uint32_t handle) const override { return mObjectsWithModels.count(handle) != 0; }
    // Unlike the animation calls, this logs the request even when the object has no models; only
    // the return value shows the difference.
    bool SetModelStatusEffect(uint32_t handle, int32_t slot, uint32_t effect) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "graphics.statusEffect %u %d %08x", handle, slot, effect);
        mLog.Add(text);
        return mObjectsWithModels.count(handle) != 0;
    }
    std::set<uint32_t> mObjectsWithModels;
    // The posed creatures the test gave: joint places from the root, and the root's place.
    bool GetCreatureJointPlaces(uint32_t handle, std::vector<float>& places) override
    {
        auto found = mJointPlaces.find(handle);
        // The output is replaced in both cases, so an unknown handle empties the vector and cannot
        // leave the joints of an earlier creature in it.
        places = found == mJointPlaces.end() ? std::vector<float>() : found->second;
        return found != mJointPlaces.end();
    }
    bool GetCreatureRootPlace(uint32_t handle, float place[3]) override
    {
        auto found = mRootPlaces.find(handle);
        // An unknown handle leaves the caller's array as it was, unlike the joint query, which
        // clears its output.
        if (found == mRootPlaces.end())
            return false;
        for (size_t k = 0; k < 3; ++k)
            place[k] = found->second[k];
        return true;
    }
    std::map<uint32_t, std::vector<float>> mJointPlaces;
    std::map<uint32_t, std::array<float, 3>> mRootPlaces;
    void ReplayModelAnimations(uint32_t handle) override
    {
        char text[48];
        std::snprintf(text, sizeof text, "graphics.replayAnimations %x", handle);
        mLog.Add(text);
    }

    // Counted instead of logged, so these calls add nothing to the line order a test compares.
    void SetDrawFlag() override { ++mDrawFlags; }
    void PreloadLevelGraphics(OV::cAsset* level) override
    {
        mLog.Add(level ? "graphics.preload" : "graphics.preload none");
    }
    bool AreLevelGraphicsLoaded() override { return mLevelLoaded; }

    int mDrawFlags = 0;
    // True from the start, so code that waits for the level goes on at once. A test sets it to
    // false to hold that wait.
    bool mLevelLoaded = true;

    // The answer of IsFadedOut.
    bool IsFadedOut() override { return mFadedOut; }
    bool mFadedOut = false;

    void SetMinimapFlag(bool shown) override { mMinimap = shown; }
    void SetViewRect(const float rect[4]) override
    {
        char text[96];
        std::snprintf(text, sizeof text, "graphics.viewRect %g %g %g %g", double(rect[0]), double(rect[1]),
                      double(rect[2]), double(rect[3]));
        mLog.Add(text);
    }
    // The fraction is dropped, not rounded: 0.9 is logged as 0 and 2.7 as 2.
    void SetOverdriveEffect(float value) override { mLog.Add("graphics.overdrive " + std::to_string(int(value))); }
    // Each point is three floats, so a count of 2 copies six values. The previous path is
    // replaced, and a count of 0 leaves it empty.
    void SetPathPoints(const float* points, uint32_t count) override { mPath.assign(points, points + 3 * count); }
    void QueueOverheadLabel(uint32_t handle, const std::u16string& text) override
    {
        // Labels pile up over frames, repeats included; a test that wants one frame's labels
        // clears the vector itself.
        mLabels.push_back({handle, text});
    }

    bool mMinimap = false;
    std::vector<float> mPath;
    std::vector<std::pair<uint32_t, std::u16string>> mLabels;
    void ClearObjectMarks() override { mLog.Add("graphics.clearMarks"); }
    void ResetEffects() override { mLog.Add("graphics.resetEffects"); }


    // The creature graphics: requests stay pending while their id is in
    // mPendingCreatures.
    bool RequestCreatureAsset(OV::cAsset*, uint64_t creatureId, bool highPriority) override
    {
        mLog.Add("graphics.request " + std::to_string(creatureId) + (highPriority ? " high" : " low"));
        // True means still pending. The test removes the id from mPendingCreatures to let the next
        // request report that it is done.
        return mPendingCreatures.count(creatureId) != 0;
    }
    void PrepareCreatureGraphics(OV::cAsset* asset) override { mLog.Add(asset ? "graphics.prepare" : "graphics.prepare none"); }
    void ReleaseIdleGraphicsResources() override { mLog.Add("graphics.releaseIdle"); }
    std::set<uint64_t> mPendingCreatures;

private:
    cCallLog& mLog;
    uint32_t mFadeStartMs = 0;
    uint32_t mFadeMs = 0;
};
