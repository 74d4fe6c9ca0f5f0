// The frames of the sample replay in the real client, headless at 640 x 480, drawn through the
// Direct3D 9 layer on Vulkan (lavapipe where there is no GPU), beside the same replay on the
// recording device, which draws nothing: the difference is what drawing the frame costs. The
// client runs with -targetFrameMs:0, so no pacing sleep hides the device's work on a frame
// (recorded while the device draws the one before): the replay's own seconds over the frames
// it played are what a frame costs in all. Each iteration is one run of the client (about
// 15 s), five of them; the manual time is that wall time of one frame, and the counter "work ms" is the
// replay state's own "ms of work a frame" (the main thread's part).

#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct cReplayRun
{
    bool mOk = false;
    std::string mWhy;
    double mMsPerFrame = 0.0;
    double mFrames = 0.0;
    double mSeconds = 0.0;
};

cReplayRun RunReplay(const std::vector<std::string>& extra)
{
    cReplayRun run;
    const fs::path work = Zo::Test::ProcessScratchDirectory() / "qm_replay_bench";
    fs::remove_all(work);
    fs::create_directories(work / "run");
    const std::string data = QM_CLIENT_DATA;
    std::vector<std::string> arguments{QM_CLIENT_PROGRAM,
                                       "-headless",
                                       "-nolauncher",
                                       "-r:640x480",
                                       "-dataDir:" + data,
                                       "-userDataDir:" + (work / "user").string(),
                                       "-replay:" + data + "/Replays/Sample.replay",
                                       "-quitAtReplayEnd",
                                       "-targetFrameMs:0"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The client's own environment, with its runtime and data folders in the work folder.
    std::vector<std::string> variables{"XDG_RUNTIME_DIR=" + (work / "run").string(),
                                       "XDG_DATA_HOME=" + (work / "share").string()};
    for (char** at = environ; *at; ++at)
        if (std::strncmp(*at, "XDG_RUNTIME_DIR=", 16) != 0 && std::strncmp(*at, "XDG_DATA_HOME=", 14) != 0)
            variables.push_back(*at);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    const std::string log = (work / "log").string();
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = -1;
    const int error = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        run.mWhy = std::string("the client could not be started: ") + std::strerror(error);
        fs::remove_all(work);
        return run;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    std::ifstream in(log);
    const std::regex line(R"(replay state: (\d+) frames while it played, ([0-9.]+) ms of work a frame)");
    const std::regex end(R"(replay state: .* played to its end, ([0-9.]+) of [0-9.]+ s)");
    const std::regex paced("target frame time: 0 ms from -targetFrameMs");
    bool unpaced = false;
    for (std::string text; std::getline(in, text);) {
        std::smatch found;
        if (std::regex_search(text, paced))
            unpaced = true;
        if (std::regex_search(text, found, end))
            run.mSeconds = std::stod(found[1]);
        if (std::regex_search(text, found, line)) {
            run.mFrames = std::stod(found[1]);
            run.mMsPerFrame = std::stod(found[2]);
            run.mOk = true;
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        run.mOk = false;
        run.mWhy = "the client ended with status " + std::to_string(status);
    } else if (!run.mOk) {
        run.mWhy = "the client's log has no line of the replay's frames";
    } else if (!unpaced || run.mSeconds <= 0.0 || run.mFrames <= 0.0) {
        run.mOk = false;
        run.mWhy = unpaced ? "the client's log has no line of the replay's end" : "the client kept its pacing sleep";
    }
    fs::remove_all(work);
    return run;
}

void BM_SampleReplayFrame(benchmark::State& state, bool record)
{
    for (auto _ : state) {
        const cReplayRun run = RunReplay(record ? std::vector<std::string>{"-renderer:record"} : std::vector<std::string>{});
        if (!run.mOk) {
            state.SkipWithError(run.mWhy.c_str());
            break;
        }
        const double wallMs = run.mSeconds * 1000.0 / run.mFrames;
        state.SetIterationTime(wallMs / 1000.0);
        state.counters["frames"] = run.mFrames;
        state.counters["replay s"] = run.mSeconds;
        state.counters["fps"] = 1000.0 / wallMs;
        state.counters["work ms"] = run.mMsPerFrame;
    }
}

} // namespace

// One run of the client an iteration and five repetitions, so the median is a run's own.
BENCHMARK_CAPTURE(BM_SampleReplayFrame, vulkan, false)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SampleReplayFrame, record, true)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
