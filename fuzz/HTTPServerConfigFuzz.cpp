// Fuzz target: server configuration texts. Whatever the text, reading it must not fail or
// touch memory out of bounds, and the server's settings must stay readable.
#include "AxlNetwork/HTTPServer/AppHTTPServer.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    // Host names would be looked up on the network: keep the fuzzer offline.
    for (size_t at = text.find("BindAddress"); at != std::string::npos; at = text.find("BindAddress", at))
        text[at] = 'b';
    auto* server = new AppHTTPServer();
    server->AddRef();
    if (!server->ReadConfigText(text.c_str()))
        __builtin_trap();
    std::string type;
    server->GetContentType(u"html", type, true);
    std::u16string path;
    server->GetErrorDocument(404, path);
    server->Release();
    return 0;
}
