/*
 * Writes bytes straight to a descriptor, without buffering, and reports true even when the output
 * fails.
 */
#include "app/kernel/StdoutStream.h"

#include <cerrno>
#include <unistd.h>

bool StdoutStream::Write(const void* data, uint32_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (bytes && size > 0)
    {
        const ssize_t written = ::write(mDescriptor, bytes, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            break; // nothing sensible to report to: the output is gone
        }
        // A write may be partial: after 3 of 10 bytes, the loop continues with the other 7.
        bytes += written;
        size -= uint32_t(written);
    }
    return true;
}

StdoutStream* CreateStdoutStream() { return new StdoutStream(); }
