#pragma once
// Test helpers for the console: a listener that records what it is sent, a message recorder
// and a message server installed for the test's lifetime.

#include "app/script/console/ConsoleListener.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class RecordingListener : public ConsoleListener
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; } // lives on the test's stack
    void Write(const char* text) override { mText += text; }
    void Clear() override { ++mClears; }
    void SetVisible(bool visible, int32_t channel) override { mCalls.push_back((visible ? "show " : "hide ") + std::to_string(channel)); }
    void ToggleVisible(int32_t channel) override { mCalls.push_back("toggle " + std::to_string(channel)); }

    int32_t mRefCount = 0;
    std::string mText;
    int32_t mClears = 0;
    std::vector<std::string> mCalls;
};

// One received message: its id and, for a MessageBasicRC, its first three slots and texts.
struct ReceivedMessage
{
    uint32_t mId = 0;
    bool mbHasMessage = false;
    uintptr_t mParams[5] = {};
    std::string mStrings[5];
};

class MessageRecorder : public Zo::Messaging::IHandler
{
public:
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        ReceivedMessage received;
        received.mId = id;
        if (auto* basic = dynamic_cast<OV::MessageBasicRC*>(message))
        {
            received.mbHasMessage = true;
            for (int32_t i = 0; i < 5; ++i)
            {
                received.mParams[i] = basic->GetUInt64(i);
                const char* text = basic->GetStringParam(i);
                received.mStrings[i] = text ? text : "";
            }
        }
        mMessages.push_back(received);
        return false;
    }
    size_t Count(uint32_t id) const
    {
        size_t n = 0;
        for (const auto& m : mMessages)
            n += m.mId == id;
        return n;
    }
    std::vector<ReceivedMessage> mMessages;
};

// A message server made current for the scope; Listen registers the recorder for ids.
class ScopedMessageServer
{
public:
    ScopedMessageServer()
    {
        mServer.Init();
        mpPrevious = Zo::Messaging::SetMessageServer(&mServer);
    }
    ~ScopedMessageServer()
    {
        for (uint32_t id : mIds)
            mServer.RemoveHandler(static_cast<Zo::Messaging::IHandler*>(&mRecorder), id, Zo::Messaging::kPriorityAny);
        Zo::Messaging::SetMessageServer(mpPrevious);
        mServer.Shutdown();
    }
    void Listen(uint32_t id)
    {
        mIds.push_back(id);
        mServer.AddHandler(static_cast<Zo::Messaging::IHandler*>(&mRecorder), id);
    }
    Zo::Messaging::MessageServer& Server() { return mServer; }
    MessageRecorder& Recorder() { return mRecorder; }

private:
    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mpPrevious = nullptr;
    MessageRecorder mRecorder;
    std::vector<uint32_t> mIds;
};

} // namespace testsupport
