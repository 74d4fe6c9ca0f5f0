#pragma once
// cPlanetScreen: the Flash screen "Planet_Room.swf" (loaded as "PlanetScreen" at depth 61)
// floating in the spaceship's planet room between the levels of a chain. It presents the next
// planet and level and lets the player cash out or accept the next mission with a squad; the
// choice goes to the game server as a chain player message (family 40):
//
//   cash out   2 bytes  02, local player index
//   continue   7 bytes  01, local player index, 01, squad id (uint32, little-endian)
//
// The records it is created with come from the game server and are read byte by byte,
// little-endian, at the offsets below; a record shorter than its size makes no screen.
//
//   level record (78 bytes): 0 next level asset id, 4 planet (1-based), 8 level on the planet
//   (1-4), 12 difficulty tier, 16 vote seconds (float), 20 chain position (byte; 0 on the
//   chain's first planet, else the levels won), 21 six creature noun ids (unaligned), 77
//   cash-out-only flag (byte).
//   chain record (260 bytes): 156 the asset id of the level after the next one.
//
// The chain voting state creates it once the scene has arrived in the planet room, updates it
// every frame, resets its timer and destroys it when the vote ends.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct cPlanetLevelInfo
{
    static constexpr size_t kSize = 78;
    uint32_t mLevelId = 0;
    uint32_t mPlanet = 0;
    uint32_t mLevel = 0;
    uint32_t mTier = 0;
    float mVoteSeconds = 0.0f;
    uint8_t mChainPosition = 0;
    uint32_t mCreatureNouns[6] = {};
    uint8_t mCashOutOnly = 0;

    // False (nothing read) when fewer than kSize bytes are given.
    bool Read(const uint8_t* bytes, size_t size);
    // tier * 40 + planet * 4 + level - 4: ten planets of four levels per tier (32-bit wrap).
    int32_t LevelIndex() const;
};

struct cPlanetChainInfo
{
    static constexpr size_t kSize = 260;
    static constexpr size_t kNextLevelOffset = 156;
    uint32_t mNextLevelId = 0;

    bool Read(const uint8_t* bytes, size_t size);
};

class cPlanetScreen
{
public:
    static constexpr const char* kMovieFile = "Planet_Room.swf";
    static constexpr const char* kMovieName = "PlanetScreen";
    static constexpr const char* kCashOutCallback = "PlanetScreen.OnCashOut";
    static constexpr const char* kAcceptCallback = "PlanetScreen.AcceptMission";
    static constexpr int32_t kMovieDepth = 61;
    static constexpr uint32_t kChainPlayerFamily = 40;
    static constexpr uint8_t kSubContinue = 1;
    static constexpr uint8_t kSubCashOut = 2;

    // Null when a record is short.
    static cPlanetScreen* Create(const uint8_t* levelRecord, size_t levelSize, const uint8_t* chainRecord,
                                 size_t chainSize);
    // Null is ignored.
    static void Update(cPlanetScreen* screen);
    static void Destroy(cPlanetScreen* screen);
    // Stores the vote time and, once loaded, hands it to the movie.
    void ResetTimer(float seconds);

    bool IsLoaded() const { return mLoaded; }
    bool IsPopulated() const { return mPopulated; }

private:
    cPlanetScreen() = default;

    static void OnLoadComplete(void* target, const std::vector<std::u16string>& arguments);
    static void OnCashOut(void* target, const std::vector<std::u16string>& arguments);
    static void OnAcceptMission(void* target, const std::vector<std::u16string>& arguments);
    void LoadComplete();
    void AcceptMission(const std::vector<std::u16string>& arguments);
    void Populate();
    // The creatures of the next level, and the squads (answering the selected squad number).
    void SendCreatureList();
    int32_t SendSquadList();
    void Place();
    void Invoke(const char* method, const std::vector<std::u16string>& arguments = {});

    bool mLoaded = false;
    float mSpawnOffset[3] = {0, 0, 0};
    cPlanetLevelInfo mLevelInfo;
    cPlanetChainInfo mChainInfo;
    bool mPopulated = false;
};
