/*
 * Waits on its own thread for a hang-up on a borrowed descriptor or a wake-up through an eventfd.
 * Start makes the eventfd before the thread that polls it; Stop signals, joins and only then
 * closes it, so it outlives the poll. A thread that ended by itself still counts as watching until
 * Stop joins it.
 */
#include "compat/win32/DisplayWatch.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace Win32Layer {

bool cDisplayWatch::Start(int connection, Lost lost, void* context)
{
    if (mThread.joinable() || connection < 0 || lost == nullptr)
        return false;
    mWake = eventfd(0, EFD_CLOEXEC);
    if (mWake < 0)
        return false;
    try {
        mThread = std::thread(&cDisplayWatch::Run, this, connection, lost, context);
    } catch (const std::system_error&) {
        close(mWake);
        mWake = -1;
        return false;
    }
    return true;
}

void cDisplayWatch::Stop()
{
    if (!mThread.joinable())
        return;
    const uint64_t one = 1;
    // The eventfd stays readable until it is closed, so a wake-up written before the thread
    // reaches poll is not lost.
    while (write(mWake, &one, sizeof(one)) < 0 && errno == EINTR) {
    }
    mThread.join();
    close(mWake);
    mWake = -1;
}

void cDisplayWatch::Run(int connection, Lost lost, void* context)
{
    // Only the hang-up is asked for: the connection's own traffic is left to its reader.
    pollfd watched[2] = {{connection, POLLRDHUP, 0}, {mWake, POLLIN, 0}};
    for (;;) {
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Looked at first: when Stop and a hang-up land in the same poll, the handler is not
        // called.
        if (watched[1].revents != 0)
            return;
        if (watched[0].revents & (POLLRDHUP | POLLHUP | POLLERR)) {
            lost(context);
            return;
        }
        if (watched[0].revents & POLLNVAL)
            return;
    }
}

bool FindDisplayConnection(SDL_Window* window, int& connection, std::string& name)
{
    SDL_SysWMinfo info;
    // SDL reads the version to learn which struct layout the caller was built with, so it is
    // filled in before the query.
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
        info.info.x11.display == nullptr)
        return false;
    connection = ConnectionNumber(info.info.x11.display);
    const char* shown = DisplayString(info.info.x11.display);
    name = shown != nullptr ? shown : "";
    return connection >= 0;
}

} // namespace Win32Layer
