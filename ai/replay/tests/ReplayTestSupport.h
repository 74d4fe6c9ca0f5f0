#pragma once
// What the replay tests share: memory streams over bytes, files read whole, Python scripts run
// in a scratch folder, a receiver that notes the messages it gets ("<id>:<payload>"), and a
// fixture on the rules' simulator with its own scratch folder.

#include "ai/replay/ReplayState.h"
#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/io/MemoryStream.h"
#include "gameplay/rules/tests/RulesFixture.h"
#include "src/Message.h"
#include "src/TransportMessageCallback.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ReplayTest {

namespace fs = std::filesystem;

inline Zo::IO::MemoryStream* Memory(const std::string& bytes = {})
{
    auto* stream = new Zo::IO::MemoryStream();
    stream->AddRef();
    stream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    if (!bytes.empty())
        stream->Write(bytes.data(), uint32_t(bytes.size()));
    stream->SetPosition(0);
    return stream;
}

inline std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline std::string RunPython(const std::string& script, const fs::path& folder)
{
    const fs::path file = folder / "script.py";
    std::ofstream(file) << script;
    const std::string command = "python3 '" + file.string() + "' > '" + (folder / "out.txt").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return ReadFile(folder / "out.txt");
}

class cRecordingReceiver final : public nOrvelNet::cTransportMessageCallback
{
public:
    void HandleTransportMessage(nOrvelNet::cMessage* message) override
    {
        mLog.push_back(std::to_string(message->GetMessageId()) + ":" +
                       std::string(reinterpret_cast<const char*>(message->GetStart()), message->GetLength()));
    }
    std::vector<std::string> mLog;
};

class cReplayFixture : public RulesFixture
{
protected:
    // A connected recording of the fixture's simulator into a new file at the path: its
    // header written, the state holding the file (null when the file cannot be made).
    Navigation::cReplayState* RecordTo(const fs::path& path, const uint32_t (&words)[3], uint64_t header = 0)
    {
        auto* file = new Zo::IO::FileStream(path.c_str());
        file->AddRef();
        const bool open =
            file->Open(Zo::IO::kAccessFlagWrite, Zo::IO::kDispositionCreateAlways, Zo::IO::kShareRead, 0);
        EXPECT_TRUE(open) << path;
        Navigation::cReplayState* state =
            open ? Navigation::cReplayState::Create(file, mSim, header, words, true) : nullptr;
        file->Release();
        return state;
    }

    void SetUp() override
    {
        RulesFixture::SetUp();
        mFolder = Zo::Test::ProcessScratchDirectory() /
                  (std::string("qm_replay_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(mFolder);
    }
    void TearDown() override
    {
        fs::remove_all(mFolder);
        RulesFixture::TearDown();
    }
    fs::path mFolder;
};

} // namespace ReplayTest
