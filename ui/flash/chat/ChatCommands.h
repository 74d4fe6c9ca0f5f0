#pragma once
// The chat's commands: words after a slash whose texts come from the chat command string
// table (instance 0x8c5e4928), so the chat matches them to ids and never to literal texts.
// Matching is without regard to ASCII letter case.

#include <cstdint>
#include <string>
#include <vector>

// Command ids the chat acts on.
enum : uint32_t
{
    kChatCommandPrivate = 0x8c5e4929,
    kChatCommandParty = 0x8c5e492a,
    kChatCommandGame = 0x8c5e492b,
    kChatCommandLobby = 0x8c5e492c,
    kChatCommandInvite = 0x8c5e492d,
    kChatCommandListFirst = 0x8c5e4930, // to 0x8c5e4933: channels 3 to 6
    kChatCommandListLast = 0x8c5e4933,
    kChatCommandReply = 0x8c5e4934,
    kChatCommandMember = 0x8c5e493e,
    kChatCommandGroup = 0x8c5e493f,
    kChatCommandProfanity = 0x0b849e48,
};

inline constexpr uint32_t kChatCommandTable = 0x8c5e4928;

struct cChatCommand
{
    uint32_t mId = 0;
    std::u16string mText;
};

class cChatCommands
{
public:
    // Every entry of the loaded table, in id order; without the table, the front end's texts of
    // the ids the chat knows (a missing text leaves its command out).
    void Load();
    void Set(std::vector<cChatCommand> commands) { mCommands = std::move(commands); }
    const std::vector<cChatCommand>& Entries() const { return mCommands; }

    // The first command whose text begins with the word (over the word's length); null when
    // none does or the word is empty.
    const cChatCommand* FindByPrefix(const std::u16string& word) const;
    // The command whose text is the word; null when none is.
    const cChatCommand* FindExact(const std::u16string& word) const;

    // The channel a command chooses while typing: 0 private and reply, 7, 8 and 9 for the
    // party, game and lobby commands, 14 for any other.
    static int32_t TypingChannel(uint32_t id);
    // Whether the entered command takes a user name after it, and the channel it sends on
    // (-1: the channel the movie passed).
    static bool TakesName(uint32_t id);
    static int32_t EnteredChannel(uint32_t id);

private:
    std::vector<cChatCommand> mCommands;
};

// ASCII lower case of 16-bit text, and spaces and tabs trimmed from both ends.
std::u16string LowerChatText(const std::u16string& text);
std::u16string TrimChatText(const std::u16string& text);
