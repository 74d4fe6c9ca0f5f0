/*
 * Records what the code under test reports or requests in plain vectors, and answers lookups from
 * maps the test fills. Events, requests, other telemetry calls and account ids are kept in
 * separate lists, so order can be compared within a list but not between two of them.
 */
#pragma once
// The web services as a recorder of telemetry events, web API requests and content requests.

#include "web/IWebServices.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The web services with a telemetry recorder.
class cFakeWebServices final : public IWebServices, public ITelemetry
{
public:
    // The recorder is this same object, so the pointer is good for as long as the fake lives.
    ITelemetry* GetTelemetry() override { return this; }
    void LogEvent(const char* name) override { mEvents.push_back(name); }
    void LogEventWithData(const char* name, const char* data) override
    {
        // Null data records nothing at all, not even the name; an empty text records the name
        // followed by a space.
        if (data)
            mEvents.push_back(std::string(name) + " " + data);
    }

    void LogValue(const char* name, int32_t value) override { mEvents.push_back(std::string(name) + " " + std::to_string(value)); }
    void LogEventWithDataAndExtra(const char* name, const char* data, const char* extra) override
    {
        // Here data decides whether the event is recorded, while a null extra just leaves the part
        // after the bar empty.
        if (data)
            mEvents.push_back(std::string(name) + " " + data + " | " + (extra ? extra : ""));
    }

    std::vector<std::string> mEvents;
    // Web API requests as "method field=value ...".
    bool SendApiRequest(const char* method, const ApiFields& fields) override
    {
        std::string line = method;
        for (const auto& [name, value] : fields)
            line += " " + name + "=" + value;
        // Shares its list with the content requests below, so a test can check the order of the
        // two kinds.
        mRequests.push_back(line);
        return true;
    }
    std::vector<std::string> mRequests;
    // Content requests as "content id version"; the answer from mContentAnswers (ready when
    // absent).
    int32_t MakeContentAvailable(uint64_t contentId, int32_t version) override
    {
        mRequests.push_back("content " + std::to_string(contentId) + " " + std::to_string(version));
        // The answer is looked up by id alone; the version shows in the recorded line but does not
        // affect the result.
        auto found = mContentAnswers.find(contentId);
        return found == mContentAnswers.end() ? kContentReady : found->second;
    }
    std::map<uint64_t, int32_t> mContentAnswers;

    void SetAccountId(uint64_t accountId) override { mAccountIds.push_back(accountId); }
    // The telemetry's other calls as "name argument".
    void StartRecordingPeriod() override { mTelemetryCalls.push_back("startPeriod"); }
    void SetBuildVersion(const char* version) override { mTelemetryCalls.push_back(std::string("version ") + version); }
    void SetUploadInterval(uint32_t ms) override { mTelemetryCalls.push_back("interval " + std::to_string(ms)); }
    void SetEnabled(bool enabled) override { mTelemetryCalls.push_back(enabled ? "enabled 1" : "enabled 0"); }
    void MarkReplay() override { mTelemetryCalls.push_back("replay"); }
    const char* GetDifficultyText() override { return mDifficultyText.c_str(); }
    void NoteInput() override { mTelemetryCalls.push_back("input"); }
    void Update() override { mTelemetryCalls.push_back("update"); }
    std::vector<std::string> mTelemetryCalls;
    std::string mDifficultyText = "normal";
    bool FindWebPageAddress(uint32_t pageId, std::string& address) override
    {
        auto found = mPages.find(pageId);
        // An unknown page returns false and leaves address as the caller had it.
        if (found == mPages.end())
            return false;
        address = found->second;
        return true;
    }

    std::vector<uint64_t> mAccountIds;
    std::map<uint32_t, std::string> mPages;
};
