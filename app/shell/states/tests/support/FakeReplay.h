/*
 * Provides scripted doubles for what the replay state talks to: the replay itself, on-screen text,
 * windows and message boxes, and sound. Tests fill public maps and flags to choose the answers,
 * then read the log or the recorded state. Layouts and their controls are owned by the fakes, so a
 * test can still examine them after the code under test has released them. The sound fake goes
 * beyond recording: commands change a table of voices, which the playing queries then read.
 * Message box handlers are called synchronously, on showing and on closing.
 */
#pragma once
// The neighbours of the replay state as fakes: a replay client whose replay, players, creature
// positions, pause and end the test scripts and whose commands are recorded; a debug text
// drawer that keeps its lines; UI layouts whose speed buttons hold real flags; a sound system
// that records listeners, events and commands and keeps a table of its voices (which sound
// each plays, where, whether it still plays), its mixes, settings and global properties.

#include "ai/IDebugTextDrawer.h"
#include "app/shell/states/tests/support/CallLog.h"
#include "audio/game/AudioEventIds.h"
#include "audio/game/ISoundSystem.h"
#include "client/IReplayClient.h"
#include "ui/windows/IUILayouts.h"

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class cFakeReplayClient final : public IReplayClient
{
public:
    explicit cFakeReplayClient(cCallLog& log) : mLog(log) {}

    bool IsReplaying() override { return mLoaded; }
    // The end flag counts only while a replay is loaded, so unloading makes this false even if the
    // test left mAtEnd set.
    bool IsReplayAtEnd() override { return mLoaded && mAtEnd; }
    bool GetReplayProgress(cReplayProgress& out) override
    {
        // The progress is written even when nothing is loaded; only the return value tells whether
        // it applies.
        out = mProgress;
        return mLoaded;
    }
    // Loads when the path is in mFiles (answering its size), else -1.
    int32_t StartReplayFromFile(const std::u16string& path) override
    {
        // Recorded before the lookup, so failed attempts are listed too.
        mOpened.push_back(path);
        auto found = mFiles.find(path);
        // A failed start leaves the loaded flag as it was, so a replay that was already loaded
        // still counts as loaded.
        if (found == mFiles.end())
            return -1;
        mLoaded = true;
        // A newly started replay is not at its end, even if the test had set the flag for the
        // previous one.
        mAtEnd = false;
        return found->second;
    }
    void RewindReplay() override { mLog.Add("replay.rewind"); }
    void UnloadReplay() override
    {
        mLoaded = false;
        mLog.Add("replay.unload");
    }
    void SetLocalPlayerOverride(uint8_t index) override { mOverrides.push_back(index); }

    std::vector<uint8_t> ListNonObserverPlayers() override { return mPlayers; }
    uint32_t GetPlayerCreature(uint8_t index) override
    {
        auto found = mCreatures.find(index);
        // Zero stands for a player without a creature.
        return found == mCreatures.end() ? 0 : found->second;
    }
    bool GetObjectPosition(uint32_t handle, float out[3]) override
    {
        auto found = mPositions.find(handle);
        // An unknown handle returns false and leaves the output untouched. A stored position must
        // hold at least three floats, since they are read by index.
        if (found == mPositions.end())
            return false;
        for (int i = 0; i < 3; ++i)
            out[i] = found->second[size_t(i)];
        return true;
    }
    bool LocalPlayerHasCreature() override { return mLocalCreature; }
    void PickUnderCursor() override { mLog.Add("replay.pick"); }
    bool IsSimulationPaused() override
    {
        // Counted so that a test can check how often the pause state is polled.
        ++mPauseReads;
        return mPaused;
    }
    void SetTimeScale(float scale) override { mTimeScale = scale; }
    void GetLevelCameraOverrides(float out[3]) override
    {
        for (int i = 0; i < 3; ++i)
            out[i] = mCameraOverrides[i];
    }
    bool CastViewCentreRay(float hit[3]) override
    {
        // On a miss the caller's array is left unchanged.
        if (!mViewHit)
            return false;
        for (int i = 0; i < 3; ++i)
            hit[i] = mViewHitPoint[i];
        return true;
    }
    void Update(const float* focus) override
    {
        char text[64];
        // A null focus is a valid call and is logged as "none". With a focus of 1, 2.5, 0 the line
        // is "replay.update 1 2.5 0".
        if (focus)
            std::snprintf(text, sizeof text, "replay.update %g %g %g", double(focus[0]), double(focus[1]),
                          double(focus[2]));
        else
            std::snprintf(text, sizeof text, "replay.update none");
        mLog.Add(text);
    }
    void EndLevel() override { mLog.Add("replay.endLevel"); }
    void NotifyNamedObjects() override { mLog.Add("replay.namedObjects"); }

    bool mLoaded = false;
    bool mAtEnd = false;
    cReplayProgress mProgress;
    // Maps a path to the size that starting it returns. A path that is absent fails to load.
    std::map<std::u16string, int32_t> mFiles;
    std::vector<std::u16string> mOpened;
    std::vector<uint8_t> mOverrides;
    std::vector<uint8_t> mPlayers;
    // Player index to creature handle; the handle is then the key into mPositions.
    std::map<uint8_t, uint32_t> mCreatures;
    std::map<uint32_t, std::vector<float>> mPositions;
    bool mLocalCreature = false;
    bool mPaused = false;
    int mPauseReads = 0;
    float mTimeScale = 1.0f;
    float mCameraOverrides[3] = {-1.0f, -1.0f, -1.0f};
    bool mViewHit = false;
    float mViewHitPoint[3] = {0, 0, 0};

private:
    cCallLog& mLog;
};

class cFakeDebugText final : public IDebugTextDrawer
{
public:
    void SetTextSize(int32_t size) override { mSize = size; }
    void SetColour(float red, float green, float blue) override
    {
        mColour[0] = red, mColour[1] = green, mColour[2] = blue;
    }
    void SetOpacity(float opacity) override { mOpacity = opacity; }
    // The text is copied, so the caller's buffer may be reused. Only position and text are kept
    // per line; size, colour and opacity hold just the latest values set. Lines pile up until the
    // test clears them.
    void DrawText(float x, float y, const char* text) override { mLines.push_back({x, y, text}); }

    struct Line
    {
        float mX, mY;
        std::string mText;
    };
    int32_t mSize = 0;
    float mColour[3] = {0, 0, 0};
    float mOpacity = 0.0f;
    std::vector<Line> mLines;
};

// Stores the whole flag word as given, so code that reads, changes and writes back single bits can
// be checked on the result.
class cFakeWindowControl final : public IWindowControl
{
public:
    uint32_t GetFlags() override { return mFlags; }
    void SetFlags(uint32_t flags) override { mFlags = flags; }
    uint32_t mFlags = 0;
};

// A layout whose controls the test places by window id; loads, procedures and visibility
// recorded.
class cFakeUILayout final : public IUILayout
{
public:
    explicit cFakeUILayout(cCallLog& log) : mLog(log) {}
    bool Load(uint32_t key, uint32_t type, uint32_t group, bool visible, uint32_t parentId) override
    {
        char text[96];
        std::snprintf(text, sizeof text, "layout.load %08x %08x %08x %d %08x", key, type, group, int(visible),
                      parentId);
        mLog.Add(text);
        // The request is logged whether or not it succeeds; the test chooses the result through
        // mLoads.
        return mLoads;
    }
    void Unload() override { mLog.Add("layout.unload"); }
    void SetVisible(bool visible) override { mLog.Add(visible ? "layout.show" : "layout.hide"); }
    IWindowControl* FindControl(uint32_t windowId) override
    {
        // Only controls that the test has put in the map exist; other ids give null. Map entries
        // don't move, so the returned pointer stays valid while more controls are added.
        auto found = mControls.find(windowId);
        return found == mControls.end() ? nullptr : &found->second;
    }
    void AddWindowProcedure(IWindowProcedure* procedure) override
    {
        mpProcedure = procedure;
        mLog.Add("layout.procedure");
    }
    void RemoveWindowProcedure(IWindowProcedure* procedure) override
    {
        // Only the currently installed procedure is cleared, so removing another one leaves it in
        // place, though the call is logged either way.
        if (mpProcedure == procedure)
            mpProcedure = nullptr;
        mLog.Add("layout.noProcedure");
    }
    void Release() override
    {
        // The count drops but nothing is deleted, because the layout belongs to cFakeUILayouts.
        --mRefCount;
        mLog.Add("layout.release");
    }

    std::map<uint32_t, cFakeWindowControl> mControls;
    // One slot only: adding a second procedure replaces the first.
    IWindowProcedure* mpProcedure = nullptr;
    bool mLoads = true;
    int mRefCount = 1;

private:
    cCallLog& mLog;
};

class cFakeUILayouts final : public IUILayouts
{
public:
    explicit cFakeUILayouts(cCallLog& log) : mLog(log) {}
    IUILayout* CreateLayout(const char* allocationTag) override
    {
        mLog.Add(std::string("layout.create ") + allocationTag);
        mLayouts.push_back(std::make_unique<cFakeUILayout>(mLog));
        // The setting is copied at creation, so changing it later affects only layouts made
        // afterwards. To change an existing one, set the flag on that layout.
        mLayouts.back()->mLoads = mLoads;
        return mLayouts.back().get();
    }
    // The most recently created layout, or null before the first.
    cFakeUILayout* Last() { return mLayouts.empty() ? nullptr : mLayouts.back().get(); }

    std::vector<std::unique_ptr<cFakeUILayout>> mLayouts;
    bool mLoads = true;

    // Message boxes open as soon as they are shown and stay open until the test closes them.
    struct MessageBox
    {
        IMessageBoxHandler* mHandler = nullptr;
        void* mContext = nullptr;
        uint32_t mStringId = 0;
        bool mOpen = true;
    };
    bool ShowMessageBox(IMessageBoxHandler* handler, void* context, uint32_t stringId, uint32_t stringTable) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "messagebox.show %08x %08x%s", stringId, stringTable, handler ? "" : " nohandler");
        mLog.Add(text);
        // Checked after logging, so a refused box still leaves a line, but it gets no entry and
        // its handler is never called.
        if (!mShowsBoxes)
            return false;
        // Added before the handler is told, so the box already counts as open during the callback,
        // which runs before this method returns.
        mBoxes.push_back({handler, context, stringId, true});
        if (handler)
            handler->OnMessageBoxOpened(context);
        return true;
    }
    // Closes the box shown index-th (from 0); false when it is not open.
    bool CloseMessageBox(size_t index)
    {
        if (index >= mBoxes.size() || !mBoxes[index].mOpen)
            return false;
        // Marked closed before the callback, so a handler that closes the same box again gets
        // false instead of a second notification. Entries are never removed, so the index of a box
        // stays the same.
        mBoxes[index].mOpen = false;
        mLog.Add("messagebox.close " + std::to_string(index));
        // A box may have no handler; it then opens and closes with log lines only.
        if (mBoxes[index].mHandler)
            mBoxes[index].mHandler->OnMessageBoxClosed(mBoxes[index].mContext);
        return true;
    }
    std::vector<MessageBox> mBoxes;
    bool mShowsBoxes = true;

private:
    cCallLog& mLog;
};

class cFakeSoundSystem final : public ISoundSystem
{
public:
    explicit cFakeSoundSystem(cCallLog& log) : mLog(log) {}
    void SelectListener(uint32_t listenerId) override
    {
        char text[40];
        std::snprintf(text, sizeof text, "sound.listener %08x", listenerId);
        mLog.Add(text);
    }
    void PostEvent(uint32_t eventId, uint32_t intParameter, uint32_t intValue, uint32_t floatParameter,
                   float floatValue) override
    {
        char text[96];
        // Ids and the integer value are eight hex digits, the float has two decimals: event 1 with
        // 2=3 and 4=0.5 gives "sound.event 00000001 00000002=00000003 00000004=0.50".
        std::snprintf(text, sizeof text, "sound.event %08x %08x=%08x %08x=%.2f", eventId, intParameter, intValue,
                      floatParameter, double(floatValue));
        mLog.Add(text);
    }
    void SetListenerPosition(const float position[3]) override
    {
        // Copied but not logged, so only the latest position is available.
        for (int i = 0; i < 3; ++i)
            mListener[i] = position[i];
    }
    float mListener[3] = {};

    // The sound commands this sound system knows, with their parameter ids (the audio system's).
    static constexpr uint32_t kStartSound = Audio::EventIds::kStartSound;
    // The command ids are compile-time constants because SendCommand uses them as case labels, so
    // they must all differ.
    static constexpr uint32_t kMoveVoice = Audio::EventIds::kSoundPosition;
    static constexpr uint32_t kStopVoice = Audio::EventIds::kStopSound;
    static constexpr uint32_t kSetVoiceParameter = Audio::EventIds::kSoundProperty;
    static constexpr uint32_t kParamSound = Audio::RecordIds::kSoundId;
    static constexpr uint32_t kParamVoice = Audio::RecordIds::kHandle;
    static constexpr uint32_t kParamX = Audio::RecordIds::kPositionX;
    static constexpr uint32_t kParamY = Audio::RecordIds::kPositionY;
    static constexpr uint32_t kParamZ = Audio::RecordIds::kPositionZ;
    static constexpr uint32_t kParamStopFlag = Audio::RecordIds::kStopMode;
    static constexpr uint32_t kParamId = Audio::RecordIds::kPropertyId;
    static constexpr uint32_t kParamValue = Audio::RecordIds::kValue;

    // What the commands sent so far have made of one voice. An entry appears with the first
    // command for its handle, not when the handle is given out.
    struct Voice
    {
        uint32_t mSound = 0;
        bool mPlaying = false;
        bool mPositional = false;
        float mPosition[3] = {};
        uint32_t mStopFlag = 0;
        std::map<uint32_t, float> mParameters;
    };

    // Handles count up from 1 and 0 means that no voice is free. A new handle isn't playing until
    // a start command names it.
    uint32_t NewVoice() override { return mVoicesAvailable ? mNextVoice++ : 0; }
    bool IsVoicePlaying(uint32_t voice) override
    {
        auto found = mVoices.find(voice);
        return found != mVoices.end() && found->second.mPlaying;
    }
    void SendCommand(uint32_t eventId, const cSoundParameter* parameters, size_t count) override
    {
        std::map<uint32_t, cSoundParameter> byId;
        std::string line = "sound.command " + Hex(eventId);
        for (size_t i = 0; i < count; ++i)
        {
            // Gathers the parameters by id so that their order doesn't matter. If an id occurs
            // twice the last one counts, while the log line shows both in the order sent.
            byId[parameters[i].mId] = parameters[i];
            char text[48];
            if (parameters[i].mIsFloat)
                std::snprintf(text, sizeof text, " %08x=%.2f", parameters[i].mId, double(parameters[i].mFloat));
            else
                std::snprintf(text, sizeof text, " %08x=%08x", parameters[i].mId, parameters[i].mInt);
            line += text;
        }
        mLog.Add(line);
        // A parameter that was not sent reads as zero, so commands may leave some out.
        auto integer = [&](uint32_t id) { return byId.count(id) ? byId[id].mInt : 0u; };
        auto real = [&](uint32_t id) { return byId.count(id) ? byId[id].mFloat : 0.0f; };
        // Creates the entry if needed, even for a command that the switch ignores. A command
        // without a voice parameter lands on handle 0, which CountPlaying leaves out.
        Voice& voice = mVoices[integer(kParamVoice)];
        switch (eventId)
        {
        case kStartSound:
            voice.mSound = integer(kParamSound);
            voice.mPlaying = true;
            // A sound is positional exactly when the start command carries an x coordinate.
            voice.mPositional = byId.count(kParamX) != 0;
            // Starting goes on into the move case, so a position sent along with the start is
            // stored by the same code.
            [[fallthrough]];
        case kMoveVoice:
            // Without x the old position stays. With x all three are written, and a missing y or z
            // becomes 0: x=5 alone gives 5, 0, 0.
            if (byId.count(kParamX))
            {
                voice.mPosition[0] = real(kParamX);
                voice.mPosition[1] = real(kParamY);
                voice.mPosition[2] = real(kParamZ);
            }
            break;
        case kStopVoice:
            // The entry remains after stopping, with its sound, position and parameters, so a test
            // can still read how the voice ended.
            voice.mPlaying = false;
            voice.mStopFlag = integer(kParamStopFlag);
            break;
        case kSetVoiceParameter:
            // Values are kept per property id; a later one for the same id replaces the earlier,
            // and starting the voice again doesn't clear them.
            voice.mParameters[integer(kParamId)] = real(kParamValue);
            break;
        default:
            break;
        }
    }
    // Known mixes are those the test lists. Activating or deactivating neither checks nor changes
    // that list.
    bool HasMix(uint32_t mixId) override { return mKnownMixes.count(mixId) != 0; }
    void ActivateMix(uint32_t mixId) override { mLog.Add("sound.mix on " + Hex(mixId)); }
    void DeactivateMix(uint32_t mixId, uint32_t argument) override
    {
        mLog.Add("sound.mix off " + Hex(mixId) + " " + std::to_string(argument));
    }
    bool HasSettingsList() override { return mHasSettings; }
    bool GetSettingsValue(uint32_t propertyId, float& value) override
    {
        auto found = mSettings.find(propertyId);
        // Both the list flag and an entry are needed. Otherwise the caller's value stays
        // unchanged, so a default set before the call survives.
        if (!mHasSettings || found == mSettings.end())
            return false;
        value = found->second;
        return true;
    }
    void SetVolume(uint32_t propertyId, float value) override
    {
        char text[48];
        std::snprintf(text, sizeof text, "sound.volume %08x %.2f", propertyId, double(value));
        mLog.Add(text);
    }
    void SetGlobalProperty(uint32_t propertyId, float value) override
    {
        // Global properties are stored as well as logged, whereas SetVolume only logs.
        mProperties[propertyId] = value;
        char text[48];
        std::snprintf(text, sizeof text, "sound.property %08x %.2f", propertyId, double(value));
        mLog.Add(text);
    }
    // The voices that play the sound now.
    size_t CountPlaying(uint32_t sound) const
    {
        size_t count = 0;
        // Adds 1 for each voice that meets all three conditions. Handle 0 is excluded because it
        // means no voice: a start sent after NewVoice returned 0 isn't counted as playing.
        for (const auto& [handle, voice] : mVoices)
            count += handle != 0 && voice.mPlaying && voice.mSound == sound;
        return count;
    }
    static std::string Hex(uint32_t value)
    {
        // Room for eight digits and the terminator; 0x1f becomes "0000001f".
        char text[12];
        std::snprintf(text, sizeof text, "%08x", value);
        return text;
    }

    // Set to false to make NewVoice return 0, as if all voices were in use.
    bool mVoicesAvailable = true;
    uint32_t mNextVoice = 1;
    std::map<uint32_t, Voice> mVoices;
    std::set<uint32_t> mKnownMixes;
    // Off by default, so values placed in mSettings are not found until the test turns this on.
    bool mHasSettings = false;
    std::map<uint32_t, float> mSettings;
    std::map<uint32_t, float> mProperties;

private:
    cCallLog& mLog;
};
