/*
 * Decides for each logged event whether it is recorded, builds its data and context, and sends it
 * on. The logging methods end in LogEventFull, which passes an event through ProcessEvent, queues
 * a record and calls Flush; Flush holds the queue back until the account id is known and then
 * empties it through SendRecord. Derived events come back into LogEventFull while another event is
 * still in work, so the order of its steps matters. Start chooses the mode and resets the state,
 * and GameExit has to run before Shutdown, since its last events may still need the transport.
 */
#include "web/telemetry/TelemetrySystem.h"

#include "web/telemetry/TelemetryCatalogue.h"
#include "web/telemetry/TelemetryGameQueries.h"
#include "web/telemetry/TelemetryTransport.h"

#include "AxlNetwork/AxlInternet/URIParser.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/assets/RandomHelpers.h"

#include "Core/AxlKernel/io/TimeSince2005.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/text/FormatToString.h"
#include "Core/AxlKernel/trace/TraceHelper.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

bool AppBool(const char* name)
{
    return TelemetryAppProperties().GetBool(Zo::StdC::FNV1HashString8NoCase(name));
}

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = Zo::StdC::VformatToString(format, args);
    va_end(args);
    return text;
}

bool Is(const char* name, const char* other)
{
    return std::strcmp(name, other) == 0;
}

// "~" would shift the fields of the online-services line.
std::string EscapeTilde(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '~')
            out += "%7E";
        else
            out += c;
    }
    return out;
}

// The chat text itself never leaves the machine: "data=<text>&type=<n>" becomes
// "len=<length of text>&type=<n>".
std::string ChatSummary(const char* data)
{
    // The last "&type=" is the one that counts, so a message containing that text itself is still
    // measured in full. "data=hello&type=2" gives "len=5&type=2".
    const std::string text = data ? data : "";
    std::string body = text.rfind("data=", 0) == 0 ? text.substr(5) : text;
    int32_t type = 0;
    const size_t at = body.rfind("&type=");
    if (at != std::string::npos) {
        type = int32_t(std::strtol(body.c_str() + at + 6, nullptr, 10));
        body.resize(at);
    }
    return Printf("len=%d&type=%d", int32_t(body.size()), type);
}

} // namespace

// Event data is a row of "key=value" fields joined by "&", so free text has to pass through here
// before it is joined: "a&b=c" becomes "a%26b%3Dc".
std::string EscapeTelemetryText(const std::string& text)
{
    // Every printable character but "%", "&", "=" and "~" passes as it is.
    static const char kTelemetrySafe[] = " \"#'/:;<>?@[\\]^`{|}";
    std::string out;
    URIParser::URLEncode(text, out, kTelemetrySafe);
    return out;
}

cDirectPropertyList& TelemetryAppProperties()
{
    cDirectPropertyList* table = gAppServiceTable.mAppPropertyList;
    return table != nullptr ? *table : AppPropertyList();
}

namespace {
SurveyTriggerSink gSurveyTriggerSink = nullptr;
}

void SetSurveyTriggerSink(SurveyTriggerSink sink) { gSurveyTriggerSink = sink; }
SurveyTriggerSink GetSurveyTriggerSink() { return gSurveyTriggerSink; }

cTelemetrySystem& TheTelemetrySystem()
{
    static cTelemetrySystem system;
    return system;
}

cTelemetrySystem::cTelemetrySystem() : mClock(Zo::StdC::Stopwatch::kUnitsMilliseconds, false) {}

// GameExit clears mRegistered and Shutdown clears mTransport, so this does just what they have not
// done.
cTelemetrySystem::~cTelemetrySystem()
{
    if (mRegistered)
        if (Zo::Messaging::MessageServer* server = GetMessageManager())
            server->RemoveHandler(this, kMsgTelemetryObjectInteraction, Zo::Messaging::kPriorityAny);
    delete mTransport;
}

ITelemetryGameQueries* cTelemetrySystem::Queries()
{
    return mQueries ? mQueries : &GameClientTelemetryQueries();
}

ITelemetryPoster* cTelemetrySystem::Poster()
{
    // Null when no poster is set and the transport failed to start; SendRecord checks for it.
    return mPoster ? mPoster : mTransport;
}

void cTelemetrySystem::SetConfig(int32_t setting, float rate)
{
    // Only stored: Start reads both, so a later change waits for the next Start.
    mSetting = setting;
    mRate = rate;
}

void cTelemetrySystem::SetBuildVersion(const char* version)
{
    mBuildVersion = version ? version : "";
    if (mBuildVersion == "0.0.0.0")
        ApplyEnableRule(false);
}

void cTelemetrySystem::ApplyEnableRule(bool enable)
{
    // The property wins over the argument, a mode of 0 and the version, and also raises the mode
    // to 2.
    if (AppBool("ForceTelemetryOn")) {
        mEnabled = true;
        mMode = 2;
    } else if (mMode != 0) {
        mEnabled = enable && mBuildVersion != "0.0.0.0";
    } else {
        mEnabled = false;
    }
}

std::string cTelemetrySystem::FormatLevelInfo() const
{
    return mThreat + ";" + mLevelName;
}

void cTelemetrySystem::Start()
{
    mAccountId = 0;
    mEnabled = false;
    if (mTransport == nullptr) {
        // A transport that fails Init is dropped, and the next Start tries again with a new one.
        mTransport = new cTelemetryTransport();
        if (!mTransport->Init()) {
            delete mTransport;
            mTransport = nullptr;
        }
    }
    if (mSetting == 2) {
        float draw = ProgramRandomFloat();
        draw = draw < 0.0f ? 0.0f : (draw > 1.0f ? 1.0f : draw);
        // mRate is the chance that a session records everything: with 0.1, a draw of 0.05 gives
        // mode 2 and a draw of 0.4 gives mode 1, which LogEventFull narrows to internal and
        // restricted events.
        mMode = mRate >= draw ? 2 : 1;
        mEnabled = true;
    } else {
        mMode = mSetting;
        mEnabled = mSetting == 1;
    }
    ResetStatistics();
    mPlayerName = "uninitialized";
    mClock.Restart();
    MicrosecondsSince2005(&mSessionId);
    mEventsSent = 0;
    mBytesSent = 0;
    mReplaySuppression = false;
    mDroppedWhileWaiting = 0;
    if (!mRegistered)
        if (Zo::Messaging::MessageServer* server = GetMessageManager())
            mRegistered = server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgTelemetryObjectInteraction);
}

void cTelemetrySystem::LogEventWithData(const char* name, const char* data)
{
    // Null data drops the event here, whereas LogEventFull records it as "data=empty".
    if (data != nullptr)
        LogEventFull(name, data, nullptr, nullptr);
}

void cTelemetrySystem::LogValue(const char* name, int32_t value)
{
    // The value is widened with its sign and printed as unsigned: 5 gives "5", -1 gives
    // "18446744073709551615".
    const std::string text = std::to_string(uint64_t(int64_t(value)));
    LogEventFull(name, text.c_str(), nullptr, nullptr);
}

void cTelemetrySystem::LogEventWithDataAndExtra(const char* name, const char* data, const char* extra)
{
    if (data != nullptr)
        LogEventFull(name, data, extra, nullptr);
}

void cTelemetrySystem::LogFormatted(const char* name, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Longer text is cut at 1023 characters.
    char buffer[1024];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    LogEventFull(name, buffer, nullptr, nullptr);
}

std::string cTelemetrySystem::ContextText(const char* name) const
{
    std::string context;
    switch (GetTelemetryContextClass(name)) {
    case 0:
        context = "gtyp=" + EscapeTelemetryText(mGameType) + "&nump=" + EscapeTelemetryText(mPlayers) +
                  "&thrt=" + EscapeTelemetryText(mThreat) + "&levn=" + EscapeTelemetryText(mLevelName) +
                  "&deck=" + EscapeTelemetryText(mDeckScore) + Printf("&chan=%d", mChainProgression) +
                  "&avtr=" + EscapeTelemetryText(mAvatarLevel);
        break;
    case 1:
        context = "gtyp=" + EscapeTelemetryText(mGameType) + "&nump=" + EscapeTelemetryText(mPlayers) +
                  "&thrt=" + EscapeTelemetryText(mThreat) + "&levn=" + EscapeTelemetryText(mLevelName);
        break;
    case 2:
        context = "thrt=" + EscapeTelemetryText(mThreat) + "&levn=" + EscapeTelemetryText(mLevelName);
        break;
    default:
        context = Printf("afkt=%" PRId64, mTotalAfk);
        break;
    }
    if (mLevelInProgress)
        context += Printf("&levc=%d", mLevelsStarted);
    return context;
}

void cTelemetrySystem::LogEventFull(const char* name, const char* data, const char* extra, const char* context)
{
    if (name == nullptr)
        return;
    // While recording is off, the waiting events are thrown away as well; the two checks after
    // this drop the new event alone.
    if (!mEnabled) {
        mQueue.clear();
        return;
    }
    if (mReplaySuppression || mMode == 0)
        return;
    // Comes before ProcessEvent, so in mode 1 an event outside these two groups does not feed the
    // statistics either.
    if (mMode == 1 && !IsInternalTelemetryEvent(name) && !IsRestrictedTelemetryEvent(name))
        return;
    if (!ProcessEvent(name, data, extra))
        return;
    // The statistics may have switched recording off (a bot run).
    if (!mEnabled) {
        mQueue.clear();
        return;
    }

    cRecord record;
    record.mName = name;
    record.mTime = std::to_string(uint64_t(Now()));
    record.mSession = std::to_string(mSessionId);
    record.mData = data ? data : "data=empty";

    const int64_t now = Now();
    // A level started at 5000 and now at 65000 with 10000 away gives ftim 60000 and ptim 50000.
    const int64_t ftim = now - mLevelStart;
    const int64_t ptim = ftim - mLevelAfk;
    // A sim difficulty of 3 with a progression of 2 is "initial"; equal values are "repeat".
    const char* cond = mSimDifficulty > mChainProgression ? "COND=initial" : "COND=repeat";
    if (Is(name, "TARN_LEVEL_END")) {
        // The caller's data is replaced, while TARN_USER_QUIT_LEVEL below keeps it and appends.
        // The record joins the queue only after LevelTotals, so the totals go first.
        record.mData = Printf("ptim=%" PRId64 "&ftim=%" PRId64 "&levl=%s&died=%d", ptim, ftim,
                              EscapeTelemetryText(mLevelName).c_str(), mPcDeaths);
        LevelTotals();
    } else if (Is(name, "TARN_LEVEL_WON")) {
        record.mData = Printf("ptim=%" PRId64 "&ftim=%" PRId64 "&%s&%s&died=%d", ptim, ftim, mAffix.c_str(), cond,
                              mPcDeaths);
    } else if (Is(name, "TARN_ALL_PCS_DIED")) {
        record.mData = Printf("%s&ptim=%" PRId64 "&ftim=%" PRId64, cond, ptim, ftim);
    } else if (Is(name, "TARN_USER_QUIT_LEVEL")) {
        record.mData += Printf("&died=%d&ptim=%" PRId64 "&ftim=%" PRId64, mPcDeaths, ptim, ftim);
    } else if (Is(name, "TARN_LEVEL_DIFFICULTY")) {
        record.mData = "diff=" + EscapeTelemetryText(mThreat);
    } else if (Is(name, "TARN_GAMEEXIT")) {
        // Run before the counts are read, so that with a known account id the session reports,
        // sent at once, are part of tevt and byts.
        SessionEndReports();
        record.mData = Printf("tafk=%" PRId64 "&tevt=%d&byts=%d", mTotalAfk, mEventsSent, mBytesSent);
    } else if (Is(name, "TARN_CHAT_MESSAGE")) {
        record.mData = ChatSummary(data);
    }
    record.mContext = context ? context : ContextText(name);

    mQueue.push_back(std::move(record));
    if (mAccountId == 0 && mQueue.size() > kMaxQueuedEvents) {
        // Drops the oldest events, so the newest kMaxQueuedEvents stay.
        const size_t drop = mQueue.size() - kMaxQueuedEvents;
        mQueue.erase(mQueue.begin(), mQueue.begin() + ptrdiff_t(drop));
        mDroppedWhileWaiting += drop;
        // One line for each thousand dropped, not one per event.
        if (mDroppedWhileWaiting % 1000 == 1)
            ZO_TRACE("Telemetry", 100, "telemetry: %zu events dropped while waiting for the account id",
                     mDroppedWhileWaiting);
    }
    // Has to follow ContextText, so that the closing event still carries the level it closes.
    if (Is(name, "TARN_CASHOUT") || Is(name, "TARN_USER_QUIT_LEVEL") || Is(name, "TARN_PLAYERLEFT_ABNORMAL") ||
        Is(name, "TARN_ALL_PCS_DIED"))
        ResetLevelContext();
    Flush();
}

// The account id, player name and build version are read at sending, so an event queued before the
// account id was known still goes out with it; the time and session are those of the logging.
void cTelemetrySystem::SendRecord(const cRecord& record)
{
    const std::string player = EscapeTelemetryText(mPlayerName);
    const std::string version = EscapeTelemetryText(mBuildVersion);
    std::string envelope = record.mData + "&time=" + record.mTime + "&" + record.mContext + "&bver=" + version +
                           Printf("&zoid=%" PRId64, int64_t(mAccountId));
    if (!Is(record.mName.c_str(), "TARN_PACE") && !Is(record.mName.c_str(), "TARN_PATH"))
        envelope += "&pnam=" + player;

    if (AppBool("TelemetryUseGVS")) {
        uint32_t codes[3];
        GetTelemetryEventCodes(record.mName.c_str(), codes);
        std::string line = Printf("%d~%d~%d~", int32_t(codes[0]), int32_t(codes[1]), int32_t(codes[2])) +
                           EscapeTilde(record.mName) + "~" + EscapeTilde(envelope);
        if (line.size() > kMaxLineLength)
            line.resize(kMaxLineLength);
        if (Zo::Messaging::MessageServer* server = GetMessageManager()) {
            auto* message = new OV::MessageBasicRC(kMsgTelemetryLine, 1);
            // This reference keeps the message alive until Send has returned.
            message->AddRef();
            message->SetStringParam(0, line.c_str());
            server->Send(kMsgTelemetryLine, message);
            message->Release();
        }
    }
    // Independent of the line above: either, both or neither route can be on, and the counts below
    // rise in each case.
    if (AppBool("TelemetryUseHarlo"))
        if (ITelemetryPoster* poster = Poster())
            poster->PostEvent(record.mName.c_str(), envelope.c_str(), record.mSession.c_str());
    mEventsSent += 1;
    mBytesSent += int32_t(record.mName.size() + record.mSession.size() + envelope.size());
}

void cTelemetrySystem::Flush()
{
    if (mAccountId == 0)
        return;
    if (mDroppedWhileWaiting != 0) {
        ZO_TRACE("Telemetry", 100, "telemetry: %zu events were dropped while waiting for the account id",
                 mDroppedWhileWaiting);
        mDroppedWhileWaiting = 0;
    }
    // Sending may log derived events; they queue behind these.
    std::vector<cRecord> records;
    // The queue is emptied before the loop, as an event logged during sending would otherwise
    // change the vector being walked. If recording is off, the records taken out are dropped.
    records.swap(mQueue);
    if (mEnabled)
        for (const cRecord& record : records)
            SendRecord(record);
}

void cTelemetrySystem::GameExit()
{
    // Done before the check of mEnabled, so the handler goes even when nothing is recorded.
    if (mRegistered) {
        if (Zo::Messaging::MessageServer* server = GetMessageManager())
            server->RemoveHandler(this, kMsgTelemetryObjectInteraction, Zo::Messaging::kPriorityAny);
        mRegistered = false;
    }
    if (!mEnabled)
        return;
    const std::string afk = std::to_string(mTotalAfk);
    LogEventFull("TARN_GAMEEXIT", afk.c_str(), nullptr, nullptr);
    Flush();
    // Last, because LogEventFull and Flush throw the queue away once mEnabled is false.
    mEnabled = false;
}

void cTelemetrySystem::Shutdown()
{
    if (mTransport == nullptr)
        return;
    mTransport->Shutdown();
    delete mTransport;
    mTransport = nullptr;
}
