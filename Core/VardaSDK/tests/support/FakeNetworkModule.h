#pragma once
// FakeNetworkModule: a scripted network-connection module. The status is whatever the test
// sets; connect and disconnect are logged with their option text, and connect can bring the
// status online at once.

#include "Core/VardaSDK/include/VardaSDK/INetworkModule.h"

#include <string>
#include <vector>

namespace VardaTest {

constexpr uint32_t FourCC(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
           uint8_t(text[3]);
}

class FakeNetworkModule final : public Varda::INetworkModule
{
public:
    FakeNetworkModule() : mPrevious(Varda::SetNetworkModule(this)) {}
    ~FakeNetworkModule() override { Varda::SetNetworkModule(mPrevious); }

    int32_t version() override { return versionValue; }
    bool isOpen() override { return open; }
    void setSocketControl(int32_t value) override { calls.push_back("scbs " + std::to_string(value)); }
    uint32_t status() override { return statusValue; }
    void connect(const char* options) override
    {
        calls.push_back(std::string("connect ") + options);
        if (onlineOnConnect)
            statusValue = FourCC("+onl");
    }
    void disconnect() override { calls.push_back("disconnect"); }
    void pump() override {}
    const char* machineId() override { return "$001a2b3c4d5e"; }
    uint32_t localAddress() override { return address; }
    int32_t upnpPort() override { return upnp; }

    int32_t versionValue = -1;
    bool open = true;
    bool onlineOnConnect = false;
    uint32_t statusValue = FourCC("~con");
    std::vector<std::string> calls;
    uint32_t address = 0xC0A80105; // 192.168.1.5
    int32_t upnp = -1;

private:
    Varda::INetworkModule* mPrevious;
};

} // namespace VardaTest
