#pragma once
// cArenaResultsUI: the outcome of an arena round or match: the victory or defeat header, the
// rounds played, the round score and every player's results overall and per round. Movie
// "HarloArenaResults" from "PvPResults.swf" at depth 62, loaded while shown; owned by the game
// UI manager. The arena lobby state copies the server's results record into it, and the movie
// asks for the results ("RequestArenaResults") when it is ready.

#include "app/shell/states/ArenaResultsRecord.h"
#include "compat/flashkit/FlashValue.h"
#include "ui/flash/IFlashScreen.h"

#include <cstddef>
#include <cstdint>

class cFlashUI;

class cArenaResultsUI final : public IFlashScreen
{
public:
    static constexpr const char* kMovieName = "HarloArenaResults";
    static constexpr const char* kMovieFile = "PvPResults.swf";
    static constexpr double kDepth = 62.0;
    static constexpr const char* kImageKey = "0x011c0c59!0x1b712ab3.png";

    // Makes the screen (hidden, not loaded) and adds it to the game UI manager; null without
    // the Flash UI.
    static cArenaResultsUI* Create();
    // Copies the record; a record shorter than kArenaResultsRecordBytes is refused and the data
    // kept. Nothing for a null screen.
    static void SetData(cArenaResultsUI* screen, const uint8_t* record, size_t size);
    // Unloads, removes the screen from the manager and deletes it; nothing for null.
    static void Destroy(cArenaResultsUI* screen);

    virtual ~cArenaResultsUI();
    bool IsVisible() override { return mLoaded; }
    // True loads the movie unless it is loaded or loading; false unloads it.
    void SetVisible(bool show) override;
    const char* GetMovieName() override { return kMovieName; }

private:
    explicit cArenaResultsUI(cFlashUI& ui) : mUI(ui) {}
    static void OnLoadComplete(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnRequestResults(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnContinueClicked(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    void Load();
    void Unload();
    void FillResults();
    void SetChildText(const char* child, const FlashValue& text);

    cFlashUI& mUI;
    uint8_t mData[kArenaResultsRecordBytes] = {};
    FlashValue mClip;
    FlashValue mMovie;
    bool mLoaded = false;
    bool mRequested = false;
};
