/*
 * Turns application messages into HTTP jobs, runs them within a limit and reports each outcome as
 * a message. HandleMessage queues a job, Pump builds and submits its request, OnHttpEvent posts
 * the result, and Update processes the message queue so that OnJobResult completes the job and
 * Pump can start another. Uploads add a second cycle, because each needs an asset id reserved by
 * an earlier upload or id check. The queue, the in-flight table and the exclusive slot each hold a
 * reference to their jobs. Pump does nothing until Init has succeeded.
 */
#include "sharing/client/SeedvaultClient.h"

#include "sharing/client/CookieManager.h"
#include "sharing/feeds/ContentTagId.h"
#include "sharing/client/ISeedvaultJobMaker.h"
#include "sharing/client/SeedvaultEndpoints.h"
#include "sharing/client/SeedvaultRequestJobs.h"
#include "sharing/assets/CatalogAccess.h"
#include "sharing/assets/LocalAssetCatalog.h"

#include "client/game/ClientNeighbours.h"

#include "editor/model/LocalCatalogHooks.h"

#include "AxlNetwork/AxlInternet/HTTPClient.h"
#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"
#include "AxlNetwork/AxlInternet/URIParser.h"
#include "AxlNetwork/Axlssl/source/SSLManager.h"
#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/net/URI.h"
#include "Core/AxlKernel/text/NumberText.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/text/TextUtil.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/CommandManager.h"
#include "app/kernel/CommandParameterSet.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/LocaleManager.h"
#include "app/kernel/MessageCommandDispatcher.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/assets/WebAddressRegistry.h"
#include "app/script/console/CheatManager.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cstdio>
#include <tuple>

// Init adds a handler for each of these ids and Shutdown removes them by the same list, so a
// message needs an entry here as well as a case in HandleMessage to arrive through this
// registration.
const uint32_t cSeedvaultClient::kHandledMessages[] = {
    SeedvaultMsg::kJobResult,        SeedvaultMsg::kUploadRequest,     SeedvaultMsg::kUploadRequestFlag,
    SeedvaultMsg::kAppShutdown,      SeedvaultMsg::kPostcard,          SeedvaultMsg::kTelemetryFlushed,
    SeedvaultMsg::kVideoSignIn,      SeedvaultMsg::kVideoUpload,       SeedvaultMsg::kTextPostcard,
    SeedvaultMsg::kFeedSummaryReplace, SeedvaultMsg::kCancelJobsOfType, SeedvaultMsg::kQueueJob,
    SeedvaultMsg::kScriptEnable,     SeedvaultMsg::kScriptTestMode,    SeedvaultMsg::kScriptStatus,
};

namespace {

// The console commands the job maker gives the client at Init.
constexpr const char* kConsoleCommands[] = {"sprout_test", "sprout"};

// The number of entries is passed as a literal 3 in both Init and Shutdown; adding a command means
// changing both calls.
const CommandEntry kScriptCommands[] = {
    {SeedvaultMsg::kScriptEnable, u"SproutEnable", u"Format: SproutEnable <0 or 1>\nOutput: 0"},
    {SeedvaultMsg::kScriptTestMode, u"SproutTestMode", u"Format: SproutTestMode <0 or 1>\nOutput: 0"},
    {SeedvaultMsg::kScriptStatus, u"SproutStatus", u"Format: SproutStatus <job type>\nOutput: 0 all succeeded, 2 otherwise"},
};

// The first three numbers of a kernel release text ("6.1.0-18-amd64" gives "6.1.0"); empty
// when it does not start with a number.
std::string SystemVersion(const char* release)
{
    // Numbers that are missing stay zero, so "6.1" gives "6.1.0".
    uint32_t numbers[3] = {0, 0, 0};
    int found = 0;
    const char* p = release;
    while (p != nullptr && found < 3 && *p >= '0' && *p <= '9') {
        uint64_t value = 0;
        while (*p >= '0' && *p <= '9') {
            // Clamping after each digit keeps the value within 32 bits, so the next multiplication
            // by ten cannot overflow the 64-bit variable.
            value = std::min<uint64_t>(value * 10 + uint64_t(*p - '0'), 0xFFFFFFFFu);
            ++p;
        }
        numbers[found++] = uint32_t(value);
        if (*p != '.') {
            break;
        }
        ++p;
    }
    if (found == 0) {
        return {};
    }
    // Three numbers of up to ten digits, two dots and the terminator need 33 characters.
    char text[48];
    std::snprintf(text, sizeof text, "%u.%u.%u", numbers[0], numbers[1], numbers[2]);
    return text;
}

Zo::Messaging::MessageServer* Server()
{
    return Zo::Messaging::GetMessageServer();
}

// The first argument of a script command, as an integer.
int32_t IntegerArgument(cCommandParameterSet* input)
{
    // A missing argument reads as 0, so SproutEnable without one switches the client off.
    ZoVariant* value = input != nullptr ? input->Find(0) : nullptr;
    if (value == nullptr) {
        return 0;
    }
    if (int32_t* number = value->GetInt32Ptr()) {
        return *number;
    }
    if (uint32_t* number = value->GetUInt32Ptr()) {
        return int32_t(*number);
    }
    if (std::string* text = value->GetString8Ptr()) {
        return int32_t(Zo::StdC::StrtoI64(text->c_str(), nullptr, 10));
    }
    if (std::u16string* text = value->GetString16Ptr()) {
        return int32_t(Zo::StdC::StrtoI64(text->c_str(), nullptr, 10));
    }
    return 0;
}

// The first argument as text (a number is written in decimal).
std::string TextArgument(cCommandParameterSet* input)
{
    ZoVariant* value = input != nullptr ? input->Find(0) : nullptr;
    if (value == nullptr) {
        return {};
    }
    // Text passes through unchanged, so a job type written in hexadecimal keeps its prefix for the
    // conversion in HandleScriptCommand.
    if (std::string* text = value->GetString8Ptr()) {
        return *text;
    }
    if (std::u16string* text = value->GetString16Ptr()) {
        return ConvertToString8FromString16(*text);
    }
    if (uint32_t* number = value->GetUInt32Ptr()) {
        return std::to_string(*number);
    }
    if (int32_t* number = value->GetInt32Ptr()) {
        return std::to_string(*number);
    }
    return {};
}

} // namespace

// Compares all three fields, so two keys count as the same only when instance, group and type
// agree. Leaving one out would make an upload request for one asset block that of another.
bool cSeedvaultClient::KeyLess::operator()(const Zo::ResourceKey& a, const Zo::ResourceKey& b) const
{
    return std::tie(a.mInstance, a.mGroup, a.mType) < std::tie(b.mInstance, b.mGroup, b.mType);
}

cSeedvaultClient::cSeedvaultClient() : mHttpClient(new HTTPClient())
{
    mHttpClient->AddRef();
}

// Shutdown comes first because it still uses the HTTP client. The password is wiped explicitly,
// since destroying a string does not clear its memory.
cSeedvaultClient::~cSeedvaultClient()
{
    Shutdown();
    mHttpClient->Release();
    Zo::TextUtil::WipeString(mAccountPassword);
}

bool cSeedvaultClient::Init()
{
    if (mInitialized) {
        return true;
    }
    mHttpClient->SetListener(&cSeedvaultClient::OnHttpEvent, this);
    // Every progress report of the HTTP client passes.
    mHttpClient->SetProgressMinimum(0, 0);
    mHttpClient->SetBufferSize(32000);
    SetUserAgent("ORVEL");
    // Leaving here keeps mInitialized false, so Pump sends nothing and a later Init runs through
    // the steps again.
    if (!mHttpClient->Init()) {
        return false;
    }
    if (mCookies == nullptr) {
        mCookies = new CookieManager(kMaxCookies, kMaxCookieText);
        mCookies->AddRef();
        mHttpClient->AddFilter(mCookies);
    }
    // The server is remembered so that Shutdown removes the handlers from the one they were added
    // to, even if another has become current since. OnHttpEvent posts through the same pointer.
    mServer = Server();
    if (mServer != nullptr) {
        for (uint32_t id : kHandledMessages) {
            mServer->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), id);
        }
    }
    if (cCommandManager* commands = GetCommandManager()) {
        mCommandsRegistered = commands->RegisterCommands(kScriptCommands, 3);
    }
    if (CheatManager* cheats = GetCheatManager(); cheats != nullptr && mJobMaker != nullptr) {
        for (const char* name : kConsoleCommands) {
            if (LineScript::Command* command = mJobMaker->MakeCommand(name)) {
                cheats->RegisterCommand(name, command, false);
                mConsoleCommands = true;
            }
        }
        if (mConsoleCommands) {
            AppLog("content sharing: console commands sprout and sprout_test registered");
        }
    }
    ReadProperties();
    mEndpointCount = SeedvaultUrl::RegisterEndpoints();
    std::string authority;
    if (cPropertyList::GetString8(gAppServiceTable.mAppPropertyList, kPropertyAuthorityFile, authority) &&
        !authority.empty()) {
        SSLManager* ssl = GetSSLManager();
        // A file that cannot be loaded is logged and Init goes on.
        const bool trusted = ssl != nullptr && ssl->LoadVerifyLocations(authority.c_str());
        AppLog("content sharing: %s the certificate authorities in %s", trusted ? "trusts" : "could not read",
               authority.c_str());
    }
    std::string domain;
    if (cPropertyList::GetString8(gAppServiceTable.mAppPropertyList, kContentDomainProperty, domain)) {
        SetContentDomain(domain.c_str());
    }
    if (const auto* locales = static_cast<const cLocaleManager*>(GetLocaleManager())) {
        const char16_t* locale = locales->GetLocale();
        if (locale != nullptr && *locale != 0) {
            // A locale of "de-de" gives "de-de, en;q=0.5", which asks for English as the less
            // preferred choice. Without a locale the member keeps the value it had.
            mAcceptLanguage = ConvertToString8FromString16(std::u16string(locale)) + ", en;q=0.5";
        }
    }
    if (mCatalog == nullptr) {
        mCatalog = new cLocalAssetCatalog();
        // A failed load does not fail Init: the catalog object stays, so GetLocalCatalog still
        // returns it.
        if (mCatalog->Init())
            AppLog("content sharing: catalog loaded, %u assets", mCatalog->GetCount());
        else
            AppLog("content sharing: catalog not loaded (no server content database or a damaged record), kept as stored");
    }
    if (mCatalogAccess == nullptr) {
        // Asking again for an asset: its local model goes and the asset's feed is read anew.
        mCatalogAccess = new cCatalogAccess(*mCatalog, [this](uint64_t id) {
            if (!mEnabled) {
                return;
            }
            if (mJobMaker != nullptr) {
                mJobMaker->RemoveAsset(id);
            }
            QueueFeed(3, 0, 0, std::to_string(id));
            // This callback does not come through HandleMessage, which pumps after each message,
            // so it has to start the queued feed itself.
            Pump();
        });
        // An entry set by someone else is left alone, and Shutdown clears the entry only when it
        // is still this client's.
        if (gClientNeighbours.mSharedAssets == nullptr) {
            gClientNeighbours.mSharedAssets = mCatalogAccess;
        }
        AppLog("content sharing: the catalog answers the web API's creature calls and the game client");
    }
    mInitialized = true;
    return true;
}

ILocalAssetCatalog* cSeedvaultClient::GetLocalCatalog()
{
    return mCatalog;
}

ISeedvaultCatalog* cSeedvaultClient::GetCatalog()
{
    return mCatalogAccess;
}

void cSeedvaultClient::ReadProperties()
{
    IPropertyManager* manager = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (manager == nullptr || !manager->GetPropertyList(kPropertyListInstance, kPropertyListGroup, list)) {
        list = nullptr;
    }
    uint32_t value = 0;
    mSocketTimeout = cPropertyList::GetUInt32(list, kPropertySocketTimeout, value) ? value : kDefaultSocketTimeout;
    // SetTimeout takes a signed number, so larger values are cut to its maximum; 0xFFFFFFFF would
    // otherwise turn into -1.
    mHttpClient->SetTimeout(int32_t(std::min<uint32_t>(mSocketTimeout, 0x7FFFFFFF)));
    if (cPropertyList::GetUInt32(list, kPropertyStartLimit, value)) {
        mStartLimit = value;
    }
    if (cPropertyList::GetUInt32(list, kPropertyInFlightLimit, value)) {
        mInFlightLimit = value;
    }
    uint32_t count = 0;
    const uint32_t* pairs = nullptr;
    if (cPropertyList::GetArrayUInt32(list, kPropertyFeedRequests, count, pairs) && pairs != nullptr) {
        // The array holds pairs of asset function and count, and a lone value at the end is
        // skipped. The list stays sorted by function and the first pair for a function wins:
        // 7,10,3,5,7,20 gives (3,5) and (7,10).
        for (uint32_t i = 0; i + 1 < count; i += 2) {
            const auto at = std::lower_bound(mFeedRequests.begin(), mFeedRequests.end(), pairs[i],
                                             [](const FeedRequest& r, uint32_t f) { return r.mAssetFunction < f; });
            if (at == mFeedRequests.end() || at->mAssetFunction != pairs[i]) {
                mFeedRequests.insert(at, FeedRequest{pairs[i], pairs[i + 1]});
            }
        }
    }
    if (list != nullptr) {
        list->Release();
    }
}

// Has two halves: the first undoes Init and runs only after a successful one, the second releases
// whatever jobs and cookies are held in any case. Pointers are nulled and lists emptied on the
// way, so the destructor can call it again after an explicit call.
bool cSeedvaultClient::Shutdown()
{
    if (mInitialized) {
        if (mCommandsRegistered) {
            if (cCommandManager* commands = GetCommandManager()) {
                commands->UnregisterCommands(kScriptCommands, 3);
            }
            mCommandsRegistered = false;
        }
        if (CheatManager* cheats = GetCheatManager(); cheats != nullptr && mConsoleCommands) {
            for (const char* name : kConsoleCommands) {
                cheats->UnregisterCommand(name);
            }
        }
        mConsoleCommands = false;
        // The HTTP client stops before mServer is cleared further down, because OnHttpEvent reads
        // that pointer while requests are running.
        mHttpClient->CancelAll(true, 5000);
        mHttpClient->Shutdown();
        // The access object refers to the catalog and its callback refers to this client, so it is
        // deleted before the catalog.
        if (mCatalogAccess != nullptr) {
            if (gClientNeighbours.mSharedAssets == mCatalogAccess) {
                gClientNeighbours.mSharedAssets = nullptr;
            }
            delete mCatalogAccess;
            mCatalogAccess = nullptr;
        }
        if (mCatalog != nullptr) {
            CloseLocalCatalog(*mCatalog);
            delete mCatalog;
            mCatalog = nullptr;
        }
        if (mServer != nullptr) {
            for (uint32_t id : kHandledMessages) {
                mServer->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), id, 0);
            }
            mServer = nullptr;
        }
        mInitialized = false;
    }
    // Entries still here have had no result handled. They are released without OnComplete, so
    // their jobs get no completion call from this path.
    for (auto& [id, entry] : mInFlight) {
        entry.mJob->Release();
        entry.mRequest->Release();
    }
    mInFlight.clear();
    for (ISeedvaultJob* job : mJobQueue) {
        job->Release();
    }
    mJobQueue.clear();
    if (mExclusiveJob != nullptr) {
        mExclusiveJob->Release();
        mExclusiveJob = nullptr;
    }
    if (mCookies != nullptr) {
        mCookies->Release();
        mCookies = nullptr;
    }
    return true;
}

// "ORVEL", "1.2" and "6.1.0-18-amd64" give "ORVEL/1.2 (Seedvault; 6.1.0)". A null or empty
// version, or a release that does not start with a number, becomes "Unknown". The product must not
// be null, which SetUserAgent checks.
std::string cSeedvaultClient::MakeUserAgent(const char* product, const char* programVersion, const char* kernelRelease)
{
    const std::string system = SystemVersion(kernelRelease);
    const std::string version = programVersion != nullptr && *programVersion != 0 ? programVersion : "Unknown";
    return std::string(product) + "/" + version + " (Seedvault; " + (system.empty() ? "Unknown" : system) + ")";
}

bool cSeedvaultClient::SetUserAgent(const char* product)
{
    if (product == nullptr || mHttpClient == nullptr) {
        return false;
    }
    utsname names{};
    const char* release = uname(&names) == 0 ? names.release : nullptr;
    mHttpClient->SetUserAgent(MakeUserAgent(product, GetAppVersionText(), release).c_str());
    return true;
}

const std::string& cSeedvaultClient::GetUserAgent() const
{
    return mHttpClient->GetUserAgent();
}

void cSeedvaultClient::SetMode(uint32_t mode)
{
    // Read before mMode changes, because the message and the feed requests belong to the step from
    // unconnected to connected; moving between two connected modes triggers neither. The script
    // command that disables the client clears mEnabled but not mMode, so enabling it afterwards
    // need not count as such a step.
    const bool wasConnected = IsConnectedMode(mMode);
    mMode = mode;
    mEnabled = IsConnectedMode(mode);
    mTestMode = mode == kSeedvaultModeConnectedOther;
    if (!wasConnected && mEnabled) {
        if (Zo::Messaging::MessageServer* server = Server()) {
            auto* message = new OV::MessageBasicRC(kMsgSeedvaultConnected, 0);
            message->AddRef();
            server->Send(kMsgSeedvaultConnected, message);
            message->Release();
        }
        // Enabled: the feeds of the property list are asked for.
        if (mInitialized) {
            QueueFeedRequests();
            Pump();
        }
    }
}

void cSeedvaultClient::SetAccount(const std::string& email, const std::string& password)
{
    mAccountEmail = email;
    // Wiped before the assignment, which may move to a new buffer and leave the old password in
    // freed memory.
    Zo::TextUtil::WipeString(mAccountPassword);
    mAccountPassword = password;
}

// Uploads and id checks enter here, ahead of the jobs already waiting. The queue takes its own
// reference and the caller keeps the one it had; null is ignored.
void cSeedvaultClient::PushJobFront(ISeedvaultJob* job)
{
    if (job != nullptr) {
        job->AddRef();
        mJobQueue.push_front(job);
    }
}

void cSeedvaultClient::PushJobBack(ISeedvaultJob* job)
{
    if (job != nullptr) {
        job->AddRef();
        mJobQueue.push_back(job);
    }
}

// Returns false without taking a reference when the client is disabled or the job is null, so the
// caller's ownership is the same either way.
bool cSeedvaultClient::AddJob(ISeedvaultJob* job)
{
    if (!mEnabled || job == nullptr) {
        return false;
    }
    PushJobBack(job);
    Pump();
    return true;
}

// Consumes the reference the queue held. The job must already be out of mJobQueue, since
// OnComplete receives this client and may queue further jobs.
void cSeedvaultClient::CompleteCancelled(ISeedvaultJob* job)
{
    job->OnComplete(kSeedvaultResultCancelled, nullptr, *this);
    job->Release();
}

uint32_t cSeedvaultClient::CancelAllJobs()
{
    std::deque<ISeedvaultJob*> keep;
    std::deque<ISeedvaultJob*> cancelled;
    for (ISeedvaultJob* job : mJobQueue) {
        (job->IsCancellable() ? cancelled : keep).push_back(job);
    }
    // The queue is put in order before any callback runs, so jobs added by OnComplete neither
    // disturb the loop nor get cancelled by it. Jobs that are not cancellable keep their order,
    // and requests in flight are not touched.
    mJobQueue.swap(keep);
    for (ISeedvaultJob* job : cancelled) {
        CompleteCancelled(job);
    }
    return uint32_t(cancelled.size());
}

bool cSeedvaultClient::AddExclusiveJob(ISeedvaultJob* job)
{
    // The new job gains its reference before the old one loses its own, so passing the job that is
    // already exclusive does not destroy it.
    if (job != nullptr) {
        job->AddRef();
    }
    if (mExclusiveJob != nullptr) {
        mExclusiveJob->Release();
    }
    mExclusiveJob = job;
    // Cancelling comes before the push, or the new job could be cancelled along with the rest. A
    // null job therefore just clears the slot and cancels the queue.
    CancelAllJobs();
    // The catalog's marked assets are purged by the catalog's owner (the job maker's side).
    if (job != nullptr) {
        PushJobBack(job);
    }
    Pump();
    return job != nullptr;
}

void cSeedvaultClient::CancelJobsOfType(uint32_t type)
{
    for (auto it = mInFlight.begin(); it != mInFlight.end();) {
        // A request the HTTP client agrees to cancel is dropped without OnComplete, unlike the
        // queued jobs below. If Cancel refuses, the entry stays and its result is handled as
        // usual.
        if (it->second.mJob->GetType() == type && mHttpClient->Cancel(it->first)) {
            it->second.mJob->Release();
            it->second.mRequest->Release();
            it = mInFlight.erase(it);
        } else {
            ++it;
        }
    }
    std::deque<ISeedvaultJob*> keep;
    std::deque<ISeedvaultJob*> cancelled;
    for (ISeedvaultJob* job : mJobQueue) {
        (job->GetType() == type ? cancelled : keep).push_back(job);
    }
    mJobQueue.swap(keep);
    for (ISeedvaultJob* job : cancelled) {
        CompleteCancelled(job);
    }
}

void cSeedvaultClient::Pump()
{
    if (!mInitialized) {
        return;
    }
    if (mJobQueue.empty()) {
        // mWasBusy limits the idle message to one for each busy period; without it, each message
        // handled while idle would send another.
        if (mInFlight.empty() && mWasBusy) {
            mWasBusy = false;
            if (Zo::Messaging::MessageServer* server = Server()) {
                server->Send(SeedvaultMsg::kIdle, nullptr);
            }
        }
        return;
    }
    // Two limits work together: starting waits until fewer than mStartLimit requests run, then
    // fills up to mInFlightLimit. With 2 and 4, nothing starts while two run, but once one is left
    // three more may start.
    if (mInFlight.size() >= mStartLimit) {
        return;
    }
    while (!mJobQueue.empty() && mInFlight.size() < mInFlightLimit) {
        ISeedvaultJob* job = mJobQueue.front();
        // The queue's reference passes to this local pointer. From here the job either moves into
        // mInFlight together with its request or is released before the loop goes on.
        mJobQueue.pop_front();
        HTTPRequest* request = nullptr;
        if (job->BuildRequest(&request) && request != nullptr) {
            // Earlier values are removed first, so the request carries one Accept-Language header.
            while (request->GetHeaders().Remove("Accept-Language")) {
            }
            request->GetHeaders().Add("Accept-Language", mAcceptLanguage);
            const uint32_t id = mHttpClient->Submit(request, nullptr, false, job->GetTimeout());
            if (id != 0) {
                mInFlight[id] = InFlight{job, request};
                continue;
            }
            request->Release();
        } else {
            if (request != nullptr) {
                request->Release();
            }
            if (job->GetType() == kAssetUploadJobType) {
                // An upload that could not be built hands back its asset id, which the next
                // waiting upload can take at once.
                mReservedAssetId = static_cast<ISeedvaultAssetJob*>(job)->GetAssetId();
                StartNextPendingUpload();
            }
            if (job->GetType() == kAssetUploadJobType || job->GetType() == kAssetIdCheckJobType) {
                // Released here with its own continue, because falling through to the release at
                // the end of the loop would drop a second reference.
                job->Release();
                AskForReservedId();
                continue;
            }
        }
        job->Release();
    }
    mWasBusy = true;
}

// Posts messages and leaves the job tables alone, since those are used without a lock. Results
// wait in the server's queue until Update processes it. Progress is posted only while
// mProgressMessages is set.
void cSeedvaultClient::OnHttpEvent(void* context, HTTPClient* /*client*/, uint32_t event, HTTPJob* job,
                                   HTTPProgress* progress)
{
    auto* self = static_cast<cSeedvaultClient*>(context);
    Zo::Messaging::MessageServer* server = self != nullptr ? self->mServer : nullptr;
    if (server == nullptr) {
        return;
    }
    if (event == kHTTPEventRequestDone && job != nullptr) {
        auto* message = new cJobResultMessage(*job);
        message->AddRef();
        server->Post(SeedvaultMsg::kJobResult, message, 0);
        message->Release();
    } else if (event == kHTTPEventProgress && progress != nullptr && self->mProgressMessages.load()) {
        auto* message = new OV::MessageBasicRC(SeedvaultMsg::kDownloadProgress, 3);
        message->AddRef();
        message->SetUInt32(0, uint32_t(progress->mPercent));
        message->SetUInt64(1, progress->mTotal);
        message->SetUInt64(2, progress->mDone);
        server->Post(SeedvaultMsg::kDownloadProgress, message, 0);
        message->Release();
    }
}

// Decides whether the account's email and password may be added to a request: the address must be
// HTTPS and its host registered. A port written in the address becomes part of the name looked up,
// as in "example.com:8443".
bool cSeedvaultClient::MayGetCredentials(HTTPRequest& request) const
{
    URI& url = request.GetURL();
    if (URIParser::GetKind(url) != URIParser::kKindHTTPS) {
        return false;
    }
    std::string host = URIParser::GetComponent(url, URIParser::kHost);
    const std::string& port = URIParser::GetComponent(url, URIParser::kPort);
    if (!port.empty()) {
        host += ":" + port;
    }
    return IsRegisteredWebHost(host);
}

void cSeedvaultClient::OnJobResult(const cJobResultMessage& result)
{
    const auto it = mInFlight.find(result.GetRequestId());
    if (it == mInFlight.end()) {
        return; // cancelled meanwhile
    }
    ISeedvaultJob* job = it->second.mJob;
    HTTPRequest* request = it->second.mRequest;
    const HTTPJob& record = result.GetRecord();
    if (result.GetStatus() == kHTTPResultUnauthorized && job != mExclusiveJob && MayGetCredentials(*request)) {
        request->GetHeaders().Add("X-Pellwin-AccountEmail", mAccountEmail);
        request->GetHeaders().Add("X-Pellwin-Password", mAccountPassword);
    }
    if (Zo::IO::IStream* body = request->GetBodyStream()) {
        body->Close();
    }
    const bool success = job->OnComplete(result.GetStatus(), &record, *this);
    const uint32_t type = job->GetType();
    // Recorded before SendJobDone, so a handler of that message which asks for the type's result
    // already sees this one.
    RecordResult(type, success);
    if (type == kAssetUploadJobType) {
        auto* asset = static_cast<ISeedvaultAssetJob*>(job);
        // The id is taken from the job whatever the outcome, and it may be kNoAssetId, in which
        // case the waiting uploads go on waiting.
        mReservedAssetId = asset->GetAssetId();
        // A successful upload ends the key's request even when no next id was reserved.
        if (success || mReservedAssetId != kNoAssetId) {
            mRequestedUploads.erase(asset->GetAssetKey());
        }
        if (mReservedAssetId != kNoAssetId) {
            StartNextPendingUpload();
        }
        PostSharingProgress();
    } else if (type == kThumbnailDownloadJobType) {
        PostSharingProgress();
    } else if (type == kAssetIdCheckJobType) {
        mReservedAssetId = static_cast<ISeedvaultAssetJob*>(job)->GetAssetId();
        // Only a check that ran and failed disables the client; one cancelled by the shutdown
        // or an exclusive job says nothing about the service.
        if (!success && result.GetStatus() != kSeedvaultResultCancelled) {
            mEnabled = false;
            mTestMode = false;
        }
        // A chain that ended without an id lets the creation be asked for again.
        if (!success) {
            mRequestedUploads.erase(static_cast<ISeedvaultAssetJob*>(job)->GetAssetKey());
        }
    }
    SendJobDone(type, success);
    // The entry may have moved while the job ran (it can queue jobs, not complete others).
    const auto done = mInFlight.find(result.GetRequestId());
    if (done != mInFlight.end()) {
        done->second.mJob->Release();
        done->second.mRequest->Release();
        mInFlight.erase(done);
    }
    // Must follow the erase above: HasAssetJob would still find the finished job in mInFlight and
    // AskForReservedId would return without asking.
    if (type == kAssetUploadJobType || type == kAssetIdCheckJobType) {
        AskForReservedId();
    }
}

void cSeedvaultClient::RecordResult(uint32_t type, bool success)
{
    const auto at = std::lower_bound(mJobTypeResults.begin(), mJobTypeResults.end(), type,
                                     [](const std::pair<uint32_t, uint32_t>& e, uint32_t t) { return e.first < t; });
    if (at == mJobTypeResults.end() || at->first != type) {
        mJobTypeResults.insert(at, {type, success ? 1u : 0u});
    } else {
        // One failure sticks: success, failure, success leaves 1, 0, 0. The list stays sorted by
        // type, which both binary searches rely on.
        at->second = at->second & (success ? 1u : 0u);
    }
}

int32_t cSeedvaultClient::GetJobTypeResult(uint32_t type) const
{
    const auto at = std::lower_bound(mJobTypeResults.begin(), mJobTypeResults.end(), type,
                                     [](const std::pair<uint32_t, uint32_t>& e, uint32_t t) { return e.first < t; });
    // Returns -1 for a type that has not completed yet, which the status command reports as 2, the
    // same as a failure.
    return at == mJobTypeResults.end() || at->first != type ? -1 : int32_t(at->second);
}

// The message id is the job type itself, so listeners subscribe to the kind of job they care
// about.
void cSeedvaultClient::SendJobDone(uint32_t type, bool success)
{
    Zo::Messaging::MessageServer* server = Server();
    if (server == nullptr) {
        return;
    }
    uint32_t flag = success ? 1u : 0u;
    auto* message = new OV::MessageBasicRC(type, 3);
    message->AddRef();
    message->SetUInt32(kSeedvaultJobDoneSlotType, type);
    message->SetUInt32(kSeedvaultJobDoneSlotSuccess, flag);
    // The slot points at a local variable, so the message has to be sent and not posted, and a
    // handler must not keep the pointer after it returns.
    message->SetPointer(kSeedvaultJobDoneSlotSuccessPointer, &flag);
    server->Send(type, message);
    message->Release();
}

void cSeedvaultClient::PostSharingProgress()
{
    if (Zo::Messaging::MessageServer* server = Server()) {
        auto* message = new OV::MessageBasicRC(SeedvaultMsg::kSharingProgress, 1);
        message->AddRef();
        message->SetFloat(0, 1.0f);
        server->Post(SeedvaultMsg::kSharingProgress, message, 0);
        message->Release();
    }
}

void cSeedvaultClient::RequestUpload(const Zo::ResourceKey& key, bool flag)
{
    if (!mEnabled || mTestMode) {
        return;
    }
    // The key stays in the set while its upload waits or runs, so repeated requests for the same
    // asset end here. OnJobResult removes it when the upload or check allows a new request.
    if (!mRequestedUploads.insert(key).second) {
        return;
    }
    if (mReservedAssetId == kNoAssetId) {
        mPendingUploads.push_back(PendingUpload{key, flag});
        AskForReservedId();
    } else {
        StartUpload(key, flag);
    }
}

void cSeedvaultClient::StartUpload(const Zo::ResourceKey& key, bool flag)
{
    if (mJobMaker == nullptr) {
        AppLog("content sharing: asset upload of %08x!%08x dropped, no upload jobs yet", key.mGroup, key.mInstance);
        return;
    }
    ISeedvaultAssetJob* job = mJobMaker->MakeAssetUpload(key, flag, mReservedAssetId);
    if (job == nullptr) {
        return; // no metadata record: the reserved id stays
    }
    // The id is used up as soon as a job holds it, so a second upload cannot be given the same
    // one.
    mReservedAssetId = kNoAssetId;
    PushJobFront(job);
    job->Release();
}

void cSeedvaultClient::StartNextPendingUpload()
{
    if (mPendingUploads.empty() || mReservedAssetId == kNoAssetId) {
        return;
    }
    // A copy, because the erase on the next line would leave a reference to the first entry
    // dangling.
    const PendingUpload next = mPendingUploads.front();
    mPendingUploads.erase(mPendingUploads.begin());
    StartUpload(next.mKey, next.mFlag);
}

bool cSeedvaultClient::HasAssetJob() const
{
    const auto isAsset = [](ISeedvaultJob* job) {
        return job->GetType() == kAssetUploadJobType || job->GetType() == kAssetIdCheckJobType;
    };
    return std::any_of(mJobQueue.begin(), mJobQueue.end(), isAsset) ||
           std::any_of(mInFlight.begin(), mInFlight.end(), [&](const auto& entry) { return isAsset(entry.second.mJob); });
}

void cSeedvaultClient::AskForReservedId()
{
    // The service hands out ids only in its upload and id check answers, and the client starts
    // with none: while uploads wait and no upload or check runs that could bring one, the
    // first waiting creation is checked. Its answer's next id becomes the creation's id and
    // the check uploads it; that upload's answer reserves the id of the next one.
    if (mReservedAssetId != kNoAssetId || mPendingUploads.empty() || !mEnabled || mTestMode || mShuttingDown ||
        mJobMaker == nullptr || HasAssetJob()) {
        return;
    }
    // Without an address the uploads keep their places in the list, and the log line appears once
    // rather than at each attempt.
    if (SeedvaultUrl::Get(SeedvaultUrl::kAssetIdCheck).empty()) {
        if (!mToldNoIdEndpoint) {
            AppLog("content sharing: no id check endpoint set, uploads wait for an id");
            mToldNoIdEndpoint = true;
        }
        return;
    }
    const PendingUpload next = mPendingUploads.front();
    ISeedvaultAssetJob* job = mJobMaker->MakeAssetIdCheck(next.mKey, next.mFlag);
    if (job == nullptr) {
        return;
    }
    // Erased only once a job exists, so a null from the maker leaves the creation at the head of
    // the list. From here the check job is responsible for the asset.
    mPendingUploads.erase(mPendingUploads.begin());
    AppLog("content sharing: no id reserved, the service is asked for one for %08x!%08x", next.mKey.mGroup,
           next.mKey.mInstance);
    PushJobFront(job);
    job->Release();
}

void cSeedvaultClient::QueueFeedRequests()
{
    for (const FeedRequest& feed : mFeedRequests) {
        QueueFeed(0, feed.mAssetFunction, feed.mCount, {});
    }
}

void cSeedvaultClient::QueueFeed(uint32_t kind, uint32_t assetFunction, uint32_t count, const std::string& text)
{
    if (mJobMaker == nullptr) {
        AppLog("content sharing: feed request of kind %u dropped, no feed jobs yet", kind);
        return;
    }
    // Without the service's address nothing is sent (the default); said once.
    const uint32_t endpoint = kind == 3 ? SeedvaultUrl::kAssetFeed : kind == 1 ? SeedvaultUrl::kAggregatorFeed
                                                                               : SeedvaultUrl::kFeed;
    if (kind != 2 && SeedvaultUrl::Get(endpoint).empty()) {
        if (!mToldNoFeedEndpoint) {
            AppLog("content sharing: no feed endpoint set, feed requests not sent");
            mToldNoFeedEndpoint = true;
        }
        return;
    }
    // Only queues the job; the callers see to it that Pump runs afterwards. The maker's reference
    // is dropped because the queue has taken its own.
    if (ISeedvaultJob* job = mJobMaker->MakeFeed(kind, assetFunction, count, text)) {
        PushJobBack(job);
        job->Release();
    }
}

void cSeedvaultClient::HandleScriptCommand(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    auto* command = static_cast<cCommandMessage*>(message);
    int32_t reply = 0;
    if (messageId == SeedvaultMsg::kScriptEnable) {
        if (IntegerArgument(command->GetInputParameters()) != 0) {
            SetMode(kSeedvaultModeConnected);
        } else {
            // Switching off stops new work from being accepted but leaves queued and running jobs
            // to finish.
            mEnabled = false;
            mTestMode = false;
        }
    } else if (messageId == SeedvaultMsg::kScriptTestMode) {
        mTestMode = IntegerArgument(command->GetInputParameters()) != 0;
    } else {
        const std::string text = TextArgument(command->GetInputParameters());
        // Base 0 reads the prefix, so "0x10" and "16" name the same type.
        const uint32_t type = uint32_t(Zo::StdC::StrtoU64(text.c_str(), nullptr, 0));
        reply = GetJobTypeResult(type) == 1 ? 0 : 2;
    }
    if (cCommandParameterSet* output = command->GetOutputParameters()) {
        output->Set(kCommandResultParameter, ZoVariant(reply));
    }
}

bool cSeedvaultClient::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    // The messages whose payload is a basic message (only those are cast to one).
    OV::MessageBasicRC* basic = nullptr;
    switch (messageId) {
    case SeedvaultMsg::kTelemetryFlushed:
    case SeedvaultMsg::kCancelJobsOfType:
    case SeedvaultMsg::kFeedRequest:
    case SeedvaultMsg::kAssetRefresh:
        basic = static_cast<OV::MessageBasicRC*>(message);
        break;
    default:
        break;
    }
    switch (messageId) {
    case SeedvaultMsg::kJobResult:
        if (message != nullptr) {
            OnJobResult(*static_cast<cJobResultMessage*>(message));
        }
        break;
    case SeedvaultMsg::kAppShutdown: {
        // Set before anything is cancelled, so that AskForReservedId starts no new id check and
        // the test at the end of this method clears what later messages queue.
        mShuttingDown = true;
        const uint32_t queued = CancelAllJobs();
        const size_t inFlight = mInFlight.size();
        // Every request still inside the HTTP client completes with status 8; the running one
        // is asked to stop.
        mHttpClient->CancelAll(true, kShutdownWaitMs);
        AppLog("content sharing: shut down, %u jobs cancelled", uint32_t(queued + inFlight));
        break;
    }
    case SeedvaultMsg::kUploadRequest:
    case SeedvaultMsg::kUploadRequestFlag:
        if (message != nullptr) {
            RequestUpload(static_cast<cAssetKeyMessage*>(message)->mKey, messageId == SeedvaultMsg::kUploadRequestFlag);
        }
        break;
    case SeedvaultMsg::kPostcard:
    case SeedvaultMsg::kTextPostcard:
        if (message != nullptr) {
            auto* card = static_cast<cPostcardRequestMessage*>(message);
            // Either function may return null; PushJobBack ignores that, but the release below
            // needs its own test.
            ISeedvaultJob* job = messageId == SeedvaultMsg::kPostcard ? MakePostcardJob(*card) : MakeTextPostcardJob(*card);
            PushJobBack(job);
            if (job != nullptr) {
                job->Release();
            }
        }
        break;
    case SeedvaultMsg::kTelemetryFlushed:
        // The parameter count is checked before the slots are read, and both a pointer and a
        // non-zero length are needed for a job.
        if (mEnabled && basic != nullptr && basic->GetParamCount() >= 2) {
            const void* bytes = basic->GetPointer(0);
            const uint32_t count = basic->GetUInt32(1);
            if (bytes != nullptr && count != 0) {
                if (ISeedvaultJob* job = MakeTelemetryUploadJob(bytes, count, mGameSessionId)) {
                    PushJobBack(job);
                    job->Release();
                }
            }
        }
        break;
    case SeedvaultMsg::kVideoSignIn:
        if (message != nullptr) {
            if (ISeedvaultJob* job = MakeVideoLoginJob(*static_cast<cVideoSignInRequestMessage*>(message))) {
                PushJobBack(job);
                job->Release();
            }
        }
        break;
    case SeedvaultMsg::kVideoUpload:
        if (message != nullptr) {
            if (ISeedvaultJob* job = MakeVideoUploadJob(*static_cast<cVideoUploadRequestMessage*>(message))) {
                PushJobBack(job);
                job->Release();
            }
        }
        break;
    case SeedvaultMsg::kCancelJobsOfType:
        if (basic != nullptr && basic->GetParamCount() >= 1) {
            CancelJobsOfType(basic->GetUInt32(0));
        }
        break;
    case SeedvaultMsg::kQueueJob:
        if (mEnabled && message != nullptr) {
            // The message keeps its own hold on the job, so there is no release here as there is
            // for the jobs made in the other cases.
            PushJobBack(static_cast<cJobMessage*>(message)->GetJob());
        }
        break;
    case SeedvaultMsg::kFetchFeeds:
        QueueFeedRequests();
        break;
    case SeedvaultMsg::kFeedRequest:
        if (mEnabled && basic != nullptr && basic->GetParamCount() >= 2) {
            QueueFeed(0, basic->GetUInt32(0), basic->GetUInt32(1), {});
        }
        break;
    case SeedvaultMsg::kAssetRefresh:
        if (mEnabled && basic != nullptr && basic->GetParamCount() >= 1) {
            const uint64_t id = basic->GetUInt64(0);
            // The local model goes first and the feed of kind 3 then asks for the asset by its id
            // in decimal, as the callback made in Init does.
            if (mJobMaker != nullptr) {
                mJobMaker->RemoveAsset(id);
            }
            QueueFeed(3, 0, 0, std::to_string(id));
        }
        break;
    case SeedvaultMsg::kFeedSummaryReplace:
    case SeedvaultMsg::kFeedListAAdd:
    case SeedvaultMsg::kFeedListARemove:
    case SeedvaultMsg::kFeedListBAdd:
    case SeedvaultMsg::kFeedListBRemove:
        if (message != nullptr) {
            const cFeedSummary& summary = static_cast<cFeedSummaryMessage*>(message)->mSummary;
            // A replacement counts as list A and does nothing when no entry has the same id text.
            // Adding appends without looking for an equal entry, and removing takes out the first
            // match.
            const bool listA = messageId != SeedvaultMsg::kFeedListBAdd && messageId != SeedvaultMsg::kFeedListBRemove;
            std::vector<cFeedSummary>& list = listA ? mFeedListA : mFeedListB;
            auto same = std::find_if(list.begin(), list.end(),
                                     [&](const cFeedSummary& entry) { return entry.mIdText == summary.mIdText; });
            if (messageId == SeedvaultMsg::kFeedSummaryReplace) {
                if (same != list.end()) {
                    *same = summary;
                }
            } else if (messageId == SeedvaultMsg::kFeedListAAdd || messageId == SeedvaultMsg::kFeedListBAdd) {
                list.push_back(summary);
            } else if (same != list.end()) {
                list.erase(same);
            }
        }
        break;
    case SeedvaultMsg::kScriptEnable:
    case SeedvaultMsg::kScriptTestMode:
    case SeedvaultMsg::kScriptStatus:
        if (message != nullptr) {
            HandleScriptCommand(messageId, message);
        }
        break;
    default:
        break;
    }
    // During shutdown, cancellable jobs that this message queued are completed as cancelled before
    // Pump can submit them.
    if (mShuttingDown) {
        CancelAllJobs();
    }
    // One call after each message starts whatever the case above queued and sends the idle message
    // once nothing is left.
    Pump();
    return true;
}

// Has to be called regularly: posted job results are handled here, on the caller's thread, and
// without it finished requests would stay in mInFlight and hold back the queue.
void cSeedvaultClient::Update()
{
    if (mServer != nullptr) {
        mServer->ProcessQueue();
    }
}
