// The video sign-in reply scan on arbitrary text: the token and the user name never pass their
// maxima and hold no white space.

#include "sharing/client/VideoUploadJobs.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string token;
    std::string user;
    const bool matched = ScanVideoSignInReply(text, token, user);
    if (token.size() > kMaxVideoAuthTokenLength || user.size() > kMaxVideoUserNameLength ||
        (!matched && (!token.empty() || !user.empty())) ||
        token.find_first_of(" \t\n\v\f\r") != std::string::npos || user.find_first_of(" \t\n\v\f\r") != std::string::npos) {
        std::abort();
    }
    return 0;
}
