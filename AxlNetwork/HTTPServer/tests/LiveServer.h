#pragma once
// A running AppHTTPServer on a free loopback port over a scratch document root, and a raw
// client socket for exact requests and answers.

#include "AxlNetwork/HTTPServer/AppHTTPServer.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace HTTPServerTest {

struct LiveServer
{
    explicit LiveServer(const char* config = nullptr)
    {
        root = dir.Path() + "/docs";
        std::filesystem::create_directories(root);
        server = new AppHTTPServer();
        server->AddRef();
        if (config)
            server->ReadConfigText(config);
        server->SetServerRoot(dir.Wide("").c_str());
        server->SetDocumentRoot(dir.Wide("docs").c_str());
        server->SetPort(0);
    }
    ~LiveServer()
    {
        server->Stop();
        server->Shutdown();
        server->Release();
    }
    bool Start()
    {
        if (!server->Init() || !server->Start())
            return false;
        uint32_t address = 0;
        server->GetAddress(address, port);
        port = ntohs(port);
        return port != 0;
    }
    void Write(const std::string& relative, const std::string& content)
    {
        const std::filesystem::path path = root + "/" + relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

    Zo::Test::ScratchDirectory dir;
    std::string root;
    AppHTTPServer* server = nullptr;
    uint16_t port = 0;
};

// A blocking client connection; reads give up after a guard time so a fault cannot hang
// the test run.
struct Client
{
    explicit Client(uint16_t port)
    {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        timeval guard{20, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Client()
    {
        if (fd >= 0)
            close(fd);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool Send(const std::string& text) { return send(fd, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size()); }
    void EndSending() { shutdown(fd, SHUT_WR); }
    // Everything until the server closes the connection.
    std::string ReadAll()
    {
        std::string all;
        char buffer[4096];
        ssize_t n;
        while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0)
            all.append(buffer, size_t(n));
        return all;
    }
    // One answer framed by its Content-length line (the connection stays open).
    std::string ReadResponse()
    {
        std::string all;
        char buffer[4096];
        for (;;)
        {
            const size_t headEnd = all.find("\r\n\r\n");
            if (headEnd != std::string::npos)
            {
                size_t length = 0;
                const size_t at = all.find("Content-length: ");
                if (at != std::string::npos && at < headEnd)
                    length = std::stoul(all.substr(at + 16));
                if (all.size() >= headEnd + 4 + length)
                    return all;
            }
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return all;
            all.append(buffer, size_t(n));
        }
    }
    // One whole exchange: the request, the end of sending, the answer until close.
    std::string Exchange(const std::string& request)
    {
        Send(request);
        EndSending();
        return ReadAll();
    }

    int fd = -1;
    bool connected = false;
};

inline std::string Head(const std::string& response)
{
    return response.substr(0, response.find("\r\n\r\n") + 4);
}

inline std::string Body(const std::string& response)
{
    const size_t at = response.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : response.substr(at + 4);
}

inline std::string StatusLine(const std::string& response)
{
    return response.substr(0, response.find("\r\n"));
}

} // namespace HTTPServerTest
