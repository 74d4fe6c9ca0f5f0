// Script calls of in-game web pages: any function name and any arguments a page can pass
// reach the window's page interface; nothing may crash, and only the three JSON functions
// may answer the page.
#include "app/kernel/assets/WebAddressRegistry.h"
#include "web/api/WebAddresses.h"
#include "web/ui/UIWebWindow.h"
#include "web/ui/WebWindowPage.h"
#include "web/webkit/WebJSValueNode.h"
#include "compat/webengine/WebEngine.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/system/ShellOpen.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// The first byte modulo the 20 entries picks the name, so byte 45 gives index 5,
// getLobbyMembersAsJSON. The last entry repeats inviteToGroup in capitals, to try a name whose
// case differs.
const char* const kNames[] = {
    "callOrvelNet",   "closeWindow",    "closeBRSWindow",  "closeSurveyWindow",     "editCreature",
    "getLobbyMembersAsJSON", "getFriendsAsJSON", "getBlockedPlayersAsJSON", "followPlayer", "unfollowPlayer",
    "blockPlayer",    "unblockPlayer",  "inviteToGroup",   "sendTellToPlayer",      "setGameOption",
    "setSelectedFriend", "registrationEmail", "openExternalBrowser", "kickFromGroup", "INVITETOGROUP",
};

// Answers true without looking at its arguments, so a page call handed to this sender goes no
// further.
bool NoPageCall(void*, const std::string&, const std::string&, const std::string&) { return true; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Zo::Messaging::MessageServer server;
    // Runs on the first input only. The hooks stay installed for later inputs, which is why the
    // server they point to is static too.
    static bool ready = [] {
        Zo::Messaging::SetMessageServer(&server);
        SetPageCallSender(&NoPageCall);
        SetWebHost(kWebApiHost, "webapi.test");
        // Starts no program and reports success, so openExternalBrowser cannot launch anything
        // through this hook during a run.
        Zo::IO::SetShellLauncher([](const std::vector<std::string>&) { return true; });
        return true;
    }();
    (void)ready;
    // Two bytes are needed before any argument: data[0] picks the name and data[1] the page
    // address.
    if (size < 2 || size > 4096)
        return 0;
    const std::string name = kNames[data[0] % (sizeof kNames / sizeof kNames[0])];
    // The page address: a trusted one or not, by the second byte.
    std::vector<WebJSValueNode> arguments;
    size_t at = 2;
    while (at < size && arguments.size() < 12)
    {
        // Kind 3, or a kind whose payload is missing, still adds an argument, with the value left
        // as constructed. Each round uses at least this byte, so the loop ends.
        const uint8_t kind = data[at++] % 4;
        ZoWebKit::WebJSValue value;
        if (kind == 0 && at + sizeof(double) <= size)
        {
            value.type = ZoWebKit::WebJSType::kNumber;
            // Copied bytewise because the input has no alignment here; NaN and infinities can come
            // through as well.
            std::memcpy(&value.number, data + at, sizeof(double));
            at += sizeof(double);
        }
        else if (kind == 1 && at < size)
        {
            const size_t wanted = data[at];
            ++at;
            // The length counts 16-bit characters and is cut to what remains: 200 wanted with 7
            // bytes left gives 3 characters, and the odd byte becomes the next kind.
            const size_t length = std::min<size_t>(wanted, (size - at) / 2);
            value.type = ZoWebKit::WebJSType::kString;
            for (size_t i = 0; i < length; ++i, at += 2)
                value.string.text.push_back(char16_t(data[at] | data[at + 1] << 8));
        }
        else if (kind == 2 && at < size)
        {
            value.type = ZoWebKit::WebJSType::kBool;
            value.boolean = data[at++] & 1;
        }
        arguments.emplace_back();
        EngineValueToNode(value, arguments.back());
    }
    auto* window = new cUIWebWindow();
    // An even second byte gives a page on the host registered above as kWebApiHost, an odd one a
    // page on another host.
    window->SetPageAddress((data[1] & 1) ? u"https://elsewhere.example/" : u"https://webapi.test/page.php");
    WebJSValueNode result;
    window->Call(name, arguments, result);
    const bool json = strcasecmp(name.c_str(), "getLobbyMembersAsJSON") == 0 ||
                      strcasecmp(name.c_str(), "getFriendsAsJSON") == 0 ||
                      strcasecmp(name.c_str(), "getBlockedPlayersAsJSON") == 0;
    // The result must keep type 0 unless one of the JSON functions was called.
    if (!json && result.value.GetType() != 0)
        std::abort();
    window->Release();
    return 0;
}
