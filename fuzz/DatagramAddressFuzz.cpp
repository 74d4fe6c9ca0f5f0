// Fuzz target: an arbitrary text read as the "host:port" address of the sound system's
// datagrams. An address taken has a host before its first colon and a port of 1 to 65535
// whose decimal digits are all that follows it.
#include "audio/game/sound/SoundSystem.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    std::string host;
    uint16_t port = 0;
    if (!Sound::cSystem::ParseDatagramAddress(text.c_str(), host, port))
        return 0;
    const size_t colon = text.find(':');
    if (host.empty() || colon != host.size() || port == 0 || std::to_string(port).size() > text.size() - colon - 1 ||
        std::stoul(text.substr(colon + 1)) != port)
        std::abort();
    return 0;
}
