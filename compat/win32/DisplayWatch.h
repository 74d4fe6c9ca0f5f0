#pragma once
// A watch over the connection to the display server, from a thread of its own. When the server
// closes the connection (the X server ended, or dropped the program), nothing can be shown or
// read any more, and the first call that would find out can be long in coming: a software
// Vulkan driver writing a frame into the dead connection spins for many seconds before the
// window layer's next event pump meets the error. The watch sees the hang-up at once and calls
// its handler on its thread (the desktop back end's handler ends the process).

#include <string>
#include <thread>

struct SDL_Window;

namespace Win32Layer {

class cDisplayWatch
{
public:
    using Lost = void (*)(void* context);

    cDisplayWatch() = default;
    cDisplayWatch(const cDisplayWatch&) = delete;
    cDisplayWatch& operator=(const cDisplayWatch&) = delete;
    ~cDisplayWatch() { Stop(); }

    // Watches the connection's descriptor (which stays the caller's): lost is called once, on
    // the watch's thread, when the other end hangs up. False when already watching or the
    // thread or its wake-up could not be made.
    bool Start(int connection, Lost lost, void* context);
    // Ends the watch (before the connection is closed); returns once its thread has ended.
    void Stop();
    bool IsWatching() const { return mThread.joinable(); }

private:
    void Run(int connection, Lost lost, void* context);

    std::thread mThread;
    int mWake = -1; // an eventfd that ends the wait
};

// The descriptor and the name of the X display connection behind a desktop window; false when
// the window is on another video driver.
bool FindDisplayConnection(SDL_Window* window, int& connection, std::string& name);

} // namespace Win32Layer
