/*
 * Runs the settings movie: answers its requests for the game, graphics and audio pages, applies
 * what the player changes and saves or undoes it at the end. Show registers the callbacks and
 * loads the movie, which drives the rest. Brightness and sound changes take effect at once, while
 * the other options are written only by SaveSettings. The requests for current values therefore
 * also record brightness and sound state in the mSaved members. Close reads mApplied to choose:
 * after a save it only brings the window's full-screen state in line, otherwise it puts the
 * recorded values back.
 */
#include "ui/flash/screens/TarnSettings.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IMainWindow.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/script/config/ConfigManager.h"
#include "app/kernel/NeighbourServices.h"
#include "audio/game/ISoundSystem.h"
#include "ui/flash/FlashScreenServices.h"
#include "ui/flash/GameScreenIds.h"
#include "ui/flash/IGameUIManager.h"
#include "ui/flash/host/FlashScreenSupport.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/host/FlashValueHelpers.h"
#include "web/IWebServices.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

// Each name serves three uses: the member the movie reads and sends, the field of the settings
// upload and, hashed without regard to case, the id of the option. Renaming one changes all three.
const char* const cTarnSettings::kCheckBoxes[kCheckBoxCount] = {
    "ShowRadar",
    "ShowDamageDoneByMe",
    "ShowDamageDoneByAllies",
    "ShowDamageDoneToMe",
    "ShowDamageDoneToAllies",
    "ShowHealingDoneToMe",
    "ShowHealingDoneToAllies",
    "ShowHealingDoneToEnemies",
    "ShowManaGainedOrLostByMe",
    "ShowManaGainedOrLostByAllies",
    "ShowPickupsByMe",
    "ShowPickupsByAllies",
    "ShowPickupsByEnemies",
    "ShowMyHealthAndManaBars",
    "ShowAllyHealthAndManaBars",
    "ShowMyName",
    "ShowAllyNames",
    "ShowEnemyNames",
    "ShowDamagedNPCHealthBars",
};

namespace {

struct cOptionMember
{
    const char* mName;
    uint32_t mOption;
};

// The graphics page's level members, in page order.
constexpr cOptionMember kLevelMembers[] = {
    {"shadows", 0x0461709E},  {"effects", 0x046170A0},    {"glow", 0x09226923},
    {"fog", 0x4C095B56},      {"outlines", 0x09226924},   {"distortion", 0x09226925},
    {"characterdetail", 0x0CC4D84E}, {"worlddetail", 0xA749C98B}, {"footsteps", 0x78A2043B},
};

// What "Options.SaveSettings" reads, in order.
constexpr cOptionMember kSavedMembers[] = {
    {"shadows", 0x0461709E},
    {"effects", 0x046170A0},
    {"glow", 0x09226923},
    {"fog", 0x4C095B56},
    {"outlines", 0x09226924},
    {"distortion", 0x09226925},
    {"characterdetail", 0x0CC4D84E},
    {"worlddetail", 0xA749C98B},
    {"footsteps", 0x78A2043B},
    {"screenResolutionIndex", cTarnSettings::kOptionResolution},
    {"cloudShadows", 0x09226922},
    {"antialiasing", 0x460C92E6},
    {"fullScreen", cTarnSettings::kOptionFullScreen},
    {"brightness", cTarnSettings::kOptionBrightness},
    {"minimapAlpha", cTarnSettings::kOptionMinimapAlpha},
};

// Sent to the movie as booleans, not levels, so they stand outside kLevelMembers; kSavedMembers
// repeats both ids and must agree with them.
constexpr uint32_t kOptionCloudShadows = 0x09226922;
constexpr uint32_t kOptionAntialiasing = 0x460C92E6;

// Master, sfx, music, ambience, voice: the order of the saved volumes.
uint32_t VolumeId(int32_t index)
{
    // Built on the first call, so the names are hashed once. The index must be 0 to 4.
    static const uint32_t kIds[5] = {Zo::StdC::FNV1HashString8NoCase("masterVolume"), Zo::StdC::FNV1HashString8NoCase("sfxVolume"),
                                     Zo::StdC::FNV1HashString8NoCase("musicVolume"), Zo::StdC::FNV1HashString8NoCase("ambienceVolume"),
                                     cTarnSettings::kVoiceVolume};
    return kIds[index];
}
// Positions in VolumeId's table and in the volume arrays. The movie numbers its channels
// differently, and OnVolumeChanged translates.
constexpr int32_t kMaster = 0;
constexpr int32_t kSfx = 1;
constexpr int32_t kMusic = 2;
constexpr int32_t kAmbience = 3;
constexpr int32_t kVoice = 4;

// Names only, for unregistering. Show pairs each with its handler by index, so a name added or
// moved here needs the same change there.
const FlashCallbackEntry kCallbackNames[] = {
    {nullptr, "Options.Brightness"},          {nullptr, "Options.VolumeChanged"},
    {nullptr, "Options.SpeakerModeChanged"},  {nullptr, "Options.SoundQualityChanged"},
    {nullptr, "Options.VadirVOToggled"},      {nullptr, "Options.MuteAllToggled"},
    {nullptr, "Options.GetGameSettings"},     {nullptr, "Options.GetGraphicsSettings"},
    {nullptr, "Options.GetAudioSettings"},    {nullptr, "Options.SaveSettings"},
    {nullptr, "Options.Close"},
};
constexpr uint32_t kCallbackCount = sizeof kCallbackNames / sizeof kCallbackNames[0];

// A movie number as a level: through a 32-bit float, to the nearest whole number with halves
// to even; NaN gives 0 and the ends of the range saturate.
int32_t LevelOf(double number)
{
    const float value = float(number);
    if (std::isnan(value))
        return 0;
    // nearbyint follows the current rounding mode, which by default sends halves to the even
    // neighbour: 2.5 gives 2 and 3.5 gives 4.
    const float rounded = std::nearbyint(value);
    // 2147483648.0f is 2^31, one more than INT32_MAX, which a float cannot hold exactly. The
    // largest float below it, 2147483520, still fits, so the cast is in range once both ends are
    // handled.
    if (rounded >= 2147483648.0f)
        return INT32_MAX;
    if (rounded <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(rounded);
}

// The level the movie sent for a member: a number, or a boolean as 0 or 1; false when the
// member is missing or of another kind.
bool ReadLevel(const FlashValue& object, const char* member, int32_t& level)
{
    FlashValue value;
    if (!object.GetMember(member, &value))
        return false;
    if (value.IsNumber())
    {
        level = LevelOf(value.GetNumber());
        return true;
    }
    if (value.IsBoolean())
    {
        // 1 is the value that GetGraphicsSettings and GetGameSettings test for when they send a
        // switch back to the movie.
        level = value.GetBool() ? 1 : 0;
        return true;
    }
    return false;
}

ConfigManager* Config() { return GetConfigManager(); }
ISoundSystem* Sound() { return gNeighbourServices.mSoundSystem; }

int32_t OptionLevel(uint32_t id, bool useDefault)
{
    // Without a config manager the level reads as 0, so switches show as off.
    ConfigManager* config = Config();
    if (!config)
        return 0;
    return useDefault ? config->GetOptionDefault(id) : config->GetOption(id);
}

void SetOptionLevel(uint32_t id, int32_t level)
{
    if (ConfigManager* config = Config())
        config->SetOption(id, level);
}

void SetNumber(const FlashValue& object, const char* member, double value)
{
    object.SetMember(member, FlashValue(value));
}

void SetBool(const FlashValue& object, const char* member, bool value) { object.SetMember(member, FlashValue(value)); }

// The audio defaults list (a reference the caller releases), or null.
cPropertyList* AudioDefaults()
{
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (!properties || !properties->GetPropertyList(cTarnSettings::kAudioDefaultsInstance, 0, list))
        return nullptr;
    return list;
}

bool MainWindowFullScreen()
{
    IMainWindow* window = MainWindowInterface();
    return window && window->IsFullScreen();
}

} // namespace

cTarnSettings* cTarnSettings::Create() { return CreateGameUIScreen<cTarnSettings>(); }

void cTarnSettings::Destroy(cTarnSettings* screen)
{
    if (!screen)
        return;
    // Undoes the registrations while the object is still whole; the destructor's own call then
    // finds mShown false and returns.
    screen->Show(false);
    RemoveScreenFromGameUI(screen);
    delete screen;
}

cTarnSettings::~cTarnSettings()
{
    Show(false);
    mMovieClip.SetNull();
    mMovieObject.SetNull();
}

void cTarnSettings::Show(bool show)
{
    // Lets only a real change through, which keeps the handler, callback and modal-screen calls
    // below in matching pairs; a second hide would otherwise pop a modal screen this one had not
    // pushed.
    if (show == mShown)
        return;
    Zo::Messaging::MessageServer* server = GetMessageManager();
    IGameUIManager* manager = gFlashScreenServices.mGameUI;
    ILoginScreenWindow* login = gFlashScreenServices.mLoginScreen;
    if (show)
    {
        mShown = true;
        // The sign-in screen's window would stay drawn over the settings.
        if (login)
            login->SetWindowShown(false);
        if (server)
            server->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgFullScreenKey);
        const FlashCallbackEntry entries[kCallbackCount] = {
            {&OnBrightness, kCallbackNames[0].mName},          {&OnVolumeChanged, kCallbackNames[1].mName},
            {&OnSpeakerModeChanged, kCallbackNames[2].mName},  {&OnSoundQualityChanged, kCallbackNames[3].mName},
            {&OnVadirVOToggled, kCallbackNames[4].mName},      {&OnMuteAllToggled, kCallbackNames[5].mName},
            {&OnGetGameSettings, kCallbackNames[6].mName},     {&OnGetGraphicsSettings, kCallbackNames[7].mName},
            {&OnGetAudioSettings, kCallbackNames[8].mName},    {&OnSaveSettings, kCallbackNames[9].mName},
            {&OnClose, kCallbackNames[10].mName},
        };
        mUI.RegisterCallbacks(this, entries, kCallbackCount);
        mUI.LoadMovie(kMovieFile, kMovieName, kDepth, &OnLoadComplete, this);
        if (manager)
            manager->PushModalScreen();
        return;
    }
    // Undone whether or not the movie has reported its load yet.
    mShown = false;
    if (login)
        login->SetWindowShown(true);
    if (server)
        server->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kMsgFullScreenKey,
                              Zo::Messaging::kPriorityAny);
    // Unregistered before the unload, so the movie cannot call into the screen while it is being
    // taken down.
    mUI.UnregisterCallbacks(kCallbackNames, kCallbackCount);
    // The movie's values die with it.
    mMovieClip.SetNull();
    mMovieObject.SetNull();
    mUI.UnloadMovie(kMovieName);
    mLoaded = false;
    // The next showing counts as unsaved until SaveSettings runs. Close has to read the flag
    // before it hides the screen.
    mApplied = false;
    if (manager)
        manager->PopModalScreen();
}

bool cTarnSettings::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC*)
{
    // The movie object is set by OnLoadComplete and nulled by Show(false), so outside that span
    // there is nothing to invoke. The window itself is not touched here.
    if (messageId == kMsgFullScreenKey && !mMovieObject.IsUndefined() && !mMovieObject.IsNull())
        cFlashArguments().InvokeOn(mMovieObject, "ToggleFullScreen");
    return false;
}

void cTarnSettings::OnLoadComplete(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    auto* screen = static_cast<cTarnSettings*>(handler);
    screen->mMovieClip = FlashArgument(arguments, count, 0);
    screen->mMovieObject = FlashArgument(arguments, count, 1);
    screen->mLoaded = true;
}

void cTarnSettings::OnBrightness(void*, const char*, const FlashValue* arguments, uint32_t count)
{
    const FlashValue& value = FlashArgument(arguments, count, 0);
    // Written straight to the option; Close puts mSavedBrightness back unless the settings were
    // saved.
    if (value.IsNumber())
        SetOptionLevel(kOptionBrightness, LevelOf(value.GetNumber()));
}

void cTarnSettings::OnVolumeChanged(void*, const char*, const FlashValue* arguments, uint32_t count)
{
    const FlashValue& channel = FlashArgument(arguments, count, 0);
    const FlashValue& volume = FlashArgument(arguments, count, 1);
    ISoundSystem* sound = Sound();
    if (!sound || !channel.IsNumber() || !volume.IsNumber())
        return;
    // The movie's channels: master, music, sfx, ambience.
    static constexpr int32_t kChannels[4] = {kMaster, kMusic, kSfx, kAmbience};
    // The movie's channel 1 is music, for which kChannels gives 2, the music place in VolumeId's
    // table. Voice has no channel and is reached through OnVadirVOToggled; numbers outside 0 to 3
    // are dropped.
    const int32_t index = LevelOf(channel.GetNumber());
    if (index < 0 || index > 3)
        return;
    sound->SetVolume(VolumeId(kChannels[index]), float(volume.GetNumber()));
}

void cTarnSettings::OnSpeakerModeChanged(void*, const char*, const FlashValue* arguments, uint32_t count)
{
    const FlashValue& value = FlashArgument(arguments, count, 0);
    if (ISoundSystem* sound = Sound(); sound && value.IsNumber())
        sound->SetSpeakerMode(uint32_t(LevelOf(value.GetNumber())));
}

void cTarnSettings::OnSoundQualityChanged(void*, const char*, const FlashValue* arguments, uint32_t count)
{
    const FlashValue& value = FlashArgument(arguments, count, 0);
    if (ISoundSystem* sound = Sound(); sound && value.IsNumber())
        sound->SetSoundQuality(uint32_t(LevelOf(value.GetNumber())));
}

void cTarnSettings::OnVadirVOToggled(void*, const char*, const FlashValue*, uint32_t)
{
    ISoundSystem* sound = Sound();
    if (!sound)
        return;
    // The voice switch is kept as a volume, with 0 meaning off. Turning it off from 0.8 sets 0;
    // turning it on again takes the volume from the audio defaults, not the earlier 0.8. If the
    // defaults lack it, next stays 0 and the voice stays off.
    float current = 0.0f;
    sound->GetVolume(kVoiceVolume, current);
    float next = 0.0f;
    if (current == 0.0f)
    {
        cPropertyList* defaults = AudioDefaults();
        cPropertyList::GetFloat(defaults, kVoiceVolume, next);
        if (defaults)
            defaults->Release();
    }
    sound->SetVolume(kVoiceVolume, next);
}

void cTarnSettings::OnMuteAllToggled(void*, const char*, const FlashValue*, uint32_t)
{
    if (ISoundSystem* sound = Sound())
        sound->SetAllMuted(!sound->GetAllMuted());
}

void cTarnSettings::OnGetGameSettings(void* handler, const char*, const FlashValue*, uint32_t)
{
    static_cast<cTarnSettings*>(handler)->GetGameSettings();
}

void cTarnSettings::OnGetGraphicsSettings(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    static_cast<cTarnSettings*>(handler)->GetGraphicsSettings(FlashArgument(arguments, count, 0).GetBool());
}

void cTarnSettings::OnGetAudioSettings(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    static_cast<cTarnSettings*>(handler)->GetAudioSettings(FlashArgument(arguments, count, 0).GetBool());
}

void cTarnSettings::OnSaveSettings(void* handler, const char*, const FlashValue* arguments, uint32_t count)
{
    static_cast<cTarnSettings*>(handler)->SaveSettings(FlashArgument(arguments, count, 0));
}

void cTarnSettings::OnClose(void* handler, const char*, const FlashValue*, uint32_t)
{
    static_cast<cTarnSettings*>(handler)->Close();
}

// Builds the graphics page from the stored options or, for useDefaults, from their defaults.
// Defaults come without the resolution list. Apart from brightness they are only sent, and reach
// the options when the movie sends them back through SaveSettings.
void cTarnSettings::GetGraphicsSettings(bool useDefaults)
{
    FlashValue object;
    if (!mUI.CreateObject(object))
        return;
    for (const cOptionMember& member : kLevelMembers)
        SetNumber(object, member.mName, double(uint32_t(OptionLevel(member.mOption, useDefaults))));
    if (!useDefaults)
    {
        FlashValue resolutions;
        if (mUI.CreateArray(resolutions))
        {
            ConfigManager* config = Config();
            const int32_t count = config ? config->GetOptionSettingCount(kOptionResolution) : 0;
            // A negative count is treated as an empty list. Without a config manager the count is
            // 0, so the loop below does not run and config is not dereferenced.
            resolutions.SetArraySize(uint32_t(count > 0 ? count : 0));
            for (int32_t i = 0; i < count; ++i)
            {
                int32_t width = 0;
                int32_t height = 0;
                int32_t refresh = 0;
                if (!config->GetResolution(i, width, height, refresh))
                    break;
                char text[48];
                // Padding keeps the columns in line: 1920, 1080 and 60 give "1920 x 1080 @  60Hz",
                // with the 60 padded to three places. Three ten-digit numbers would need 38
                // characters, so 48 is enough.
                std::snprintf(text, sizeof text, "%4u x %4u @ %3uHz", uint32_t(width), uint32_t(height),
                              uint32_t(refresh));
                const std::u16string wide(text, text + std::char_traits<char>::length(text));
                resolutions.SetElement(uint32_t(i), FlashValue(wide.c_str()));
            }
            object.SetMember("screenResolutions", resolutions);
        }
    }
    SetNumber(object, "screenResolutionIndex", double(uint32_t(OptionLevel(kOptionResolution, useDefaults))));
    SetBool(object, "cloudShadows", OptionLevel(kOptionCloudShadows, useDefaults) == 1);
    SetBool(object, "antialiasing", OptionLevel(kOptionAntialiasing, useDefaults) == 1);
    // The current state comes from the window, since its mode can differ from the stored option;
    // Close settles the difference after a save.
    SetBool(object, "fullScreen",
            useDefaults ? OptionLevel(kOptionFullScreen, true) == 1 : MainWindowFullScreen());
    const int32_t brightness = OptionLevel(kOptionBrightness, useDefaults);
    SetNumber(object, "brightness", double(uint32_t(brightness)));
    // Default brightness takes effect at once, like a change through OnBrightness. The saved copy
    // is left alone, so closing without a save still returns to the brightness of the last request
    // for current values.
    if (useDefaults)
        SetOptionLevel(kOptionBrightness, brightness);
    else
        mSavedBrightness = uint32_t(brightness);
    mUI.SetCallbackResult(object);
}

// Reads the live sound state first and, for useDefaults, lays the defaults over it and applies the
// result to the sound system before answering. Only a request for current values updates the copy
// that Close restores.
void cTarnSettings::GetAudioSettings(bool useDefaults)
{
    ISoundSystem* sound = Sound();
    uint32_t speakerMode = sound ? sound->GetSpeakerMode() : 0;
    uint32_t quality = sound ? sound->GetSoundQuality() : 3;
    float volumes[5] = {};
    for (int32_t i = 0; i < 5; ++i)
        if (sound)
            sound->GetVolume(VolumeId(i), volumes[i]);
    bool mute = sound && sound->GetAllMuted();
    if (useDefaults)
    {
        // A value the defaults lack keeps its current one.
        cPropertyList* defaults = AudioDefaults();
        cPropertyList::GetUInt32(defaults, kSpeakerModeProperty, speakerMode);
        // Quality has its default in an option of the config manager, not in the audio defaults
        // list.
        if (ConfigManager* config = Config())
            quality = uint32_t(config->GetOptionDefault(kOptionSoundQuality));
        // With music at 0.3 and no music volume in the defaults, volumes[kMusic] stays 0.3.
        for (int32_t i = 0; i < 5; ++i)
            cPropertyList::GetFloat(defaults, VolumeId(i), volumes[i]);
        if (defaults)
            defaults->Release();
        mute = false;
        if (sound)
        {
            sound->SetSpeakerMode(speakerMode);
            sound->SetSoundQuality(quality);
            for (int32_t i = 0; i < 5; ++i)
                sound->SetVolume(VolumeId(i), volumes[i]);
            sound->SetAllMuted(false);
        }
    }
    else
    {
        mSavedSpeakerMode = speakerMode;
        mSavedQuality = quality;
        for (int32_t i = 0; i < 5; ++i)
            mSavedVolumes[i] = volumes[i];
        mSavedMute = mute;
    }
    FlashValue object;
    if (!mUI.CreateObject(object))
        return;
    SetNumber(object, "speakerMode", double(speakerMode));
    SetNumber(object, "quality", double(quality));
    SetNumber(object, "masterVolume", double(volumes[kMaster]));
    SetNumber(object, "sfxVolume", double(volumes[kSfx]));
    SetNumber(object, "musicVolume", double(volumes[kMusic]));
    SetNumber(object, "ambienceVolume", double(volumes[kAmbience]));
    // Any voice volume but 0 shows as on, the same rule OnVadirVOToggled uses.
    SetBool(object, "vadirVO", volumes[kVoice] != 0.0f);
    SetBool(object, "muteAll", mute);
    mUI.SetCallbackResult(object);
}

void cTarnSettings::GetGameSettings()
{
    FlashValue object;
    if (!mUI.CreateObject(object))
        return;
    for (const char* box : kCheckBoxes)
        SetBool(object, box, OptionLevel(Zo::StdC::FNV1HashString8NoCase(box), false) == 1);
    SetNumber(object, "minimapAlpha", double(uint32_t(OptionLevel(kOptionMinimapAlpha, false))));
    mUI.SetCallbackResult(object);
}

void cTarnSettings::SaveSettings(const FlashValue& settings)
{
    // From here on Close keeps the changes. Volumes, speaker mode, sound quality and mute are not
    // read here, as they were applied when they changed.
    mApplied = true;
    for (const cOptionMember& member : kSavedMembers)
    {
        // A member the movie left out, or sent as another type, leaves its option unchanged. Full
        // screen is only stored; Close switches the window.
        int32_t level = 0;
        if (ReadLevel(settings, member.mName, level))
            SetOptionLevel(member.mOption, level);
    }
    // Byte order of the names, as the upload lists them.
    std::map<std::string, std::string> boxes;
    FlashValue checkBoxes;
    if (settings.GetMember("gameCheckboxProperties", &checkBoxes) && checkBoxes.IsObject())
    {
        for (const char* box : kCheckBoxes)
        {
            FlashValue value;
            // A box that is missing or not boolean keeps its option and is left out of the upload
            // too.
            if (!checkBoxes.GetMember(box, &value) || !value.IsBoolean())
                continue;
            // ShowRadar ticked gives option level 1 and the upload field ShowRadar with "on".
            SetOptionLevel(Zo::StdC::FNV1HashString8NoCase(box), value.GetBool() ? 1 : 0);
            boxes.emplace(box, value.GetBool() ? "on" : "off");
        }
    }
    // Comes after both loops so that the saved preferences hold every new level.
    if (ConfigManager* config = Config())
        config->SavePreferences();
    if (IWebServices* web = gNeighbourServices.mWebServices)
    {
        const IWebServices::ApiFields fields(boxes.begin(), boxes.end());
        web->SendApiRequest("api.account.setSettings", fields);
    }
    SendAudioTelemetry();
}

void cTarnSettings::SendAudioTelemetry()
{
    ISoundSystem* sound = Sound();
    if (!sound || !sound->HasSettingsList())
        return;
    char text[64];
    LogScreenTelemetry("TARN_AUDIO_MUTE", sound->GetAllMuted() ? "mute=true" : "mute=false");
    std::snprintf(text, sizeof text, "data=%d", int32_t(sound->GetSoundQuality()));
    LogScreenTelemetry("TARN_AUDIO_SOUNDQUALITY", text);
    // The order in which the events are logged. The second column is an index for VolumeId, and
    // voice comes before ambience here, unlike in that table.
    const struct
    {
        const char* mEvent;
        int32_t mVolume;
    } kVolumes[] = {{"TARN_AUDIO_MASTERV", kMaster},
                    {"TARN_AUDIO_SFXV", kSfx},
                    {"TARN_AUDIO_MUSICV", kMusic},
                    {"TARN_AUDIO_VOXV", kVoice},
                    {"TARN_AUDIO_AMBIENCEV", kAmbience}};
    for (const auto& volume : kVolumes)
    {
        float value = 0.0f;
        sound->GetVolume(VolumeId(volume.mVolume), value);
        // Two decimals: a volume of 0.756 is logged as data=0.76.
        std::snprintf(text, sizeof text, "data=%2.2f", double(value));
        LogScreenTelemetry(volume.mEvent, text);
    }
    std::snprintf(text, sizeof text, "data=%d", int32_t(sound->GetSpeakerMode()));
    LogScreenTelemetry("TARN_SPEAKER_MODE", text);
}

void cTarnSettings::Close()
{
    if (mApplied)
    {
        IMainWindow* window = MainWindowInterface();
        // The request is a toggle, so it is made only when the window differs from the option: a
        // windowed game with the option at 1 toggles, a full-screen one with the option at 1 does
        // not.
        if (window && window->IsFullScreen() != (OptionLevel(kOptionFullScreen, false) == 1))
            window->RequestToggleFullScreen();
    }
    else
    {
        // Only brightness and the sound state were changed live, so they are all there is to undo;
        // the other options are untouched until a save.
        SetOptionLevel(kOptionBrightness, int32_t(mSavedBrightness));
        if (ISoundSystem* sound = Sound())
        {
            sound->SetSpeakerMode(mSavedSpeakerMode);
            sound->SetSoundQuality(mSavedQuality);
            for (int32_t i = 0; i < 5; ++i)
                sound->SetVolume(VolumeId(i), mSavedVolumes[i]);
            sound->SetAllMuted(mSavedMute);
        }
    }
    SetVisible(false);
    LogScreenTelemetry("TARN_local_UI_TIME_STOP", "TARN_UI_TIME_SETTINGS");
}

bool ShowSettingsScreen()
{
    // The result is true even when there is no game UI manager and nothing is displayed.
    if (IGameUIManager* manager = gFlashScreenServices.mGameUI)
        manager->DisplayScreenAndHideOthers(kScreenSettings);
    return true;
}
