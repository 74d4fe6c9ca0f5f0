/*
 * Plays the match and the window layer so that HUD widgets and layout panels can run without a
 * game. Getters answer from public fields that a test fills in, while actions such as state
 * requests, fades and telemetry append text to mCalls in order of arrival, and server messages go
 * to mSends. On the window side, the layouts of one cFakePanelLayouts share its call list and its
 * window map, so a test must make a window through Window or Row before a panel can find it.
 * Layouts and windows live as long as the layer, since Release frees nothing.
 */
#pragma once
// The match widgets' scripted game: the local player's status, the simulator's players, the
// crystal grid, the beam-out flags, the camera and the objects under overhead bars; every send,
// request, telemetry event and alert is recorded. And a window layer of named windows for the
// layout panels, recording what the panels do to them.

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "ui/flash/hud/HudMatch.h"
#include "ui/windows/IUILayouts.h"
#include "ui/windows/IUIWindow.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class cScriptedHudMatch final : public IHudMatch
{
public:
    // One message handed to SendToGameServer, with its own copy of the bytes, so a test can
    // inspect it after the sender's buffer is gone.
    struct Send
    {
        uint32_t mFamily;
        std::vector<uint8_t> mBytes;
    };

    // The record is copied out even when mHasLocal is false, so a caller has to go by the result
    // and not by the contents of out.
    bool GetLocalStatus(cHudLocalStatus& out) override
    {
        out = mLocal;
        return mHasLocal;
    }
    double GetOverdriveMaximum() override { return mOverdriveMaximum; }
    double GetLowHealthThreshold() override { return mThreshold; }
    double GetMatchSeconds() override { return mMatchSeconds; }
    bool CanOverdrive() override { return mCanOverdrive; }
    void RequestOverdrive() override { mCalls.push_back("overdrive"); }
    bool GetCreaturePosition(float position[3]) override
    {
        for (int i = 0; i < 3; ++i)
            position[i] = mPosition[i];
        return true;
    }
    int32_t GetGameMode() override { return mGameMode; }
    int32_t GetCurrentState() override { return mState; }
    void RequestState(int32_t state) override { mCalls.push_back("state " + std::to_string(state)); }
    int64_t GetElapsedMs() override { return mElapsedMs; }
    double GetFrameSeconds() override { return mFrameSeconds; }
    bool IsBeamOutAvailable() override { return mBeamOutAvailable; }
    bool IsBeamOutRequested() override { return mBeamOutRequested; }
    // Leaves no line in mCalls; the request shows in mBeamOutRequested, which IsBeamOutRequested
    // reports from then on.
    void SetBeamOutRequested() override { mBeamOutRequested = true; }
    // std::to_string prints a float with six decimals, so command 7 with value 1.5 is recorded as
    // "command 7 1.500000". Expected strings in tests need the full form, and the same holds for
    // StartFadeOut.
    void SendClientCommand(int32_t command, float value) override
    {
        mCalls.push_back("command " + std::to_string(command) + " " + std::to_string(value));
    }
    void GetCrystalUnlocks(int32_t& unlocked, bool& diagonal) override
    {
        unlocked = mUnlocked;
        diagonal = mDiagonal;
    }
    // A slot absent from the map is reported as false and displayValue is left as it was. The
    // other map lookups of this class that return a bool keep the same rule.
    bool GetCrystalSlot(int32_t slot, double& displayValue) override
    {
        const auto found = mCrystalSlots.find(slot);
        if (found == mCrystalSlots.end())
            return false;
        displayValue = found->second;
        return true;
    }
    bool FindCrystalAsset(uint32_t assetId, double& secondValue) override
    {
        const auto found = mCrystalAssets.find(assetId);
        if (found == mCrystalAssets.end())
            return false;
        secondValue = found->second;
        return true;
    }
    bool IsGameServerConnected() override { return mConnected; }
    // Records the message and reports success whatever mConnected says; a widget that must not
    // send while offline has to ask IsGameServerConnected first, and a test can check that mSends
    // stayed empty.
    bool SendToGameServer(uint32_t family, const uint8_t* bytes, uint32_t count) override
    {
        mSends.push_back({family, std::vector<uint8_t>(bytes, bytes + count)});
        return true;
    }
    // Lists the scripted players first, then mMissingIndices. An index that appears just in the
    // second group is listed here but refused by GetPlayer, which lets a test cover a player that
    // is announced but has no data.
    void GetPlayerIndices(std::vector<uint8_t>& out) override
    {
        out.clear();
        for (const cHudPlayer& player : mPlayers)
            out.push_back(player.mIndex);
        out.insert(out.end(), mMissingIndices.begin(), mMissingIndices.end());
    }
    // The first player with the index wins, so a second AddPlayer with the same index is not
    // reachable from here.
    bool GetPlayer(uint8_t index, cHudPlayer& out) override
    {
        for (const cHudPlayer& player : mPlayers)
            if (player.mIndex == index)
            {
                out = player;
                return true;
            }
        return false;
    }
    bool GetPlayerName(uint64_t onlineId, std::string& name) override { return Find(mNames, onlineId, name); }
    bool GetReplayPlayerName(uint64_t onlineId, std::string& name) override
    {
        return Find(mReplayNames, onlineId, name);
    }
    bool LookupSharedAssetKey(uint64_t assetId, Zo::ResourceKey& key) override
    {
        const auto found = mSharedAssets.find(assetId);
        if (found == mSharedAssets.end())
            return false;
        key = found->second;
        return true;
    }
    uint8_t GetGameplayIndex() override { return mGameplayIndex; }
    // The answer is computed from the arguments: player 1 with deck 0 gives class 10, kind 1 and
    // "img1_0". Deck 2 gives an empty image name, which covers the case of a creature without a
    // picture, though classId and kind are still set.
    std::string GetPlayerCreatureImage(uint8_t index, int32_t deck, int32_t& classId, int32_t& kind) override
    {
        classId = 10 + deck;
        kind = index;
        return deck == 2 ? std::string() : "img" + std::to_string(index) + "_" + std::to_string(deck);
    }
    bool GetLootItem(uint32_t handle, cHudLootItem& out) override
    {
        const auto found = mLoot.find(handle);
        if (found == mLoot.end())
            return false;
        out = found->second;
        return true;
    }
    void LogTelemetry(const char* name, const std::string& data) override
    {
        mCalls.push_back(std::string("telemetry ") + name + " " + data);
    }
    // The text goes to mAlerts and the kind to mCalls, so checking an alert fully means reading
    // both lists; the order relative to other calls is kept in mCalls alone.
    void DisplayTextAlert(const std::u16string& text, int32_t kind) override
    {
        mAlerts.push_back(text);
        mCalls.push_back("alert " + std::to_string(kind));
    }
    // Records the request without touching mFadeFinished, so the fade ends when the test sets that
    // flag.
    void StartFadeOut(float seconds) override { mCalls.push_back("fade " + std::to_string(seconds)); }
    bool IsFadeFinished() override { return mFadeFinished; }
    // A setting the test did not script reads as 0, which a caller cannot tell from one scripted
    // as 0.
    int32_t GetDisplaySetting(const char* name) override
    {
        const auto found = mSettings.find(name);
        return found == mSettings.end() ? 0 : found->second;
    }
    // Like GetLocalStatus, this fills its outputs even when it reports that there is no camera.
    bool GetCameraAxes(float eye[3], float forward[3], float up[3], float right[3]) override
    {
        for (int i = 0; i < 3; ++i)
            eye[i] = mEye[i], forward[i] = mForward[i], up[i] = mUp[i], right[i] = mRight[i];
        return mHasCamera;
    }
    // A plain perspective of the scripted camera: the point in camera axes, x and z over the
    // distance along forward (the projection the bars' tests work out by hand).
    void ProjectPoint(const float point[3], float out[3]) override
    {
        // With the default camera (eye at the origin, forward +y, up +z, right +x) the point (2,
        // 10, 1) has ahead 10, side 2 and high 1, and projects to (0.2, 0.1, 0.5).
        float d[3];
        for (int i = 0; i < 3; ++i)
            d[i] = point[i] - mEye[i];
        const float ahead = d[0] * mForward[0] + d[1] * mForward[1] + d[2] * mForward[2];
        const float side = d[0] * mRight[0] + d[1] * mRight[1] + d[2] * mRight[2];
        const float high = d[0] * mUp[0] + d[1] * mUp[1] + d[2] * mUp[2];
        // A point level with the eye would divide by zero, so 1 is used instead. A point behind
        // the eye keeps its negative distance, which flips the signs of both outputs; callers get
        // no other sign that it is behind.
        const float w = ahead != 0.0f ? ahead : 1.0f;
        out[0] = side / w;
        out[1] = high / w;
        out[2] = 0.5f;
        // Counts projections, so a test can tell whether a bar was projected at all or skipped
        // beforehand.
        ++mProjections;
    }
    bool GetScreenSize(float& width, float& height) override
    {
        width = mScreen[0];
        height = mScreen[1];
        return true;
    }
    bool GetBarObject(uint32_t handle, cHudBarObject& out) override
    {
        const auto found = mObjects.find(handle);
        if (found == mObjects.end())
            return false;
        out = found->second;
        return true;
    }

    // Adds a living player with three creatures at full health (100) and full mana (50). The
    // reference points into mPlayers and is invalidated when a later call makes the vector grow,
    // so finish adjusting one player before adding the next.
    cHudPlayer& AddPlayer(uint8_t index, uint8_t team, uint64_t onlineId = 0)
    {
        cHudPlayer player;
        player.mIndex = index;
        player.mTeam = team;
        player.mOnlineId = onlineId;
        player.mDeckCount = 3;
        player.mHasLivingCreature = true;
        for (int i = 0; i < 3; ++i)
            player.mHealth[i] = player.mMaxHealth[i] = 100, player.mMana[i] = player.mMaxMana[i] = 50;
        mPlayers.push_back(player);
        return mPlayers.back();
    }

    cHudLocalStatus mLocal;
    bool mHasLocal = true;
    double mOverdriveMaximum = 100, mThreshold = 0.25, mMatchSeconds = 300, mFrameSeconds = 0;
    bool mCanOverdrive = true;
    float mPosition[3] = {1.0f, 2.5f, -3.0f};
    int32_t mGameMode = 3, mState = 6;
    int64_t mElapsedMs = 0;
    bool mBeamOutAvailable = false, mBeamOutRequested = false;
    int32_t mUnlocked = 0;
    bool mDiagonal = false;
    std::map<int32_t, double> mCrystalSlots;
    std::map<uint32_t, double> mCrystalAssets;
    bool mConnected = true;
    std::vector<Send> mSends;
    std::vector<cHudPlayer> mPlayers;
    // Indices that GetPlayerIndices reports in addition to those of mPlayers.
    std::vector<uint8_t> mMissingIndices;
    std::map<uint64_t, std::string> mNames, mReplayNames;
    std::map<uint64_t, Zo::ResourceKey> mSharedAssets;
    uint8_t mGameplayIndex = 5;
    std::map<uint32_t, cHudLootItem> mLoot;
    // One list for several kinds of action, so the order between, say, a state request and a
    // telemetry event can be checked.
    std::vector<std::string> mCalls;
    std::vector<std::u16string> mAlerts;
    bool mFadeFinished = false;
    std::map<std::string, int32_t> mSettings;
    bool mHasCamera = true;
    // The axes are expected to be perpendicular and of length 1; ProjectPoint takes plain dot
    // products with them and does not normalise.
    float mEye[3] = {0, 0, 0}, mForward[3] = {0, 1, 0}, mUp[3] = {0, 0, 1}, mRight[3] = {1, 0, 0};
    float mScreen[2] = {800, 600};
    int32_t mProjections = 0;
    std::map<uint32_t, cHudBarObject> mObjects;

private:
    // Shared by the live and replay name lookups; name stays unchanged when the id is unknown.
    static bool Find(const std::map<uint64_t, std::string>& names, uint64_t id, std::string& name)
    {
        const auto found = names.find(id);
        if (found == names.end())
            return false;
        name = found->second;
        return true;
    }
};

// A window of the fake layer: its caption, area, visible flag, image and procedures.
class cFakePanelWindow final : public IUIWindow
{
public:
    // References are not counted. The windows belong to the unique_ptr maps of the layer or of
    // their parent window, so an unbalanced AddRef or Release has no effect here.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void GetArea(float area[4]) override
    {
        for (int i = 0; i < 4; ++i)
            area[i] = mArea[i];
    }
    void SetArea(const float area[4]) override
    {
        for (int i = 0; i < 4; ++i)
            mArea[i] = area[i];
    }
    void SetSize(float, float) override {}
    // Flag 1 is the one tracked, as visibility; other flags are accepted and dropped.
    void SetFlag(uint32_t flag, bool on) override
    {
        if (flag == 1)
            mVisible = on;
    }
    void SetCaption(const std::u16string& text) override { mCaption = text; }
    void SetMaterial(IUIMaterial*) override {}
    void SetEventOwner(IUIWindowEvents*) override {}
    bool AddChild(IUIWindow*) override { return false; }
    bool RemoveChild(IUIWindow*) override { return false; }
    void RequestRedraw() override {}
    // Adding the same procedure twice stores it twice, and RemoveWindowProcedure takes out one
    // entry per call, so a leftover in mProcedures shows an unbalanced pair.
    bool AddWindowProcedure(IUIWinProc* procedure) override
    {
        mProcedures.push_back(procedure);
        return true;
    }
    bool RemoveWindowProcedure(IUIWinProc* procedure) override
    {
        for (size_t i = 0; i < mProcedures.size(); ++i)
            if (mProcedures[i] == procedure)
            {
                mProcedures.erase(mProcedures.begin() + long(i));
                return true;
            }
        return false;
    }
    void SetDrawableImage(cTexture* image) override { mImage = image; }
    // Finds children that Child has already made and returns null for others, so a test can leave
    // a control out to try a panel's handling of an incomplete layout.
    IUIWindow* FindChild(uint32_t controlId) override
    {
        const auto found = mChildren.find(controlId);
        return found == mChildren.end() ? nullptr : found->second.get();
    }
    // Makes the child on first use and returns the same one afterwards. The reference stays valid
    // while the parent lives, because the map holds the child by pointer.
    cFakePanelWindow& Child(uint32_t id)
    {
        auto& child = mChildren[id];
        if (!child)
            child = std::make_unique<cFakePanelWindow>();
        return *child;
    }

    std::u16string mCaption;
    float mArea[4] = {};
    bool mVisible = false;
    cTexture* mImage = nullptr;
    std::vector<IUIWinProc*> mProcedures;
    std::map<uint32_t, std::unique_ptr<cFakePanelWindow>> mChildren;
};

// The layer: one layout per created panel over a shared set of windows by id.
class cFakePanelLayouts final : public IUILayouts
{
public:
    // Has no windows of its own: it logs into the owner's mCalls and searches the owner's windows,
    // so the owner must outlive it. With several layouts the log does not say which one made a
    // call.
    class Layout final : public IUILayout
    {
    public:
        explicit Layout(cFakePanelLayouts& owner) : mOwner(owner) {}
        // The call is logged and mVisible set before mFailLoad decides the result, so a failed
        // load still leaves its "load" line. Ids are written as eight lower-case hex digits.
        bool Load(uint32_t key, uint32_t type, uint32_t group, bool visible, uint32_t parentId) override
        {
            mOwner.mCalls.push_back("load " + Hex(key) + " " + Hex(type) + " " + Hex(group) + " " +
                                    (visible ? "shown " : "hidden ") + Hex(parentId));
            mVisible = visible;
            return !mOwner.mFailLoad;
        }
        void Unload() override { mOwner.mCalls.push_back("unload"); }
        void SetVisible(bool visible) override
        {
            mVisible = visible;
            mOwner.mCalls.push_back(visible ? "show" : "hide");
        }
        IWindowControl* FindControl(uint32_t) override { return nullptr; }
        void AddWindowProcedure(IWindowProcedure*) override {}
        void RemoveWindowProcedure(IWindowProcedure*) override {}
        // Logs and counts but does not delete; the layer keeps the object in mLayouts, so a test
        // can still look at it after the panel has let go.
        void Release() override
        {
            mOwner.mCalls.push_back("release");
            ++mOwner.mReleased;
        }
        bool AttachToParent(IUIWindow* parent, bool mainWindow, uint32_t parentId) override
        {
            mOwner.mCalls.push_back(std::string("attach ") + (parent ? "parent " : "none ") +
                                    (mainWindow ? "main " : "") + Hex(parentId));
            return true;
        }
        // Searches by id across the whole layer, not per layout, and ignores the second argument.
        IUIWindow* FindWindowByID(uint32_t windowId, bool) override
        {
            const auto found = mOwner.mWindows.find(windowId);
            return found == mOwner.mWindows.end() ? nullptr : found->second.get();
        }
        bool mVisible = false;

    private:
        cFakePanelLayouts& mOwner;
    };

    IUILayout* CreateLayout(const char* tag) override
    {
        mCalls.push_back(std::string("create ") + tag);
        // Layouts are held by pointer, so the address returned for one stays valid when the vector
        // grows for the next.
        mLayouts.push_back(std::make_unique<Layout>(*this));
        return mLayouts.back().get();
    }
    cTexture* LoadUIImage(const Zo::ResourceKey& key) override
    {
        mImageKeys.push_back(key);
        // The result is the address of the stored key and not a real texture. It may be compared
        // or kept but must not be dereferenced as a cTexture; a distinct address per load lets a
        // test tell which image a window received.
        return reinterpret_cast<cTexture*>(&mImageKeys.back());
    }
    // Makes the window on first use, which is also what lets FindWindowByID find it.
    cFakePanelWindow& Window(uint32_t id)
    {
        auto& window = mWindows[id];
        if (!window)
            window = std::make_unique<cFakePanelWindow>();
        return *window;
    }
    // A lobby row with its name, three images and its bar (frame 10..110, fill 10..10).
    cFakePanelWindow& Row(uint32_t id)
    {
        // Children 0x09068800 to 0x09068806 are the name, the three images (01 to 03), the bar's
        // frame (05) and its fill (06); 04 is not made. The fill starts with zero width at the
        // frame's left edge, so any width it has later was set by the panel.
        cFakePanelWindow& row = Window(id);
        row.Child(0x09068800);
        for (uint32_t j = 0; j < 3; ++j)
            row.Child(0x09068801 + j);
        const float frame[4] = {10, 0, 110, 8};
        const float fill[4] = {10, 0, 10, 8};
        row.Child(0x09068805).SetArea(frame);
        row.Child(0x09068806).SetArea(fill);
        return row;
    }
    static std::string Hex(uint32_t value)
    {
        // Eight digits and the terminator need 9 characters, so 16 is enough for a 32-bit value.
        char text[16];
        std::snprintf(text, sizeof text, "%08x", value);
        return text;
    }

    bool mFailLoad = false;
    int32_t mReleased = 0;
    std::vector<std::string> mCalls;
    std::vector<std::unique_ptr<Layout>> mLayouts;
    std::map<uint32_t, std::unique_ptr<cFakePanelWindow>> mWindows;
    // A deque because push_back leaves existing elements where they are; in a vector, growth would
    // invalidate the image pointers LoadUIImage has handed out.
    std::deque<Zo::ResourceKey> mImageKeys;
};
