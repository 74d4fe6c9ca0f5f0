// Fuzz target of what the sign-in takes from the network: the game server's reconnect message
// (first byte 0, then the payload) and the registration token that goes into a page address
// (first byte 1, then the token). The token's query must come out percent-encoded: nothing but
// letters, digits, "%XX" and the characters the encoder leaves alone, never "+", "&", "=",
// "#", "?" or a blank after the query's own name.
#include "app/shell/states/LoginState.h"
#include "app/shell/states/LoginUI.h"
#include "app/shell/states/StateMachine.h"
#include "src/Message.h"
#include "src/online/GameServerMessageIds.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

cStateMachine& Machine()
{
    static cStateMachine* machine = [] {
        auto* made = new cStateMachine;
        made->Start();
        return made;
    }();
    return *machine;
}

void CheckQuery(const std::string& token)
{
    const std::string query = cLoginUI::RegistrationQuery(token);
    const std::string prefix = "?regAuthToken=";
    if (query.compare(0, prefix.size(), prefix) != 0)
        std::abort();
    for (size_t i = prefix.size(); i < query.size(); ++i)
    {
        const char c = query[i];
        if (std::strchr("+&=#? ", c) || static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E)
            std::abort();
        if (c == '%' && (i + 2 >= query.size() || !std::isxdigit(static_cast<unsigned char>(query[i + 1])) ||
                         !std::isxdigit(static_cast<unsigned char>(query[i + 2]))))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    if (data[0] == 0)
    {
        auto* message = new nOrvelNet::cMessage(kGmsReconnectPlayer, data + 1, uint32_t(size - 1));
        message->AddRef();
        cLoginState::OnReconnectPlayer(Machine().GetState(kStateLogin), message);
        message->Release();
        const int32_t pending = Machine().GetPendingId();
        if (pending < kStateNone || pending >= kStateCount)
            std::abort();
    }
    else
    {
        CheckQuery(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    }
    return 0;
}
