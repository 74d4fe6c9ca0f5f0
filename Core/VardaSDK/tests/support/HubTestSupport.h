#pragma once
// What the hub's tests share: parameters that pass the hub's checks (the redirector override
// on 127.0.0.1), and a listener that records every state change it hears.

#include "Core/VardaSDK/include/VardaSDK/StateObject.h"
#include "Core/VardaSDK/include/VardaSDK/VardaHub.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace VardaTest {

inline Varda::VardaHub::InitParameters TestHubParameters(uint16_t redirectorPort = 1)
{
    Varda::VardaHub::InitParameters p;
    std::strcpy(p.clientName, "quillmoor");
    std::strcpy(p.clientVersion, "1.0.7");
    std::strcpy(p.clientSkuId, "qm-pc");
    std::strcpy(p.serviceName, "quillmoor-pc");
    std::strcpy(p.redirectorHost, "127.0.0.1");
    p.redirectorPort = redirectorPort;
    return p;
}

using Changes = std::vector<std::pair<uint32_t, uint32_t>>;

class StateLog final : public Varda::VardaStateEventHandler
{
public:
    void onStateChange(Varda::StateObject&, uint32_t user, uint32_t oldState, uint32_t newState,
                       uint32_t reason) override
    {
        changes.push_back({newState, reason});
        lines.push_back(std::to_string(user) + ":" + std::to_string(oldState) + "->" + std::to_string(newState) + " " +
                        std::to_string(reason));
    }
    Changes changes;             // (new state, reason)
    std::vector<std::string> lines; // "user:old->new reason"
};

} // namespace VardaTest
