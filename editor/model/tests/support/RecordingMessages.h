#pragma once
// The message manager of a placement test: every message of the listed ids is recorded with
// its data copied by the test's reader while it is handled.

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"

#include <functional>
#include <initializer_list>
#include <vector>

class RecordingMessages
{
public:
    struct Sent
    {
        uint32_t mId;
        Zo::Messaging::IMessageRC* mpMessage; // valid only while handled
    };
    explicit RecordingMessages(std::initializer_list<uint32_t> ids) : mpPrevious(GetMessageManager())
    {
        SetMessageManager(&mServer);
        for (uint32_t id : ids)
            mServer.AddHandlerFunction(&RecordingMessages::Record, this, id, false, 0);
    }
    ~RecordingMessages() { SetMessageManager(mpPrevious); }
    RecordingMessages(const RecordingMessages&) = delete;
    RecordingMessages& operator=(const RecordingMessages&) = delete;

    // Called with each message while it is handled.
    std::function<void(uint32_t, Zo::Messaging::IMessageRC*)> mReader;
    std::vector<uint32_t> mIds;

private:
    static bool Record(uint32_t id, Zo::Messaging::IMessageRC* message, void* context)
    {
        auto* self = static_cast<RecordingMessages*>(context);
        self->mIds.push_back(id);
        if (self->mReader)
            self->mReader(id, message);
        return true;
    }

    Zo::Messaging::MessageServer mServer;
    Zo::Messaging::MessageServer* mpPrevious;
};
