// The server against real clients: the project's HTTP client, curl (taking paths as they
// are) and python3's urllib.
#include "AxlNetwork/AxlInternet/HTTPClient.h"
#include "AxlNetwork/AxlInternet/HTTPJob.h"
#include "AxlNetwork/AxlInternet/HTTPRequest.h"
#include "AxlNetwork/AxlInternet/HTTPResponse.h"
#include "AxlNetwork/HTTPServer/tests/LiveServer.h"
#include "AxlNetwork/tests/support/AxlMemorySocket.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

extern char** environ;

using HTTPServerTest::LiveServer;

namespace {

struct Outcome
{
    int exitCode = -1;
    std::string output;
};

// Runs a program (found on PATH) with an argument vector and collects its standard output.
Outcome RunProgram(const std::vector<std::string>& argv)
{
    Outcome outcome;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return outcome;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned == 0)
    {
        char buffer[4096];
        ssize_t n;
        while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
            outcome.output.append(buffer, size_t(n));
        int status = 0;
        waitpid(pid, &status, 0);
        outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    close(pipeEnds[0]);
    return outcome;
}

bool HasProgram(const char* name)
{
    return RunProgram({"sh", "-c", std::string("command -v ") + name}).exitCode == 0;
}

// curl's answer: the status code and the body.
std::pair<std::string, std::string> Curl(uint16_t port, const std::string& path)
{
    const Outcome outcome = RunProgram({"curl", "--path-as-is", "-s", "--max-time", "20", "-o", "-", "-w", "\n%{http_code}",
                                 "http://127.0.0.1:" + std::to_string(port) + path});
    const size_t last = outcome.output.rfind('\n');
    if (last == std::string::npos)
        return {outcome.output, ""};
    return {outcome.output.substr(last + 1), outcome.output.substr(0, last)};
}

void MakeTree(LiveServer& live)
{
    live.Write("a.txt", "first");
    live.Write("dir/inner.txt", "inner");
    live.dir.WriteFile("docs-private/secret.txt", "secret");
    std::filesystem::create_directory_symlink(live.dir.Path() + "/docs-private", live.root + "/link");
}

struct Done
{
    std::mutex guard;
    std::condition_variable changed;
    bool done = false;
    int32_t result = -1;
    int32_t status = 0;

    static void Listener(void* context, HTTPClient*, uint32_t event, HTTPJob* job, HTTPProgress*)
    {
        if (event != kHTTPEventRequestDone)
            return;
        auto& self = *static_cast<Done*>(context);
        std::lock_guard<std::mutex> lock(self.guard);
        self.result = job->mResult;
        self.status = job->mResponse->GetStatus();
        self.done = true;
        self.changed.notify_all();
    }
};

// One GET through the project's client: result, status and body.
std::tuple<int32_t, int32_t, std::string> ClientGet(const std::string& url)
{
    Done done;
    auto* client = new HTTPClient();
    client->AddRef();
    client->SetListener(&Done::Listener, &done);
    client->Init();
    AxlTest::cStringStream body; // lives on the stack
    HTTPRequest* request = nullptr;
    CreateHTTPRequest(url.c_str(), &body, &request);
    client->Submit(request, nullptr, false, 0);
    request->Release();
    {
        std::unique_lock<std::mutex> lock(done.guard);
        // A guard against a hang, not a measured time.
        done.changed.wait_for(lock, std::chrono::seconds(60), [&] { return done.done; });
    }
    client->WaitForWorker(0);
    client->Shutdown();
    client->Release();
    return {done.result, done.status, body.mData};
}

} // namespace

TEST(RealClientsTest, TheProjectsHTTPClient)
{
    LiveServer live;
    MakeTree(live);
    ASSERT_TRUE(live.Start());
    const std::string base = "http://127.0.0.1:" + std::to_string(live.port);
    const auto [result, status, body] = ClientGet(base + "/a.txt");
    EXPECT_EQ(result, kHTTPResultOK);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, "first");
    const auto [missingResult, missingStatus, missingBody] = ClientGet(base + "/link/secret.txt");
    EXPECT_EQ(missingStatus, 404);
    EXPECT_EQ(missingBody.find("secret"), std::string::npos);
}

TEST(RealClientsTest, Curl)
{
    if (!HasProgram("curl"))
        GTEST_SKIP() << "curl is not installed";
    LiveServer live;
    MakeTree(live);
    ASSERT_TRUE(live.Start());
    EXPECT_EQ(Curl(live.port, "/a.txt"), std::make_pair(std::string("200"), std::string("first")));
    EXPECT_EQ(Curl(live.port, "/dir/inner.txt").first, "200");
    EXPECT_EQ(Curl(live.port, "/HEAD-less/").first, "404");
    for (const char* path : {"/%2e%2e/docs-private/secret.txt", "/..%2fdocs-private/secret.txt",
                             "/../docs-private/secret.txt", "/dir/../../docs-private/secret.txt", "/link/secret.txt",
                             "/link/"})
    {
        const auto [code, body] = Curl(live.port, path);
        EXPECT_EQ(code, "404") << path;
        EXPECT_EQ(body.find("secret"), std::string::npos) << path;
    }
    const Outcome head = RunProgram({"curl", "-s", "-I", "--max-time", "20",
                              "http://127.0.0.1:" + std::to_string(live.port) + "/a.txt"});
    EXPECT_NE(head.output.find("Content-length: 5"), std::string::npos) << head.output;
}

TEST(RealClientsTest, PythonUrllib)
{
    if (!HasProgram("python3"))
        GTEST_SKIP() << "python3 is not installed";
    LiveServer live;
    MakeTree(live);
    ASSERT_TRUE(live.Start());
    const char* script = "import sys, urllib.request, urllib.error\n"
                         "try:\n"
                         "    r = urllib.request.urlopen(sys.argv[1], timeout=20)\n"
                         "    sys.stdout.write(str(r.status) + ' ' + r.headers.get('Content-type', '') + '\\n')\n"
                         "    sys.stdout.write(r.read().decode())\n"
                         "except urllib.error.HTTPError as e:\n"
                         "    sys.stdout.write(str(e.code) + '\\n')\n";
    const std::string base = "http://127.0.0.1:" + std::to_string(live.port);
    EXPECT_EQ(RunProgram({"python3", "-c", script, base + "/a.txt"}).output, "200 text/plain\nfirst");
    const Outcome listing = RunProgram({"python3", "-c", script, base + "/dir/"});
    EXPECT_EQ(listing.output.rfind("200 text/html; charset=utf-8\n", 0), 0u) << listing.output;
    EXPECT_NE(listing.output.find("<a href=\"inner.txt\">inner.txt</a>"), std::string::npos);
    EXPECT_EQ(RunProgram({"python3", "-c", script, base + "/link/secret.txt"}).output, "404\n");
}
