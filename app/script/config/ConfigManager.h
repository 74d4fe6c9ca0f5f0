#pragma once
// ConfigManager: sets the game up for this machine (App service slot 11). It measures the
// machine and the graphics device, runs the configuration scripts ("Options.txt" and
// "ConfigManager.txt", from a folder or as a resource) that test those facts, declare the
// options and set App properties, keeps the options with their settings (resolution and
// window mode are built from the display modes), remembers the player's choices in the
// preferences list and validates the requested resolution. The console command "option"
// lists and sets options.
//
// The choices are saved into the App's "Preferences" database; the graphics device is reached
// through IDisplayFacts.
//
// Main thread only; reference counted, not atomically (created with one reference).

#include "app/script/config/ConfigScriptState.h"

#include <cstdint>
#include <string>
#include <vector>

class CommandLine;
class IDatabase;
class IDisplayFacts;
class cDirectPropertyList;
class cPropertyList;

namespace LineScript {
class FileSet;
class Parser;
}

class ConfigManager
{
public:
    static constexpr uint32_t kOptionResolution = 0x046170A1;
    static constexpr uint32_t kOptionWindowMode = 0x046170A2;
    static constexpr uint32_t kPropScreenWidth = 0x038D0A06;
    static constexpr uint32_t kPropScreenHeight = 0x038D0A07;
    static constexpr uint32_t kPropRefreshRate = 0x00D77E98;
    static constexpr uint32_t kPropFullScreen = 0x038D0A09;
    static constexpr uint32_t kPropAdapter = 0x038D0A08;
    static constexpr uint32_t kPropMinWindowWidth = 0x046C0C15;
    static constexpr uint32_t kPropMinWindowHeight = 0x046C0C16;
    static constexpr uint32_t kPrefScreenWidth = 0x16FCF6BA;
    static constexpr uint32_t kPrefScreenHeight = 0x7D89EB5B;
    static constexpr uint32_t kPrefRefreshRate = 0xF4D7E533;
    static constexpr uint32_t kCappedProperty = 0x1A34E253;
    static constexpr uint32_t kConfigScriptInstance = 0x9A06678C;
    static constexpr uint32_t kTextResourceType = 0x024A0E52;
    static constexpr uint32_t kOptionTableGroup = 0x40470000;
    static constexpr uint32_t kOptionSettingGroup = 0x40470100;
    static constexpr uint32_t kOptionTableIds = 0x05DAAFFF;
    static constexpr uint32_t kOptionTableFirstSettings = 0x05DAB000;
    static constexpr uint32_t kOptionTableSettingCounts = 0x05DAB001;
    static constexpr uint32_t kOptionListTarget = 0x05DAAFFE;
    // The App database the data-compile pass registers for the compiled options.
    static constexpr uint32_t kCompiledOptionsDatabase = 0x011AC19E;
    static constexpr int32_t kInvalidResolutionAlert = 2004;
    static constexpr int32_t kScriptFailedAlert = 2000;

    // Saves the preferences list in place of the App's "Preferences" database (tools, tests);
    // null restores that database.
    using PreferencesSaver = bool (*)(cPropertyList* preferences);
    static void SetPreferencesSaver(PreferencesSaver saver);

    ConfigManager();
    ConfigManager(const ConfigManager&) = delete;
    ConfigManager& operator=(const ConfigManager&) = delete;

    virtual int32_t AddRef();
    virtual int32_t Release();

    // Reads the switches "safe" and "showConfigAlerts", registers "option", builds the window
    // mode and resolution options and applies the preferred resolution.
    virtual bool Initialize(const CommandLine* commandLine, bool preferencesCreated);
    virtual bool Shutdown();
    // Re-runs the configuration when a watched script changed.
    virtual void Update();
    // Scripts from folder (ending in a separator): "Options.txt" then "ConfigManager.txt".
    virtual void UseScriptFolder(const char* folder);
    virtual void SetScriptResource(uint32_t instance, uint32_t group);
    virtual void SetShowWarnings(bool show) { mState.mbShowWarnings = show; }
    virtual void SetShowErrors(bool show) { mState.mbShowErrors = show; }
    // Measures the machine and runs the scripts; false when a script raised an error alert.
    virtual bool Configure();
    virtual bool ValidateResolution(bool fullScreen, int32_t& width, int32_t& height);
    virtual void SetOption(uint32_t id, int32_t index);
    virtual int32_t GetOption(uint32_t id);
    virtual int32_t GetOptionDefault(uint32_t id);
    virtual int32_t GetOptionSettingCount(uint32_t id);
    virtual cPropertyList* GetOptionSetting(uint32_t id, int32_t index);
    virtual void ListOptions(std::vector<uint32_t>& ids);
    virtual bool SavePreferences();
    virtual void ResetOptions();
    virtual const char16_t* GetMessageText() { return mMessageText.empty() ? nullptr : mMessageText.c_str(); }
    virtual int32_t GetResolutionCount();
    virtual bool GetResolution(int32_t index, int32_t& width, int32_t& height, int32_t& refresh);
    virtual bool FindResolution(int32_t& index, int32_t width, int32_t height, int32_t refresh);
    virtual bool GetFactString(int32_t index, std::string& out);
    virtual const char* GetFactText(int32_t index);
    virtual float GetFactValue(int32_t index);
    // Runs "Options.txt" of the folder and writes the options' records into database (null:
    // the App database kCompiledOptionsDatabase).
    virtual bool CompileOptions(const char* folder, IDatabase* database);

    // The graphics device to measure (not owned; null: no graphics facts).
    void SetDisplayFacts(IDisplayFacts* facts) { mpDisplay = facts; }
    // The value cap of kCappedProperty (-1: none).
    void SetPropertyCap(int32_t cap) { mPropertyCap = cap; }
    ConfigScriptState& GetState() { return mState; }
    LineScript::Parser* GetParser() const { return mpParser; }
    LineScript::FileSet* GetFileSet() const { return mpFileSet; }
    bool IsSafeMode() const { return mbSafeMode; }

protected:
    virtual ~ConfigManager();

private:
    void PrepareParser(bool continueOnError);
    void RunConfiguration();
    void BuildWindowModeOption();
    void BuildResolutionOption();
    void ApplyPreferredResolution();
    void WriteResolutionPreferences();
    void ApplyOptionSetting(OptionRecord& option);
    void LoadOptionsFromPreferences();
    void LoadCompiledOptions();
    void ResetScriptState();
    cPropertyList* Preferences() const;

    int32_t mRefCount = 1;
    LineScript::FileSet* mpFileSet = nullptr;
    LineScript::Parser* mpParser = nullptr;
    uint32_t mScriptInstance = kConfigScriptInstance;
    uint32_t mScriptType = kTextResourceType;
    uint32_t mScriptGroup = 0;
    ConfigScriptState mState;
    int32_t mPropertyCap = -1;
    std::u16string mMessageText;
    bool mbSafeMode = false;
    bool mbShowConfigAlerts = false;
    cDirectPropertyList* mpAppProperties = nullptr;
    IDisplayFacts* mpDisplay = nullptr;
    bool mbCommandRegistered = false;
};
