/*
 * Runs the chat window, a Flash movie that calls back into this class and is driven by calls on
 * its clips. Create registers the callbacks and message handlers and starts the load; LoadComplete
 * takes the clips and fills in names, profile and feed. From then on Show and Hide switch the clip
 * and its key bindings together, and incoming messages either display a line or open a reply. The
 * reply target, last private partner and current channel are members shared with the input side,
 * which changes them as lines are sent.
 */
#include "ui/flash/chat/ChatUI.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/FrontEndText.h"
#include "app/kernel/PropertyList.h"
#include "app/script/config/ConfigManager.h"
#include "app/kernel/NeighbourServices.h"
#include "client/IGameClient.h"
#include "client/account/TarnAccountCatalogs.h"
#include "client/input/ITriggerSets.h"
#include "simulator/core/GameSimulator.h"
#include "src/online/IOnlinePlatform.h"
#include "ui/flash/ChatLineMessage.h"
#include "ui/flash/FlashScreenServices.h"
#include "ui/flash/IGameUIManager.h"
#include "ui/flash/host/FlashScreenSupport.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/FlashValueHelpers.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <string>
#include <vector>

namespace {

constexpr uint32_t kChannelNameTable = 0xf6c8069b;
// Passed to the movie in this order, which is not the order of the ids.
constexpr uint32_t kChannelNames[] = {0x0b84e361, 0x0b84e362, 0x0b84e363, 0x0b84e364, 0x0b84e360};
constexpr uint32_t kProfileTable = 0x6b77251e;
constexpr uint32_t kAvatarLevelText = 0x0ae92e40;
constexpr uint32_t kLevelText = 0x0ae93732;
constexpr uint32_t kDifficultyTable = 0x4a33e147;
constexpr uint32_t kDifficultyFirst = 0x0ae934b1;
// Directly follows the five consecutive texts for difficulties 1 to 5, which end at 0x0ae934b5.
constexpr uint32_t kDifficultyOther = 0x0ae934b6;
constexpr uint32_t kFeedTable = 0xd50570e7;
constexpr uint32_t kFeedHeader = 0x0aea2fbf;
constexpr uint32_t kFeedPlayer = 0x0aea2fbc;
constexpr int32_t kShowProgress = 5999;
constexpr uint32_t kKeyEnter = 13;
constexpr uint32_t kKeySlash = 191;
constexpr uint32_t kKeyR = 82;

// Holds names only. Load pairs them with the functions by index, and Unload passes them to
// unregister, so a new callback needs a place here, in Load's entries and in the count.
const FlashCallbackEntry kCallbacks[] = {
    {nullptr, "HarloChat.OnMessageEntered"}, {nullptr, "HarloChat.OnTextChanged"},
    {nullptr, "HarloChat.ShowFriends"},      {nullptr, "HarloChat.ShowProfile"},
    {nullptr, "HarloChat.GetHUDOffset"},     {nullptr, "HarloChat.GetChatSettings"},
    {nullptr, "HarloChat.SaveChatSettings"},
};
constexpr uint32_t kCallbackCount = 7;
// Used for both adding and removing the handlers, so the two cannot drift apart.
constexpr uint32_t kHandledMessages[] = {kMessageChatSystemText, kMsgChatReplyTo};

// The first three are exchanged with the movie's settings panel, whose loops stop at 3. The fourth
// is read by ReadSettings and written by the chat command for the profanity filter.
const char* const kSettingNames[] = {"ShowFriendsChat", "ShowPartyChat", "ShowLobbyChat", "filterProfanity"};

// The hash ignores letter case, so names that differ only in case reach the same property.
uint32_t SettingId(const char* name) { return Zo::StdC::FNV1HashString8NoCase(name); }

cTarnAccountCatalogs* Catalogs()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    return client ? client->GetItemCatalogs() : nullptr;
}

bool PreferenceOr(const char* name, bool fallback)
{
    // Starts as the fallback, which is returned if the lookup leaves it unwritten.
    bool value = fallback;
    cPropertyList::GetBool(GetPreferences(), SettingId(name), value);
    return value;
}

void SavePreferences()
{
    if (ConfigManager* config = GetConfigManager())
        config->SavePreferences();
}

} // namespace

cChatUI* cChatUI::Create()
{
    cFlashUI* ui = GetScreenFlashUI();
    if (!ui)
        return nullptr;
    auto* screen = new cChatUI(*ui);
    // The commands are in place before the movie can report typed text.
    screen->mCommands.Load();
    gFlashScreenServices.mGameUI->AddScreen(screen);
    screen->Load();
    return screen;
}

void cChatUI::Destroy(cChatUI* screen)
{
    if (!screen)
        return;
    // Taken off the manager's list first, so that the list does not keep a pointer to a deleted
    // screen.
    if (IGameUIManager* manager = gFlashScreenServices.mGameUI)
        manager->RemoveScreen(screen);
    delete screen;
}

cChatUI::~cChatUI() { Unload(); }

void cChatUI::Load()
{
    if (mLoaded)
        return;
    // No real count is -1, so the next refresh sends the number whatever it is.
    mLastFriendCount = -1;
    FlashCallbackEntry entries[kCallbackCount] = {
        {&OnMessageEntered, kCallbacks[0].mName}, {&OnTextChanged, kCallbacks[1].mName},
        {&OnShowFriends, kCallbacks[2].mName},    {&OnShowProfile, kCallbacks[3].mName},
        {&OnGetHUDOffset, kCallbacks[4].mName},   {&OnGetChatSettings, kCallbacks[5].mName},
        {&OnSaveChatSettings, kCallbacks[6].mName},
    };
    // Registered before the movie is loaded, so its first calls already find their handlers.
    mUI.RegisterCallbacks(this, entries, kCallbackCount);
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
    {
        for (uint32_t id : kHandledMessages)
            server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), id);
        // Remembered apart from mLoaded, because the handlers exist from here on while the clip
        // arrives only with LoadComplete.
        mHandlerAdded = true;
    }
    mUI.LoadMovie(kMovieFile, kMovieName, kDepth, &OnLoadComplete, this);
    // Without preferences the members keep the values they have.
    if (GetPreferences())
        ReadSettings();
}

void cChatUI::Unload()
{
    // A load still under way has no clip yet, but its added handlers alone are enough to make the
    // rest run.
    if (!mLoaded && !mHandlerAdded && mClip.IsUndefined())
        return;
    // Must come before mLoaded is cleared, because Hide does nothing on a screen that is not
    // loaded and would leave the key bindings in place.
    Hide();
    mLoaded = false;
    if (mBindingSet != 0)
    {
        IGameUIManager* manager = gFlashScreenServices.mGameUI;
        if (ITriggerSets* triggers = manager ? manager->GetTriggerSets() : nullptr)
            triggers->ReleaseSet(mBindingSet);
        mBindingSet = 0;
    }
    mUI.UnregisterCallbacks(kCallbacks, kCallbackCount);
    if (mHandlerAdded)
        if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
            for (uint32_t id : kHandledMessages)
                server->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), id, Zo::Messaging::kPriorityAny);
    mHandlerAdded = false;
    // The references to the clips are dropped before the movie they belong to is unloaded.
    mClip.SetNull();
    mChatClip.SetNull();
    mUI.UnloadMovie(kMovieName);
}

// Each member is its own fallback, so a setting without a stored value stays as it is.
void cChatUI::ReadSettings()
{
    mShowFriendsChat = PreferenceOr(kSettingNames[0], mShowFriendsChat);
    mShowPartyChat = PreferenceOr(kSettingNames[1], mShowPartyChat);
    mShowLobbyChat = PreferenceOr(kSettingNames[2], mShowLobbyChat);
    mFilterProfanity = PreferenceOr(kSettingNames[3], mFilterProfanity);
}

void cChatUI::OnLoadComplete(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    static_cast<cChatUI*>(handler)->LoadComplete(arguments, count);
}

void cChatUI::LoadComplete(const FlashValue* arguments, uint32_t count)
{
    mClip = FlashArgument(arguments, count, 0);
    // Calls into the chat go to this inner clip, while visibility is set on the outer one.
    mClip.GetMember("chatMC", &mChatClip);
    mLoaded = true;
    // The flag and the clip start out hidden together; Show and Hide rely on the flag to skip
    // repeated work.
    mVisible = false;
    mClip.SetMember("_visible", FlashValue(false));
    // The texts are gathered first and go out as the five arguments of a single call.
    cFlashArguments names;
    for (uint32_t id : kChannelNames)
        names.TextW(FrontEndText(kChannelNameTable, id));
    names.InvokeOn(mChatClip, "SetChannelNames");
    SendProfileAndFeed();
}

void cChatUI::SendProfileAndFeed()
{
    // Without catalogs the level and the progression both count as 0, so the profile is still
    // filled.
    cTarnAccountCatalogs* catalogs = Catalogs();
    const int32_t level = catalogs ? catalogs->mAccount.mLevel : 0;
    const uint32_t levelId = catalogs ? uint32_t(catalogs->mAccount.mChainProgression) : 0;
    uint32_t difficulty = 0;
    uint32_t minor = 0;
    cGameSimulator::SplitDifficultyLevel(levelId, &difficulty, &minor);
    // Difficulty 3 gives 0x0ae934b1 + 2 = 0x0ae934b3. A difficulty of 0 or above 5 takes the other
    // text, so the sum never leaves the five ids.
    const uint32_t difficultyText = difficulty >= 1 && difficulty <= 5 ? kDifficultyFirst + difficulty - 1 : kDifficultyOther;
    cFlashArguments profile;
    profile.TextW(FrontEndTextWithTokens(kProfileTable, kAvatarLevelText, {{"avatarLevel", FlashDecimalText(level)}}));
    profile.TextW(FrontEndTextWithTokens(kProfileTable, kLevelText,
                                         {{"difficultyName", FrontEndText(kDifficultyTable, difficultyText)},
                                          {"minorLevel", FlashDecimalText(minor)}}));
    profile.InvokeOn(mChatClip, "SetProfileData");

    // The header is the first argument, followed by one text for each feed item with message id 1.
    // Without catalogs the header goes alone.
    cFlashArguments feed;
    feed.TextW(FrontEndText(kFeedTable, kFeedHeader));
    if (catalogs)
        for (const cAccountFeedItem& item : catalogs->mFeed)
            if (item.mMessageId == 1)
                feed.TextW(FrontEndTextWithTokens(kFeedTable, kFeedPlayer, {{"playerName", item.mMetadata}}));
    feed.InvokeOn(mChatClip, "SetFeedData");
}

void cChatUI::SetVisible(bool show)
{
    if (show)
        Show();
    else
        Hide();
}

void cChatUI::Show()
{
    if (!mLoaded || mVisible)
        return;
    // Makes the next refresh send the friend count again, even if it did not change while the chat
    // was hidden.
    mLastFriendCount = -1;
    FlashValue data;
    // The window is repositioned before the clip becomes visible, so it does not appear in its old
    // place first. A movie without this object skips the step.
    if (mClip.GetMember("gData", &data) && !data.IsUndefined() && !data.IsNull())
        cFlashArguments().InvokeOn(data, "RepositionChatWindow");
    mClip.SetMember("_visible", FlashValue(true));
    cFlashArguments().Bool(mAutoFade).InvokeOn(mChatClip, "SetAutoFade");
    IGameUIManager* manager = gFlashScreenServices.mGameUI;
    if (ITriggerSets* triggers = manager ? manager->GetTriggerSets() : nullptr)
    {
        // An earlier set is released before its number is overwritten, since nothing else here
        // would remember it.
        if (mBindingSet != 0)
            triggers->ReleaseSet(mBindingSet);
        mBindingSet = triggers->CreateSet();
        // The bindings last only while the chat is shown, so these keys do not trigger it once it
        // is hidden. The trigger ids are those StartInput tells apart.
        triggers->BindKey(mBindingSet, kKeyEnter, kChatTriggerEnter);
        triggers->BindKey(mBindingSet, kKeySlash, kChatTriggerSlash);
        triggers->BindKey(mBindingSet, kKeyR, kChatTriggerReply);
    }
    mVisible = true;
}

void cChatUI::Hide()
{
    if (!mLoaded || !mVisible)
        return;
    // Cleared first of all, so a second Hide returns at the check above and the set is not
    // released twice.
    mVisible = false;
    mClip.SetMember("_visible", FlashValue(false));
    IGameUIManager* manager = gFlashScreenServices.mGameUI;
    ITriggerSets* triggers = manager ? manager->GetTriggerSets() : nullptr;
    if (triggers && mBindingSet != 0)
        triggers->ReleaseSet(mBindingSet);
    mBindingSet = 0;
}

void cChatUI::ShowChat(cChatUI* screen, int32_t mode)
{
    cTarnAccountCatalogs* catalogs = Catalogs();
    // Progress must be above 5999: a player at 5999 gets no chat, one at 6000 does. Without
    // catalogs the progress is unknown and the chat stays hidden.
    if (!screen || !catalogs || catalogs->mAccount.mNewPlayerProgress <= kShowProgress)
        return;
    // Both values are set before Show, which passes the auto-fade to the movie. Only mode 2 fades;
    // the mode also decides the offset in OnGetHUDOffset.
    screen->mMode = mode;
    screen->mAutoFade = mode == 2;
    screen->Show();
}

void cChatUI::HideChat(cChatUI* screen)
{
    if (screen)
        screen->Hide();
}

void cChatUI::SetDefaultChannel(cChatUI* screen, int32_t kind)
{
    if (!screen)
        return;
    // Party chat takes precedence: once the channel is 7, kinds 0 and 1 leave it alone. Kind 0
    // otherwise gives lobby (9), kind 1 game (8), and kind 2 sets party (7) in every case.
    if (kind == 0 && screen->mChannel != 7)
        screen->mChannel = 9;
    else if (kind == 1 && screen->mChannel != 7)
        screen->mChannel = 8;
    else if (kind == 2)
        screen->mChannel = 7;
}

void cChatUI::RefreshOnlineFriends(cChatUI* screen)
{
    nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform;
    if (!screen || !screen->mLoaded || !screen->mVisible || !platform)
        return;
    const int32_t count = platform->GetOnlineFriendCount();
    // The movie is called only on a change: counts of 3, 3 and 4 make two calls.
    if (count == screen->mLastFriendCount)
        return;
    cFlashArguments().Number(count).InvokeOn(screen->mChatClip, "SetNumOnlineFriends");
    screen->mLastFriendCount = count;
}

bool cChatUI::GetChatClipPosition(cChatUI* screen, int32_t& x, int32_t& y)
{
    FlashKit::cDisplayInfo info;
    // On failure x and y are left untouched, so the caller must check the result before using
    // them.
    if (!screen || !screen->mChatClip.IsDisplayObject() || !screen->mChatClip.GetDisplayInfo(info))
        return false;
    x = FlashNumberToInt(info.mX, eFlashRounding::kTruncate);
    y = FlashNumberToInt(info.mY, eFlashRounding::kTruncate);
    return true;
}

void cChatUI::BeginChatInput(cChatUI* screen, uint32_t trigger)
{
    if (screen)
        screen->StartInput(trigger);
}

std::string cChatUI::PartnerName() const
{
    nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform;
    // The reply target, set by an incoming private line or a reply request, goes before the last
    // user the player wrote to. With neither, or without the platform, the name is empty.
    const uint64_t user = mReplyTarget != 0 ? mReplyTarget : mLastWhisper;
    const char* name = platform && user != 0 ? platform->GetUserName(user) : nullptr;
    return name ? name : "";
}

bool cChatUI::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    // Only the basic message form carries these ids' slots.
    auto* basic = dynamic_cast<OV::MessageBasicRC*>(message);
    if (!basic)
        return false;
    if (messageId == kMessageChatSystemText)
    {
        // Without a loaded clip the line cannot be shown, so it is reported as not handled.
        if (!mLoaded)
            return false;
        DisplayChatLine(*basic);
        return true;
    }
    if (messageId == kMsgChatReplyTo)
    {
        // Set before StartInput, which reads it through PartnerName to fill in the name. It stays
        // set even when the movie is not loaded and no input opens.
        mReplyTarget = basic->GetUInt64(0);
        StartInput(kChatTriggerReply);
        return true;
    }
    return false;
}

void cChatUI::DisplayChatLine(const OV::MessageBasicRC& message)
{
    const OV::MessageBasicRC* line = &message;
    const int32_t kind = line->GetInt32(kChatLineKindSlot);
    const char* text = line->GetStringParam(kChatLineTextSlot);
    const std::string lineText = text ? text : "";
    // Kinds from 14 up go out with two arguments, without sender or direction, and are not subject
    // to the show settings.
    if (kind >= 14)
    {
        cFlashArguments().Text(lineText).Number(kind).InvokeOn(mChatClip, "DisplayChatMessage");
        return;
    }
    // Drops lobby lines (9) and party lines (7) that the player has switched off; the check comes
    // before any reply state is touched.
    if ((kind == 9 && !mShowLobbyChat) || (kind == 7 && !mShowPartyChat))
        return;
    const char* sender = line->GetStringParam(kChatLineSenderNameSlot);
    std::string senderText = sender ? sender : "";
    bool hasSender = sender != nullptr;
    bool outgoing = false;
    if (kind == 0)
    {
        nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform;
        const uint64_t senderId = line->GetUInt64(kChatLineSenderIdSlot);
        // A private line from someone else makes its sender the reply target. The player's own
        // line must not, or a reply would go to the player; it is marked outgoing and shows the
        // partner's name in place of the sender's.
        if (!platform || senderId != platform->GetLocalUserId())
            mReplyTarget = senderId;
        else
        {
            outgoing = true;
            const char* partner = mLastWhisper != 0 ? platform->GetUserName(mLastWhisper) : nullptr;
            hasSender = partner != nullptr;
            senderText = partner ? partner : "";
        }
    }
    cFlashArguments arguments;
    arguments.Text(lineText).Number(kind);
    // A missing sender is passed as null rather than left out, so the direction flag stays the
    // fourth argument.
    if (hasSender)
        arguments.Text(senderText);
    else
        arguments.Null();
    arguments.Bool(outgoing).InvokeOn(mChatClip, "DisplayChatMessage");
}

void cChatUI::OnMessageEntered(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    // The movie passes the text, the channel, the prefix length and the private partner's name, in
    // that order.
    static_cast<cChatUI*>(handler)->MessageEntered(
        FlashArgumentText(arguments, count, 0), FlashArgumentInt(arguments, count, 1, eFlashRounding::kTruncate),
        FlashArgumentInt(arguments, count, 2, eFlashRounding::kTruncate), FlashArgumentText(arguments, count, 3));
}

void cChatUI::OnTextChanged(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    static_cast<cChatUI*>(handler)->TextChanged(FlashArgumentText(arguments, count, 0),
                                                FlashArgumentInt(arguments, count, 1, eFlashRounding::kTruncate));
}

void cChatUI::OnShowFriends(void*, const char*, const FlashValue*, uint32_t)
{
    if (IGameUIManager* manager = gFlashScreenServices.mGameUI)
        manager->ShowWebPanel(0);
}

void cChatUI::OnShowProfile(void*, const char*, const FlashValue*, uint32_t)
{
    if (IGameUIManager* manager = gFlashScreenServices.mGameUI)
        manager->ShowWebPanel(6);
}

void cChatUI::OnGetHUDOffset(void* handler, const char*, const FlashValue*, uint32_t)
{
    auto* screen = static_cast<cChatUI*>(handler);
    // Mode 1 gives 40, mode 2 gives 95 and any other mode 0. The movie receives it as the result
    // of its call.
    const double offset = screen->mMode == 1 ? 40.0 : screen->mMode == 2 ? 95.0 : 0.0;
    screen->mUI.SetCallbackResult(FlashValue(offset));
}

void cChatUI::OnGetChatSettings(void* handler, const char*, const FlashValue*, uint32_t)
{
    auto* screen = static_cast<cChatUI*>(handler);
    FlashValue settings;
    if (!screen->mUI.CreateObject(settings))
        return;
    // Read from the preferences and not from the members; a setting without a stored value is
    // reported as on.
    for (int32_t i = 0; i < 3; ++i)
        settings.SetMember(kSettingNames[i], FlashValue(PreferenceOr(kSettingNames[i], true)));
    screen->mUI.SetCallbackResult(settings);
}

void cChatUI::OnSaveChatSettings(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* screen = static_cast<cChatUI*>(handler);
    const FlashValue& settings = FlashArgument(arguments, count, 0);
    cPropertyList* preferences = GetPreferences();
    if (preferences)
        for (int32_t i = 0; i < 3; ++i)
        {
            FlashValue member;
            // Only a boolean member changes its setting.
            if (settings.GetMember(kSettingNames[i], &member) && member.IsBoolean())
                preferences->SetProperty(SettingId(kSettingNames[i]), ZoVariant(member.GetBool()));
        }
    // Brings the members in line with what was just stored, so DisplayChatLine filters by the new
    // settings from the next line on.
    screen->ReadSettings();
    SavePreferences();
}
