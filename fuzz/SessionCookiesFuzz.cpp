// The Set-Cookie parser and the jar on arbitrary texts: each line is a Set-Cookie text from one
// fixed address; the jar never holds more than its limit and its header is built without fault.

#include "sharing/client/CookieManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CookieManager jar(4, 256);
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos) {
            end = input.size();
        }
        SessionCookie cookie;
        const std::string line = input.substr(start, end - start);
        if (jar.Parse(line, cookie) && (cookie.mName.empty() || cookie.mName[0] == '$')) {
            std::abort();
        }
        jar.AddCookie(line, "https://svc.example.com/a/b");
        start = end + 1;
    }
    if (jar.GetCount() > 4) {
        std::abort();
    }
    (void)jar.MakeCookieHeader("https://www.example.com/a/b/c");
    return 0;
}
