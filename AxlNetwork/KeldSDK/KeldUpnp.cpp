#include "AxlNetwork/KeldSDK/KeldUpnp.h"

#include "AxlNetwork/KeldSDK/KeldConn.h"
#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldIdle.h"
#include "AxlNetwork/KeldSDK/KeldMemory.h"
#include "AxlNetwork/KeldSDK/KeldSock.h"
#include "AxlNetwork/KeldSDK/KeldText.h"
#include "AxlNetwork/KeldSDK/KeldTick.h"
#include "AxlNetwork/KeldSDK/KeldUdpQueue.h"
#include "AxlNetwork/KeldSDK/KeldXml.h"
#include "AxlNetwork/KeldSDK/ProtoHttp.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kTagUpnp = KeldFourCC("pupp");
constexpr uint32_t kSsdpAddress = 0xEFFFFFFAu; // 239.255.255.250
constexpr uint16_t kSsdpPort = 1900;
constexpr uint32_t kSearchPeriod = 15000;
constexpr int kMaxServices = 5;
constexpr int kReplySize = 16384;

constexpr char kSearch[] = "M-SEARCH * HTTP/1.1\r\n"
                           "Host:239.255.255.250:1900\r\n"
                           "ST:urn:schemas-upnp-org:device:WANConnectionDevice:1\r\n"
                           "Man:\"ssdp:discover\"\r\n"
                           "MX:3\r\n"
                           "\r\n";
// The search goes out with its terminating zero: 132 bytes.
static_assert(sizeof kSearch == 132);

constexpr uint32_t kIdle = KeldFourCC("idle");

struct tService
{
    char mType[64];
    char mDescriptionUrl[128];
    char mControlUrl[128];
};

constexpr KeldUpnpCommand kDiscoverSequence[] = {
    {KeldFourCC("disc"), 0, 0, nullptr}, {KeldFourCC("desc"), 0, 0, nullptr}, {KeldFourCC("gadr"), 0, 0, nullptr}, {}};
constexpr KeldUpnpCommand kAddSequence[] = {{KeldFourCC("gprt"), 0, 0, nullptr}, {KeldFourCC("aprt"), 0, 0, nullptr}, {}};
constexpr KeldUpnpCommand kFullSequence[] = {{KeldFourCC("disc"), 0, 0, nullptr}, {KeldFourCC("desc"), 0, 0, nullptr},
                                             {KeldFourCC("gadr"), 0, 0, nullptr}, {KeldFourCC("gprt"), 0, 0, nullptr},
                                             {KeldFourCC("aprt"), 0, 0, nullptr}, {}};
constexpr KeldUpnpCommand kTestSequence[] = {
    {KeldFourCC("disc"), 0, 0, nullptr},  {KeldFourCC("desc"), 0, 0, nullptr},    {KeldFourCC("sdsc"), 0, 0, nullptr},
    {KeldFourCC("gadr"), 0, 0, nullptr},  {KeldFourCC("gprt"), 0, 0, nullptr},    {KeldFourCC("aprt"), 0, 0, nullptr},
    {KeldFourCC("dprt"), 0, 0, nullptr},  {KeldFourCC("host"), 0, 0, nullptr},    {KeldFourCC("aprt"), 0, 0, nullptr},
    {KeldFourCC("gprt"), 0, 0, nullptr},  {KeldFourCC("dprt"), 0, 0, nullptr},    {KeldFourCC("host"), -1, 0, nullptr},
    {KeldFourCC("extp"), 0, 0, nullptr},  {KeldFourCC("aprt"), 0, 0, nullptr},    {KeldFourCC("gprt"), 0, 0, nullptr},
    {KeldFourCC("dprt"), 0, 0, nullptr},  {KeldFourCC("extp"), 3000, 0, nullptr}, {KeldFourCC("aprt"), 0, 0, nullptr},
    {KeldFourCC("gprt"), 0, 0, nullptr},  {KeldFourCC("dprt"), 0, 0, nullptr},    {}};

} // namespace

struct KeldUpnp
{
    uint32_t mGroupId;
    void* mGroupData;
    int mReferences;

    KeldUdpQueue* mQueue;
    int mBound;
    sockaddr mSsdp;
    uint32_t mLastSearch;
    ProtoHttp* mHttp;
    int mVerbosity;

    int mDiscovered;
    char mLocation[128];
    char mBase[64];

    char mDeviceId[64];
    char mDeviceName[128];
    tService mServices[kMaxServices];
    int mServiceCount;

    int mExternalPort;
    int mInternalPort;
    int mLease;
    int32_t mRemoteHost;
    int mEnabled;
    uint32_t mLocalAddress;

    uint32_t mExternalAddress;
    int mExisting;
    char mMapClient[32];
    int mMapPort;
    int mMapEnabled;
    char mMapDescription[32];
    int mLastError;

    uint32_t mState;
    int mInFlight;
    int mAddAfterDelete;
    char mAction[32];
    char mRequest[2048];
    char mReply[kReplySize];
    int mReplyLength;

    uint32_t mStatus;
    const KeldUpnpCommand* mSequence;
    const KeldUpnpCommand* mEntry; // the next entry
    uint32_t mCurrent;             // code of the entry started last, 0 when none
};

namespace {

KeldUpnp* gUpnp = nullptr;

void IdleStep(void* data, uint32_t) { KeldUpnpPump(static_cast<KeldUpnp*>(data)); }

bool ContainsNoCase(const char* text, const char* word)
{
    const size_t n = std::strlen(word);
    for (; *text; ++text) {
        size_t i = 0;
        while (i < n && text[i] && std::tolower(static_cast<unsigned char>(text[i])) ==
                                        std::tolower(static_cast<unsigned char>(word[i])))
            ++i;
        if (i == n)
            return true;
    }
    return false;
}

// The first element of a document, declarations and comments skipped.
const char* FirstElement(const char* text)
{
    for (const char* p = std::strchr(text, '<'); p; p = std::strchr(p + 1, '<')) {
        if (p[1] != '?' && p[1] != '!')
            return p;
    }
    return nullptr;
}

// Text from the router that goes into a request line or a header: no control characters,
// blanks or quotes.
bool FitsRequest(const char* text)
{
    for (; *text; ++text)
        if (static_cast<unsigned char>(*text) <= ' ' || *text == '"' || *text == 127)
            return false;
    return true;
}

void Dotted(uint32_t address, char* out, int size)
{
    std::snprintf(out, size_t(size), "%u.%u.%u.%u", address >> 24, (address >> 16) & 255, (address >> 8) & 255,
                  address & 255);
}

void MakeAbsolute(const KeldUpnp* u, const char* url, char* out, int size)
{
    if (std::strncmp(url, "http", 4) == 0) {
        KeldStrCopy(out, url, size);
        return;
    }
    // An address that does not fit is not cut to another one: it is left empty.
    const int length = std::snprintf(out, size_t(size), "%s%s%s", u->mBase, url[0] == '/' ? "" : "/", url);
    if (length < 0 || length >= size)
        out[0] = 0;
}

const char* FindWanDevice(const char* device, int depth)
{
    for (; device && depth < 8; device = KeldXmlNextSibling(device)) {
        char type[128];
        if (KeldXmlContent(KeldXmlFind(device, ".deviceType"), type, sizeof type, "") > 0 &&
            std::strstr(type, "WANConnectionDevice"))
            return device;
        if (const char* found = FindWanDevice(KeldXmlFind(device, ".deviceList.device"), depth + 1))
            return found;
    }
    return nullptr;
}

void ReadDescription(KeldUpnp* u)
{
    const char* root = FirstElement(u->mReply);
    if (!root)
        return;
    char base[64];
    if (KeldXmlContent(KeldXmlFind(root, "root.URLBase"), base, sizeof base, "") > 0) {
        const size_t n = std::strlen(base);
        if (base[n - 1] == '/')
            base[n - 1] = 0;
        KeldStrCopy(u->mBase, base, sizeof u->mBase);
    }
    const char* device = FindWanDevice(KeldXmlFind(root, "root.device"), 0);
    if (!device)
        return;
    KeldXmlContent(KeldXmlFind(device, ".UDN"), u->mDeviceId, sizeof u->mDeviceId, "");
    char maker[64], model[64], number[64];
    KeldXmlContent(KeldXmlFind(device, ".manufacturer"), maker, sizeof maker, "");
    KeldXmlContent(KeldXmlFind(device, ".modelName"), model, sizeof model, "");
    KeldXmlContent(KeldXmlFind(device, ".modelNumber"), number, sizeof number, "");
    char name[200];
    std::snprintf(name, sizeof name, "%s %s %s", maker, model, number);
    KeldStrCopy(u->mDeviceName, name, sizeof u->mDeviceName);
    u->mServiceCount = 0;
    for (const char* s = KeldXmlFind(device, ".serviceList.service"); s && u->mServiceCount < kMaxServices;
         s = KeldXmlNextSibling(s)) {
        tService& service = u->mServices[u->mServiceCount];
        KeldXmlContent(KeldXmlFind(s, ".serviceType"), service.mType, sizeof service.mType, "");
        if (!ContainsNoCase(service.mType, "connection"))
            continue;
        char url[128];
        KeldXmlContent(KeldXmlFind(s, ".controlURL"), url, sizeof url, "");
        MakeAbsolute(u, url, service.mControlUrl, sizeof service.mControlUrl);
        KeldXmlContent(KeldXmlFind(s, ".SCPDURL"), url, sizeof url, "");
        MakeAbsolute(u, url, service.mDescriptionUrl, sizeof service.mDescriptionUrl);
        if (!FitsRequest(service.mType) || !FitsRequest(service.mControlUrl) || !FitsRequest(service.mDescriptionUrl))
            continue;
        ++u->mServiceCount;
    }
    if (u->mServiceCount > 0)
        u->mStatus |= kKeldUpnpDescribed;
}

void Finish(KeldUpnp* u)
{
    u->mState = kIdle;
    u->mInFlight = 0;
}

bool StartGet(KeldUpnp* u, uint32_t state, const char* action, const char* url)
{
    KeldStrCopy(u->mAction, action, sizeof u->mAction);
    ProtoHttpSet(u->mHttp, KeldFourCC("apnd"), 0, 0, "");
    u->mReplyLength = 0;
    u->mReply[0] = 0;
    u->mRequest[0] = 0;
    if (ProtoHttpStartGet(u->mHttp, url, 0) < 0)
        return false;
    u->mState = state;
    u->mInFlight = 1;
    return true;
}

struct tArgument
{
    const char* mName;
    const char* mValue;
};

bool StartSoap(KeldUpnp* u, uint32_t state, const char* action, const tArgument* arguments, int count)
{
    const tService& service = u->mServices[0];
    KeldStrCopy(u->mAction, action, sizeof u->mAction);
    char header[256];
    std::snprintf(header, sizeof header,
                  "Content-Type: text/xml; charset=\"utf-8\"\r\nSOAPAction: \"%s#%s\"\r\nCache-Control: no-cache\r\n",
                  service.mType, action);
    ProtoHttpSet(u->mHttp, KeldFourCC("apnd"), 0, 0, header);
    ProtoHttpSet(u->mHttp, KeldFourCC("keep"), 0, 0, nullptr);
    int n = std::snprintf(u->mRequest, sizeof u->mRequest,
                          "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                          "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">\r\n"
                          " <s:Body>\r\n"
                          "  <u:%s xmlns:u=\"%s\">\r\n",
                          action, service.mType);
    for (int i = 0; i < count && n > 0 && n < int(sizeof u->mRequest); ++i) {
        const tArgument& a = arguments[i];
        n += a.mValue[0] ? std::snprintf(u->mRequest + n, sizeof u->mRequest - size_t(n), "   <%s>%s</%s>\r\n",
                                         a.mName, a.mValue, a.mName)
                         : std::snprintf(u->mRequest + n, sizeof u->mRequest - size_t(n), "   <%s />\r\n", a.mName);
    }
    if (n > 0 && n < int(sizeof u->mRequest))
        n += std::snprintf(u->mRequest + n, sizeof u->mRequest - size_t(n),
                           "  </u:%s>\r\n </s:Body>\r\n</s:Envelope>\r\n\r\n", action);
    if (n <= 0 || n >= int(sizeof u->mRequest))
        return false;
    u->mReplyLength = 0;
    u->mReply[0] = 0;
    if (ProtoHttpStartPost(u->mHttp, service.mControlUrl, u->mRequest, n, 0) < 0)
        return false;
    u->mState = state;
    u->mInFlight = 1;
    return true;
}

void RemoteHostText(const KeldUpnp* u, char* out, int size)
{
    if (u->mRemoteHost == -1)
        out[0] = 0;
    else
        Dotted(uint32_t(u->mRemoteHost), out, size);
}

bool StartMappingAction(KeldUpnp* u, uint32_t state)
{
    char host[16], port[12];
    RemoteHostText(u, host, sizeof host);
    std::snprintf(port, sizeof port, "%d", u->mExternalPort);
    if (state == KeldFourCC("aprt")) {
        if (!u->mLocalAddress) {
            const int address = KeldConnQuery(KeldFourCC("addr"), 0, nullptr, 0);
            u->mLocalAddress = address == -1 ? KeldSockHostAddress() : uint32_t(address);
        }
        char internalPort[12], client[16], enabled[12], lease[12];
        std::snprintf(internalPort, sizeof internalPort, "%d", u->mInternalPort);
        Dotted(u->mLocalAddress, client, sizeof client);
        std::snprintf(enabled, sizeof enabled, "%d", u->mEnabled);
        std::snprintf(lease, sizeof lease, "%d", u->mLease);
        const tArgument arguments[] = {{"NewRemoteHost", host},       {"NewExternalPort", port},
                                       {"NewProtocol", "UDP"},        {"NewInternalPort", internalPort},
                                       {"NewInternalClient", client}, {"NewEnabled", enabled},
                                       {"NewPortMappingDescription", "Zo Tunnel"}, {"NewLeaseDuration", lease}};
        return StartSoap(u, state, "AddPortMapping", arguments, 8);
    }
    const tArgument arguments[] = {{"NewRemoteHost", host}, {"NewExternalPort", port}, {"NewProtocol", "UDP"}};
    return StartSoap(u, state,
                     state == KeldFourCC("gprt") ? "GetSpecificPortMappingEntry" : "DeletePortMapping", arguments, 3);
}

// The UPnP error code of a fault reply, or 0.
int FaultCode(const KeldUpnp* u)
{
    const char* root = FirstElement(u->mReply);
    if (!root)
        return 0;
    const char* error = KeldXmlFind(root, "%*:Envelope.%*:Body.%*:Fault.detail.UPnPError");
    return error ? KeldXmlContentInt(KeldXmlFind(error, ".errorCode"), 0) : 0;
}

void Completed(KeldUpnp* u, bool received)
{
    const uint32_t state = u->mState;
    Finish(u);
    if (!received)
        return;
    const int code = ProtoHttpQuery(u->mHttp, KeldFourCC("code"), nullptr, 0);
    if (state == KeldFourCC("desc")) {
        ReadDescription(u);
        return;
    }
    if (state == KeldFourCC("sdsc") || state == KeldFourCC("gvar"))
        return;
    const bool success = code == 200;
    const int error = code == 500 ? FaultCode(u) : 0;
    if (code == 500)
        u->mLastError = error;
    const char* root = FirstElement(u->mReply);
    if (state == KeldFourCC("gadr")) {
        if (success && root) {
            const char* response = KeldXmlFind(root, "%*:Envelope.%*:Body.%*:GetExternalIPAddressResponse");
            u->mExternalAddress = KeldXmlContentAddr(KeldXmlFind(response, ".NewExternalIPAddress"), 0);
            if (u->mExternalAddress)
                u->mStatus |= kKeldUpnpAddress;
        }
    } else if (state == KeldFourCC("gprt") || state == KeldFourCC("ggpt")) {
        if (success && root) {
            const char* response = KeldXmlFind(root, "%*:Envelope.%*:Body.%*:GetSpecificPortMappingEntryResponse");
            KeldXmlContent(KeldXmlFind(response, ".NewInternalClient"), u->mMapClient, sizeof u->mMapClient, "");
            u->mMapPort = KeldXmlContentInt(KeldXmlFind(response, ".NewInternalPort"), 0);
            u->mMapEnabled = KeldXmlContentInt(KeldXmlFind(response, ".NewEnabled"), 0);
            KeldXmlContent(KeldXmlFind(response, ".NewPortMappingDescription"), u->mMapDescription,
                           sizeof u->mMapDescription, "");
            u->mExisting = 1;
        } else if (error == 714 || error == 501) {
            u->mExisting = 0;
        }
    } else if (state == KeldFourCC("dprt")) {
        if (success) {
            u->mStatus |= kKeldUpnpDeleted;
            u->mExisting = 0;
        } else if (error == 714) {
            u->mExisting = 0;
        }
        if (u->mAddAfterDelete) {
            u->mAddAfterDelete = 0;
            StartMappingAction(u, KeldFourCC("aprt"));
        }
    } else if (state == KeldFourCC("aprt")) {
        if (success) {
            u->mStatus |= kKeldUpnpMapped;
            return;
        }
        // Each retry changes a setting; a router repeating an error it was already given
        // its way on gets no further request.
        bool again = false;
        if (error == 725) {
            again = u->mLease != 0;
            u->mLease = 0;
        } else if (error == 726) {
            again = u->mRemoteHost != 0;
            u->mRemoteHost = 0;
        } else if (error != 716) {
            if (u->mLease != 0) {
                u->mLease = 0;
                again = true;
            } else if (u->mRemoteHost != 0) {
                u->mRemoteHost = 0;
                again = true;
            }
        }
        if (again)
            StartMappingAction(u, KeldFourCC("aprt"));
    }
}

void PumpExchange(KeldUpnp* u)
{
    ProtoHttpPump(u->mHttp);
    for (;;) {
        char scratch[1024];
        const int room = kReplySize - 1 - u->mReplyLength;
        char* into = room > 0 ? u->mReply + u->mReplyLength : scratch;
        const int result = ProtoHttpRead(u->mHttp, into, 1, room > 0 ? room : int(sizeof scratch));
        if (result > 0) {
            if (room > 0) {
                u->mReplyLength += result;
                u->mReply[u->mReplyLength] = 0;
            }
            continue;
        }
        if (result == -1)
            Completed(u, true);
        else if (result == -2 || result == -4 || ProtoHttpQuery(u->mHttp, KeldFourCC("done"), nullptr, 0) < 0)
            Completed(u, false);
        return;
    }
}

void PumpDiscovery(KeldUpnp* u)
{
    if (!u->mBound) {
        KeldUdpQueueBind(u->mQueue, 0);
        u->mBound = 1;
    }
    const uint32_t now = KeldTick();
    if (!u->mLastSearch || now - u->mLastSearch >= kSearchPeriod) {
        KeldUdpQueueSend(u->mQueue, kSearch, int(sizeof kSearch), &u->mSsdp);
        u->mLastSearch = now ? now : 1;
    }
    KeldUdpQueuePump(u->mQueue);
    char answer[1024];
    const int length = KeldUdpQueueRead(u->mQueue, answer, sizeof answer, nullptr);
    if (length <= 0)
        return;
    if (KeldUpnpReadSearchAnswer(answer, length, u->mLocation, u->mBase)) {
        u->mDiscovered = 1;
        u->mStatus |= kKeldUpnpFound;
        Finish(u);
    }
}

bool Busy(const KeldUpnp* u) { return u->mState != kIdle || u->mInFlight; }

} // namespace

int KeldUpnpReadSearchAnswer(const char* answer, int length, char location[128], char base[64])
{
    if (!answer || length < 4)
        return 0;
    char text[1025];
    const int n = length < 1024 ? length : 1024;
    std::memcpy(text, answer, size_t(n));
    text[n] = 0;
    if (std::strncmp(text, "HTTP", 4) != 0 || !ContainsNoCase(text, "urn:schemas-upnp-org:device:wanconnectiondevice"))
        return 0;
    const char* field = nullptr;
    for (const char* line = text; line; line = std::strchr(line, '\n')) {
        if (*line == '\n')
            ++line;
        if (strncasecmp(line, "Location:", 9) == 0) {
            field = line + 9;
            break;
        }
    }
    if (!field)
        return 0;
    while (*field == ' ' || *field == '\t')
        ++field;
    int i = 0;
    for (; i < 127 && field[i] && field[i] != '\r' && field[i] != '\n'; ++i)
        location[i] = field[i];
    location[i] = 0;
    if (i == 0)
        return 0;
    const char* slashes = std::strstr(location, "//");
    const char* end = slashes ? std::strchr(slashes + 2, '/') : nullptr;
    const int baseLength = end ? int(end - location) : i;
    KeldStrCopy(base, location, baseLength + 1 < 64 ? baseLength + 1 : 64);
    return 1;
}

KeldUpnp* KeldUpnpNew()
{
    if (gUpnp) {
        ++gUpnp->mReferences;
        return gUpnp;
    }
    uint32_t id;
    void* data;
    KeldMemGroupCurrent(&id, &data);
    auto* u = static_cast<KeldUpnp*>(KeldHostAlloc(sizeof(KeldUpnp), kTagUpnp, id, data));
    if (!u)
        return nullptr;
    std::memset(static_cast<void*>(u), 0, sizeof *u);
    u->mGroupId = id;
    u->mGroupData = data;
    u->mQueue = KeldUdpQueueNew(1024, 4);
    u->mHttp = ProtoHttpNew(kProtoHttpMinBuffer);
    if (!u->mQueue || !u->mHttp) {
        KeldUdpQueueFree(u->mQueue);
        ProtoHttpFree(u->mHttp);
        KeldHostFree(u, kTagUpnp, id, data);
        return nullptr;
    }
    ProtoHttpSet(u->mHttp, KeldFourCC("spam"), 0, 0, nullptr);
    KeldSockAddrSet(&u->mSsdp, kSsdpAddress, kSsdpPort);
    u->mExternalPort = 3658;
    u->mInternalPort = 3658;
    u->mLease = 14400;
    u->mRemoteHost = -1;
    u->mEnabled = 1;
    u->mState = kIdle;
    u->mReferences = 1;
    gUpnp = u;
    KeldIdleAdd(IdleStep, u);
    return u;
}

int KeldUpnpFree(KeldUpnp* u)
{
    if (!u)
        return 0;
    if (--u->mReferences > 0)
        return u->mReferences;
    KeldIdleRemove(IdleStep, u);
    ProtoHttpFree(u->mHttp);
    KeldUdpQueueFree(u->mQueue);
    if (gUpnp == u)
        gUpnp = nullptr;
    KeldHostFree(u, kTagUpnp, u->mGroupId, u->mGroupData);
    return 0;
}

int KeldUpnpSet(KeldUpnp* u, uint32_t selector, int value, int value2, const void* pointer)
{
    if (!u)
        return -1;
    switch (selector) {
    case KeldFourCC("extp"):
        u->mExternalPort = value;
        return 0;
    case KeldFourCC("intp"):
        u->mInternalPort = value;
        return 0;
    case KeldFourCC("port"):
        u->mExternalPort = value;
        u->mInternalPort = value;
        return 0;
    case KeldFourCC("ldur"):
        u->mLease = value;
        return 0;
    case KeldFourCC("host"):
        u->mRemoteHost = value;
        return 0;
    case KeldFourCC("spam"):
        u->mVerbosity = value;
        ProtoHttpSet(u->mHttp, KeldFourCC("spam"), value, 0, nullptr);
        return 0;
    case KeldFourCC("abrt"):
        Finish(u);
        u->mAddAfterDelete = 0;
        return 0;
    default:
        break;
    }
    if (Busy(u))
        return -1;
    switch (selector) {
    case KeldFourCC("macr"):
        switch (uint32_t(value)) {
        case KeldFourCC("dscg"): u->mSequence = kDiscoverSequence; break;
        case KeldFourCC("addp"): u->mSequence = kAddSequence; break;
        case KeldFourCC("upnp"): u->mSequence = kFullSequence; break;
        case KeldFourCC("test"): u->mSequence = kTestSequence; break;
        default: u->mSequence = static_cast<const KeldUpnpCommand*>(pointer); break;
        }
        u->mEntry = u->mSequence;
        u->mCurrent = 0;
        return 0;
    case KeldFourCC("disc"):
        u->mDiscovered = 0;
        u->mLastSearch = 0;
        u->mState = selector;
        return 0;
    default:
        break;
    }
    if (!u->mDiscovered)
        return -1;
    if (selector == KeldFourCC("desc"))
        return StartGet(u, selector, "Description", u->mLocation) ? 0 : -1;
    if (u->mServiceCount == 0)
        return -1;
    char text[16];
    switch (selector) {
    case KeldFourCC("sdsc"):
        return StartGet(u, selector, "ServiceDesc", u->mServices[0].mDescriptionUrl) ? 0 : -1;
    case KeldFourCC("gadr"):
        return StartSoap(u, selector, "GetExternalIPAddress", nullptr, 0) ? 0 : -1;
    case KeldFourCC("ggpt"): {
        std::snprintf(text, sizeof text, "%d", value);
        const tArgument argument = {"NewPortMappingIndex", text};
        return StartSoap(u, selector, "GetGenericPortMappingEntry", &argument, 1) ? 0 : -1;
    }
    case KeldFourCC("gvar"): {
        const tArgument argument = {"varName", pointer ? static_cast<const char*>(pointer) : ""};
        return StartSoap(u, selector, "QueryStateVariable", &argument, 1) ? 0 : -1;
    }
    case KeldFourCC("gprt"):
        return StartMappingAction(u, selector) ? 0 : -1;
    case KeldFourCC("dprt"):
        return StartMappingAction(u, selector) ? 0 : -1;
    case KeldFourCC("aprt"):
        if (u->mExisting) {
            u->mAddAfterDelete = 1;
            return StartMappingAction(u, KeldFourCC("dprt")) ? 0 : -1;
        }
        return StartMappingAction(u, selector) ? 0 : -1;
    default:
        (void)value2;
        return -1;
    }
}

int KeldUpnpQuery(KeldUpnp* u, uint32_t selector, void* buffer, int size)
{
    if (!u)
        return -1;
    auto copy = [&](const char* text) {
        if (buffer && size > 0)
            KeldStrCopy(static_cast<char*>(buffer), text, size);
        return int(std::strlen(text));
    };
    switch (selector) {
    case KeldFourCC("stat"): return int(u->mStatus);
    case KeldFourCC("idle"): return Busy(u) ? 0 : 1;
    case KeldFourCC("ctrl"): return int(u->mState);
    case KeldFourCC("disc"): return u->mDiscovered;
    case KeldFourCC("extn"): return int(u->mExternalAddress);
    case KeldFourCC("extp"): return u->mExternalPort;
    case KeldFourCC("intp"): return u->mInternalPort;
    case KeldFourCC("dnam"): return copy(u->mDeviceName);
    case KeldFourCC("durn"): return copy(u->mDeviceId);
    case KeldFourCC("body"): return copy(u->mReply);
    case KeldFourCC("rbdy"): return copy(u->mRequest);
    case KeldFourCC("lerr"): return u->mLastError;
    case KeldFourCC("ldur"): return u->mLease;
    case KeldFourCC("macr"):
        copy(u->mAction);
        return int(u->mCurrent);
    default:
        return ProtoHttpQuery(u->mHttp, selector, buffer, size);
    }
}

void KeldUpnpPump(KeldUpnp* u)
{
    if (!u)
        return;
    if (!Busy(u) && u->mEntry) {
        const KeldUpnpCommand entry = *u->mEntry;
        u->mCurrent = entry.mCode;
        if (!entry.mCode) {
            u->mSequence = nullptr;
            u->mEntry = nullptr;
        } else {
            ++u->mEntry;
            KeldUpnpSet(u, entry.mCode, entry.mValue, entry.mValue2, entry.mPointer);
        }
    }
    if (u->mState == KeldFourCC("disc"))
        PumpDiscovery(u);
    else if (u->mInFlight)
        PumpExchange(u);
}
