/*
 * Collects events as text lines in a fixed buffer and sends them, together with a few header
 * fields, as one message over a message connection. The owner creates the record, configures the
 * server, connects, lifts the initial halt and then pumps regularly; adding an event only appends
 * a line, and the pump decides when to send. Sending needs an address, a connection, queued events
 * and either an auth text or leave to go without one. Lines stay queued until the connection
 * accepts the message, so a failed send loses nothing.
 */
#include "AxlNetwork/KeldSDK/KeldTelemetry.h"

#include "AxlNetwork/KeldSDK/KeldFourCC.h"
#include "AxlNetwork/KeldSDK/KeldMemory.h"
#include "AxlNetwork/KeldSDK/KeldMsgConn.h"
#include "AxlNetwork/KeldSDK/KeldTagField.h"
#include "AxlNetwork/KeldSDK/KeldText.h"
#include "AxlNetwork/KeldSDK/KeldTick.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kTagTelemetry = KeldFourCC("telm");
constexpr uint32_t kMessageKind = KeldFourCC("&lgr");
// Zero cannot clash with a real tag, because those consist of four letters or digits.
constexpr uint32_t kAnyTag = 0; // a rule tag of only '*'

constexpr uint8_t kFlagEmpty = 0x01;
constexpr uint8_t kFlagHalted = 0x04;

constexpr int kTlm3Reserved = 5; // room for "TLM3=" at the buffer's start
// Eight digits, '/', the log character, ';', eight digits, '/', and three tags of four characters
// each followed by '/' make 35; the closing ',' makes 36. It must follow the format string in
// KeldTelemetryAddEvent.
constexpr int kLineOverhead = 36; // the line without its attributes, ',' included
constexpr int kSimpleEntrySize = 32;
constexpr int kTextSize = 1024;
constexpr int kAuthLength = 256;
constexpr int kCountryListLength = 1024;
constexpr uint32_t kDefaultIntervalMs = 15000;

struct tRule
{
    int mSign;
    uint32_t mTags[3];
};

bool IsAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool TagIsAlnum(uint32_t tag)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        if (!IsAlnum(uint8_t(tag >> shift)))
            return false;
    return true;
}

int Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

} // namespace

struct KeldTelemetry
{
    uint32_t mGroupId;
    void* mGroupData;
    KeldMsgConn* mConn;
    bool mConnected;
    bool mAuthOnConnection; // the current connection has had its AUTH line
    uint32_t mAddress;
    int mPort;
    // Two letters and a terminator, or empty when the configured locale is shorter than two
    // characters.
    char mCountry[3];
    char mCountryList[kCountryListLength + 1];
    // Cached result of EvaluateCountry, which must run again whenever the country or the list
    // changes.
    bool mCountryBlocked;
    bool mUnblockBlocks;
    char mAuth[kAuthLength + 1];
    bool mAnonymous;
    bool mSendWithoutAuth;
    char mLogChar;
    char mSubId[5];
    char mOwnerText[33];
    int mValue;
    uint8_t mFlags;
    int mCapacity;
    int mHead;
    int mTail;
    int mSimpleCount;
    int mThreshold;
    uint32_t mInterval;
    uint32_t mLastSend;
    char* mTlm3;
    int mTlm3Size;
    // Starts at kTlm3Reserved, not 0, and counts the trailing ',' of the last line.
    int mTlm3Used;
    int mTlm3Count;
    uint32_t mSequence;
    tRule mRules[kKeldTelemetryMaxRules];
    int mRuleCount;
    char* mMessage;
    int mMessageSize;
    uint32_t mCreated; // tick
    uint32_t mConfiguredSeconds;
};

namespace {

uint32_t ElapsedSeconds(const KeldTelemetry* t) { return (KeldTick() - t->mCreated) / 1000u; }

// The list is read in steps of three, two letters and one separator that is not checked: in
// "us,ca" the pairs start at 0 and 3. Without a known country nothing is blocked.
void EvaluateCountry(KeldTelemetry* t)
{
    t->mCountryBlocked = false;
    if (!t->mCountry[0] || !t->mCountry[1])
        return;
    const int length = int(std::strlen(t->mCountryList));
    for (int i = 0; i + 1 < length; i += 3)
        if (Fold(uint8_t(t->mCountryList[i])) == Fold(uint8_t(t->mCountry[0])) &&
            Fold(uint8_t(t->mCountryList[i + 1])) == Fold(uint8_t(t->mCountry[1]))) {
            t->mCountryBlocked = true;
            return;
        }
}

// Send does not test this itself, so whoever calls it has to check first, as Due and the 'flsh'
// selector do.
bool Enabled(const KeldTelemetry* t) { return !(t->mFlags & kFlagHalted) && !t->mCountryBlocked && !t->mUnblockBlocks; }

// One tag of a rule: four letters, digits or '*'; all '*' is any tag. False when malformed
// or mixed.
bool ParseTag(const char* p, uint32_t* tag)
{
    int stars = 0;
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const unsigned char c = uint8_t(p[i]);
        if (c == '*')
            ++stars;
        else if (!IsAlnum(c))
            return false;
        // The first character ends up in the highest byte, the order in which
        // KeldTelemetryAddEvent prints tags.
        value = value << 8 | c;
    }
    if (stars != 0 && stars != 4)
        return false;
    *tag = stars == 4 ? kAnyTag : value;
    return true;
}

bool ParseRule(const char* p, size_t length, tRule* rule)
{
    // A sign, a tag, a separator and a tag make 10 characters, as in "-ABCD/EFGH"; another
    // separator and tag make 15. Testing the length first keeps all later reads inside the rule.
    if ((length != 10 && length != 15) || (p[0] != '+' && p[0] != '-'))
        return false;
    const auto separator = [](char c) { return c == '/' || c == '\\'; };
    rule->mSign = p[0] == '+' ? 1 : -1;
    // A rule with two tags matches every subgroup.
    rule->mTags[2] = kAnyTag;
    if (!ParseTag(p + 1, &rule->mTags[0]) || !separator(p[5]) || !ParseTag(p + 6, &rule->mTags[1]))
        return false;
    if (length == 15 && (!separator(p[10]) || !ParseTag(p + 11, &rule->mTags[2])))
        return false;
    return true;
}

int Send(KeldTelemetry* t)
{
    if (!t->mAuth[0] && !t->mSendWithoutAuth)
        return -1;
    if (t->mTlm3Count == 0 && t->mSimpleCount == 0)
        return -1;
    if (t->mAddress == 0 || !t->mConnected || !t->mConn)
        return -1;
    char* m = t->mMessage;
    m[0] = 0;
    bool ok = true;
    if (t->mSubId[0])
        ok = KeldTagFieldSetString(m, t->mMessageSize, "SUB", t->mSubId) >= 0;
    char seconds[12];
    std::snprintf(seconds, sizeof seconds, "%08X", t->mConfiguredSeconds);
    ok = ok && KeldTagFieldSetString(m, t->mMessageSize, "T", seconds) >= 0;
    // Simple events have no adding operation here, so their line is always empty.
    ok = ok && KeldTagFieldSetString(m, t->mMessageSize, "STR", "") >= 0;
    // Credentials go only into a message that opens a connection; while the state is 3, later
    // messages leave them out.
    const bool fresh = KeldMsgConnQuery(t->mConn, KeldFourCC("stat"), nullptr, 0) != 3;
    if (fresh) {
        KeldMsgConnConnect(t->mConn, nullptr, t->mAddress, t->mPort);
        ok = ok && KeldTagFieldSetString(m, t->mMessageSize, t->mAnonymous ? "ANON" : "AUTH", t->mAuth) >= 0;
    }
    if (ok && t->mTlm3Count > 0) {
        // The lines without their last ','.
        const int lines = t->mTlm3Used - kTlm3Reserved - 1;
        int length = int(std::strlen(m));
        if (length + 5 + lines + 1 > t->mMessageSize) {
            ok = false;
        } else {
            // Copied directly because KeldTagFieldSetString would escape the '=' inside the
            // attributes. The field comes last and gets no separator after it.
            std::memcpy(m + length, "TLM3=", 5);
            std::memcpy(m + length + 5, t->mTlm3 + kTlm3Reserved, size_t(lines));
            length += 5 + lines;
            m[length] = 0;
        }
    }
    const int result = ok ? KeldMsgConnSend(t->mConn, kMessageKind, 0, m, -1) : -1;
    explicit_bzero(m, size_t(t->mMessageSize)); // the AUTH line does not stay behind
    if (result < 0)
        return -1; // the events wait for the next send
    // Only an accepted message empties the buffer and restarts the interval. The sequence number
    // is left alone and keeps counting across messages.
    t->mTlm3Used = kTlm3Reserved;
    t->mTlm3Count = 0;
    t->mLastSend = KeldTick();
    return 0;
}

bool Due(const KeldTelemetry* t)
{
    if (!Enabled(t))
        return false;
    // A single queued line is enough to send at the next pump; the threshold applies to simple
    // events only. Once the interval has passed this stays true with nothing queued, and Send then
    // refuses without touching mLastSend.
    return t->mTlm3Count > 0 || (t->mSimpleCount > 0 && t->mSimpleCount >= t->mThreshold) ||
           KeldTick() - t->mLastSend >= t->mInterval;
}

} // namespace

KeldTelemetry* KeldTelemetryNew(int capacity, int value, int tlm3Size)
{
    if (capacity == 0)
        capacity = kKeldTelemetryDefaultEvents;
    // The upper limits also keep later int arithmetic in range: 65536 * 100 for a threshold and
    // 65536 * 32 + 12 for the size query both fit.
    if (capacity < 0 || capacity > 65536 || tlm3Size < 0 || tlm3Size > (1 << 20))
        return nullptr;
    uint32_t id;
    void* data;
    KeldMemGroupCurrent(&id, &data);
    // A size of 5 or less leaves no room for a line, so there is no line buffer and
    // KeldTelemetryAddEvent returns -4.
    const int tlm3 = tlm3Size > kTlm3Reserved ? tlm3Size : 0;
    const int messageSize = kTextSize + tlm3 + 1;
    // One block holds the record, then the line buffer, then the message buffer, so a single free
    // releases all three. The message buffer is larger than the line buffer by kTextSize + 1,
    // which leaves space for the header fields.
    const size_t total = sizeof(KeldTelemetry) + size_t(tlm3) + size_t(messageSize);
    auto* t = static_cast<KeldTelemetry*>(KeldHostAlloc(total, kTagTelemetry, id, data));
    if (!t)
        return nullptr;
    std::memset(static_cast<void*>(t), 0, total);
    t->mGroupId = id;
    t->mGroupData = data;
    t->mValue = value;
    // A new record is halted: events can be added, but nothing is sent until 'halt' is set to 0.
    t->mFlags = kFlagEmpty | kFlagHalted;
    t->mCapacity = capacity;
    // Sixty per cent of the capacity, at least 1: capacity 10 gives 6, capacity 1 gives 0 and is
    // raised to 1.
    t->mThreshold = capacity * 60 / 100 > 0 ? capacity * 60 / 100 : 1;
    t->mInterval = kDefaultIntervalMs;
    t->mTlm3 = tlm3 ? reinterpret_cast<char*>(t + 1) : nullptr;
    t->mTlm3Size = tlm3;
    t->mTlm3Used = kTlm3Reserved;
    t->mMessage = reinterpret_cast<char*>(t + 1) + tlm3;
    t->mMessageSize = messageSize;
    t->mCreated = KeldTick();
    t->mLastSend = t->mCreated;
    return t;
}

void KeldTelemetryFree(KeldTelemetry* telemetry)
{
    if (!telemetry)
        return;
    // This may still send queued events, so it has to come before the auth text is wiped.
    if (telemetry->mConnected)
        KeldTelemetryDisconnect(telemetry);
    const uint32_t id = telemetry->mGroupId;
    void* data = telemetry->mGroupData;
    explicit_bzero(telemetry->mAuth, sizeof telemetry->mAuth);
    KeldHostFree(telemetry, kTagTelemetry, id, data);
}

int KeldTelemetryConnect(KeldTelemetry* telemetry)
{
    if (!telemetry)
        return 0;
    if (!telemetry->mConn) {
        // The connection is allocated in the memory group the record was created in, whichever
        // group is current at the time of the call.
        KeldMemGroupPush(telemetry->mGroupId, telemetry->mGroupData);
        telemetry->mConn = KeldMsgConnNew(kKeldTelemetryConnBuffer);
        KeldMemGroupPop();
    }
    // This flag only says that a connection object exists; the server is first contacted in Send.
    // A second call keeps the existing object.
    telemetry->mConnected = telemetry->mConn != nullptr;
    return telemetry->mConnected ? 1 : 0;
}

void KeldTelemetryDisconnect(KeldTelemetry* telemetry)
{
    if (!telemetry)
        return;
    // Sending has to come first, since the connection is freed below. Events that are halted or
    // blocked stay in the buffer.
    if (Due(telemetry))
        Send(telemetry);
    if (telemetry->mConn) {
        // Whatever was queued gets one last chance to leave before the connection closes.
        KeldMsgConnPump(telemetry->mConn);
        KeldMsgConnDisconnect(telemetry->mConn);
        KeldMsgConnFree(telemetry->mConn);
        telemetry->mConn = nullptr;
    }
    telemetry->mConnected = false;
}

int KeldTelemetryConfigure(KeldTelemetry* telemetry, const char* server)
{
    if (!telemetry || !server)
        return int(KeldFourCC("miss"));
    // The text is "address,port,locale,auth". Only the first three commas divide it, so the auth
    // part may itself contain commas. Both error returns come before the first assignment and
    // leave the old settings as they were.
    const char* comma1 = std::strchr(server, ',');
    const char* comma2 = comma1 ? std::strchr(comma1 + 1, ',') : nullptr;
    const char* comma3 = comma2 ? std::strchr(comma2 + 1, ',') : nullptr;
    if (!comma3)
        return int(KeldFourCC("miss"));
    const char* auth = comma3 + 1;
    if (std::strlen(auth) > size_t(kAuthLength))
        return int(KeldFourCC("invp"));
    // Passing the whole text works because reading the address stops at the first ','.
    telemetry->mAddress = KeldTagFieldToAddr(server, 0);
    telemetry->mPort = KeldTagFieldToInt(comma1 + 1, 0);
    const char* locale = comma2 + 1;
    const int localeLength = int(comma3 - locale);
    telemetry->mCountry[0] = telemetry->mCountry[1] = telemetry->mCountry[2] = 0;
    if (localeLength >= 2) {
        // Takes characters 3 and 4 of a longer locale: "enUS" has length 4, so from is 2 and the
        // country is "US". A locale of just "US" gives from 0.
        const int from = (localeLength < 4 ? localeLength : 4) - 2;
        telemetry->mCountry[0] = locale[from];
        telemetry->mCountry[1] = locale[from + 1];
    }
    KeldStrCopy(telemetry->mAuth, auth, sizeof telemetry->mAuth);
    telemetry->mConfiguredSeconds = ElapsedSeconds(telemetry);
    EvaluateCountry(telemetry);
    return 0;
}

int KeldTelemetrySetFilter(KeldTelemetry* telemetry, const char* rules)
{
    if (!telemetry)
        return -1;
    // The new list replaces the old one, and a null or empty text leaves no rules. Malformed rules
    // are skipped without an error, and rules beyond the maximum are ignored.
    telemetry->mRuleCount = 0;
    for (const char* p = rules; p && *p && telemetry->mRuleCount < kKeldTelemetryMaxRules;) {
        const char* end = std::strchr(p, ',');
        const size_t length = end ? size_t(end - p) : std::strlen(p);
        tRule rule;
        if (ParseRule(p, length, &rule))
            telemetry->mRules[telemetry->mRuleCount++] = rule;
        p += length;
        if (*p == ',')
            ++p;
    }
    return 0;
}

bool KeldTelemetryPasses(const KeldTelemetry* telemetry, uint32_t module, uint32_t group, uint32_t subgroup)
{
    const uint32_t tags[3] = {module, group, subgroup};
    int sign = 1;
    for (int i = 0; i < telemetry->mRuleCount; ++i) {
        const tRule& rule = telemetry->mRules[i];
        bool match = true;
        for (int k = 0; k < 3 && match; ++k)
            match = rule.mTags[k] == kAnyTag || rule.mTags[k] == tags[k];
        if (match)
            sign = rule.mSign;
    }
    return sign > 0;
}

int KeldTelemetryEventInit(KeldTelemetryEvent* event, uint32_t module, uint32_t group, uint32_t subgroup)
{
    if (!event)
        return -6;
    std::memset(event, 0, sizeof *event);
    event->mModule = module;
    event->mGroup = group;
    event->mSubgroup = subgroup;
    return 0;
}

int KeldTelemetryEventAttr(KeldTelemetryEvent* event, const char* key, const char* value)
{
    if (!event || !key || !value)
        return -6;
    const size_t keyLength = std::strlen(key);
    if (keyLength == 0 || keyLength > 4)
        return -5;
    for (size_t i = 0; i < keyLength; ++i)
        if (!IsAlnum(uint8_t(key[i])))
            return -5;
    // A text damaged by its owner is cut back to the buffer before anything is added.
    event->mAttributes[kKeldTelemetryAttrSize - 1] = 0;
    const int valueLength = int(strnlen(value, kKeldTelemetryAttrSize));
    char* at = KeldTagFieldPrepare(event->mAttributes, kKeldTelemetryAttrSize, key, valueLength);
    if (!at || valueLength >= kKeldTelemetryAttrSize)
        return -3; // Prepare has removed the key; a cut value would be a wrong one
    for (int i = 0; i < valueLength; ++i) {
        const unsigned char c = uint8_t(value[i]);
        // Everything else becomes '_', one byte for one byte, so the reserved length still holds:
        // "a b/c" is stored as "a_b_c". This keeps '/', ',', '&' and '=' out of values, where they
        // would blur the structure of the line.
        const bool keep = IsAlnum(c) || c == '$' || c == '%' || c == '+' || c == '-' || c == '.' || c == '_' || c == '~';
        at[i] = keep ? char(c) : '_';
    }
    // Prepare has already counted these two bytes.
    at[valueLength] = '\n';
    at[valueLength + 1] = 0;
    return 0;
}

int KeldTelemetryAddEvent(KeldTelemetry* telemetry, const KeldTelemetryEvent* event)
{
    if (!telemetry || !event)
        return -6;
    if (!telemetry->mTlm3)
        return -4;
    if (!TagIsAlnum(event->mModule) || !TagIsAlnum(event->mGroup) || !TagIsAlnum(event->mSubgroup))
        return -5;
    // Neither the halt nor the country block is checked here, so events keep gathering while
    // sending is off and go out once it is enabled.
    if (!KeldTelemetryPasses(telemetry, event->mModule, event->mGroup, event->mSubgroup))
        return -7;
    // The flattening is done on a copy, so the caller's event keeps its separators and can be
    // extended or added again.
    char attributes[kKeldTelemetryAttrSize];
    const size_t attrLength = strnlen(event->mAttributes, sizeof attributes - 1);
    std::memcpy(attributes, event->mAttributes, attrLength);
    attributes[attrLength] = 0;
    // Two entries "A=1" and "B=2" become "A=1&B=2", which is 7 characters and makes a line of 43.
    // The separator at the end is dropped.
    KeldTagFieldFlatten(attributes, '&');
    if (!attributes[0])
        std::strcpy(attributes, "-");
    const int length = int(std::strlen(attributes)) + kLineOverhead;
    // When the buffer is full the new event is refused and the queued ones stay.
    if (length > telemetry->mTlm3Size - telemetry->mTlm3Used)
        return -3;
    const auto c = [](uint32_t tag, int shift) { return char(uint8_t(tag >> shift)); };
    char line[kKeldTelemetryAttrSize + kLineOverhead + 1];
    const int written = std::snprintf(
        line, sizeof line, "%08X/%c;%08X/%c%c%c%c/%c%c%c%c/%c%c%c%c/%s,", ElapsedSeconds(telemetry),
        telemetry->mLogChar ? telemetry->mLogChar : '-', telemetry->mSequence, c(event->mModule, 24),
        c(event->mModule, 16), c(event->mModule, 8), c(event->mModule, 0), c(event->mGroup, 24), c(event->mGroup, 16),
        c(event->mGroup, 8), c(event->mGroup, 0), c(event->mSubgroup, 24), c(event->mSubgroup, 16),
        c(event->mSubgroup, 8), c(event->mSubgroup, 0), attributes);
    if (written != length)
        return -3;
    // Copied without a terminator; mTlm3Used alone marks the end.
    std::memcpy(telemetry->mTlm3 + telemetry->mTlm3Used, line, size_t(length));
    telemetry->mTlm3Used += length;
    ++telemetry->mTlm3Count;
    // Counts accepted events only, so a refused one leaves no gap in the numbers.
    ++telemetry->mSequence;
    return length;
}

void KeldTelemetryPump(KeldTelemetry* telemetry)
{
    if (!telemetry)
        return;
    if (telemetry->mConn) {
        uint32_t kind;
        uint32_t code;
        // Takes out and drops whatever the server has sent, with no buffer for the contents, until
        // the connection reports nothing more.
        while (KeldMsgConnRecv(telemetry->mConn, &kind, &code, nullptr, 0) >= 0) {
        }
        KeldMsgConnPump(telemetry->mConn);
    }
    if (Due(telemetry))
        Send(telemetry);
}

int KeldTelemetryQuery(KeldTelemetry* telemetry, uint32_t selector, void* buffer, int size)
{
    if (!telemetry)
        return -1;
    const KeldTelemetry& t = *telemetry;
    switch (selector) {
    case KeldFourCC("nabl"):
        return Enabled(&t) ? 1 : 0;
    case KeldFourCC("ctry"):
        return t.mCountryBlocked ? 0 : 1;
    case KeldFourCC("halt"):
        return (t.mFlags & kFlagHalted) ? 1 : 0;
    case KeldFourCC("nume"):
        return t.mSimpleCount;
    case KeldFourCC("num3"):
        return t.mTlm3Count;
    case KeldFourCC("isv3"):
        return t.mTlm3 ? 1 : 0;
    // 'mpty' and 'full' look at simple events only; queued lines are counted by 'num3'.
    case KeldFourCC("mpty"):
        return t.mSimpleCount == 0 ? 1 : 0;
    case KeldFourCC("full"):
        return t.mSimpleCount >= t.mCapacity ? 1 : 0;
    case KeldFourCC("evth"):
        return t.mHead;
    case KeldFourCC("evtt"):
        return t.mTail;
    case KeldFourCC("maxe"):
        return t.mCapacity;
    case KeldFourCC("ssiz"):
        return t.mCapacity * kSimpleEntrySize + 12;
    case KeldFourCC("nflt"):
        return t.mRuleCount;
    case KeldFourCC("mflt"):
        return kKeldTelemetryMaxRules;
    case KeldFourCC("time"):
        return int(t.mInterval);
    case KeldFourCC("locl"):
        if (!buffer || size < 1 || !t.mCountry[0])
            return -1;
        KeldStrCopy(static_cast<char*>(buffer), t.mCountry, size);
        return 0;
    default:
        return -1;
    }
}

int KeldTelemetrySet(KeldTelemetry* telemetry, uint32_t selector, int value, const char* text)
{
    if (!telemetry)
        return -1;
    KeldTelemetry& t = *telemetry;
    switch (selector) {
    case KeldFourCC("halt"):
        t.mFlags = value ? uint8_t(t.mFlags | kFlagHalted) : uint8_t(t.mFlags & ~kFlagHalted);
        return 0;
    // Sends without waiting for the threshold or interval. The result is 0 even when Send refuses,
    // so 'num3' shows whether lines are still queued.
    case KeldFourCC("flsh"):
        if (!Enabled(&t))
            return -1;
        Send(&t);
        return 0;
    case KeldFourCC("time"):
        if (value >= 0)
            t.mInterval = uint32_t(value);
        return 0;
    case KeldFourCC("thrs"):
        // A percentage of the capacity: 50 with capacity 10 gives 5. Values outside 0 to 100
        // change nothing, yet the result is still 0.
        if (value >= 0 && value <= 100) {
            const int events = t.mCapacity * value / 100;
            t.mThreshold = events > 0 ? events : 1;
        }
        return 0;
    case KeldFourCC("cdbl"):
        KeldStrCopy(t.mCountryList, text ? text : "", sizeof t.mCountryList);
        EvaluateCountry(&t);
        return 0;
    case KeldFourCC("unbl"):
        // The sense is inverted: zero or less stops sending, and a positive value allows it again.
        t.mUnblockBlocks = value <= 0;
        return 0;
    case KeldFourCC("anon"):
        t.mAnonymous = value != 0;
        return 0;
    case KeldFourCC("auth"):
        t.mSendWithoutAuth = value != 0;
        return 0;
    case KeldFourCC("logc"):
        // The range test comes before the cast to uint8_t, which would otherwise let 321 pass as
        // 'A'. Zero is accepted and makes lines show '-'.
        if (value != 0 && value != '+' && value != '-' && value != '=' && value != '~' &&
            !(value > 0 && value < 128 && IsAlnum(uint8_t(value))))
            return -1;
        t.mLogChar = char(value);
        return 0;
    case KeldFourCC("subd"): {
        int n = 0;
        // Stops at the first character that is not a letter or digit, or after four. A null or
        // empty text clears the field, and Send then leaves out "SUB".
        while (text && n < 4 && IsAlnum(uint8_t(text[n]))) {
            t.mSubId[n] = text[n];
            ++n;
        }
        t.mSubId[n] = 0;
        return 0;
    }
    default:
        return -1;
    }
}

void KeldTelemetrySetText(KeldTelemetry* telemetry, const char* text)
{
    if (telemetry)
        KeldStrCopy(telemetry->mOwnerText, text ? text : "", sizeof telemetry->mOwnerText);
}
