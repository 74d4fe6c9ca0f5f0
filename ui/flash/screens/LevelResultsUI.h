#pragma once
// cLevelResultsUI: the end-of-level summary, movie "HarloLevelResults" from
// "PlanetResults.swf" at depth 62: header, threat level, completion time, the DNA the local
// player collected, up to three objectives with their state and, for each player, the level's
// and the planet run's statistics. The level state hands over the 260-byte results record
// with SetResults (any other size is refused), which keeps a copy and sends the results
// telemetry; the movie asks for the page with "RequestLevelResults" and ends it with
// "OnContinueClicked", acted on in the next frame's UpdateContinue.
//
// The local player's index picks the per-player values; outside 0-3 they read as 0 and the
// per-player telemetry is skipped. Main thread only.

#include "compat/flashkit/FlashValue.h"
#include "ui/flash/IFlashScreen.h"
#include "ui/flash/screens/LevelResultsRecord.h"

#include <cstdint>
#include <string>
#include <vector>

class cFlashUI;

class cLevelResultsUI final : public IFlashScreen
{
public:
    static constexpr const char* kAllocationTag = "OV_UI/cLevelResultsUI";
    static constexpr const char* kMovieName = "HarloLevelResults";
    static constexpr const char* kMovieFile = "PlanetResults.swf";
    static constexpr double kDepth = 62.0;
    static constexpr uint32_t kTextTable = 0x4D666259;
    static constexpr uint32_t kHeaderText = 0x08D9BC4D;
    static constexpr uint32_t kThreatText = 0x09BB55CC;
    static constexpr uint32_t kTimeText = 0x08D9BC7B;
    static constexpr uint32_t kDnaText = 0x08D9BC7F;
    static constexpr const char* kPortraitKey = "0x011c0c59!0x1b712ab3.png";
    static constexpr uint32_t kShownObjectives = 3;

    // One objective as the screen reads it: whether it has a definition, whether it is hidden,
    // whether one state counts for all players, its name, its description filled for player
    // index 0, and the four states.
    struct cObjective
    {
        uint32_t mId = 0;
        bool mDefined = false;
        bool mHidden = false;
        bool mShared = false;
        std::string mName;
        std::u16string mText;
        int32_t mStates[4] = {};
    };

    static cLevelResultsUI* Create();
    static void Destroy(cLevelResultsUI* screen);
    // Null-safe forms for the game UI manager and the level state.
    static bool SetResults(cLevelResultsUI* screen, const uint8_t* record, size_t size);
    static void UpdateContinue(cLevelResultsUI* screen);

    explicit cLevelResultsUI(cFlashUI& ui) : mUI(ui) {}
    ~cLevelResultsUI();
    cLevelResultsUI(const cLevelResultsUI&) = delete;
    cLevelResultsUI& operator=(const cLevelResultsUI&) = delete;

    bool IsVisible() override { return mRequested; }
    void SetVisible(bool show) override;
    const char* GetMovieName() override { return kMovieName; }
    bool IsLoaded() const { return mLoaded; }
    // The movie has asked for its page and been given it since it was last shown.
    bool IsFilled() const { return mFilled; }
    const uint64_t* GetPlayerIds() const { return mPlayerIds; }

    // The objectives of the game in id order (a test may put its own list in place).
    using ObjectiveSource = std::vector<cObjective> (*)();
    static void SetObjectiveSource(ObjectiveSource source);
    // The name shown for a player's account id: the online platform's display name unless
    // another source is put in place (null puts the platform's back).
    using NameSource = std::string (*)(uint64_t accountId);
    static void SetNameSource(NameSource source);
    // The name the source gives (the cash-out screen names its players by it too); empty when
    // it knows none.
    static std::string PlayerName(uint64_t accountId);

private:
    static void OnLoadComplete(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnRequestResults(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnContinueClicked(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    void Load();
    void Unload();
    void FillResults();
    void SetClipText(const char* child, const std::u16string& text);

    cFlashUI& mUI;
    cLevelResults mResults;
    FlashValue mMovieClip;
    FlashValue mMovieObject;
    bool mRequested = false;
    bool mLoaded = false;
    bool mFilled = false;
    bool mContinueClicked = false;
    uint64_t mPlayerIds[kLevelResultsSlots] = {};
};
