#pragma once
// cTarnEditorNamePlacard: the small screen that floats over the creature in the editor with its
// name, science and class type and gear score, movie "HarloTarnEditorNamePlacard" from
// "Editor_CreaturePlacard.swf" at depth 0. When the movie has loaded it takes the creature's
// record from the game client's creature cache, hands the movie its data with the name its
// class gives in the current locale (not the record's own name), and places the clip
// in 3D from the editor configuration. Later gear scores are sent only when they change (a
// NaN always is); scores before loading are dropped. Made and destroyed by the editor stats
// screen; main thread only.

#include "compat/flashkit/FlashValue.h"
#include "ui/flash/IFlashScreen.h"

#include <cstdint>

class cFlashUI;

class cTarnEditorNamePlacard final : public IFlashScreen
{
public:
    static constexpr const char* kAllocationTag = "OV_UI/cTarnEditorNamePlacard";
    static constexpr const char* kMovieName = "HarloTarnEditorNamePlacard";
    static constexpr const char* kMovieFile = "Editor_CreaturePlacard.swf";
    static constexpr double kDepth = 0.0;
    // The editor configuration's placement of the clip.
    static constexpr uint32_t kPositionProperty = 0x0B149DAF;
    static constexpr uint32_t kRotationProperty = 0x0B149DB0; // degrees
    static constexpr uint32_t kScaleProperty = 0x0B149DB1;

    // Made over the game UI's Flash UI, its movie requested and the screen added to the game
    // UI; null without it.
    static cTarnEditorNamePlacard* Create();
    // Takes the screen off the game UI, unloads the movie and deletes it (null: nothing).
    static void Destroy(cTarnEditorNamePlacard* placard);

    explicit cTarnEditorNamePlacard(cFlashUI& ui) : mUI(ui) {}
    ~cTarnEditorNamePlacard() = default;
    cTarnEditorNamePlacard(const cTarnEditorNamePlacard&) = delete;
    cTarnEditorNamePlacard& operator=(const cTarnEditorNamePlacard&) = delete;

    bool IsVisible() override { return mVisible; }
    void SetVisible(bool show) override;
    const char* GetMovieName() override { return kMovieName; }

    void UpdateGearScore(float score);
    bool IsLoaded() const { return mLoaded; }
    float GetShownGearScore() const { return mShownGearScore; }

    static void OnLoadComplete(void* handler, const char* name, const FlashValue* arguments, uint32_t count);

private:
    void LoadData();

    cFlashUI& mUI;
    FlashValue mMovieClip;
    FlashValue mMovieObject;
    bool mLoaded = false;
    bool mVisible = false;
    float mShownGearScore = 0.0f;
};
