#pragma once
// cPartyUI: the always-loaded party panel (movie "HarloParty" from "Party.swf" at depth 50)
// with a creature card for each of up to three other members of the local player's party:
// the active creature's portrait and types, health and mana, the dead-creature count and the
// dead, caged, ready and disconnected markers, each sent only when it changed. It also enables
// the invite button and offers leaving the party and kicking a member.
//
// Each card is a callback context with a stable address. Its two callback names carry the slot
// it was added in ("HarloPartyMember%u.OnCreatureCardLoaded", "...KickFromParty") and keep it
// when earlier cards are removed; a newer card that gets a name still held takes it over, and
// removing a card unregisters only the names still registered for it. Main thread only.

#include "compat/flashkit/FlashValue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class cFlashUI;
class IUILayout;

class cPartyUI
{
public:
    static constexpr const char* kAllocationTag = "OV_OrvelTarn/cPartyUI";
    static constexpr const char* kMovieName = "HarloParty";
    static constexpr const char* kMovieFile = "Party.swf";
    static constexpr double kDepth = 50.0;
    static constexpr uint32_t kMaxMembers = 3;
    static constexpr uint32_t kLevelTable = 0xBD61F72B;
    static constexpr uint32_t kLevelText = 0x0A792C32;
    static constexpr int32_t kInviteProgress = 6999;
    static constexpr const char* kDefaultIcon = "0x011c0c59!0x1b712ab3.0x2f7d0004";
    // The panel's layout window, made hidden under the window layer's parent window.
    static constexpr uint32_t kLayoutInstance = 0xEB580840;
    static constexpr uint32_t kLayoutType = 0x0510A95B;
    static constexpr uint32_t kLayoutGroup = 0x40464100;
    static constexpr uint32_t kLayoutParent = 0x05B598FA;

    // What the panel shows of a member's game: found is false while the simulator has no player
    // record for the account.
    struct cMemberView
    {
        bool mFound = false;
        int32_t mCreatureId = 0;
        std::string mIcon; // empty: no picture known for the creature
        int32_t mTypeA = -1;
        int32_t mTypeB = -1;
        bool mHasCreatureObject = false;
        double mHealth = 1.0;
        double mMana = 1.0;
        int32_t mAliveCount = 3;
        bool mCaged = false;
        bool mReady = false;
        bool mDisconnected = false;
    };
    using MemberSource = cMemberView (*)(uint64_t accountId);
    // Null: the game's own view (the match's player record, the platform's presence and the
    // party manager's disconnected flag).
    static void SetMemberSource(MemberSource source);

    static cPartyUI* Create();
    static void Destroy(cPartyUI* panel);

    explicit cPartyUI(cFlashUI& ui) : mUI(ui) {}
    ~cPartyUI();
    cPartyUI(const cPartyUI&) = delete;
    cPartyUI& operator=(const cPartyUI&) = delete;

    void AddMember(uint64_t accountId, const std::u16string& name);
    void RemoveMember(uint64_t accountId);
    void RemoveAllMembers();
    // Every frame while loaded: the invite button, then each loaded card.
    void Update();
    bool IsLoaded() const { return mLoaded; }
    // Shows or hides the movie (its clip's "_visible"); asked before the movie has loaded, the
    // choice is applied when it loads. The panel starts shown.
    void SetShown(bool shown);
    bool IsShown() const { return mShown; }
    size_t GetMemberCount() const { return mCards.size(); }
    // Null without a window layer or when the layout did not load.
    IUILayout* GetLayoutWindow() const { return mWindow; }

private:
    struct cCard
    {
        cPartyUI* mPanel = nullptr;
        FlashValue mCard;
        bool mCardLoaded = false;
        std::string mLoadedCallback;
        std::string mKickCallback;
        uint64_t mAccountId = 0;
        int32_t mCreatureId = -1;
        double mHealth = 1.0;
        double mMana = 1.0;
        bool mBarsVisible = false;
        int32_t mDeadCount = 0;
        bool mReady = false;
        bool mDisconnected = false;
        bool mCaged = false;
        bool mDead = false;
    };
    static void OnLoadComplete(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnLeaveParty(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnCardLoaded(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnKick(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    void UpdateCanInvite();
    void UpdateCard(cCard& card);
    void ReleaseCard(cCard& card);
    void Claim(const std::string& name, cCard* card);

    cFlashUI& mUI;
    IUILayout* mWindow = nullptr;
    std::vector<std::unique_ptr<cCard>> mCards;
    std::map<std::string, cCard*> mNameOwners;
    FlashValue mMovieClip;
    FlashValue mMovieObject;
    bool mLoaded = false;
    bool mCanInvite = false;
    bool mShown = true;
};

// Null-safe forms on the game UI manager's party panel.
void AddPartyMember(cPartyUI* panel, uint64_t accountId, const std::u16string& name);
void RemovePartyMember(cPartyUI* panel, uint64_t accountId);
void RemoveAllPartyMembers(cPartyUI* panel);
void UpdatePartyUI(cPartyUI* panel);
void ShowPartyPanel(cPartyUI* panel, bool shown);
