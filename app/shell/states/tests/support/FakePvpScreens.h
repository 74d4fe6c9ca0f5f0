/*
 * Hands out numbered screens whose calls are written to the log with their number, so a test can
 * follow one screen among several. The two kinds differ in ownership: an arena lobby screen
 * belongs to the caller, which deletes it, while a lobby layout screen stays with the factory and
 * is only reference counted. Raw lobby and results data is copied when passed in, so it can be
 * compared later.
 */
#pragma once
// The player-versus-player screens as recorders: the arena lobby screens made, the results
// records copied and shown, and the lobby layout screens with their references.

#include "app/shell/states/tests/support/CallLog.h"
#include "ui/flash/IPvpScreens.h"

#include <memory>
#include <string>
#include <vector>

class cFakeArenaLobbyScreen final : public IArenaLobbyScreen
{
public:
    cFakeArenaLobbyScreen(cCallLog& log, int serial) : mLog(log), mSerial(serial) {}
    // Logging from the destructor lets a test prove that the owner deleted the screen. The log
    // must therefore outlive it.
    ~cFakeArenaLobbyScreen() override { mLog.Add("arenaLobby.delete " + std::to_string(mSerial)); }
    void Update() override { mLog.Add("arenaLobby.update " + std::to_string(mSerial)); }
    void Close() override { mLog.Add("arenaLobby.close " + std::to_string(mSerial)); }

private:
    cCallLog& mLog;
    int mSerial;
};

class cFakePvpLobbyScreen final : public IPvpLobbyScreen
{
public:
    cFakePvpLobbyScreen(cCallLog& log, int serial) : mLog(log), mSerial(serial) {}
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        // The object isn't deleted at zero, as the factory owns it. The free line appears only
        // when the count reaches exactly zero; one release too many leaves -1, which a test can
        // see.
        if (--mRefCount == 0)
            mLog.Add("lobby.free " + std::to_string(mSerial));
        return mRefCount;
    }
    bool BuildOnMainWindow() override
    {
        mLog.Add("lobby.build " + std::to_string(mSerial));
        return true;
    }
    void SetVisible(bool visible) override
    {
        mLog.Add("lobby.visible " + std::to_string(mSerial) + (visible ? " 1" : " 0"));
    }
    void UnloadLayout() override { mLog.Add("lobby.unload " + std::to_string(mSerial)); }
    void Update() override { mLog.Add("lobby.update " + std::to_string(mSerial)); }

    // Starts at 1 for the reference that the creator receives.
    int32_t mRefCount = 1;

private:
    cCallLog& mLog;
    int mSerial;
};

class cFakePvpScreens final : public IPvpScreens
{
public:
    explicit cFakePvpScreens(cCallLog& log) : mLog(log) {}
    IArenaLobbyScreen* CreateArenaLobbyScreen(const uint8_t* lobbyData, uint32_t size) override
    {
        // Replaces the previous copy, so only the latest data is kept. The pointer must cover size
        // bytes.
        mLobbyData.assign(lobbyData, lobbyData + size);
        // Incremented first, so the first screen is number 1, matching the number of screens made
        // so far.
        const int serial = ++mArenaLobbies;
        mLog.Add("arenaLobby.create " + std::to_string(serial));
        return new cFakeArenaLobbyScreen(mLog, serial);
    }
    void SetArenaResults(const uint8_t* record, uint32_t size) override { mResults.assign(record, record + size); }
    void ShowArenaResults(int32_t show) override { mLog.Add("arenaResults.show " + std::to_string(show)); }
    IPvpLobbyScreen* CreateLobbyScreen(int32_t kind) override
    {
        // The number is taken before the screen is added, so the first gets 0 + 1 = 1. The log
        // line below reads the size afterwards and shows the same number.
        mLobbies.push_back(std::make_unique<cFakePvpLobbyScreen>(mLog, int(mLobbies.size()) + 1));
        mLog.Add("lobby.create " + std::to_string(mLobbies.size()) + " kind " + std::to_string(kind));
        // The unique_ptr keeps the screen at a fixed address even when the vector grows, so
        // earlier pointers remain valid.
        return mLobbies.back().get();
    }

    // The data of the latest arena lobby screen and the latest results record copied.
    std::vector<uint8_t> mLobbyData;
    std::vector<uint8_t> mResults;
    int mArenaLobbies = 0;
    // Every lobby layout screen made, in order (kept so tests can read their references).
    std::vector<std::unique_ptr<cFakePvpLobbyScreen>> mLobbies;

private:
    cCallLog& mLog;
};
