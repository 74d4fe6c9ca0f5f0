#pragma once
// The web API calls the game issues, and the issuing functions that queue them on the
// content-sharing client. Each function returns true when the client took the job.

#include "sharing/ISeedvaultCatalog.h"
#include "web/api/WebApiRequest.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

inline constexpr uint32_t kApiAuthType = 0x0AB1E34E;
inline constexpr uint32_t kApiGetAccountType = 0x0AB9AC0E;
inline constexpr uint32_t kApiGetSurveyListType = 0x0AE28065;
inline constexpr uint32_t kCreaturePngType = 0x0ABC46DB;
inline constexpr uint32_t kApiGetGameType = 0x0AB9B665;
inline constexpr uint32_t kApiGetPartListType = 0x0AB48FBD;
inline constexpr uint32_t kApiGetReplayType = 0x0AB48FBD;
inline constexpr uint32_t kPageApiType = 0x0B2C5E9D;
inline constexpr uint32_t kApiPurchasePartType = 0x0AFCFDD7;
inline constexpr uint32_t kApiSetNewPlayerStatsType = 0x0B21EFFE;
inline constexpr uint32_t kApiSetSettingsType = 0x0B284438;
inline constexpr uint32_t kApiUnlockCreatureType = 0x0AB86FE2;
inline constexpr uint32_t kApiUpdateDecksType = 0x0B075B35;
inline constexpr uint32_t kApiUpdateCreatureType = 0x0ABD6CF8;
inline constexpr uint32_t kApiFlairPartType = 0x0AB9AC0A;
inline constexpr uint32_t kApiUpdatePartStatusType = 0x0AF8F586;
inline constexpr uint32_t kApiUnlockType = 0x0AD679D1;
inline constexpr uint32_t kApiVendorPartType = 0x0AB86897;
inline constexpr int32_t kReplayVersion = 75;

// "api.account.auth" (POST): key "B::A", the account id and the four include switches. Building
// it empties the session token; its reply becomes the new one.
class cApiAuthRequest final : public tWebApiCall<cApiAuthRequest>
{
public:
    cApiAuthRequest(const std::string& textA, const std::string& textB, int64_t accountId);
    ~cApiAuthRequest() override;

protected:
    void OnReplyOk(cWebApiXmlNode& root) override;
    void OnReplyError(cWebApiXmlNode& root) override;

private:
    std::string mTextB;
};

// "api.account.getAccount": id only when not 0 (0 asks for the own account). A reply goes out as
// kMessagePlayerAccountReceived.
class cApiGetAccountRequest final : public tWebApiCall<cApiGetAccountRequest>
{
public:
    explicit cApiGetAccountRequest(int64_t accountId);

protected:
    void OnReplyOk(cWebApiXmlNode& root) override;
};

// "api.survey.getSurveyList" on the survey path; a reply goes out as kMsgSurveyListReceived.
class cApiGetSurveyListRequest final : public tWebApiCall<cApiGetSurveyListRequest>
{
public:
    cApiGetSurveyListRequest();

protected:
    void OnReplyOk(cWebApiXmlNode& root) override;
};

// "api.game.getGame" with game_id, or "api.game.getRandomGame" with replay_version 75 for 0. A
// reply goes out as kMsgRandomGameReply.
class cApiGetGameRequest final : public tWebApiCall<cApiGetGameRequest>
{
public:
    explicit cApiGetGameRequest(uint64_t gameId);

protected:
    void OnReplyOk(cWebApiXmlNode& root) override;
};

// "api.inventory.getPartList": count 1000; filter "market_status_full-owned;" unless all parts.
class cApiGetPartListRequest final : public tWebApiCall<cApiGetPartListRequest>
{
public:
    cApiGetPartListRequest(bool allParts, uint64_t accountId = 0, uint64_t creatureId = 0);

    uint64_t AccountId() const { return mAccountId; }

protected:
    // Sent as kMsgPartListReceived.
    void OnReplyOk(cWebApiXmlNode& root) override;

private:
    uint64_t mAccountId;
    uint64_t mCreatureId;
};

// "api.game.getReplay" with round_id.
class cApiGetReplayRequest final : public tWebApiCall<cApiGetReplayRequest>
{
public:
    explicit cApiGetReplayRequest(int64_t roundId);

    int64_t RoundId() const { return mRoundId; }

protected:
    // The replay is stored in the user-data folder and announced as kMsgReplayDownloaded.
    void OnReplyOk(cWebApiXmlNode& root) override;

private:
    int64_t mRoundId;
};

// "api.inventory.purchasePart" (POST) with reference_id.
class cApiPurchasePartRequest final : public tWebApiCall<cApiPurchasePartRequest>
{
public:
    explicit cApiPurchasePartRequest(int64_t referenceId);

protected:
    // Sends kMsgPartPurchased.
    void OnReplyOk(cWebApiXmlNode& root) override;
};

// "api.account.setNewPlayerStats" (POST): each number only when not 0.
class cApiSetNewPlayerStatsRequest final : public tWebApiCall<cApiSetNewPlayerStatsRequest>
{
public:
    cApiSetNewPlayerStatsRequest(uint32_t progress, uint32_t inventory);
};

// "api.account.setSettings" (POST): settings "name,value;" per entry in name order.
class cApiSetSettingsRequest final : public tWebApiCall<cApiSetSettingsRequest>
{
public:
    explicit cApiSetSettingsRequest(const std::vector<std::pair<std::string, std::string>>& settings);
};

// "api.creature.unlockCreature" (POST) with template_id.
class cApiUnlockCreatureRequest final : public tWebApiCall<cApiUnlockCreatureRequest>
{
public:
    explicit cApiUnlockCreatureRequest(uint32_t templateId);

protected:
    // Sent as kMsgCreatureUnlocked.
    void OnReplyOk(cWebApiXmlNode& root) override;

private:
    uint32_t mTemplateId;
};

// "api.deck.updateDecks" (POST): nine ids per list, zeros included; active slots when not 0.
class cApiUpdateDecksRequest final : public tWebApiCall<cApiUpdateDecksRequest>
{
public:
    cApiUpdateDecksRequest(const uint64_t (&pve)[9], const uint64_t (&pvp)[9], uint32_t pveSlot, uint32_t pvpSlot);
};

// "api.inventory.flairPart" (POST) with part_id.
class cApiFlairPartRequest final : public tWebApiCall<cApiFlairPartRequest>
{
public:
    explicit cApiFlairPartRequest(uint64_t partId);
};

// "api.inventory.updatePartStatus" (POST): the ids and statuses joined by ","; operator when
// not empty.
class cApiUpdatePartStatusRequest final : public tWebApiCall<cApiUpdatePartStatusRequest>
{
public:
    cApiUpdatePartStatusRequest(const std::vector<std::pair<uint64_t, uint64_t>>& parts, const std::string& op);
};

// "api.account.unlock" (POST) with unlock_id; a reply goes out as kMsgAccountUnlocked.
class cApiUnlockRequest final : public tWebApiCall<cApiUnlockRequest>
{
public:
    explicit cApiUnlockRequest(uint32_t unlockId);

protected:
    void OnReplyOk(cWebApiXmlNode& root) override;
};

// "api.inventory.vendorPart" (POST): part_id and the action of the kind.
class cApiVendorPartRequest final : public tWebApiCall<cApiVendorPartRequest>
{
public:
    enum : int32_t
    {
        kBuy = 1,
        kSell = 2,
        kSettle = 3,
    };
    cApiVendorPartRequest(int64_t partId, int32_t kind);
};

// The creature card fetch (GET, raw reply, no method) on the creature PNG service:
// creature_id and creature_version (when not 0). The body is stored through the local catalog;
// whatever the outcome the creature's pending mark is cleared. A stored creature is announced
// with kMsgContentDownloaded (web/ContentDownloadedMessage.h: the key it is stored under); a
// card that could not be fetched or stored is remembered as failed (FetchCreature); a cancelled
// fetch is not, and its card is asked for again.

class cCreaturePngRequest final : public tWebApiCall<cCreaturePngRequest>
{
public:
    cCreaturePngRequest(const cSeedvaultKey& key, uint64_t creatureId, int32_t version);

protected:
    void OnRawBody(Zo::IO::IStream& body) override;
    void OnNoBody() override;

private:
    cSeedvaultKey mKey;
    uint64_t mCreatureId;
    int32_t mVersion;
};

// What the upload of an edited creature sends, gathered by the editor.
struct cCreatureUpload
{
    uint64_t mCreatureId = 0;
    int32_t mNumber = 0; // the caller's first number, kept with the call
    int32_t mCost = 0;
    float mGearScore = 0.0f;
    float mItemPoints = 0.0f;
    std::string mStats;         // one "name,value,value" entry per attribute, joined by ";"
    std::string mAbilityValues; // the ability key/value text
    std::vector<uint64_t> mPartIds;
    std::string mModelXml; // the creature model as XML
    std::string mThumbPng; // the small and the large card
    std::string mLargePng;
};

// "api.creature.updateCreature" (POST): id, cost, gear and points ("%.3f"), stats,
// stats_ability_keyvalues, parts (the non-zero ids, ascending, each once), and xml, thumb and
// large in Base64 with a line feed after every 76 characters. A failed upload clears the
// creature's pending mark and forgets its key in the local catalog.
class cApiUpdateCreatureRequest final : public tWebApiCall<cApiUpdateCreatureRequest>
{
public:
    cApiUpdateCreatureRequest(const cCreatureUpload& upload, const cSeedvaultKey& key);

    // The caller's first number, for the reply.
    int32_t Number() const { return mNumber; }

protected:
    // The creature's metadata takes the version of the reply; sent as kMsgCreatureUpdated.
    void OnReplyOk(cWebApiXmlNode& root) override;
    void OnReplyError(cWebApiXmlNode& root) override;

private:
    cSeedvaultKey mKey;
    uint64_t mCreatureId;
    int32_t mNumber;
    int32_t mCost;
    float mGearScore;
    float mItemPoints;
    std::vector<uint64_t> mPartIds; // as sent: non-zero, ascending, each once
};

// A call made for a web page (POST, raw reply): the page's method and query parameters; the
// reply body goes to the page's script callback through the runner.
class cPageApiRequest final : public tWebApiCall<cPageApiRequest>
{
public:
    // Runs a statement in the page that issued the call.
    using ScriptRunner = void (*)(void* window, const std::u16string& statement);

    cPageApiRequest(void* window, const std::string& method, const std::string& query, const std::string& callback);

    static void SetScriptRunner(ScriptRunner runner);

protected:
    void OnRawBody(Zo::IO::IStream& body) override;

private:
    std::string mCallback;
    void* mWindow;
};

// The pairs of a page's query text: "name=value" separated by "&"; a pair without "=" or with
// an empty name ends the parsing; later duplicates overwrite earlier values.
std::vector<std::pair<std::string, std::string>> ParsePageQuery(const std::string& query);
// True for a dotted script name: identifiers of letters, digits, "_" and "$" (not starting with
// a digit) joined by single dots.
bool IsPageCallbackName(const std::string& name);
// The statement that hands a page call's reply to its callback: callback("text"), the text
// being the body without its first 38 characters (the XML declaration) as a string literal.
// Empty (run nothing) when the callback name is not a dotted name or either part is empty.
std::u16string PageCallbackStatement(const std::string& callback, const std::string& body);

namespace WebApi {

// Queues the sign-in; the creature cards that failed before may be asked for again.
bool SignIn(const std::string& textA, const std::string& textB, int64_t accountId);
// Queues the sign-out; the session's failed creature cards are forgotten.
bool SignOut();
bool GetAccount(int64_t accountId);
bool GetPartList(bool allParts);
bool GetGame(uint64_t gameId);
bool GetReplay(int64_t roundId);
bool GetSurveyList();
bool UpdateDecks(const uint64_t (&pve)[9], const uint64_t (&pvp)[9], uint32_t pveSlot, uint32_t pvpSlot);
bool PurchasePart(int64_t referenceId);
bool SetNewPlayerStats(uint32_t progress, uint32_t inventory);
bool SetSettings(const std::vector<std::pair<std::string, std::string>>& settings);
bool BuyPart(int64_t partId);
bool SellPart(int64_t partId);
bool FlairPart(uint64_t partId);
bool UnlockCreature(uint32_t templateId);
bool Unlock(uint32_t unlockId);
bool UpdatePartStatus(const std::vector<std::pair<uint64_t, uint64_t>>& parts, const std::string& op);
// Uploads an edited creature whose records are under key: false when the local catalog holds
// no record there or the call was not queued; else the creature is marked pending.
bool UpdateCreature(const cCreatureUpload& upload, const cSeedvaultKey& key);
// Asks for a shared creature's card: 1 for the ids 0 and all ones, when there is no client or
// catalog, when the call was not queued, or when the card of the id at this version could not
// be fetched or stored since the last sign-in (it is not asked for again); 2 while a fetch of
// the id runs; 3 when the catalog holds the id at the version (a stored version 0 counts for
// version 1); 4 when queued.
int32_t FetchCreature(uint64_t creatureId, int32_t version);
bool PageCall(void* window, const std::string& method, const std::string& query, const std::string& callback);

} // namespace WebApi
