#include "Core/AxlKernel/system/ExecutablePath.h"

#include <unistd.h>

#include <vector>

namespace Zo::System {

std::string ExecutablePath()
{
    // readlink does not say when it cut the name: a larger buffer is tried until the name fits.
    for (size_t size = 1024; size <= 65536; size *= 4) {
        std::vector<char> buffer(size);
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length <= 0)
            return {};
        if (size_t(length) < buffer.size())
            return std::string(buffer.data(), size_t(length));
    }
    return {};
}

std::string ExecutableFolder()
{
    std::string path = ExecutablePath();
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    path.resize(slash + 1);
    return path;
}

} // namespace Zo::System
