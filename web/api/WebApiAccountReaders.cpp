/*
 * Turns the parsed XML of account replies into records on the stack and sends each record on as a
 * message before the function returns. ReadAccount fills the account fields for all three replies;
 * they differ in where the account element sits and in which message goes out. The sign-in also
 * changes shared state: the client's mode, the session token and the configuration options are set
 * before its message is sent.
 */
#include "web/api/WebApiAccountReaders.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "app/kernel/AppServiceTables.h"
#include "app/script/config/ConfigManager.h"
#include "sharing/ISeedvaultClient.h"
#include "web/AccountReply.h"
#include "web/api/WebApiListReaders.h"
#include "web/api/WebApiMessages.h"
#include "web/api/WebApiReplyValues.h"
#include "web/api/WebApiRequest.h"
#include "web/api/WebApiXmlNode.h"

namespace {

// Each setting is an option of the configuration manager named by its element name.
void ApplySettings(cWebApiXmlNode& settings)
{
    ConfigManager* config = GetConfigManager();
    // Without a configuration manager the settings are dropped and the sign-in goes on.
    if (config == nullptr) {
        return;
    }
    for (size_t i = 0; i < settings.ChildCount(); ++i) {
        cWebApiXmlNode& entry = settings.ChildAt(i);
        int32_t value = 0;
        // The words are matched exactly, so "On" is not taken as "on" but goes to the number
        // reader. "off" matches neither branch and keeps the 0 set above.
        if (entry.Text() == u"on") {
            value = 1;
        } else if (entry.Text() != u"off") {
            value = ReadWebApiSmallInteger(entry);
        }
        // The option id is computed from the element name alone, so a renamed element addresses a
        // different option. Nothing here checks that the option exists.
        const uint32_t id = Zo::StdC::FNV1HashString16(entry.Name().c_str(), Zo::StdC::kFNV1OffsetBasis,
                                                       Zo::StdC::kFNV1CaseLower);
        config->SetOption(id, value);
    }
}

void SendAccount(uint32_t messageId, cAccountRecord& account)
{
    auto* message = new OV::MessageBasicRC(messageId, 2);
    message->SetUInt32(0, 1);
    // Slot 1 points at the caller's local record, so a receiver has to copy whatever it wants to
    // keep.
    message->SetPointer(1, &account);
    SendWebApiMessage(message);
}

} // namespace

// The caller chooses the parent element: "account" for the sign-in and getAccount replies,
// "response" itself for an unlock.
void ReadAccount(cAccountRecord& account, cWebApiXmlNode& element)
{
    // Only the exact text "Y" counts as completed; "y", "1" or a missing element gives false.
    account.mTutorialCompleted = element.GetChild("tutorial_completed").Text() == u"Y";
    account.mChainProgression = ReadWebApiSmallInteger(element, "chain_progression");
    account.mCreatureRewards = ReadWebApiSmallInteger(element, "creature_rewards");
    account.mCurrentGameId = ReadWebApiSmallInteger(element, "current_game_id");
    account.mCurrentPlaygroupId = ReadWebApiSmallInteger(element, "current_playgroup_id");
    account.mDefaultDeckPveId = ReadWebApiSmallInteger(element, "default_deck_pve_id");
    account.mDefaultDeckPvpId = ReadWebApiSmallInteger(element, "default_deck_pvp_id");
    account.mDna = ReadWebApiSmallInteger(element, "dna");
    account.mLevel = ReadWebApiSmallInteger(element, "level");
    // The id goes through the wider reader, unlike the counters around it, and is stored unsigned.
    account.mId = static_cast<uint64_t>(ReadWebApiInteger(element.GetChild("id")));
    account.mToken = ReadWebApiText(element.GetChild("token"));
    account.mNewPlayerInventory = ReadWebApiSmallInteger(element, "new_player_inventory");
    account.mNewPlayerProgress = ReadWebApiSmallInteger(element, "new_player_progress");
    account.mUnlockCatalysts = ReadWebApiSmallInteger(element, "unlock_catalysts");
    account.mUnlockDiagonalCatalysts = ReadWebApiSmallInteger(element, "unlock_diagonal_catalysts");
    account.mUnlockFuelTanks = ReadWebApiSmallInteger(element, "unlock_fuel_tanks");
    account.mUnlockInventory = ReadWebApiSmallInteger(element, "unlock_inventory");
    account.mUnlockPveDecks = ReadWebApiSmallInteger(element, "unlock_pve_decks");
    account.mUnlockPvpDecks = ReadWebApiSmallInteger(element, "unlock_pvp_decks");
    account.mUnlockStats = ReadWebApiSmallInteger(element, "unlock_stats");
    account.mUnlockInventoryIdentify = ReadWebApiSmallInteger(element, "unlock_inventory_identify");
    account.mUnlockEditorFlairSlots = ReadWebApiSmallInteger(element, "unlock_editor_flair_slots");
    account.mUpsell = ReadWebApiSmallInteger(element, "upsell");
    account.mXp = ReadWebApiSmallInteger(element, "xp");
}

// The order matters: mode, token and settings are in place before the message goes out, so a
// receiver that acts on it at once finds the session set up.
void ReadSignIn(cWebApiXmlNode& root)
{
    cAccountReply reply;
    reply.mSuccess = true;
    // A missing client only skips the mode change; the reply is still read and sent.
    if (auto* client = static_cast<ISeedvaultClient*>(GetSeedvaultClient())) {
        client->SetMode(kSeedvaultModeConnected);
    }
    cWebApiXmlNode& response = root.GetChild("response");
    // This is the token directly under "response". The account has a token field of its own, which
    // ReadAccount fills from "account/token".
    reply.mToken = ReadWebApiText(response.GetChild("token"));
    SetWebApiSessionToken(reply.mToken);
    ReadAccount(reply.mAccount, response.GetChild("account"));
    ReadCreatureList(reply.mCreatures, response.GetChild("creatures"));
    ReadDeckList(reply.mDecks, response.GetChild("decks"));
    // The feed entries sit one level deeper than the creatures and decks, under "feed/items".
    ReadFeedList(reply.mFeed, response.GetChild("feed").GetChild("items"));
    ApplySettings(response.GetChild("settings"));
    SendWebApiRecord(kMessageAccountDataReceived, &reply);
}

void ReadAccountReply(cWebApiXmlNode& root)
{
    cAccountRecord account;
    ReadAccount(account, root.GetChild("response").GetChild("account"));
    SendAccount(kMessagePlayerAccountReceived, account);
}

void ReadUnlockReply(cWebApiXmlNode& root)
{
    cAccountRecord account;
    // An unlock reply has no "account" element around the fields, so "response" is passed as the
    // parent.
    ReadAccount(account, root.GetChild("response"));
    SendAccount(kMsgAccountUnlocked, account);
}
