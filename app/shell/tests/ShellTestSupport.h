#pragma once
// Test helpers of the shell: a command line from UTF-8 arguments, a scratch folder, and a
// framework whose job manager answers are scripted and which can be told to fail one step.

#include "app/shell/AppFramework.h"

#include "Core/AxlKernel/system/CommandLine.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <filesystem>
#include <string>
#include <vector>

inline CommandLine MakeCommandLine(std::vector<std::string> arguments)
{
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    CommandLine commandLine;
    commandLine.SetArguments(int(argv.size()), argv.data());
    return commandLine;
}

class ScratchFolder
{
public:
    explicit ScratchFolder(const char* name)
    {
        mPath = Zo::Test::ProcessScratchDirectory() / ("qm_shell_" + std::string(name));
        std::filesystem::remove_all(mPath);
        std::filesystem::create_directories(mPath);
    }
    ~ScratchFolder() { std::filesystem::remove_all(mPath); }
    const std::filesystem::path& Path() const { return mPath; }
    std::string Str() const { return mPath.string(); }

private:
    std::filesystem::path mPath;
};

// Records the framework calls of a tick; jobs and busy are scripted, and a job run can move
// virtual time.
class ScriptedFramework : public cAppFramework
{
public:
    bool JobsMayUseMainThread() override { return mJobs; }
    bool IsBusy() const override { return mBusy; }
    void RunJobsFor(uint32_t ms) override;
    void Update(uint32_t ms) override
    {
        mUpdates.push_back(ms);
        cAppFramework::Update(ms);
    }

    bool mJobs = false;
    bool mBusy = false;
    std::vector<uint32_t> mJobRuns;
    std::vector<uint32_t> mUpdates;
    // Milliseconds of virtual time that each job run takes.
    uint32_t mJobRunTakes = 0;
};
