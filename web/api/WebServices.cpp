/*
 * Connects callers that know web API calls only by method name and text fields to the typed
 * functions that issue them. SendApiRequest finds the method in a table, and its entry parses the
 * fields with the helpers above the table before it calls into WebApi, so a malformed field stops
 * the call. Start publishes the object in two global slots and Stop, which the destructor also
 * runs, takes it out again. The remaining methods pass their arguments on to the functions that do
 * the work.
 */
#include "web/api/WebServices.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/assets/WebAddressRegistry.h"
#include "app/kernel/NeighbourServices.h"
#include "sharing/ISeedvaultClient.h"
#include "web/api/ApiGetConfigsRequest.h"
#include "web/api/DownloadJobs.h"
#include "web/api/WebAddresses.h"
#include "web/api/WebApiCatalogue.h"
#include "web/telemetry/TelemetrySystem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// Returns the first field with this name, or null. Null keeps an absent field apart from an empty
// one, which the number readers treat differently. The pointer refers into the caller's fields and
// must not outlive them.
const std::string* Find(const IWebServices::ApiFields& fields, const char* name)
{
    for (const auto& [key, value] : fields) {
        if (key == name) {
            return &value;
        }
    }
    return nullptr;
}

// A decimal field; a missing field reads as 0, a field that is not a whole number as false.
bool Signed(const IWebServices::ApiFields& fields, const char* name, int64_t& out)
{
    out = 0;
    const std::string* text = Find(fields, name);
    if (text == nullptr) {
        return true;
    }
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text->c_str(), &end, 10);
    // An empty text needs its own test, since strtoll would read it as 0 and stop at its end. The
    // end test rejects "12x", and errno catches values outside 64 bits.
    if (text->empty() || end != text->c_str() + text->size() || errno != 0) {
        return false;
    }
    out = value;
    return true;
}

bool Unsigned(const std::string& text, uint64_t& out)
{
    char* end = nullptr;
    errno = 0;
    // strtoull accepts a minus sign and wraps the value, so "-1" would otherwise become
    // 18446744073709551615.
    if (text.empty() || text[0] == '-') {
        return false;
    }
    // Written before the checks, so after a failure it may hold a partial value: "12x" leaves 12
    // and returns false. Callers must not use it then.
    out = std::strtoull(text.c_str(), &end, 10);
    return end == text.c_str() + text.size() && errno == 0;
}

bool Unsigned(const IWebServices::ApiFields& fields, const char* name, uint64_t& out)
{
    out = 0;
    const std::string* text = Find(fields, name);
    return text == nullptr || Unsigned(*text, out);
}

bool Small(const IWebServices::ApiFields& fields, const char* name, uint32_t& out)
{
    uint64_t value = 0;
    // The range test comes before the narrowing cast, which would turn 4294967296 into 0. On
    // failure the output is left untouched.
    if (!Unsigned(fields, name, value) || value > 0xFFFFFFFFull) {
        return false;
    }
    out = static_cast<uint32_t>(value);
    return true;
}

// A list of up to nine ids separated by ",".
bool IdList(const IWebServices::ApiFields& fields, const char* name, uint64_t (&ids)[9])
{
    const std::string* text = Find(fields, name);
    // An absent list counts as success and leaves the array as it came, so the caller has to
    // initialise it.
    if (text == nullptr) {
        return true;
    }
    size_t at = 0;
    // For "7,8" the passes start at 0 and 2, and the next start, 4, is past the size of 3. Because
    // a start equal to the size still runs, an empty list or a trailing comma yields an empty
    // piece, which fails.
    for (size_t index = 0; at <= text->size(); ++index) {
        size_t end = text->find(',', at);
        if (end == std::string::npos) {
            end = text->size();
        }
        // The index is tested first, so a tenth id fails before anything is written past the
        // array.
        if (index >= 9 || !Unsigned(text->substr(at, end - at), ids[index])) {
            return false;
        }
        at = end + 1;
    }
    return true;
}

// Pairs the two lists by position: "5,6" with "1,2" gives (5,1) and (6,2). Pairs found before a
// failure stay in the output, so it is meaningful only when the result is true.
bool SplitPairs(const std::string& ids, const std::string& statuses, std::vector<std::pair<uint64_t, uint64_t>>& out)
{
    size_t a = 0;
    size_t b = 0;
    while (a <= ids.size() && b <= statuses.size()) {
        size_t aEnd = ids.find(',', a);
        size_t bEnd = statuses.find(',', b);
        aEnd = aEnd == std::string::npos ? ids.size() : aEnd;
        bEnd = bEnd == std::string::npos ? statuses.size() : bEnd;
        uint64_t id = 0;
        uint64_t status = 0;
        if (!Unsigned(ids.substr(a, aEnd - a), id) || !Unsigned(statuses.substr(b, bEnd - b), status)) {
            return false;
        }
        out.emplace_back(id, status);
        a = aEnd + 1;
        b = bEnd + 1;
    }
    // Both lists must end together.
    return a > ids.size() && b > statuses.size();
}

using Sender = std::function<bool(const IWebServices::ApiFields&)>;

// One row of the dispatch table: the exact method name and the function that parses the fields and
// issues the call. The function's result becomes the result of SendApiRequest.
struct cMethod
{
    const char* mName;
    Sender mSend;
};

const cMethod kMethods[] = {
    {"api.account.logout", [](const auto&) { return WebApi::SignOut(); }},
    {"api.account.getAccount",
     [](const auto& f) {
         int64_t id = 0;
         // A missing id passes as 0; a malformed one prevents the call.
         return Signed(f, "id", id) && WebApi::GetAccount(id);
     }},
    {"api.account.unlock",
     [](const auto& f) {
         uint32_t id = 0;
         return Small(f, "unlock_id", id) && WebApi::Unlock(id);
     }},
    {"api.account.setNewPlayerStats",
     [](const auto& f) {
         uint32_t progress = 0;
         uint32_t inventory = 0;
         return Small(f, "new_player_progress", progress) && Small(f, "new_player_inventory", inventory) &&
                WebApi::SetNewPlayerStats(progress, inventory);
     }},
    {"api.account.setSettings", [](const auto& f) { return WebApi::SetSettings(f); }},
    {"api.inventory.getPartList",
     [](const auto& f) {
         // "all_parts" 1 lists the parts offered for buy-back too.
         const std::string* all = Find(f, "all_parts");
         return WebApi::GetPartList(all != nullptr && *all == "1");
     }},
    {"api.inventory.purchasePart",
     [](const auto& f) {
         int64_t id = 0;
         return Signed(f, "reference_id", id) && WebApi::PurchasePart(id);
     }},
    {"api.inventory.flairPart",
     [](const auto& f) {
         uint64_t id = 0;
         return Unsigned(f, "part_id", id) && WebApi::FlairPart(id);
     }},
    {"api.inventory.vendorPart",
     [](const auto& f) {
         int64_t id = 0;
         const std::string* action = Find(f, "action");
         // The action is required and must be exactly "buy" or "sell", but a missing part_id is
         // read as 0.
         if (!Signed(f, "part_id", id) || action == nullptr) {
             return false;
         }
         if (*action == "buy") {
             return WebApi::BuyPart(id);
         }
         return *action == "sell" && WebApi::SellPart(id);
     }},
    {"api.inventory.updatePartStatus",
     [](const auto& f) {
         const std::string* ids = Find(f, "part_id");
         const std::string* statuses = Find(f, "status");
         const std::string* op = Find(f, "operator");
         std::vector<std::pair<uint64_t, uint64_t>> parts;
         // Both lists are required, while a missing operator is passed on as an empty string.
         return ids != nullptr && statuses != nullptr && SplitPairs(*ids, *statuses, parts) &&
                WebApi::UpdatePartStatus(parts, op != nullptr ? *op : std::string());
     }},
    {"api.creature.unlockCreature",
     [](const auto& f) {
         uint32_t id = 0;
         return Small(f, "template_id", id) && WebApi::UnlockCreature(id);
     }},
    {"api.game.getRandomGame", [](const auto&) { return WebApi::GetGame(0); }},
    {"api.game.getGame",
     [](const auto& f) {
         uint64_t id = 0;
         // Zero is refused because GetGame(0) is what the random game method sends; a missing
         // game_id would otherwise turn into that call.
         return Unsigned(f, "game_id", id) && id != 0 && WebApi::GetGame(id);
     }},
    {"api.game.getReplay",
     [](const auto& f) {
         int64_t id = 0;
         return Signed(f, "round_id", id) && WebApi::GetReplay(id);
     }},
    {"api.survey.getSurveyList", [](const auto&) { return WebApi::GetSurveyList(); }},
    {"api.deck.updateDecks",
     [](const auto& f) {
         // Zeroed because IdList writes just the slots it has ids for; the unused ones go out as
         // 0.
         uint64_t pve[9] = {};
         uint64_t pvp[9] = {};
         uint32_t pveSlot = 0;
         uint32_t pvpSlot = 0;
         return IdList(f, "pve_creatures", pve) && IdList(f, "pvp_creatures", pvp) &&
                Small(f, "pve_active_slot", pveSlot) && Small(f, "pvp_active_slot", pvpSlot) &&
                WebApi::UpdateDecks(pve, pvp, pveSlot, pvpSlot);
     }},
};

} // namespace

cWebServices::~cWebServices()
{
    Stop();
}

bool cWebServices::Start()
{
    // The page paths are registered only after the API paths succeeded. The result does not affect
    // the publishing below.
    const bool registered = RegisterWebApiPaths() && RegisterWebPagePaths();
    gNeighbourServices.mWebServices = this;
    PatchWebRequestsSlot() = this;
    mStarted = true;
    return registered;
}

void cWebServices::Stop()
{
    if (!mStarted) {
        return;
    }
    // Each slot is cleared only while it still points here, so an object published later by
    // someone else is not withdrawn.
    if (gNeighbourServices.mWebServices == this) {
        gNeighbourServices.mWebServices = nullptr;
    }
    if (PatchWebRequestsSlot() == this) {
        PatchWebRequestsSlot() = nullptr;
    }
    mStarted = false;
}

bool cWebServices::QueueBootstrap()
{
    auto* client = static_cast<ISeedvaultClient*>(GetSeedvaultClient());
    ISeedvaultJob* call = CreateBootstrapRequest();
    if (call == nullptr) {
        return false;
    }
    const bool queued = client != nullptr && client->SubmitJob(call);
    // Gives back the reference CreateBootstrapRequest took, whether or not the job was queued, so
    // call must not be used after this.
    call->Release();
    return queued;
}

ITelemetry* cWebServices::GetTelemetry()
{
    return &TheTelemetrySystem();
}

bool cWebServices::FindWebPageAddress(uint32_t pageId, std::string& address)
{
    return GetWebURL(pageId, address);
}

bool cWebServices::SendApiRequest(const char* method, const ApiFields& fields)
{
    if (method == nullptr) {
        return false;
    }
    for (const cMethod& entry : kMethods) {
        // Names match exactly, including case. A false result does not tell an unknown method from
        // a bad field or a call that returned false.
        if (std::strcmp(entry.mName, method) == 0) {
            return entry.mSend(fields);
        }
    }
    return false;
}

int32_t cWebServices::MakeContentAvailable(uint64_t contentId, int32_t version)
{
    return WebApi::FetchCreature(contentId, version);
}

ISeedvaultJob* cWebServices::CreateBootstrapRequest()
{
    cApiGetConfigsRequest* call = new cApiGetConfigsRequest(cApiGetConfigsRequest::CommandLineAsksTestPatch());
    if (call != nullptr) {
        // The caller receives this reference and has to release it, as QueueBootstrap does.
        call->AddRef();
    }
    return call;
}

IPatchDownloadRequest* cWebServices::CreatePatchDownloadRequest(const std::u16string& folder, const std::string& fileUrl,
                                                                LargeFileStream* stream, PatchRecord* record)
{
    return CreateDownloadJob(folder, fileUrl, stream, record);
}
