// Fuzz target of the level results screen: a record of any bytes and length, a local player
// index and an objective map of any states and flags go through SetResults, and the movie asks
// for the page. Records of another size are refused; nothing reads outside the record,
// indexes the per-player arrays out of range, crashes or misuses the kit.
#include "fuzz/FlashScreenBench.h"
#include "ui/flash/screens/LevelResultsUI.h"

namespace {

std::vector<cLevelResultsUI::cObjective> gObjectives;
std::vector<cLevelResultsUI::cObjective> FuzzObjectives() { return gObjectives; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    cFuzzBytes bytes(data, size);
    const uint8_t sizeChoice = bytes.Byte();
    const uint8_t localIndex = bytes.Byte();
    gObjectives.clear();
    for (uint8_t n = bytes.Byte() % 8; n > 0; --n)
    {
        cLevelResultsUI::cObjective objective;
        objective.mId = bytes.Byte();
        const uint8_t flags = bytes.Byte();
        objective.mDefined = (flags & 1) != 0;
        objective.mHidden = (flags & 2) != 0;
        objective.mShared = (flags & 4) != 0;
        objective.mName = bytes.Text(16);
        for (int32_t& state : objective.mStates)
            state = int8_t(bytes.Byte());
        gObjectives.push_back(objective);
    }
    // Mostly the exact size, sometimes one off either way.
    const size_t recordSize = kLevelResultsRecordBytes + (sizeChoice % 8 == 0 ? 1 : 0) - (sizeChoice % 8 == 1 ? 1 : 0);
    const std::vector<uint8_t> record = bytes.Block(recordSize);

    cFlashScreenBench bench;
    FlashKit::cMovieFixture movie;
    movie.mFile = cLevelResultsUI::kMovieFile;
    for (const char* clip : {"victoryLossHdr", "threatLvl", "timeCompleted", "dnaCollected"})
        movie.mClips.push_back({clip});
    bench.mKit.RegisterMovie(movie);
    bench.mFakes.mClient.mLocalIndex = localIndex;
    cLevelResultsUI::SetObjectiveSource(&FuzzObjectives);
    cLevelResultsUI* screen = cLevelResultsUI::Create();
    const bool taken = cLevelResultsUI::SetResults(screen, record.data(), record.size());
    if (taken != (record.size() == kLevelResultsRecordBytes))
        std::abort();
    screen->SetVisible(true);
    bench.mKit.CallFromMovie("RequestLevelResults", {});
    bench.mKit.CallFromMovie("OnContinueClicked", {});
    cLevelResultsUI::UpdateContinue(screen);
    cLevelResultsUI::Destroy(screen);
    cLevelResultsUI::SetObjectiveSource(nullptr);
    bench.Check();
    return 0;
}
