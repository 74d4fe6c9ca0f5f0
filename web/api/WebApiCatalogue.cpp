#include "web/api/WebApiCatalogue.h"

#include "Core/AxlKernel/text/TextEncoding.h"
#include "app/kernel/AppServiceTables.h"
#include "sharing/ISeedvaultClient.h"
#include "src/online/OnlinePlatform.h"
#include "web/api/WebApiFailureReaders.h"

namespace {

ISeedvaultClient* Client()
{
    return static_cast<ISeedvaultClient*>(GetSeedvaultClient());
}

bool HasPlatform()
{
    return nOrvelNet::GetOnlinePlatform() != nullptr;
}

// Queues the call (the client takes its own reference); the call is gone when refused.
bool Queue(cWebApiRequest* call)
{
    call->AddRef();
    ISeedvaultClient* client = Client();
    const bool queued = client != nullptr && client->SubmitJob(call);
    call->Release();
    return queued;
}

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

bool IsNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}

bool IsNamePart(char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9');
}

} // namespace

cApiGetAccountRequest::cApiGetAccountRequest(int64_t accountId)
    : cWebApiRequest(kApiGetAccountType, "api.account.getAccount")
{
    if (accountId != 0) {
        Parameter("id") = std::to_string(accountId);
    }
}

cApiGetGameRequest::cApiGetGameRequest(uint64_t gameId)
    : cWebApiRequest(kApiGetGameType, gameId != 0 ? "api.game.getGame" : "api.game.getRandomGame")
{
    if (gameId != 0) {
        Parameter("game_id") = std::to_string(gameId);
    } else {
        Parameter("replay_version") = std::to_string(kReplayVersion);
    }
}

cApiGetPartListRequest::cApiGetPartListRequest(bool allParts)
    : cWebApiRequest(kApiGetPartListType, "api.inventory.getPartList")
{
    Parameter("count") = "1000";
    if (!allParts) {
        Parameter("filter") = "market_status_full-owned;";
    }
}

cApiUpdateDecksRequest::cApiUpdateDecksRequest(const uint64_t (&pve)[9], const uint64_t (&pvp)[9], uint32_t pveSlot,
                                               uint32_t pvpSlot)
    : cWebApiRequest(kApiUpdateDecksType, "api.deck.updateDecks")
{
    SetPost(true);
    Parameter("pve_creatures") = JoinIds(pve);
    Parameter("pvp_creatures") = JoinIds(pvp);
    if (pveSlot != 0) {
        Parameter("pve_active_slot") = std::to_string(pveSlot);
    }
    if (pvpSlot != 0) {
        Parameter("pvp_active_slot") = std::to_string(pvpSlot);
    }
}

std::vector<std::pair<std::string, std::string>> ParsePageQuery(const std::string& query)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t at = 0;
    while (at < query.size()) {
        const size_t equals = query.find('=', at);
        if (equals == std::string::npos || equals == at) {
            break;
        }
        std::string name = query.substr(at, equals - at);
        size_t end = query.find('&', equals + 1);
        if (end == std::string::npos) {
            end = query.size();
        }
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
        at = end + 1;
    }
    return pairs;
}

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
    return !atStart;
}

std::u16string PageCallbackStatement(const std::string& callback, const std::string& body)
{
    if (callback.empty() || body.empty() || !IsPageCallbackName(callback)) {
        return std::u16string();
    }
    const std::u16string wide = ConvertToString16FromString8(body);
    const std::u16string text = wide.size() > 38 ? wide.substr(38) : std::u16string();
    std::u16string statement = ConvertToString16FromString8(callback) + u"(\"";
    for (char16_t c : text) {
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

bool GetAccount(int64_t accountId)
{
    return Client() != nullptr && Queue(new cApiGetAccountRequest(accountId));
}

bool GetGame(uint64_t gameId)
{
    return HasPlatform() && Client() != nullptr && Queue(new cApiGetGameRequest(gameId));
}

bool GetPartList(bool allParts)
{
    return HasPlatform() && Client() != nullptr && Queue(new cApiGetPartListRequest(allParts));
}

bool UpdateDecks(const uint64_t (&pve)[9], const uint64_t (&pvp)[9], uint32_t pveSlot, uint32_t pvpSlot)
{
    return Client() != nullptr && Queue(new cApiUpdateDecksRequest(pve, pvp, pveSlot, pvpSlot));
}

bool SignOut()
{
    return Queue(new cApiLogoutRequest());
}

} // namespace WebApi
