#pragma once
// The web API calls the game issues, and the issuing functions that queue them on the
// content-sharing client. Each function returns true when the client took the job.

#include "web/api/WebApiRequest.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

inline constexpr uint32_t kApiGetAccountType = 0x0AB9AC0E;
inline constexpr uint32_t kApiGetGameType = 0x0AB9B665;
inline constexpr uint32_t kApiGetPartListType = 0x0AB48FBD;
inline constexpr uint32_t kApiUpdateDecksType = 0x0B075B35;
inline constexpr uint32_t kPageApiType = 0x0B2C5E9D;
inline constexpr int32_t kReplayVersion = 75;

// "api.account.getAccount": id only when not 0 (0 asks for the own account).
class cApiGetAccountRequest final : public cWebApiRequest
{
public:
    explicit cApiGetAccountRequest(int64_t accountId);
};

// "api.game.getGame" with game_id, or "api.game.getRandomGame" with replay_version 75 for 0.
class cApiGetGameRequest final : public cWebApiRequest
{
public:
    explicit cApiGetGameRequest(uint64_t gameId);
};

// "api.inventory.getPartList": count 1000; filter "market_status_full-owned;" unless all parts.
class cApiGetPartListRequest final : public cWebApiRequest
{
public:
    explicit cApiGetPartListRequest(bool allParts);
};

// "api.deck.updateDecks" (POST): nine ids per list, zeros included; active slots when not 0.
class cApiUpdateDecksRequest final : public cWebApiRequest
{
public:
    cApiUpdateDecksRequest(const uint64_t (&pve)[9], const uint64_t (&pvp)[9], uint32_t pveSlot, uint32_t pvpSlot);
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

bool GetAccount(int64_t accountId);
bool GetGame(uint64_t gameId);
bool GetPartList(bool allParts);
bool UpdateDecks(const uint64_t (&pve)[9], const uint64_t (&pvp)[9], uint32_t pveSlot, uint32_t pvpSlot);
bool SignOut();

} // namespace WebApi
