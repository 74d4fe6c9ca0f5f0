// Script calls of the main web view's page: any of the bridge's names (and others) with
// argument lists of every web value kind (numbers, strings, booleans, undefined and arrays)
// reach the bridge from a trusted or an untrusted page address. Nothing may crash; an
// untrusted page gets no answer.
#include "app/kernel/assets/WebAddressRegistry.h"
#include "ui/flash/manager/MainWebViewBridge.h"
#include "web/api/WebAddresses.h"
#include "web/ui/WebWindowPage.h"
#include "web/webkit/MainWebView.h"
#include "web/webkit/WebJSValueNode.h"
#include "compat/webengine/WebEngine.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/system/ShellOpen.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// These follow the bridge's own names in the range that the first input byte picks from, so adding
// or removing an entry changes which name a given byte selects.
const char* const kOtherNames[] = {"kickFromGroup", "OPENBROWSER", "unknownName", ""};

// Reports every page call as sent and ignores its arguments.
bool NoPageCall(void*, const std::string&, const std::string&, const std::string&) { return true; }

// One web value from the bytes at at (arrays nest to depth).
ZoWebKit::WebJSValue Value(const uint8_t* data, size_t size, size_t& at, int depth, std::vector<WebJSValueNode>* array)
{
    ZoWebKit::WebJSValue value;
    if (at >= size)
        return value;
    // One byte picks the kind. Kind 4, and any kind whose payload doesn't fit, leaves the value as
    // constructed; the kind byte is still spent, so the caller's loop always advances.
    const uint8_t kind = data[at++] % 5;
    if (kind == 0 && at + sizeof(double) <= size)
    {
        value.type = ZoWebKit::WebJSType::kNumber;
        std::memcpy(&value.number, data + at, sizeof(double));
        at += sizeof(double);
    }
    else if (kind == 1 && at < size)
    {
        const size_t wanted = data[at++];
        // Each character takes two bytes, so the length is cut to half of what is left: 10 wanted
        // with 7 bytes remaining gives 3 characters and leaves one byte over.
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
    else if (kind == 3 && array && depth > 0 && at < size)
    {
        // Zero to three elements go into array, while the returned value itself stays as
        // constructed. Elements are read with a null array, so a kind 3 among them adds no further
        // level. If the input ends early, the remaining elements are default values.
        for (uint8_t n = data[at++] % 4; n > 0; --n)
        {
            array->emplace_back();
            EngineValueToNode(Value(data, size, at, depth - 1, nullptr), array->back());
        }
    }
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Zo::Messaging::MessageServer server;
    // Runs once per process; the server is static because the pointer registered here is used by
    // later inputs too.
    static bool ready = [] {
        Zo::Messaging::SetMessageServer(&server);
        SetPageCallSender(&NoPageCall);
        SetWebHost(kWebApiHost, "webapi.test");
        Zo::IO::SetShellLauncher([](const std::vector<std::string>&) { return true; });
        return true;
    }();
    (void)ready;
    // Byte 0 picks the name and byte 1 the page address; arguments start at byte 2, so two bytes
    // make a call without arguments.
    if (size < 2 || size > 4096)
        return 0;
    constexpr size_t kBridgeNames = std::size(cMainWebViewBridge::kFrontEndNames);
    const size_t pick = data[0] % (kBridgeNames + std::size(kOtherNames));
    const std::string name = pick < kBridgeNames ? cMainWebViewBridge::kFrontEndNames[pick] : kOtherNames[pick - kBridgeNames];
    std::vector<WebJSValueNode> arguments;
    size_t at = 2;
    while (at < size && arguments.size() < 12)
    {
        std::vector<WebJSValueNode> elements;
        const ZoWebKit::WebJSValue value = Value(data, size, at, 2, &elements);
        arguments.emplace_back();
        EngineValueToNode(value, arguments.back());
        // An array of zero elements isn't marked as one and reaches the bridge as a plain default
        // value.
        if (!elements.empty())
        {
            arguments.back().array = true;
            arguments.back().children = std::move(elements);
        }
    }
    cMainWebView view;
    const bool untrusted = (data[1] & 1) != 0;
    view.SetPageAddress(untrusted ? "https://elsewhere.example/" : "https://webapi.test/mainwebview.html");
    cMainWebViewBridge bridge(view);
    WebJSValueNode result;
    bridge.Call(name, arguments, result);
    // No answer means that result is still of type 0 and has no children.
    if (untrusted && (result.value.GetType() != 0 || !result.children.empty()))
        std::abort();
    return 0;
}
