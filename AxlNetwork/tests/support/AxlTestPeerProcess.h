#pragma once
// A real peer program for the client tests, started as a child process listening on
// 127.0.0.1: openssl s_server (TLS) or python3 -m http.server (HTTP/1.0). Stopped (by its
// process id) when the object goes.

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace AxlTest {

// A port that was free a moment ago on 127.0.0.1.
uint16_t FreeLoopbackPort();

class cPeerProcess
{
public:
    cPeerProcess() = default;
    cPeerProcess(const cPeerProcess&) = delete;
    cPeerProcess& operator=(const cPeerProcess&) = delete;
    ~cPeerProcess() { Stop(); }

    // Starts argv in folder with output to /dev/null and waits until port accepts
    // connections; false when the program could not start or never listened.
    bool Start(const std::vector<std::string>& argv, const std::string& folder, uint16_t port);
    void Stop();
    uint16_t Port() const { return mPort; }

    // openssl s_server -www with the certificate and key, plus extra arguments.
    bool StartSServer(const std::string& certificate, const std::string& key,
                      const std::vector<std::string>& extra = {});
    // python3 -m http.server serving folder.
    bool StartHttpServer(const std::string& folder);

private:
    pid_t mPid = -1;
    uint16_t mPort = 0;
};

} // namespace AxlTest
