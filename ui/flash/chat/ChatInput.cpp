// The chat's input side: opening the input line from a key, recognising commands while the
// player types, and sending an entered line as a chat message, a private message or a social
// action on the online platform.

#include "ui/flash/chat/ChatUI.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"
#include "app/script/config/ConfigManager.h"
#include "app/kernel/NeighbourServices.h"
#include "src/online/IOnlinePlatform.h"
#include "ui/flash/host/FlashScreenSupport.h"

#include "AxlNetwork/AxlInternet/URIParser.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/text/TextEncoding.h"

namespace {

// Counted in UTF-8 bytes, not characters, and applied after the command word and name have been
// taken off.
constexpr size_t kMaxMessage = 1024;

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The first kMaxMessage bytes, never ending inside a UTF-8 sequence.
std::string Cut(const std::string& text)
{
    if (text.size() <= kMaxMessage)
        return text;
    // text[end] is the first byte dropped. While it is a continuation byte (10xxxxxx), the cut
    // moves back to the start of that character. A three-byte character starting at byte 1023 is
    // dropped whole, leaving 1023 bytes.
    size_t end = kMaxMessage;
    while (end > 0 && (uint8_t(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// Sends a three-slot message. The fill function writes slots 0 and 1 as the message needs, and
// slot 2 gets the id afterwards, so a fill must not use slot 2. The context may point to a
// caller's local, since it is read only during the fill.
void SendAtOnce(uint32_t id, void (*fill)(OV::MessageBasicRC&, const void*), const void* context)
{
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (!server)
        return;
    auto* message = new OV::MessageBasicRC(id, 3);
    // This reference keeps the message alive through Send; the Release below gives it up.
    message->AddRef();
    fill(*message, context);
    message->SetUInt32(2, id);
    server->Send(id, message);
    message->Release();
}

} // namespace

void cChatUI::StartInput(uint32_t trigger)
{
    if (!mLoaded)
        return;
    // Enter opens the line on the current channel with no text, slash does the same with "/"
    // already typed, and reply switches to channel 0 with the partner's name. mChannel itself does
    // not change here.
    int32_t channel = mChannel;
    std::string initial;
    std::string name;
    if (trigger == kChatTriggerReply)
    {
        channel = 0;
        name = PartnerName();
    }
    else if (trigger == kChatTriggerSlash)
        initial = "/";
    cFlashArguments().Number(channel).Text(initial).Text(name).InvokeOn(mChatClip, "StartChatMessage");
    LogScreenTelemetry("TARN_local_UI_TIME_START", "TARN_UI_TIME_CHAT");
}

// Reacts only at the moment a space ends the first or the second word. The first word may name a
// command to complete or a channel to switch to; the second may be the name for a private message.
void cChatUI::TextChanged(const std::string& fullText, int32_t start)
{
    // A start before the text counts from its beginning.
    const size_t from = start < 0 ? 0 : size_t(start);
    // Also keeps substr in range, since it throws for a start beyond the end.
    if (fullText.size() <= from)
        return;
    const std::string text = fullText.substr(from);
    // The shortest text of interest is a slash, one letter and a space.
    if (text.size() < 3)
        return;
    // The search starts at 1, past the slash. The test below holds only when the first space is
    // the last character, so it fires as the word is finished and not on later letters.
    const size_t firstSpace = text.find(' ', 1);
    if (firstSpace == text.size() - 1 && (text[0] == '/' || text[0] == '\\'))
    {
        // Trimming takes off the closing space before substr drops the slash: "/P " becomes "/p",
        // then "p".
        const std::u16string word = TrimChatText(LowerChatText(ConvertToString16(text.c_str()))).substr(1);
        if (const cChatCommand* command = mCommands.FindByPrefix(word))
        {
            // Reply and channels 7 to 9 switch the input line at once. Any other command, the
            // private one included, has its full text handed to the movie, so the player can go on
            // with a name or a message.
            const int32_t channel = cChatCommands::TypingChannel(command->mId);
            if (command->mId == kChatCommandReply)
                cFlashArguments().Number(0).Text(PartnerName()).InvokeOn(mChatClip, "SetChannelData");
            else if (channel >= 7 && channel <= 9)
                cFlashArguments().Number(channel).Text("").InvokeOn(mChatClip, "SetChannelData");
            else
                cFlashArguments()
                    .Text("/" + ConvertToString8FromString16(command->mText) + " ")
                    .InvokeOn(mChatClip, "AddInputText");
            return;
        }
    }
    if (text[0] != '/' || firstSpace == std::string::npos)
        return;
    // In "/w bob " the spaces are at 2 and 6 and the size is 7, so the word is "w" and the name
    // "bob". A third word fails the test, because the second space is then no longer last.
    const size_t secondSpace = text.find(' ', firstSpace + 1);
    if (secondSpace != text.size() - 1)
        return;
    const std::u16string word = TrimChatText(LowerChatText(ConvertToString16(text.substr(1, firstSpace - 1).c_str())));
    const cChatCommand* command = mCommands.FindByPrefix(word);
    // Other commands that take a name wait until the line is entered.
    if (command && command->mId == kChatCommandPrivate)
        cFlashArguments().Number(0).Text(Trimmed(text.substr(firstSpace + 1))).InvokeOn(mChatClip, "SetChannelData");
}

// Takes the prefix off, lets a command at the start of the line replace the channel, the name and
// the message, then acts on the final channel. Channels 1 to 6 and 13 are actions rather than
// places to talk.
void cChatUI::MessageEntered(const std::string& text, int32_t channel, int32_t prefixLength,
                             const std::string& whisperName)
{
    // A prefix before the text counts from its beginning.
    const size_t prefix = prefixLength < 0 ? 0 : size_t(prefixLength);
    if (text.size() <= prefix)
        return;
    const std::string line = text.substr(prefix);
    std::string name = channel == 0 ? whisperName : std::string();

    // The line is typed by the player: encoded, an '&' or '=' in it cannot add fields to the event.
    std::string encodedLine;
    URIParser::URLEncode(line, encodedLine);
    const std::string data = "data=" + encodedLine + "&type=" + std::to_string(channel);
    LogScreenTelemetry("TARN_CHAT_MESSAGE", data.c_str());
    LogScreenTelemetry("TARN_local_UI_TIME_STOP", "TARN_UI_TIME_CHAT");

    std::string message = line;
    if (line[0] == '/' || line[0] == '\\')
    {
        // "/cmd a b" gives the word "cmd" and the rest "a b"; without a space the rest is empty.
        const size_t space = line.find(' ');
        const std::string word = line.substr(1, space == std::string::npos ? std::string::npos : space - 1);
        const std::string after = space == std::string::npos ? std::string() : line.substr(space + 1);
        // The whole word must match here, while typing accepts a beginning.
        const cChatCommand* command = mCommands.FindExact(ConvertToString16(word.c_str()));
        if (!command)
            message = after;
        else if (command->mId == kChatCommandProfanity)
        {
            // Only a first word of "0" turns the filter off; any other word, or none, turns it on.
            // The setting is stored and saved, and nothing is sent.
            mFilterProfanity = after.substr(0, after.find(' ')) != "0";
            if (cPropertyList* preferences = GetPreferences())
                preferences->SetProperty(Zo::StdC::FNV1HashString8NoCase("filterProfanity"), ZoVariant(mFilterProfanity));
            if (ConfigManager* config = GetConfigManager())
                config->SavePreferences();
            return;
        }
        else if (cChatCommands::TakesName(command->mId))
        {
            // From "bob hi there" the name is "bob" and the message "hi there". Without a second
            // space the message is empty.
            const size_t nameEnd = after.find(' ');
            name = after.substr(0, nameEnd);
            message = nameEnd == std::string::npos ? std::string() : after.substr(nameEnd + 1);
            channel = cChatCommands::EnteredChannel(command->mId);
        }
        else
        {
            message = after;
            const int32_t commandChannel = cChatCommands::EnteredChannel(command->mId);
            // A command with no channel of its own gives -1 and leaves the channel the movie
            // passed.
            if (commandChannel >= 0)
                channel = commandChannel;
            if (command->mId == kChatCommandReply)
                name = PartnerName();
        }
    }
    // Trimmed first, so outer blanks do not use up the byte limit.
    message = Cut(Trimmed(message));

    nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform;
    if (!platform)
        return;
    switch (channel)
    {
    case 0:
        if (!message.empty())
        {
            // The partner is remembered only when the send succeeds; PartnerName and the display
            // of the player's own private lines rely on it.
            const uint64_t user = platform->FindUserIdByName(name.c_str());
            if (platform->SendPrivateMessage(user, message.c_str()))
                mLastWhisper = user;
        }
        break;
    case 1:
        if (!name.empty())
        {
            // The invite itself carries the name, so it goes out even when no id is found; the id
            // only updates the last partner.
            if (const uint64_t user = platform->FindUserIdByName(name.c_str()))
                mLastWhisper = user;
            SendAtOnce(
                kMsgChatPartyInvite,
                [](OV::MessageBasicRC& m, const void* c) { m.SetStringParam(0, static_cast<const std::string*>(c)->c_str()); },
                &name);
        }
        break;
    case 2:
    {
        uint32_t group = 0;
        platform->GetCurrentGroupId(group, false);
        // The action needs both a current group and a known user; otherwise nothing is sent.
        if (platform->GetCurrentGroupId(group, true))
            if (const uint64_t user = platform->FindUserIdByName(name.c_str()))
            {
                SendAtOnce(
                    kMsgChatMemberAction,
                    [](OV::MessageBasicRC& m, const void* c) { m.SetUInt64(0, *static_cast<const uint64_t*>(c)); }, &user);
                mLastWhisper = user;
            }
        break;
    }
    case 3:
    case 4:
    case 5:
    case 6:
        if (!name.empty())
        {
            // Channels 3 to 6: add to list 5, remove from list 5, add to list 4, remove from list 4.
            const int32_t list = channel <= 4 ? 5 : 4;
            if (channel == 3 || channel == 5)
                platform->AddUserToList(list, name.c_str());
            else
                platform->RemoveUserFromList(list, name.c_str());
        }
        break;
    case 13:
    {
        uint32_t group = 0;
        if (platform->GetCurrentGroupId(group, true))
        {
            SendAtOnce(
                kMsgChatGroupAction,
                [](OV::MessageBasicRC& m, const void* c) {
                    m.SetUInt32(0, *static_cast<const uint32_t*>(c));
                    m.SetUInt32(1, 0);
                },
                &group);
            mLastWhisper = group;
        }
        break;
    }
    default:
        // The channel of a successful send becomes the one the next input line opens on; an empty
        // or failed message leaves it alone.
        if (!message.empty() && platform->SendChannelMessage(channel, message.c_str()))
            mChannel = channel;
        break;
    }
}
