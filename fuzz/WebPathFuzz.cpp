// Web path mapping on arbitrary text: whatever maps must lie inside its App folder.

#include "app/kernel/AppDirectories.h"
#include "web/webkit/WebKitHost.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // All three folders share the /qm/ prefix, so the single prefix test below covers whichever
    // one a path maps into.
    static const bool ready = [] {
        SetAppDirectory(kAppDirUserData, u"/qm/user/");
        SetAppDirectory(kAppDirUserAppData, u"/qm/appdata/");
        SetAppDirectory(kAppDirData, u"/qm/data/");
        return true;
    }();
    (void)ready;
    // The copy supplies the ending zero that c_str() needs; a zero byte inside the input ends the
    // mapped path early.
    const std::string path(reinterpret_cast<const char*>(data), size);
    char buffer[260];
    if (!MapWebPath(buffer, sizeof buffer, path.c_str()))
        return 0;
    const std::string mapped(buffer);
    // A closing ".." has no slash after it, so "/qm/user/.." passes the "/../" search and needs
    // the separate test of the last three characters.
    if (mapped.rfind("/qm/", 0) != 0 || mapped.find("/../") != std::string::npos ||
        (mapped.size() >= 3 && mapped.compare(mapped.size() - 3, 3, "/..") == 0) ||
        mapped.find('\\') != std::string::npos)
        std::abort();
    return 0;
}
