/*
 * Matches the words typed after a slash to command ids, and maps those ids to chat channels. Load
 * fills one ordered list that both finders scan from the front, so its order decides which command
 * wins when several fit. The channel functions work on the id alone and need no loaded list.
 */
#include "ui/flash/chat/ChatCommands.h"

#include "app/kernel/FrontEndText.h"
#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/StringTable.h"

std::u16string LowerChatText(const std::u16string& text)
{
    std::u16string lower = text;
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return lower;
}

std::u16string TrimChatText(const std::u16string& text)
{
    // Text of only blanks gives an empty string. Otherwise both ends exist: in "  hi " first is 2
    // and last is 3, so 2 characters are kept.
    const size_t first = text.find_first_not_of(u" \t");
    if (first == std::u16string::npos)
        return {};
    const size_t last = text.find_last_not_of(u" \t");
    return text.substr(first, last - first + 1);
}

void cChatCommands::Load()
{
    static const uint32_t kIds[] = {kChatCommandProfanity, kChatCommandPrivate, kChatCommandParty, kChatCommandGame,
                                    kChatCommandLobby,     kChatCommandInvite,  0x8c5e4930,        0x8c5e4931,
                                    0x8c5e4932,            0x8c5e4933,          kChatCommandReply, kChatCommandMember,
                                    kChatCommandGroup};
    mCommands.clear();
    // Every entry of the loaded table, in its id order.
    cLocalizedAssetString probe(kChatCommandTable, kChatCommandPrivate);
    if (const cStringTable* table = probe.GetTable())
    {
        for (const auto& [id, offset] : table->GetEntries())
        {
            // Empty texts are left out, because FindExact would match one to an empty word.
            const char16_t* text = table->GetString(id);
            if (text && text[0] != 0)
                mCommands.push_back({id, text});
        }
        // A table that yields no usable text falls through to the fixed ids below.
        if (!mCommands.empty())
            return;
    }
    // Without the table, the texts of the commands the chat knows.
    for (uint32_t id : kIds)
    {
        std::u16string text;
        if (LoadFrontEndText(kChatCommandTable, id, text) && !text.empty())
            mCommands.push_back({id, text});
    }
}

const cChatCommand* cChatCommands::FindByPrefix(const std::u16string& word) const
{
    // An empty word would compare equal over zero characters and pick the first command.
    if (word.empty())
        return nullptr;
    const std::u16string lower = LowerChatText(word);
    // For a text "party" the word "pa" matches, but "partyx" does not, because the compared part
    // ends with the text.
    for (const cChatCommand& command : mCommands)
        if (LowerChatText(command.mText).compare(0, lower.size(), lower) == 0)
            return &command;
    return nullptr;
}

const cChatCommand* cChatCommands::FindExact(const std::u16string& word) const
{
    const std::u16string lower = LowerChatText(word);
    for (const cChatCommand& command : mCommands)
        if (LowerChatText(command.mText) == lower)
            return &command;
    return nullptr;
}

int32_t cChatCommands::TypingChannel(uint32_t id)
{
    switch (id)
    {
    case kChatCommandPrivate:
    case kChatCommandReply:
        return 0;
    case kChatCommandParty:
        return 7;
    case kChatCommandGame:
        return 8;
    case kChatCommandLobby:
        return 9;
    // These commands pick no channel during typing; EnteredChannel decides once the line is
    // entered.
    default:
        return 14;
    }
}

bool cChatCommands::TakesName(uint32_t id)
{
    // Reply is not among them, because its name comes from the conversation partner and not from
    // the line.
    return id == kChatCommandPrivate || id == kChatCommandInvite || id == kChatCommandMember ||
           (id >= kChatCommandListFirst && id <= kChatCommandListLast);
}

int32_t cChatCommands::EnteredChannel(uint32_t id)
{
    switch (id)
    {
    case kChatCommandPrivate:
    case kChatCommandReply:
        return 0;
    case kChatCommandInvite:
        return 1;
    case kChatCommandMember:
        return 2;
    case kChatCommandParty:
        return 7;
    case kChatCommandGame:
        return 8;
    case kChatCommandLobby:
        return 9;
    case kChatCommandGroup:
        return 13;
    default:
        // 0x8c5e4932 is 2 past the first list command, so it gives channel 5.
        if (id >= kChatCommandListFirst && id <= kChatCommandListLast)
            return 3 + int32_t(id - kChatCommandListFirst);
        return -1;
    }
}
