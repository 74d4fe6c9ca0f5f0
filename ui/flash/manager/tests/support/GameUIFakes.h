/*
 * Lets a test script what the game UI manager sees and read back what it did. The test sets the
 * public members of the world, the triggers and the Lua thread, runs the manager, then compares
 * the recorded calls. Effects, Lua, cursors and the world write to one log passed in by reference,
 * so the order across them can be checked; layouts and the camera keep lists of their own. That
 * log must outlive the fakes that refer to it.
 */
#pragma once
// The recording neighbours of the game UI manager's tests: the match, the window layer's
// layouts, the Lua system and its threads, effect instances, the free camera, the trigger-set
// pool and the cursor manager. Each writes what it was asked into one shared log.

#include "app/kernel/assets/ICursorManager.h"
#include "client/input/ITriggerSets.h"
#include "effects/IEffectsWorld.h"
#include "lua/ILuaSystem.h"
#include "ui/flash/manager/GameUIWorld.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using cUILog = std::vector<std::string>;

// Counts references from zero and deletes itself when the last one is released, so it must be made
// with new. The "freed" line lets a test see that no reference was left over.
class cRecordingEffect final : public IEffectInstance
{
public:
    cRecordingEffect(cUILog& log, uint32_t id) : mLog(log), mId(id) {}
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override
    {
        // The count is copied first because mCount is gone once the object has deleted itself.
        const int32_t count = --mCount;
        if (count == 0)
        {
            mLog.push_back("effect " + std::to_string(mId) + " freed");
            delete this;
        }
        return count;
    }
    bool StartEffect(int32_t mode) override { return mLog.push_back("effect " + std::to_string(mId) + " start " + std::to_string(mode)), true; }
    bool StopEffect(int32_t mode) override { return mLog.push_back("effect " + std::to_string(mId) + " stop " + std::to_string(mode)), true; }
    void SetTransform(const Transform&) override { mLog.push_back("effect " + std::to_string(mId) + " placed"); }
    void SetHidden(bool) override {}
    void SetOwner(int32_t, void*) override {}

private:
    cUILog& mLog;
    uint32_t mId;
    int32_t mCount = 0;
};

// A thread whose state the test sets through its public flags. Resume reports kYielded every time,
// so the script never ends by itself and stops only through Release.
class cRecordingLuaThread final : public ILuaThread
{
public:
    cRecordingLuaThread(cUILog& log, uint32_t handle) : mLog(log), mHandle(handle) {}
    uint32_t GetHandle() override { return mHandle; }
    void SetStartTime(uint64_t) override {}
    void SetFlagByte(uint8_t) override {}
    void SetModeWord(uint32_t) override {}
    bool CallTableFunction(const char*, int32_t, const int64_t*, int32_t) override { return false; }
    bool LoadCoroutine(const char*, int32_t) override { return false; }
    bool IsSuspendedOrReady() override { return mSuspendedOrReady; }
    bool CanResume() override { return mCanResume; }
    void ClearWaitCondition() override { mLog.push_back("lua clear wait"); }
    int32_t Resume() override { return mLog.push_back("lua resume"), kYielded; }
    void Release() override
    {
        mLog.push_back("lua kill " + std::to_string(mHandle));
        // Only a flag is set, as the object belongs to the Lua system's unique_ptr. A test can
        // still look at the thread after it was killed.
        mReleased = true;
    }
    void Reset() override {}
    bool StartCall(const char*, const char*, const cArgument*, int32_t) override { return false; }

    bool mSuspendedOrReady = true;
    bool mCanResume = true;
    bool mReleased = false;

private:
    cUILog& mLog;
    uint32_t mHandle;
};

class cRecordingLuaSystem final : public ILuaSystem
{
public:
    explicit cRecordingLuaSystem(cUILog& log) : mLog(log) {}
    ILuaThread* CreateThread(int32_t kind) override
    {
        mLog.push_back("lua create " + std::to_string(kind));
        // There is one thread at a time and its handle is 77. Creating another destroys the one
        // before it, so older pointers must not be used afterwards.
        mThread = std::make_unique<cRecordingLuaThread>(mLog, 77);
        return mThread.get();
    }
    ILuaThread* FindThread(uint32_t handle) override
    {
        // A released thread is no longer found although its object still exists, so a handle kept
        // after a kill gives null.
        return mThread && !mThread->mReleased && handle == 77 ? mThread.get() : nullptr;
    }
    std::unique_ptr<cRecordingLuaThread> mThread;

private:
    cUILog& mLog;
};

// Layouts by shown state; only the changes asked are logged.
class cRecordingLayouts final : public IGameUILayouts
{
public:
    bool IsLayoutShown(uint32_t id) override { return mShown.count(id) != 0; }
    void ShowLayout(uint32_t id, bool show) override
    {
        if (show)
            mShown.insert(id);
        else
            mShown.erase(id);
        // A request is noted even when the layout is already in that state, so showing the same id
        // twice gives two entries here but one in mShown.
        mChanges.push_back({id, show});
    }
    std::set<uint32_t> mShown;
    std::vector<std::pair<uint32_t, bool>> mChanges;
};

class cRecordingFreeCamera final : public IFreeCamera
{
public:
    void Zoom(float amount) override { mCalls.push_back("zoom " + Text(amount)); }
    void Move(float a, float b, float c) override { mCalls.push_back("move " + Text(a) + " " + Text(b) + " " + Text(c)); }
    void Rotate(float a, float b, float c) override
    {
        mCalls.push_back("rotate " + Text(a) + " " + Text(b) + " " + Text(c));
    }
    static std::string Text(float value)
    {
        char text[32];
        // The short form drops trailing zeros: a move by 1, 0 and 0.5 is recorded as "move 1 0
        // 0.5".
        std::snprintf(text, sizeof text, "%g", double(value));
        return text;
    }
    std::vector<std::string> mCalls;
};

// A match with objects by handle: their kind and team.
class cScriptedGameUIWorld final : public IGameUIWorld
{
public:
    // mLua is declared before mLog and so is built first; it takes the parameter, because the
    // member reference is not bound yet.
    explicit cScriptedGameUIWorld(cUILog& log) : mLua(log), mLog(log) {}
    struct cObject
    {
        bool mLootOrInteractable = false;
        bool mTeamMate = false;
    };
    uint32_t GetWantedIndicatorEffect() override { return mWantedIndicator; }
    IEffectInstance* CreateEffect(uint32_t id) override
    {
        mLog.push_back("effect " + std::to_string(id) + " made");
        auto* effect = new cRecordingEffect(mLog, id);
        // The effect is handed out with one reference, which DestroyEffect gives back. Making and
        // destroying effect 5 logs "effect 5 made", "effect 5 stop 0" and "effect 5 freed"; the
        // last line stays out while someone else holds a reference.
        effect->AddRef();
        return effect;
    }
    void DestroyEffect(IEffectInstance* effect) override
    {
        effect->StopEffect(0);
        effect->Release();
    }
    uint32_t GetTargetObject() override { return mTarget; }
    uint32_t GetLocalPlayerObject() override { return mLocalObject; }
    bool ObjectExists(uint32_t handle) override { return mObjects.count(handle) != 0; }
    // The lookup adds a plain entry for a handle that is not in the map, so ObjectExists has to be
    // asked before this and the team question.
    bool IsLootOrInteractable(uint32_t handle) override { return mObjects[handle].mLootOrInteractable; }
    bool IsOnLocalPlayerTeam(uint32_t handle) override { return mObjects[handle].mTeamMate; }
    void SetOutlineMode(uint32_t handle, int32_t mode) override
    {
        mLog.push_back("outline " + std::to_string(handle) + " " + std::to_string(mode));
    }
    // With the flag off the manager gets null, which lets a test run it without Lua; mHasLayouts
    // does the same for the layouts.
    ILuaSystem* GetLuaSystem() override { return mHasLua ? &mLua : nullptr; }
    IFreeCamera* GetFreeCamera() override { return &mCamera; }
    IGameUILayouts* GetLayouts() override { return mHasLayouts ? &mLayouts : nullptr; }
    int32_t GetActiveWebScreen() override { return mActiveWebScreen; }
    // Compares the pointer only, so a test must store the very message it is going to send in
    // mMainPage.
    bool IsMainWebViewPage(Zo::Messaging::IMessageRC* message) override { return message == mMainPage; }
    void RunMainPageScript(const char* script) override { mLog.push_back(std::string("script ") + script); }
    void QuitGame() override { mLog.push_back("quit"); }

    uint32_t mWantedIndicator = 0;
    uint32_t mTarget = 0;
    uint32_t mLocalObject = 0;
    std::map<uint32_t, cObject> mObjects;
    bool mHasLua = true;
    bool mHasLayouts = true;
    int32_t mActiveWebScreen = -1;
    Zo::Messaging::IMessageRC* mMainPage = nullptr;
    cRecordingLuaSystem mLua;
    cRecordingLayouts mLayouts;
    cRecordingFreeCamera mCamera;

private:
    cUILog& mLog;
};

class cRecordingCursors final : public ICursorManager
{
public:
    explicit cRecordingCursors(cUILog& log) : mLog(log) {}
    bool SetActiveCursor(uint32_t) override { return true; }
    bool RegisterCursor(uint32_t id, const char16_t* name, uint32_t flags) override
    {
        std::string text;
        // Each 16-bit unit is cut down to one char, which keeps plain ASCII names readable in the
        // log.
        for (const char16_t* c = name; *c; ++c)
            text += char(*c);
        mLog.push_back("cursor " + std::to_string(id) + " " + text + " " + std::to_string(flags));
        return true;
    }

private:
    cUILog& mLog;
};

// Triggers held by id, the wheel and the mouse motion's axes.
class cScriptedTriggers final : public ITriggerSets
{
public:
    bool OnInput(const cInputEvent&) override { return false; }
    bool KeyWentDown(uint32_t) override { return false; }
    void Update() override {}
    uint32_t CreateSet() override { return 1; }
    bool LoadTriggerFile(uint32_t, const char*) override { return false; }
    void ReleaseSet(uint32_t& id) override { id = 0; }
    void BindKey(uint32_t, uint32_t, uint32_t) override {}
    // Fired and held read the same set, so a trigger left in mHeld fires again at every question
    // until the test takes it out.
    bool TriggerFired(uint32_t id) override { return mHeld.count(id) != 0; }
    bool TriggerHeld(uint32_t id) override { return mHeld.count(id) != 0; }
    bool IsKeyDown(uint32_t) override { return false; }
    bool IsButtonDown(uint32_t) override { return false; }
    float GetMouseWheelDelta() const override { return mWheel; }
    bool GetTriggerAxes(uint32_t id, float& first, float& second) override
    {
        // For a trigger that is not held both outputs keep the caller's values; otherwise they get
        // the same mAxes pair whatever the id.
        if (!mHeld.count(id))
            return false;
        first = mAxes[0];
        second = mAxes[1];
        return true;
    }
    std::set<uint32_t> mHeld;
    float mWheel = 0.0f;
    float mAxes[2] = {0.0f, 0.0f};
};
