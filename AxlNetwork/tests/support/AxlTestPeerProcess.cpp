/*
 * Runs a real program as a child process and reports success only once the program's loopback port
 * takes a TCP connection. The two server starters pick a port, put it in the argument list and
 * hand both to Start, which spawns the child and polls it. Start and Stop share the child's
 * process id: above zero there is a child still to be ended and reaped, and -1 means there is
 * none.
 */
#include "AxlNetwork/tests/support/AxlTestPeerProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace AxlTest {

namespace {

// The kernel completes the handshake for a listening socket even before the program calls accept,
// so a successful connect proves it listens. The peer sees a connection that closes without
// sending anything.
bool Accepts(uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    close(fd);
    return ok;
}

} // namespace

// The zeroed address leaves the port at 0, which makes the kernel choose one on bind; getsockname
// then reads it back. The result is 0 when either call fails.
uint16_t FreeLoopbackPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(a);
    uint16_t port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

bool cPeerProcess::Start(const std::vector<std::string>& argv, const std::string& folder, uint16_t port)
{
    // A second Start on the same object ends the earlier child first, so its process id is not
    // overwritten while it still runs.
    Stop();
    // args points into the strings of copy, so copy must stay alive and unchanged until the spawn
    // call returns.
    std::vector<std::string> copy = argv;
    std::vector<char*> args;
    for (auto& a : copy)
        args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    mPid = pid;
    mPort = port;
    // Readiness poll: up to 20 s for the program to listen (not a measured time).
    for (int i = 0; i < 400; ++i)
    {
        if (Accepts(port))
            return true;
        int status = 0;
        // With WNOHANG the call returns 0 while the child runs and its id once it has exited. The
        // child is reaped by then, so mPid is cleared to keep Stop from signalling an id the
        // system may have given to another process.
        if (waitpid(mPid, &status, WNOHANG) == mPid)
        {
            mPid = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Stop();
    return false;
}

void cPeerProcess::Stop()
{
    if (mPid <= 0)
        return;
    kill(mPid, SIGTERM);
    int status = 0;
    // Blocks until the child has ended, and reaps it so that no zombie remains.
    waitpid(mPid, &status, 0);
    mPid = -1;
}

bool cPeerProcess::StartSServer(const std::string& certificate, const std::string& key,
                                const std::vector<std::string>& extra)
{
    const uint16_t port = FreeLoopbackPort();
    std::vector<std::string> argv = {"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port),
                                     "-cert", certificate, "-key", key, "-www", "-quiet"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    // The empty folder leaves the child in the test's own working directory, so relative
    // certificate and key paths resolve from there.
    return Start(argv, "", port);
}

bool cPeerProcess::StartHttpServer(const std::string& folder)
{
    const uint16_t port = FreeLoopbackPort();
    return Start({"python3", "-m", "http.server", std::to_string(port), "--bind", "127.0.0.1"}, folder, port);
}

} // namespace AxlTest
