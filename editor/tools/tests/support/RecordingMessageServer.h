#pragma once
// A message server installed as the App's message manager for one test, with a recorder of
// every message of the ids it is told to watch (the message kept by one reference).

#include "Core/AxlKernel/messaging/MessageRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

class RecordingMessageServer
{
public:
    explicit RecordingMessageServer(std::initializer_list<uint32_t> ids, bool referenceCounting = true)
    {
        mServer.SetOption(Zo::Messaging::MessageServer::kOptionReferenceCounting, referenceCounting);
        for (uint32_t id : ids)
            mServer.AddHandlerFunction(&RecordingMessageServer::Record, this, id, false, 0);
        SetMessageManager(&mServer);
    }
    ~RecordingMessageServer()
    {
        SetMessageManager(nullptr);
        Clear();
    }
    RecordingMessageServer(const RecordingMessageServer&) = delete;
    RecordingMessageServer& operator=(const RecordingMessageServer&) = delete;

    // Delivers what was posted.
    void Dispatch() { mServer.ProcessQueue(); }
    void Clear()
    {
        for (auto& entry : mReceived)
            if (entry.second)
                entry.second->Release();
        mReceived.clear();
    }
    template <class T>
    T* Message(size_t i) const
    {
        return static_cast<T*>(mReceived[i].second);
    }

    Zo::Messaging::MessageServer mServer;
    std::vector<std::pair<uint32_t, Zo::Messaging::IMessageRC*>> mReceived;

private:
    static bool Record(uint32_t id, Zo::Messaging::IMessageRC* message, void* context)
    {
        if (message)
            message->AddRef();
        static_cast<RecordingMessageServer*>(context)->mReceived.emplace_back(id, message);
        return false;
    }
};
