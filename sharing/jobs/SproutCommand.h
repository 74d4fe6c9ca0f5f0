#pragma once
// The content-sharing console commands. "sprout" downloads assets by id (-get) or by subtype
// (-getBatch, at most 1,000), shows what the catalog knows of a local asset (-serverID) or of
// a server id (-queryID), and floods the client with repeated feed fetches (-flood N: N
// fetches, the catalog cleared before each but the first, one each time the client's queue
// runs empty; -flood 0 runs until -floodstop, which lets the running fetch finish).
// "sprout_test" only sends SharingJobMsg::kSproutTest. Main thread.

#include "app/script/linescript/Command.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>

class cSeedvaultClient;

class cSproutCommand final : public LineScript::Command, public Zo::Messaging::IHandler
{
public:
    static constexpr const char* kName = "sprout";
    static constexpr uint32_t kMaxBatch = 1000;

    explicit cSproutCommand(cSeedvaultClient& client) : mClient(client) {}
    ~cSproutCommand() override;

    void ParseLine(LineScript::Line& line) override;
    const char* GetDescription(int32_t mode) override;
    // The flood: on the client's idle message.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    uint32_t GetFloodCount() const { return mFloodCount; }
    // The asset function of a subtype name (case ignored); 0 for a name not in the list.
    static uint32_t SubtypeId(const char* name);

private:
    void Print(const char* format, ...);
    void StopListening();

    cSeedvaultClient& mClient;
    uint32_t mFloodCount = 0;
    Zo::Messaging::MessageServer* mListening = nullptr;
};

class cSproutTestCommand final : public LineScript::Command
{
public:
    static constexpr const char* kName = "sprout_test";

    void ParseLine(LineScript::Line& line) override;
    const char* GetDescription(int32_t mode) override;
};
