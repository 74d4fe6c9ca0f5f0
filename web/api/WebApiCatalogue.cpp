/*
 * Builds the web API calls, queues them with the content-sharing client and passes their replies
 * to the readers. Each WebApi function checks what its call needs, creates the request object and
 * gives it to Queue; the constructor fills in the parameters, and OnReplyOk, OnReplyError,
 * OnRawBody or OnNoBody later handles the answer. Creature cards add shared state: the catalogue's
 * pending marks and keys, and a session-wide list of failed fetches that FetchCreature consults
 * before asking again. Calls made by a web page bypass the readers, and their answer returns to
 * the page as a script statement.
 */
#include "web/api/WebApiCatalogue.h"

#include "AxlNetwork/AxlInternet/Base64.h"
#include "Core/AxlKernel/text/TextUtil.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "sharing/ISeedvaultClient.h"
#include "src/online/OnlinePlatform.h"
#include "web/api/CreatureFetchFailures.h"
#include "web/api/WebAddresses.h"
#include "web/api/WebApiAccountReaders.h"
#include "web/api/WebApiFailureReaders.h"
#include "web/api/WebApiGameReaders.h"
#include "web/api/WebApiInventoryReaders.h"
#include "web/InventoryReplies.h"
#include "web/ContentDownloadedMessage.h"

#include <algorithm>
#include <cstdio>

namespace {

ISeedvaultClient* Client()
{
    return static_cast<ISeedvaultClient*>(GetSeedvaultClient());
}

bool HasPlatform()
{
    return nOrvelNet::GetOnlinePlatform() != nullptr;
}

// The creature cards that could not be had in this session.
cCreatureFetchFailures& FetchFailures()
{
    // One list serves the fetch jobs and the WebApi functions; it is built on first use.
    static cCreatureFetchFailures failures;
    return failures;
}

// The card of the creature could not be had: it is not asked for again this session.
void RememberFailedFetch(uint64_t creatureId, int32_t version, const char* why)
{
    FetchFailures().Remember(creatureId, version);
    AppLog("web API: the card of creature %llu (version %d) %s; it is not asked for again until the next sign-in",
           static_cast<unsigned long long>(creatureId), version, why);
}

// Null until SetScriptRunner is called; page answers that arrive before then are dropped.
cPageApiRequest::ScriptRunner gScriptRunner = nullptr;

// Queues the call (the client takes its own reference); the call is gone when refused. A null
// call (no pool slot) is refused.
bool Queue(cWebApiRequest* call, bool signIn = false)
{
    if (call == nullptr) {
        return false;
    }
    // With this reference held, the Release below destroys a call that nobody took over.
    call->AddRef();
    ISeedvaultClient* client = Client();
    // A sign-in goes in through its own entry point, which also cancels waiting fetches.
    const bool queued = client != nullptr && (signIn ? client->SubmitSignInJob(call) : client->SubmitJob(call));
    call->Release();
    return queued;
}

template <class T>
std::string Join(const std::vector<T>& values)
{
    // The values 3, 5 and 8 give "3,5,8"; an empty list gives an empty text.
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            text += ',';
        }
        text += std::to_string(values[i]);
    }
    return text;
}

// Zeros are written too, so the text has nine numbers and a number's position is its slot:
// creatures 12 and 5 in the first and third slot give "12,0,5,0,0,0,0,0,0".
std::string JoinIds(const uint64_t (&ids)[9])
{
    std::string text;
    for (size_t i = 0; i < 9; ++i) {
        if (i > 0) {
            text += ',';
        }
        text += std::to_string(ids[i]);
    }
    return text;
}

// The ranges are written out so that the test covers ASCII only and does not depend on the locale.
bool IsNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}

bool IsNamePart(char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9');
}

std::string Fixed3(float value)
{
    char text[64];
    // 12.5 becomes "12.500". The largest float has 39 digits before the point, so 64 characters
    // are enough.
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
    return text;
}

std::string Base64(const std::string& bytes)
{
    std::string out;
    // Empty input skips the encoder and yields an empty parameter.
    if (!bytes.empty()) {
        Base64EncodeToString(bytes.data(), static_cast<uint32_t>(bytes.size()), out);
    }
    return out;
}

} // namespace

// The old session token is cleared when the call is built, so it is gone even if the queue then
// refuses the call. The key joins the texts in reverse order of the arguments: textA "one" and
// textB "two" give "two::one".
cApiAuthRequest::cApiAuthRequest(const std::string& textA, const std::string& textB, int64_t accountId)
    : tWebApiCall(kApiAuthType, "api.account.auth")
    , mTextB(textB)
{
    ClearWebApiSessionToken();
    SetPost(true);
    Parameter("key") = textB + "::" + textA;
    Parameter("id") = std::to_string(accountId);
    Parameter("include_creatures") = "true";
    Parameter("include_decks") = "true";
    Parameter("include_feed") = "true";
    Parameter("include_settings") = "true";
}

// The key is a secret: its memory is wiped with the call.
cApiAuthRequest::~cApiAuthRequest()
{
    Zo::TextUtil::WipeString(Parameter("key"));
    Zo::TextUtil::WipeString(mTextB);
}

void cApiAuthRequest::OnReplyOk(cWebApiXmlNode& root)
{
    ReadSignIn(root);
}

void cApiAuthRequest::OnReplyError(cWebApiXmlNode& root)
{
    SignInFailed(root);
}

cApiGetAccountRequest::cApiGetAccountRequest(int64_t accountId)
    : tWebApiCall(kApiGetAccountType, "api.account.getAccount")
{
    // Account 0 sends no "id" parameter at all.
    if (accountId != 0) {
        Parameter("id") = std::to_string(accountId);
    }
}

void cApiGetAccountRequest::OnReplyOk(cWebApiXmlNode& root)
{
    ReadAccountReply(root);
}

cApiGetSurveyListRequest::cApiGetSurveyListRequest()
    : tWebApiCall(kApiGetSurveyListType, "api.survey.getSurveyList")
{
    // The survey call has its own address, registered by RegisterWebApiPaths; without this line it
    // would keep the address the base class starts with.
    SetUrlId(kWebApiSurveyPath);
}

void cApiGetSurveyListRequest::OnReplyOk(cWebApiXmlNode& root)
{
    ReadSurveyList(root);
}

// A game id of 0 switches to another method, which picks a random game. That form sends the replay
// version in place of an id.
cApiGetGameRequest::cApiGetGameRequest(uint64_t gameId)
    : tWebApiCall(kApiGetGameType, gameId != 0 ? "api.game.getGame" : "api.game.getRandomGame")
{
    if (gameId != 0) {
        Parameter("game_id") = std::to_string(gameId);
    } else {
        Parameter("replay_version") = std::to_string(kReplayVersion);
    }
}

void cApiGetGameRequest::OnReplyOk(cWebApiXmlNode& root)
{
    ReadGame(root);
}

// The filter is a run of "name-value;" terms. Creature 42 without allParts gives
// "creature_id-42;market_status_full-owned;"; allParts without a creature leaves the parameter
// out. Both ids are also kept, because the reader of the reply is given them.
cApiGetPartListRequest::cApiGetPartListRequest(bool allParts, uint64_t accountId, uint64_t creatureId)
    : tWebApiCall(kApiGetPartListType, "api.inventory.getPartList")
    , mAccountId(accountId)
    , mCreatureId(creatureId)
{
    Parameter("count") = "1000";
    std::string filter;
    if (mCreatureId != 0) {
        filter += "creature_id-" + std::to_string(static_cast<int64_t>(mCreatureId)) + ";";
    }
    if (!allParts) {
        filter += "market_status_full-owned;";
    }
    if (!filter.empty()) {
        Parameter("filter") = filter;
    }
}

void cApiGetPartListRequest::OnReplyOk(cWebApiXmlNode& root)
{
    ReadPartList(root, static_cast<int64_t>(mAccountId), static_cast<int64_t>(mCreatureId));
}

// The round id is kept as well as sent, since WriteReplayDownload takes it along with the reply.
cApiGetReplayRequest::cApiGetReplayRequest(int64_t roundId)
    : tWebApiCall(kApiGetReplayType, "api.game.getReplay")
    , mRoundId(roundId)
{
    Parameter("round_id") = std::to_string(roundId);
}

void cApiGetReplayRequest::OnReplyOk(cWebApiXmlNode& root)
{
    WriteReplayDownload(root, mRoundId);
}

cApiPurchasePartRequest::cApiPurchasePartRequest(int64_t referenceId)
    : tWebApiCall(kApiPurchasePartType, "api.inventory.purchasePart")
{
    SetPost(true);
    Parameter("reference_id") = std::to_string(referenceId);
}

void cApiPurchasePartRequest::OnReplyOk(cWebApiXmlNode& root)
{
    ReadPurchaseReply(root);
}

// A zero means "leave this value alone" and is not sent, so this call cannot set either value back
// to 0.
cApiSetNewPlayerStatsRequest::cApiSetNewPlayerStatsRequest(uint32_t progress, uint32_t inventory)
    : tWebApiCall(kApiSetNewPlayerStatsType, "api.account.setNewPlayerStats")
{
    SetPost(true);
    if (progress != 0) {
        Parameter("new_player_progress") = std::to_string(progress);
    }
    if (inventory != 0) {
        Parameter("new_player_inventory") = std::to_string(inventory);
    }
}

// The settings are sorted by name on a copy, and equal names keep their given order. The pairs
// sound/on and music/off become "music,off;sound,on;". Names and values are written unescaped, so
// neither may contain a comma or a semicolon.
cApiSetSettingsRequest::cApiSetSettingsRequest(const std::vector<std::pair<std::string, std::string>>& settings)
    : tWebApiCall(kApiSetSettingsType, "api.account.setSettings")
{
    SetPost(true);
    std::vector<std::pair<std::string, std::string>> sorted = settings;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string& text = Parameter("settings");
    for (const auto& [name, value] : sorted) {
        text += name + "," + value + ";";
    }
}

// The template id is kept because ReadCreatureUnlock needs it next to the reply.
cApiUnlockCreatureRequest::cApiUnlockCreatureRequest(uint32_t templateId)
    : tWebApiCall(kApiUnlockCreatureType, "api.creature.unlockCreature")
    , mTemplateId(templateId)
{
    SetPost(true);
    Parameter("template_id") = std::to_string(templateId);
}

void cApiUnlockCreatureRequest::OnReplyOk(cWebApiXmlNode& root)
{
    ReadCreatureUnlock(root, static_cast<int32_t>(mTemplateId));
}

cApiUpdateDecksRequest::cApiUpdateDecksRequest(const uint64_t (&pve)[9], const uint64_t (&pvp)[9], uint32_t pveSlot,
                                               uint32_t pvpSlot)
    : tWebApiCall(kApiUpdateDecksType, "api.deck.updateDecks")
{
    SetPost(true);
    Parameter("pve_creatures") = JoinIds(pve);
    Parameter("pvp_creatures") = JoinIds(pvp);
    // An active slot of 0 is not sent, unlike a 0 among the creature ids, which marks its position
    // in the list.
    if (pveSlot != 0) {
        Parameter("pve_active_slot") = std::to_string(pveSlot);
    }
    if (pvpSlot != 0) {
        Parameter("pvp_active_slot") = std::to_string(pvpSlot);
    }
}

cApiFlairPartRequest::cApiFlairPartRequest(uint64_t partId)
    : tWebApiCall(kApiFlairPartType, "api.inventory.flairPart")
{
    SetPost(true);
    Parameter("part_id") = std::to_string(partId);
}

// The two lists run in parallel, with the status at one position belonging to the id at the same
// position: the pairs (7, 1) and (9, 3) give "7,9" and "1,3". An empty op adds no operator.
cApiUpdatePartStatusRequest::cApiUpdatePartStatusRequest(const std::vector<std::pair<uint64_t, uint64_t>>& parts,
                                                         const std::string& op)
    : tWebApiCall(kApiUpdatePartStatusType, "api.inventory.updatePartStatus")
{
    SetPost(true);
    std::vector<uint64_t> ids;
    std::vector<uint64_t> statuses;
    for (const auto& [id, status] : parts) {
        ids.push_back(id);
        statuses.push_back(status);
    }
    Parameter("part_id") = Join(ids);
    Parameter("status") = Join(statuses);
    if (!op.empty()) {
        Parameter("operator") = op;
    }
}

cApiUnlockRequest::cApiUnlockRequest(uint32_t unlockId)
    : tWebApiCall(kApiUnlockType, "api.account.unlock")
{
    SetPost(true);
    Parameter("unlock_id") = std::to_string(unlockId);
}

void cApiUnlockRequest::OnReplyOk(cWebApiXmlNode& root)
{
    ReadUnlockReply(root);
}

cApiVendorPartRequest::cApiVendorPartRequest(int64_t partId, int32_t kind)
    : tWebApiCall(kApiVendorPartType, "api.inventory.vendorPart")
{
    SetPost(true);
    Parameter("part_id") = std::to_string(partId);
    // A kind outside these three sends the call without an action.
    switch (kind) {
    case kBuy: Parameter("action") = "buy"; break;
    case kSell: Parameter("action") = "sell"; break;
    case kSettle: Parameter("action") = "settle"; break;
    default: break;
    }
}

// This call is identified by its address, so the method name is empty. The answer is an image and
// not XML, hence the parsing is switched off and the body arrives in OnRawBody. Version 0 sends no
// version.
cCreaturePngRequest::cCreaturePngRequest(const cSeedvaultKey& key, uint64_t creatureId, int32_t version)
    : tWebApiCall(kCreaturePngType, std::string())
    , mKey(key)
    , mCreatureId(creatureId)
    , mVersion(version)
{
    SetUrlId(kWebApiCreaturePngPath);
    SetParseReply(false);
    Parameter("creature_id") = std::to_string(creatureId);
    if (version != 0) {
        Parameter("creature_version") = std::to_string(version);
    }
}

void cCreaturePngRequest::OnRawBody(Zo::IO::IStream& body)
{
    ISeedvaultClient* client = Client();
    ISeedvaultCatalog* catalog = client != nullptr ? client->GetCatalog() : nullptr;
    if (catalog == nullptr) {
        return;
    }
    const bool stored = catalog->StoreCreatureCard(mKey, mCreatureId, mVersion, body);
    // The mark is cleared before the outcome is examined, so a card that could not be stored does
    // not leave the creature pending.
    catalog->SetPending(mCreatureId, false);
    if (!stored) {
        // The service would send the same card again.
        RememberFailedFetch(mCreatureId, mVersion, "was not stored");
        return;
    }
    FetchFailures().Forget(mCreatureId);
    // The key is mapped only once the card is stored, and the message comes last, so a receiver
    // that looks the creature up finds both.
    catalog->AddMapping(mCreatureId, mKey);
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (server == nullptr) {
        return;
    }
    OV::MessageBasicRC* message = nContentDownloadedMessage::Make(Zo::ResourceKey{mKey.mInstance, mKey.mType, mKey.mGroup});
    message->AddRef();
    server->Send(kMsgContentDownloaded, message);
    message->Release();
}

// A fetch that brought no card must not stay pending, or the creature could not be asked for
// in a later session; one that failed is remembered so that this session does not ask again.
// A cancelled fetch (a sign-in or sign-out, the shutdown) did not fail: its card is asked for
// again when next wanted.
void cCreaturePngRequest::OnNoBody()
{
    ISeedvaultClient* client = Client();
    // Clearing the mark comes before the test for cancellation, because a cancelled fetch has to
    // give it up too.
    if (ISeedvaultCatalog* catalog = client != nullptr ? client->GetCatalog() : nullptr) {
        catalog->SetPending(mCreatureId, false);
    }
    if (WasCancelled()) {
        return;
    }
    RememberFailedFetch(mCreatureId, mVersion, "could not be fetched");
}

// The reply reader needs the number, cost, scores and part ids, so the job copies them; the upload
// itself is not kept.
cApiUpdateCreatureRequest::cApiUpdateCreatureRequest(const cCreatureUpload& upload, const cSeedvaultKey& key)
    : tWebApiCall(kApiUpdateCreatureType, "api.creature.updateCreature")
    , mKey(key)
    , mCreatureId(upload.mCreatureId)
    , mNumber(upload.mNumber)
    , mCost(upload.mCost)
    , mGearScore(upload.mGearScore)
    , mItemPoints(upload.mItemPoints)
{
    SetPost(true);
    Parameter("id") = std::to_string(upload.mCreatureId);
    Parameter("cost") = std::to_string(upload.mCost);
    Parameter("gear") = Fixed3(upload.mGearScore);
    Parameter("points") = Fixed3(upload.mItemPoints);
    Parameter("stats") = upload.mStats;
    Parameter("stats_ability_keyvalues") = upload.mAbilityValues;
    std::vector<uint64_t> parts;
    for (uint64_t id : upload.mPartIds) {
        if (id != 0) {
            parts.push_back(id);
        }
    }
    // unique removes only neighbouring duplicates, hence the sort first. Part ids 9, 0, 4, 9 are
    // sent as "4,9".
    std::sort(parts.begin(), parts.end());
    parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
    Parameter("parts") = Join(parts);
    // Moved only after Join has read the list.
    mPartIds = std::move(parts);
    // The model and the two images can hold arbitrary bytes, so they travel as Base64 text.
    Parameter("xml") = Base64(upload.mModelXml);
    Parameter("thumb") = Base64(upload.mThumbPng);
    Parameter("large") = Base64(upload.mLargePng);
}

void cApiUpdateCreatureRequest::OnReplyOk(cWebApiXmlNode& root)
{
    cWebCreatureUpdateReply reply;
    reply.mNumber = mNumber;
    reply.mCost = mCost;
    reply.mGearScore = mGearScore;
    reply.mItemPoints = mItemPoints;
    // The reply borrows the job's own list, so the pointer is good only while this job lives.
    reply.mPartIds = &mPartIds;
    ReadCreatureUpdate(root, mKey, mCreatureId, reply);
}

void cApiUpdateCreatureRequest::OnReplyError(cWebApiXmlNode& /*root*/)
{
    ISeedvaultClient* client = Client();
    if (ISeedvaultCatalog* catalog = client != nullptr ? client->GetCatalog() : nullptr) {
        // Takes back the mark set by UpdateCreature. The key goes as well, so the catalogue no
        // longer offers the refused creature under it.
        catalog->SetPending(mCreatureId, false);
        catalog->RemoveKey(mKey);
    }
}

// The page supplies the method and the parameters. The reply is left unparsed because the page
// receives its text through the callback.
cPageApiRequest::cPageApiRequest(void* window, const std::string& method, const std::string& query,
                                 const std::string& callback)
    : tWebApiCall(kPageApiType, method)
    , mCallback(callback)
    , mWindow(window)
{
    SetPost(true);
    SetParseReply(false);
    for (auto& [name, value] : ParsePageQuery(query)) {
        Parameter(name) = std::move(value);
    }
}

void cPageApiRequest::SetScriptRunner(ScriptRunner runner)
{
    gScriptRunner = runner;
}

void cPageApiRequest::OnRawBody(Zo::IO::IStream& body)
{
    std::string text;
    char buffer[4096];
    uint32_t got = 0;
    // Read returns 0 at the end and kSizeTypeError on failure. The error value has to be caught
    // before the append, which would otherwise take it as a length; the text read up to then is
    // still used.
    while ((got = body.Read(buffer, sizeof buffer)) > 0 && got != Zo::IO::kSizeTypeError) {
        text.append(buffer, got);
    }
    const std::u16string statement = PageCallbackStatement(mCallback, text);
    // The statement is empty when the callback name is refused or the body is empty, and then
    // nothing is run.
    if (!statement.empty() && gScriptRunner != nullptr) {
        gScriptRunner(mWindow, statement);
    }
}

// Splits "name=value&name=value" into pairs in order of first appearance, a repeated name taking
// its last value: "a=1&b=2&a=3" gives a=3, b=2. Values are taken literally, with no percent
// decoding.
std::vector<std::pair<std::string, std::string>> ParsePageQuery(const std::string& query)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t at = 0;
    while (at < query.size()) {
        const size_t equals = query.find('=', at);
        // An empty name, or a rest without "=", ends the parsing and keeps the pairs found so far:
        // "a=1&=2&b=3" gives only a=1.
        if (equals == std::string::npos || equals == at) {
            break;
        }
        std::string name = query.substr(at, equals - at);
        size_t end = query.find('&', equals + 1);
        if (end == std::string::npos) {
            end = query.size();
        }
        // The value runs to the next "&", so it may be empty or contain further equals signs:
        // "a=b=c" gives "b=c".
        std::string value = query.substr(equals + 1, end - equals - 1);
        bool replaced = false;
        for (auto& pair : pairs) {
            if (pair.first == name) {
                pair.second = value;
                replaced = true;
            }
        }
        if (!replaced) {
            pairs.emplace_back(std::move(name), std::move(value));
        }
        // After the last pair this lies one past the end of the query, which ends the loop.
        at = end + 1;
    }
    return pairs;
}

// Accepts identifiers joined by single dots, such as "app.onReply". The name is put unescaped in
// front of the bracket in the script, so anything else has to be refused: "a.", ".a", "a..b", "1a"
// and the empty name all fail.
bool IsPageCallbackName(const std::string& name)
{
    bool atStart = true;
    for (char c : name) {
        if (c == '.') {
            if (atStart) {
                return false;
            }
            atStart = true;
        } else if (atStart ? IsNameStart(c) : IsNamePart(c)) {
            atStart = false;
        } else {
            return false;
        }
    }
    // True here means the name is empty or ends in a dot.
    return !atStart;
}

std::u16string PageCallbackStatement(const std::string& callback, const std::string& body)
{
    if (callback.empty() || body.empty() || !IsPageCallbackName(callback)) {
        return std::u16string();
    }
    const std::u16string wide = ConvertToString16FromString8(body);
    // The first 38 characters are dropped, counted after the conversion to UTF-16. A body of 38 or
    // fewer still calls the callback, with an empty text.
    const std::u16string text = wide.size() > 38 ? wide.substr(38) : std::u16string();
    std::u16string statement = ConvertToString16FromString8(callback) + u"(\"";
    for (char16_t c : text) {
        // The body becomes a quoted script string, so characters that could end or break the
        // literal are escaped: callback f and text a"b give f("a\"b"). U+2028 and U+2029 are
        // included because JavaScript treats them as line ends.
        switch (c) {
        case u'\\': statement += u"\\\\"; break;
        case u'"': statement += u"\\\""; break;
        case u'\n': statement += u"\\n"; break;
        case u'\r': statement += u"\\r"; break;
        case u'\u2028': statement += u"\\u2028"; break;
        case u'\u2029': statement += u"\\u2029"; break;
        default: statement += c; break;
        }
    }
    statement += u"\")";
    return statement;
}

namespace WebApi {

bool SignIn(const std::string& textA, const std::string& textB, int64_t accountId)
{
    const bool queued = Queue(new cApiAuthRequest(textA, textB, accountId), true);
    // A new session may be given the cards this one could not have. Forgotten after the queueing,
    // which cancels the waiting fetches.
    FetchFailures().Clear();
    return queued;
}

bool SignOut()
{
    // Failures count for one session only, so they are dropped even when the logout call cannot be
    // queued.
    FetchFailures().Clear();
    return Queue(new cApiLogoutRequest());
}

bool GetAccount(int64_t accountId)
{
    // Checking the client first avoids building a call that nobody could take. Functions without
    // this check rely on the same test inside Queue.
    return Client() != nullptr && Queue(new cApiGetAccountRequest(accountId));
}

bool GetPartList(bool allParts)
{
    nOrvelNet::cOnlinePlatform* platform = nOrvelNet::GetOnlinePlatform();
    // The list is asked for the local user, whose id comes from the platform.
    return platform != nullptr && Client() != nullptr &&
           Queue(new cApiGetPartListRequest(allParts, platform->GetLocalUserId()));
}

bool GetGame(uint64_t gameId)
{
    return HasPlatform() && Client() != nullptr && Queue(new cApiGetGameRequest(gameId));
}

bool GetReplay(int64_t roundId)
{
    return HasPlatform() && Client() != nullptr && Queue(new cApiGetReplayRequest(roundId));
}

bool GetSurveyList()
{
    return HasPlatform() && Client() != nullptr && Queue(new cApiGetSurveyListRequest());
}

bool UpdateDecks(const uint64_t (&pve)[9], const uint64_t (&pvp)[9], uint32_t pveSlot, uint32_t pvpSlot)
{
    return Client() != nullptr && Queue(new cApiUpdateDecksRequest(pve, pvp, pveSlot, pvpSlot));
}

bool PurchasePart(int64_t referenceId)
{
    return HasPlatform() && Queue(new cApiPurchasePartRequest(referenceId));
}

bool SetNewPlayerStats(uint32_t progress, uint32_t inventory)
{
    return HasPlatform() && Queue(new cApiSetNewPlayerStatsRequest(progress, inventory));
}

bool SetSettings(const std::vector<std::pair<std::string, std::string>>& settings)
{
    return HasPlatform() && Queue(new cApiSetSettingsRequest(settings));
}

bool BuyPart(int64_t partId)
{
    return HasPlatform() && Queue(new cApiVendorPartRequest(partId, cApiVendorPartRequest::kBuy));
}

bool SellPart(int64_t partId)
{
    return HasPlatform() && Queue(new cApiVendorPartRequest(partId, cApiVendorPartRequest::kSell));
}

bool FlairPart(uint64_t partId)
{
    return HasPlatform() && Queue(new cApiFlairPartRequest(partId));
}

bool UnlockCreature(uint32_t templateId)
{
    return HasPlatform() && Queue(new cApiUnlockCreatureRequest(templateId));
}

bool Unlock(uint32_t unlockId)
{
    return HasPlatform() && Client() != nullptr && Queue(new cApiUnlockRequest(unlockId));
}

bool UpdatePartStatus(const std::vector<std::pair<uint64_t, uint64_t>>& parts, const std::string& op)
{
    return HasPlatform() && Queue(new cApiUpdatePartStatusRequest(parts, op));
}

bool UpdateCreature(const cCreatureUpload& upload, const cSeedvaultKey& key)
{
    ISeedvaultClient* client = Client();
    ISeedvaultCatalog* catalog = client != nullptr ? client->GetCatalog() : nullptr;
    int32_t version = 0;
    // Only a creature already stored under this key can be uploaded; the version itself is not
    // used.
    if (catalog == nullptr || !catalog->GetStoredVersion(key, version)) {
        return false;
    }
    // While the mark stands, FetchCreature returns 2 and so does not replace the card during the
    // upload. It is taken back when the call is refused.
    catalog->SetPending(upload.mCreatureId, true);
    if (!Queue(new cApiUpdateCreatureRequest(upload, key))) {
        catalog->SetPending(upload.mCreatureId, false);
        return false;
    }
    return true;
}

// Returns 2 when the creature is already pending, 3 when a fitting card is stored, 4 when a fetch
// was queued, and 1 when none is possible: an id of 0 or all ones, no catalogue, an earlier
// failure in this session or a refused call.
int32_t FetchCreature(uint64_t creatureId, int32_t version)
{
    ISeedvaultClient* client = Client();
    ISeedvaultCatalog* catalog = client != nullptr ? client->GetCatalog() : nullptr;
    if (catalog != nullptr && catalog->IsPending(creatureId)) {
        return 2;
    }
    if (creatureId == 0 || creatureId == ~0ull || catalog == nullptr) {
        return 1;
    }
    cSeedvaultKey key;
    if (catalog->FindKey(creatureId, key)) {
        int32_t stored = 0;
        // A stored version 0 also satisfies a request for version 1. With version 2 stored and 3
        // wanted, the old key is removed and the search for a card goes on.
        if (catalog->GetStoredVersion(key, stored) && (stored == version || (version == 1 && stored == 0))) {
            return 3;
        }
        catalog->RemoveKey(key);
    }
    if (FetchFailures().HasFailed(creatureId, version)) {
        return 1;
    }
    // The new key travels with the request and is mapped to the creature in OnRawBody, so a failed
    // fetch leaves no mapping behind.
    key = catalog->NewCreatureKey();
    catalog->SetPending(creatureId, true);
    if (!Queue(new cCreaturePngRequest(key, creatureId, version))) {
        catalog->SetPending(creatureId, false);
        return 1;
    }
    return 4;
}

bool PageCall(void* window, const std::string& method, const std::string& query, const std::string& callback)
{
    // True says only that the call was queued; the page gets the answer itself through its
    // callback.
    return HasPlatform() && Queue(new cPageApiRequest(window, method, query, callback));
}

} // namespace WebApi
