#pragma once
// cChatUI: the chat window over the spaceship and the levels. It shows the chat lines of the
// lobby, party and private channels, the player's profile line and news feed and the number
// of friends online, and turns typed lines into chat messages, private messages and social
// actions (ChatInput.cpp). Movie "HarloChat" from "Chat.swf" at depth 199, kept loaded and
// shown or hidden; made and loaded with the game UI. Every invoke goes to the movie's "chatMC".
//
// The front end reaches it as IChatUI: SetLayout is ShowChat, RestoreLayout HideChat,
// SetChatMode SetDefaultChannel and HandleChatTrigger BeginChatInput.

#include "compat/flashkit/FlashValue.h"
#include "ui/flash/IFlashScreen.h"
#include "ui/flash/IGameUI.h"
#include "ui/flash/chat/ChatCommands.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>
#include <string>

class cFlashUI;
namespace OV {
class MessageBasicRC;
}

// Messages the chat sends at once through the message server (a three-slot record whose third
// slot is the id).
inline constexpr uint32_t kMsgChatPartyInvite = 0x097a90bc; // slot 0 the user name
inline constexpr uint32_t kMsgChatMemberAction = 0x0a83605d; // slot 0 the 64-bit user id
inline constexpr uint32_t kMsgChatGroupAction = 0x0a836802; // slot 0 the group id, slot 1 0
// A message asking the chat to reply to a user (slot 0 the 64-bit user id).
inline constexpr uint32_t kMsgChatReplyTo = 0x0ad4251a;

// The chat's key triggers.
inline constexpr uint32_t kChatTriggerEnter = 0x10000008;
inline constexpr uint32_t kChatTriggerSlash = 0x10000022;
inline constexpr uint32_t kChatTriggerReply = 0x10000009;

class cChatUI final : public IFlashScreen, public Zo::Messaging::IHandler, public IChatUI
{
public:
    static constexpr const char* kMovieName = "HarloChat";
    static constexpr const char* kMovieFile = "Chat.swf";
    static constexpr double kDepth = 199.0;

    // Makes the screen, adds it to the game UI manager and loads it; null without the Flash UI.
    static cChatUI* Create();
    // Each does nothing for a null screen.
    static void Destroy(cChatUI* screen);
    // Shows with the display mode (0 none, 1, 2) once the new-player progress exceeds 5999.
    static void ShowChat(cChatUI* screen, int32_t mode);
    static void HideChat(cChatUI* screen);
    // Kind 0: channel 9 unless it is 7; kind 1: channel 8 unless it is 7; kind 2: channel 7.
    static void SetDefaultChannel(cChatUI* screen, int32_t kind);
    // Sends the number of friends online when it changed since the last one sent.
    static void RefreshOnlineFriends(cChatUI* screen);
    // The chat clip's ("chatMC") position in whole numbers; false while it is not a display
    // object (not loaded).
    static bool GetChatClipPosition(cChatUI* screen, int32_t& x, int32_t& y);
    // Opens the input line for the key trigger.
    static void BeginChatInput(cChatUI* screen, uint32_t trigger);

    ~cChatUI() override;

    bool IsVisible() override { return mVisible; }
    void SetVisible(bool show) override;
    const char* GetMovieName() override { return kMovieName; }
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    void SetLayout(int32_t layout) override { ShowChat(this, layout); }
    void RestoreLayout() override { HideChat(this); }
    void SetChatMode(int32_t context) override { SetDefaultChannel(this, context); }
    void HandleChatTrigger(uint32_t trigger) override { BeginChatInput(this, trigger); }

    bool IsLoaded() const { return mLoaded; }
    int32_t GetChannel() const { return mChannel; }
    uint64_t GetLastWhisperPartner() const { return mLastWhisper; }
    uint64_t GetReplyTarget() const { return mReplyTarget; }
    bool IsProfanityFiltered() const { return mFilterProfanity; }
    cChatCommands& Commands() { return mCommands; }

private:
    explicit cChatUI(cFlashUI& ui) : mUI(ui) {}
    static void OnLoadComplete(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnMessageEntered(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnTextChanged(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnShowFriends(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnShowProfile(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnGetHUDOffset(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnGetChatSettings(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnSaveChatSettings(void* handler, const char* name, const FlashValue* arguments, uint32_t count);

    void Load();
    void Unload();
    void LoadComplete(const FlashValue* arguments, uint32_t count);
    void Show();
    void Hide();
    void ReadSettings();
    void DisplayChatLine(const OV::MessageBasicRC& message);
    void SendProfileAndFeed();
    std::string PartnerName() const;

    // Input (ChatInput.cpp).
    void TextChanged(const std::string& text, int32_t start);
    void MessageEntered(const std::string& text, int32_t channel, int32_t prefixLength, const std::string& whisperName);
    void StartInput(uint32_t trigger);

    cFlashUI& mUI;
    FlashValue mClip;
    FlashValue mChatClip;
    bool mLoaded = false;
    bool mVisible = false;
    bool mAutoFade = false;
    bool mHandlerAdded = false;
    int32_t mMode = 0;
    int32_t mChannel = 9;
    uint64_t mLastWhisper = 0;
    uint64_t mReplyTarget = 0;
    int32_t mLastFriendCount = -1;
    uint32_t mBindingSet = 0;
    cChatCommands mCommands;
    bool mShowFriendsChat = true;
    bool mShowPartyChat = true;
    bool mShowLobbyChat = true;
    bool mFilterProfanity = true;
};
