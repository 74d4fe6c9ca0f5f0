#pragma once
// cTarnSettings: the in-game settings screen, movie "HarloTarnSettings" from "Options.swf" at
// depth 250, with a graphics page, an audio page and a page of game check boxes. The movie
// fills its pages through callbacks that answer a script object, changes brightness and sound
// live, and ends with "Options.SaveSettings" then "Options.Close" (keep) or "Options.Close"
// alone (cancel: brightness and every audio value go back to what they were when the pages
// were filled).
//
// Graphics and game options are option levels of the configuration manager; audio options
// are the sound system's. Saving writes the options file, uploads the check boxes as account
// settings ("name,on;" or "name,off;" per box, in byte order of the names) and sends the audio
// telemetry.
//
// The screen keeps a shown flag: showing a shown screen does nothing, and hiding a shown one
// undoes all of the showing (handler, callbacks, movie, modal count), also while its movie is
// still loading. A member the movie did not send leaves its option as it was (a boolean sent
// for a number member counts as 0 or 1), and a volume change on an unknown channel changes
// nothing. Main thread only.

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "compat/flashkit/FlashValue.h"
#include "ui/flash/IFlashScreen.h"

#include <cstdint>

class cFlashUI;

class cTarnSettings final : public IFlashScreen, public Zo::Messaging::IHandler
{
public:
    static constexpr const char* kAllocationTag = "OV_UI/cTarnSettings";
    static constexpr const char* kMovieName = "HarloTarnSettings";
    static constexpr const char* kMovieFile = "Options.swf";
    static constexpr double kDepth = 250.0;
    static constexpr uint32_t kMsgFullScreenKey = 0x062752D3;
    static constexpr uint32_t kAudioDefaultsInstance = 0x4483E856;
    static constexpr uint32_t kOptionBrightness = 0xFBBE9A21;
    static constexpr uint32_t kOptionFullScreen = 0x046170A2;
    static constexpr uint32_t kOptionResolution = 0x046170A1;
    static constexpr uint32_t kOptionSoundQuality = 0x7D8ED666;
    static constexpr uint32_t kOptionMinimapAlpha = 0x8A89BC3D;
    static constexpr uint32_t kVoiceVolume = 0x09A0474A;
    static constexpr uint32_t kSpeakerModeProperty = 0x49D4C74D; // "speakerMode"
    static constexpr uint32_t kCheckBoxCount = 19;
    // The game check boxes in page order (also the keys of the uploaded settings).
    static const char* const kCheckBoxes[kCheckBoxCount];

    // Made and registered as a screen; null without the Flash UI.
    static cTarnSettings* Create();
    // Hidden, unregistered and deleted; nothing for null.
    static void Destroy(cTarnSettings* screen);

    explicit cTarnSettings(cFlashUI& ui) : mUI(ui) {}
    ~cTarnSettings() override;
    cTarnSettings(const cTarnSettings&) = delete;
    cTarnSettings& operator=(const cTarnSettings&) = delete;

    // IFlashScreen.
    bool IsVisible() override { return mShown; }
    void SetVisible(bool show) override { Show(show); }
    const char* GetMovieName() override { return kMovieName; }

    void Show(bool show);
    bool IsShown() const { return mShown; }
    bool IsLoaded() const { return mLoaded; }

    // Alt+Enter: "ToggleFullScreen" on the movie while it has one. Always false.
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

private:
    static void OnLoadComplete(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnBrightness(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnVolumeChanged(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnSpeakerModeChanged(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnSoundQualityChanged(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnVadirVOToggled(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnMuteAllToggled(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnGetGameSettings(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnGetGraphicsSettings(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnGetAudioSettings(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnSaveSettings(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    static void OnClose(void* handler, const char* name, const FlashValue* arguments, uint32_t count);

    void GetGraphicsSettings(bool useDefaults);
    void GetAudioSettings(bool useDefaults);
    void GetGameSettings();
    void SaveSettings(const FlashValue& settings);
    void SendAudioTelemetry();
    void Close();

    cFlashUI& mUI;
    FlashValue mMovieClip;
    FlashValue mMovieObject;
    bool mShown = false;
    bool mLoaded = false;
    bool mApplied = false;
    uint32_t mSavedBrightness = 0;
    uint32_t mSavedSpeakerMode = 2;
    uint32_t mSavedQuality = 1;
    float mSavedVolumes[5] = {};
    bool mSavedMute = false;
};

// Asks the game UI manager to show the settings screen alone. True.
bool ShowSettingsScreen();
