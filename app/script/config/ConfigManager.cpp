/*
 * Keeps a list of options, each with property lists as its settings, and turns the chosen setting
 * into App properties by merging its list into them. Configure measures the machine and leads to
 * RunConfiguration, which clears the script state, rebuilds the options, runs the scripts and then
 * loads the player's choices from the preferences. Initialize comes first; UseScriptFolder or
 * SetScriptResource must come before Configure, or only the compiled options are used.
 * CompileOptions writes the records that LoadCompiledOptions reads back, so the two must agree on
 * the key layout. The option records in mState are shared by nearly every method here.
 */
#include "app/script/config/ConfigManager.h"

#include "app/kernel/AppAlert.h"
#include "app/resources/AppDatabases.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyListResource.h"
#include "app/kernel/SystemInfo.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/ScriptRecord.h"
#include "app/script/config/ConfigCommands.h"
#include "app/script/config/IDisplayFacts.h"
#include "app/script/config/MachineFacts.h"
#include "app/script/console/CheatManager.h"
#include "app/script/linescript/Command.h"
#include "app/script/linescript/FileSet.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"
#include "app/script/linescript/ReleaseScriptRunner.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessagePosting.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "Core/AxlKernel/system/CommandLine.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace {

// Shared by all ConfigManager objects; while it is null, SavePreferences writes to the App's
// preferences database.
ConfigManager::PreferencesSaver gPreferencesSaver = nullptr;

constexpr uint32_t kRecordChangedMessage = 0x00F62ADE;
constexpr uint32_t kPropertyListChangedMessage = 0x00F62DEF;
constexpr const char* kOptionCommandName = "option";

// Returns a list that already holds one reference. The callers push it into mSettings without
// another AddRef, so that reference passes to the option.
cPropertyList* NewResolutionInfo()
{
    auto* list = new cPropertyList;
    list->AddRef();
    return list;
}

bool GetInt(const cPropertyList* list, uint32_t id, int32_t& out)
{
    return cPropertyList::GetInt32(list, id, out);
}

// Keeps a plain pointer to the manager and no reference, so the command must be unregistered
// before the manager goes away; Shutdown does this.
class OptionConsoleCommand final : public LineScript::Command
{
public:
    explicit OptionConsoleCommand(ConfigManager* manager) : mpManager(manager) {}

    void ParseLine(LineScript::Line& line) override
    {
        int32_t count = 0;
        const char* const* args = line.GetArgumentsRange(&count, 0, 2);
        // The reset runs before the save, so a line with both flags saves the defaults.
        if (line.HasFlag("reset"))
            mpManager->ResetOptions();
        if (line.HasFlag("save"))
            mpManager->SavePreferences();
        if (count >= 1)
        {
            // An unknown name gives 0xFFFFFFFF. SetOption ignores an id that no option has, and
            // the getters answer 0 for it.
            const uint32_t id = ConfigIdFromText(args[0]);
            if (count == 1)
                LineScript::PrintToConsoleOutput(mpParser, "%s: default: %d, current: %d\n", args[0],
                                                 mpManager->GetOptionDefault(id), mpManager->GetOption(id));
            else
                mpManager->SetOption(id, mpParser->ParseInt(args[1]));
        }
        if (count < 2)
        {
            std::vector<uint32_t> ids;
            mpManager->ListOptions(ids);
            IPropertyManager* properties = GetPropertyManager();
            for (uint32_t id : ids)
            {
                // An option id need not be a declared property, so one without a name is listed by
                // its hexadecimal id.
                const char* name = PropertyNameOf(properties, id);
                if (name)
                    LineScript::PrintToConsoleOutput(mpParser, "%-40.40s: default: %2d, current: %2d\n", name,
                                                     mpManager->GetOptionDefault(id), mpManager->GetOption(id));
                else
                    LineScript::PrintToConsoleOutput(mpParser, "0x%08x   default: %2d, current: %2d\n", id,
                                                     mpManager->GetOptionDefault(id), mpManager->GetOption(id));
            }
        }
    }
    const char* GetDescription(int32_t mode) override
    {
        switch (mode)
        {
        case LineScript::kHelpDescription: return "lists options or sets an option";
        case LineScript::kHelpFull:
            return "no arguments       lists all options\n[option]           list value of given option\n"
                   "[option value]     sets option\n-reset             reset all options to default\n"
                   "-save              save current options\n";
        case LineScript::kHelpUsageLine: return "[<option:string> [<optionvalue:int>]] -save -reset";
        default: return nullptr;
        }
    }

private:
    ConfigManager* mpManager;
};

} // namespace

void ConfigManager::SetPreferencesSaver(PreferencesSaver saver)
{
    gPreferencesSaver = saver;
}

ConfigManager::ConfigManager() = default;

ConfigManager::~ConfigManager()
{
    Shutdown();
    if (mpAppProperties)
        mpAppProperties->Release();
}

int32_t ConfigManager::AddRef()
{
    return ++mRefCount;
}

int32_t ConfigManager::Release()
{
    if (--mRefCount > 0)
        return mRefCount;
    // The count goes back to 1 so that a paired AddRef and Release during destruction cannot reach
    // zero and delete the object a second time.
    mRefCount = 1;
    delete this;
    return 0;
}

// The list is borrowed from the service table and may be null, so each caller checks it before
// use.
cPropertyList* ConfigManager::Preferences() const
{
    return gAppServiceTable.mPreferences;
}

bool ConfigManager::Initialize(const CommandLine* commandLine, bool preferencesCreated)
{
    // The check keeps a repeated Initialize from taking a second reference, since the destructor
    // releases just one.
    if (!mpAppProperties)
    {
        mpAppProperties = &AppPropertyList();
        mpAppProperties->AddRef();
    }
    // FindSwitch gives a position, so 0 is a valid hit and only a negative result means the switch
    // is absent.
    mbSafeMode = commandLine && commandLine->FindSwitch(u"safe") >= 0;
    mbShowConfigAlerts = commandLine && commandLine->FindSwitch(u"showConfigAlerts") >= 0;
    mState.mbTreatWarningsAsVisible = preferencesCreated;
    if (CheatManager* cheats = GetCheatManager())
    {
        cheats->RegisterCommand(kOptionCommandName, new OptionConsoleCommand(this), false);
        mbCommandRegistered = true;
    }
    BuildWindowModeOption();
    // The list of modes must exist before ApplyPreferredResolution, which looks the stored mode up
    // in it and selects by index.
    BuildResolutionOption();
    ApplyPreferredResolution();
    return true;
}

// Runs from the destructor as well as from outside. The flag mbCommandRegistered makes sure the
// command is unregistered once for each registration.
bool ConfigManager::Shutdown()
{
    if (mbCommandRegistered)
    {
        if (CheatManager* cheats = GetCheatManager())
            cheats->UnregisterCommand(kOptionCommandName);
        mbCommandRegistered = false;
    }
    LineScript::ReleaseScriptRunner(mpFileSet, mpParser);
    return true;
}

void ConfigManager::Update()
{
    if (mpFileSet && mpFileSet->IsReloadPending())
        RunConfiguration();
}

// Creates the parser and registers its commands on the first call only. The error mode and the
// console stream are set on every call, so the latest caller decides whether a script goes on
// after an error: folder scripts stop, the script resource continues. If no parser can be created,
// mpParser stays null and callers must check it.
void ConfigManager::PrepareParser(bool continueOnError)
{
    if (!mpParser)
    {
        mpParser = LineScript::CreateParser();
        if (!mpParser)
            return;
        mpParser->AddRef();
        mpParser->RegisterCommands();
        mpParser->SetCommandContext(&mState);
        RegisterConfigCommands(*mpParser);
    }
    mpParser->SetOption(LineScript::Parser::kOptionContinueOnError, continueOnError);
    if (CheatManager* cheats = GetCheatManager())
        mpParser->SetOutputStream(cheats->GetOutputStream());
}

// Only prepares the file set; the scripts run later, from Configure or Update. The folder text is
// joined to the file names as it is, so "Config/" gives "Config/Options.txt" while "Config" would
// give "ConfigOptions.txt". A null folder means bare file names.
void ConfigManager::UseScriptFolder(const char* folder)
{
    const std::string base = folder ? folder : "";
    if (!mpFileSet)
    {
        mpFileSet = LineScript::CreateFileSet();
        if (!mpFileSet)
            return;
        mpFileSet->AddRef();
        mpFileSet->Initialize();
    }
    PrepareParser(false);
    if (!mpParser)
        return;
    mpFileSet->SetParser(mpParser);
    mpParser->SetCommandContext(&mState);
    // Clearing first lets a second call replace the files of the first one instead of adding to
    // them.
    mpFileSet->Clear();
    mpFileSet->AddFile((base + "Options.txt").c_str(), LineScript::FileSet::kFileReserved);
    mpFileSet->AddFile((base + "ConfigManager.txt").c_str(),
                       LineScript::FileSet::kFileReserved | LineScript::FileSet::kFileRequired);
}

// Creates the parser but no file set. RunConfiguration tells the two sources apart by mpFileSet,
// so a folder set earlier still takes precedence over this resource.
void ConfigManager::SetScriptResource(uint32_t instance, uint32_t group)
{
    PrepareParser(true);
    mScriptInstance = instance;
    mScriptGroup = group;
}

bool ConfigManager::Configure()
{
    // Without a parser no scripts can run, so the compiled options and the display modes are all
    // there is. This path gathers no facts and always reports success.
    if (!mpParser)
    {
        LoadCompiledOptions();
        BuildWindowModeOption();
        BuildResolutionOption();
        ApplyPreferredResolution();
        return true;
    }
    // The switches and the machine facts must be in place before RunConfiguration, because the
    // scripts test them.
    mpParser->SetPersistentVariable("safeMode", mbSafeMode ? "1" : "0");
    mpParser->SetPersistentVariable("showConfigAlerts", mbShowConfigAlerts ? "1" : "0");
    cSystemInfo system;
    FillSystemInfo(system);
    MachineFactSources sources;
    sources.mpSystem = &system;
    sources.mpDisplay = mpDisplay;
    sources.mpAppProperties = &AppPropertyList();
    sources.mbDebuggerAttached = IsDebuggerAttached();
    GatherFacts(mState, sources);
    RunConfiguration();
    return !mState.mbErrorRaised;
}

// Clears what a script run builds up, so that a reload starts from no options and no matched
// graphics card. The gathered facts are left alone: Update runs the scripts again without
// measuring the machine again.
void ConfigManager::ResetScriptState()
{
    mState.mOptionIndex = -1;
    mState.mSettingIndex = -1;
    mState.mOptions.clear();
    mState.mbCardFound = false;
    mState.mCurrentVendor.clear();
    mState.mMatchedVendor.clear();
    mState.mMatchedCard.clear();
}

void ConfigManager::RunConfiguration()
{
    ResetScriptState();
    if (mpFileSet)
    {
        // The reset removed the two built-in options as well, so they are rebuilt before the
        // scripts run and can refer to them.
        BuildWindowModeOption();
        BuildResolutionOption();
        ApplyPreferredResolution();
        mpFileSet->RunAll();
    }
    else
    {
        // A script resource comes with compiled options in place of "Options.txt", so these are
        // loaded first and the script then works on them.
        LoadCompiledOptions();
        BuildWindowModeOption();
        BuildResolutionOption();
        ApplyPreferredResolution();
        if (mpParser)
            ExecuteScriptRecord(mpParser, Zo::ResourceKey{mScriptInstance, mScriptType, mScriptGroup}, nullptr);
    }
    const char* error = mpParser ? mpParser->GetLastError() : "";
    // When a script has already raised an error alert, the general failure message is held back so
    // that the player does not get two.
    if (!mState.mbErrorRaised && error && *error)
    {
        std::string text = "Configuration Script Failed -- please alert the engineering list\n\n";
        text += error;
        ShowAlert(text.c_str(), kScriptFailedAlert, kAlertWarning);
    }
    // The cap is applied after the scripts because they can set App properties. With a cap of 2, a
    // value of 3 becomes 2 and a value of 1 stays; a negative cap skips the step.
    uint32_t capped = 0;
    if (mPropertyCap >= 0 && cPropertyList::GetUInt32(&AppPropertyList(), kCappedProperty, capped) &&
        capped > uint32_t(mPropertyCap))
        AppPropertyList().SetProperty(kCappedProperty, ZoVariant(int32_t(mPropertyCap)));
    LoadOptionsFromPreferences();
    // Safe mode puts every option back to its default and skips the save here, so this run does
    // not write those defaults to the preferences database.
    if (mbSafeMode)
        ResetOptions();
    else
        SavePreferences();
}

// Finds or adds the option and refills its settings. An option that already exists keeps its
// record, so its default and current index are not set anew.
void ConfigManager::BuildWindowModeOption()
{
    OptionRecord* option = mState.FindOption(kOptionWindowMode);
    if (!option)
        option = &mState.AddOption(kOptionWindowMode, 1, 1);
    option->ClearSettings();
    // Setting 0 is windowed and setting 1 is full screen, so the option's index has the same value
    // as the flag.
    for (bool full : {false, true})
    {
        cPropertyList* list = NewResolutionInfo();
        list->SetProperty(kPropFullScreen, ZoVariant(full));
        option->mSettings.push_back(list);
    }
    option->Resize(option->mSettings.size());
}

// Turns the display modes of the chosen adapter into settings with width, height and refresh rate.
// Without a display the option still exists but has no settings, so SetOption refuses every index
// for it.
void ConfigManager::BuildResolutionOption()
{
    int32_t minWidth = 0, minHeight = 0;
    if (!GetInt(&AppPropertyList(), kPropMinWindowWidth, minWidth) ||
        !GetInt(&AppPropertyList(), kPropMinWindowHeight, minHeight))
    {
        // If either minimum is missing both are replaced, so a half-configured pair is never mixed
        // with the fallback.
        minWidth = 1024;
        minHeight = 720;
    }
    OptionRecord* option = mState.FindOption(kOptionResolution);
    if (!option)
        option = &mState.AddOption(kOptionResolution, 0, 0);
    option->ClearSettings();
    if (mpDisplay)
    {
        const uint32_t adapters = mpDisplay->GetAdapterCount();
        uint32_t adapter = 0;
        // A missing adapter property, or one past the adapters present, falls back to the first
        // adapter.
        if (!cPropertyList::GetUInt32(&AppPropertyList(), kPropAdapter, adapter) || adapter >= adapters)
            adapter = 0;
        std::vector<DisplayModeTable> tables;
        if (adapters > 0)
            mpDisplay->GetModeTables(adapter, tables);
        struct Mode
        {
            int32_t w, h, r;
        };
        std::vector<Mode> modes;
        for (const DisplayModeTable& table : tables)
        {
            if (table.mFormat != 21 && table.mFormat != 22 && table.mFormat != 33)
                continue;
            for (const DisplayModeEntry& mode : table.mModes)
            {
                const int32_t w = int32_t(mode.mWidth), h = int32_t(mode.mHeight);
                // The test for a height of zero or less protects the division below even when the
                // configured minimum is zero or negative.
                if (w < minWidth || h < minHeight || h <= 0)
                    continue;
                const double aspect = double(w) / double(h);
                // Keeps shapes from 1:2 to 2:1, both ends included: 1920x1080 is about 1.78 and
                // stays, 2560x1080 is about 2.37 and is dropped.
                if (aspect < 0.5 || aspect > 2.0)
                    continue;
                modes.push_back({w, h, int32_t(mode.mRefresh)});
            }
        }
        // Exchange sort by width, height and refresh rate.
        for (size_t i = 0; i < modes.size(); ++i)
        {
            // After each pass, place i holds the smallest of the remaining modes, so indices rise
            // with size: 1280x720 at 60 comes before 1280x720 at 75, and both come before
            // 1920x1080.
            for (size_t j = i + 1; j < modes.size(); ++j)
            {
                if (std::tie(modes[j].w, modes[j].h, modes[j].r) <= std::tie(modes[i].w, modes[i].h, modes[i].r))
                    std::swap(modes[i], modes[j]);
            }
        }
        for (const Mode& mode : modes)
        {
            cPropertyList* list = NewResolutionInfo();
            list->SetProperty(kPropScreenWidth, ZoVariant(mode.w));
            list->SetProperty(kPropScreenHeight, ZoVariant(mode.h));
            list->SetProperty(kPropRefreshRate, ZoVariant(mode.r));
            option->mSettings.push_back(list);
        }
    }
    option->Resize(option->mSettings.size());
}

// Looks for an exact match of all three values and writes index only when it finds one. A refresh
// of 0 stands for the desktop's rate, or 60 when that is unknown. If two tables supplied the same
// mode, the first one is returned.
bool ConfigManager::FindResolution(int32_t& index, int32_t width, int32_t height, int32_t refresh)
{
    if (refresh == 0)
    {
        DisplayModeEntry desktop;
        if (mpDisplay && mpDisplay->GetDesktopMode(desktop))
            refresh = int32_t(desktop.mRefresh);
        if (refresh == 0)
            refresh = 60;
    }
    OptionRecord* option = mState.FindOption(kOptionResolution);
    if (!option)
        return false;
    for (int32_t i = 0; i < option->GetSettingCount(); ++i)
    {
        const cPropertyList* list = option->mSettings[size_t(i)];
        int32_t w = 0, h = 0, r = 0;
        if (GetInt(list, kPropScreenWidth, w) && GetInt(list, kPropScreenHeight, h) &&
            GetInt(list, kPropRefreshRate, r) && w == width && h == height && r == refresh)
        {
            index = i;
            return true;
        }
    }
    return false;
}

// The preferences keep the mode as width, height and refresh rate because an index would point to
// another mode once the monitor or the minimum size changes. This finds today's index for the
// stored mode, and SetOption writes it under the option's id, where LoadOptionsFromPreferences
// later reads it. If a value is missing or the mode is gone, the default is used.
void ConfigManager::ApplyPreferredResolution()
{
    cPropertyList* preferences = Preferences();
    if (!preferences)
        return;
    uint32_t w = 0, h = 0, r = 0;
    int32_t index = 0;
    if (cPropertyList::GetUInt32(preferences, kPrefScreenWidth, w) &&
        cPropertyList::GetUInt32(preferences, kPrefScreenHeight, h) &&
        cPropertyList::GetUInt32(preferences, kPrefRefreshRate, r) &&
        FindResolution(index, int32_t(w), int32_t(h), int32_t(r)))
        SetOption(kOptionResolution, index);
    else
        SetOption(kOptionResolution, GetOptionDefault(kOptionResolution));
}

void ConfigManager::WriteResolutionPreferences()
{
    cPropertyList* preferences = Preferences();
    int32_t w = 0, h = 0, r = 0;
    // With no valid current mode, for example when there is no display, the stored mode is left as
    // it was.
    if (!preferences || !GetResolution(GetOption(kOptionResolution), w, h, r))
        return;
    preferences->SetProperty(kPrefScreenWidth, ZoVariant(uint32_t(w)));
    preferences->SetProperty(kPrefScreenHeight, ZoVariant(uint32_t(h)));
    preferences->SetProperty(kPrefRefreshRate, ZoVariant(uint32_t(r)));
}

// Ignores unknown options and indices out of range. A valid choice goes into the preferences list
// in memory and takes effect at once, but it is stored for the next run only through
// SavePreferences.
void ConfigManager::SetOption(uint32_t id, int32_t index)
{
    OptionRecord* option = mState.FindOption(id);
    if (!option || index < 0 || index >= option->GetSettingCount())
        return;
    option->mCurrent = index;
    if (cPropertyList* preferences = Preferences())
        preferences->SetProperty(id, ZoVariant(uint32_t(index)));
    ApplyOptionSetting(*option);
}

// Merges the setting's main list into the App properties, then each extra list into the property
// list it targets. Properties that a setting does not mention keep their values from the setting
// before.
void ConfigManager::ApplyOptionSetting(OptionRecord& option)
{
    // The index may come unchecked from the preferences, so it is tested here too; a stored
    // 0xFFFFFFFF arrives as -1 and is skipped.
    if (option.mCurrent < 0 || option.mCurrent >= option.GetSettingCount())
        return;
    // A setting can be null when the script left a gap in the numbering; its extra lists are still
    // applied.
    if (cPropertyList* setting = option.mSettings[size_t(option.mCurrent)])
        AppPropertyList().MergeFrom(*setting);
    IPropertyManager* properties = GetPropertyManager();
    if (!properties || size_t(option.mCurrent) >= option.mExtraLists.size())
        return;
    for (const auto& [key, extra] : option.mExtraLists[size_t(option.mCurrent)])
    {
        cPropertyList* target = nullptr;
        // The map key holds the group first and the instance second, while GetPropertyList takes
        // the instance first.
        if (!properties->GetPropertyList(key.second, key.first, target) || !target)
            continue;
        target->MergeFrom(*extra);
        target->Release();
        // Tells listeners which list has changed, by type, group and instance, since the merge
        // altered it in place.
        auto* message = new OV::MessageBasicRC(kPropertyListChangedMessage);
        message->AddRef();
        message->SetUInt32(0, kPropertyListTypeId);
        message->SetUInt32(1, key.first);
        message->SetUInt32(2, key.second);
        OV::PostBasicMessage(Zo::Messaging::GetMessageServer(), kRecordChangedMessage, message);
        message->Release();
    }
}

// Takes the stored index of each option, or records the default when there is none, and applies
// the result. Without preferences the options keep their current index and are still applied.
void ConfigManager::LoadOptionsFromPreferences()
{
    cPropertyList* preferences = Preferences();
    for (auto& option : mState.mOptions)
    {
        if (preferences)
        {
            uint32_t stored = 0;
            if (cPropertyList::GetUInt32(preferences, option->mId, stored))
                option->mCurrent = int32_t(stored);
            else
            {
                option->mCurrent = option->mDefault;
                preferences->SetProperty(option->mId, ZoVariant(uint32_t(option->mDefault)));
            }
        }
        ApplyOptionSetting(*option);
    }
}

// Resets the resolution and window mode too, as they are ordinary options here. The defaults go
// into the preferences list in memory; saving is left to the caller.
void ConfigManager::ResetOptions()
{
    cPropertyList* preferences = Preferences();
    for (auto& option : mState.mOptions)
    {
        option->mCurrent = option->mDefault;
        if (preferences)
            preferences->SetProperty(option->mId, ZoVariant(uint32_t(option->mDefault)));
        ApplyOptionSetting(*option);
    }
}

bool ConfigManager::SavePreferences()
{
    cPropertyList* preferences = Preferences();
    if (!preferences)
        return false;
    // The resolution must be written as a mode before the list is saved, because
    // ApplyPreferredResolution restores it from those three values and not from the index.
    WriteResolutionPreferences();
    if (gPreferencesSaver)
        return gPreferencesSaver(preferences);
    IDatabase* database = GetAppDatabase(kAppDatabasePreferences);
    if (!database)
        return false;
    auto* resource = new cPropertyListResource(preferences);
    const bool saved = SaveResourceToDatabase(resource, database, false);
    resource->Release();
    return saved;
}

// A size in the mode list at the desktop's refresh rate passes at once. Any other size passes only
// for a window that meets the minimum and the shape limits: without configured minimums, an
// unlisted 1000x800 window passes with a ratio of 1.25, but the same size in full screen raises
// the alert and returns false. Width and height are not changed.
bool ConfigManager::ValidateResolution(bool fullScreen, int32_t& width, int32_t& height)
{
    int32_t index = 0;
    if (FindResolution(index, width, height, 0))
        return true;
    int32_t minWidth = 0, minHeight = 0;
    if (!GetInt(&AppPropertyList(), kPropMinWindowWidth, minWidth) ||
        !GetInt(&AppPropertyList(), kPropMinWindowHeight, minHeight))
    {
        // The fallback here is 720x720, while BuildResolutionOption uses 1024x720, so a window may
        // be narrower than any listed mode.
        minWidth = 720;
        minHeight = 720;
    }
    bool invalid = width < minWidth || height < minHeight || height <= 0;
    if (!invalid)
    {
        const double aspect = double(width) / double(height);
        invalid = aspect < 0.5 || aspect > 2.0;
    }
    if (fullScreen || invalid)
    {
        ShowAlert("Sorry, requested game resolution is invalid.~br~Try increasing your desktop resolution and run "
                  "the game again.~br~The game will not run.~br~Please see the README for details.",
                  kInvalidResolutionAlert, kAlertError);
        return false;
    }
    return true;
}

// Returns 0 for an unknown option, which looks the same as setting 0; GetOptionSettingCount
// returns 0 only when there is nothing to choose.
int32_t ConfigManager::GetOption(uint32_t id)
{
    OptionRecord* option = mState.FindOption(id);
    return option ? option->mCurrent : 0;
}

int32_t ConfigManager::GetOptionDefault(uint32_t id)
{
    OptionRecord* option = mState.FindOption(id);
    return option ? option->mDefault : 0;
}

int32_t ConfigManager::GetOptionSettingCount(uint32_t id)
{
    OptionRecord* option = mState.FindOption(id);
    return option ? option->GetSettingCount() : 0;
}

// The list is returned without an added reference, so a caller that keeps it must take its own.
// Null can mean a bad index or a gap in the settings.
cPropertyList* ConfigManager::GetOptionSetting(uint32_t id, int32_t index)
{
    OptionRecord* option = mState.FindOption(id);
    if (!option || index < 0 || index >= option->GetSettingCount())
        return nullptr;
    return option->mSettings[size_t(index)];
}

// Appends to ids and does not clear it first.
void ConfigManager::ListOptions(std::vector<uint32_t>& ids)
{
    ids.reserve(ids.size() + mState.mOptions.size());
    for (auto& option : mState.mOptions)
        ids.push_back(option->mId);
}

int32_t ConfigManager::GetResolutionCount()
{
    return GetOptionSettingCount(kOptionResolution);
}

// A bad index leaves the outputs untouched. Otherwise they are zeroed and all three are read
// before the test, so a false result can still come with some of the values filled in.
bool ConfigManager::GetResolution(int32_t index, int32_t& width, int32_t& height, int32_t& refresh)
{
    OptionRecord* option = mState.FindOption(kOptionResolution);
    if (!option || index < 0 || index >= option->GetSettingCount())
        return false;
    width = height = refresh = 0;
    const cPropertyList* list = option->mSettings[size_t(index)];
    const bool w = GetInt(list, kPropScreenWidth, width);
    const bool h = GetInt(list, kPropScreenHeight, height);
    const bool r = GetInt(list, kPropRefreshRate, refresh);
    return w && h && r;
}

bool ConfigManager::GetFactString(int32_t index, std::string& out)
{
    if (index < 0 || size_t(index) >= mState.mTextFacts.size())
        return false;
    out = mState.mTextFacts[size_t(index)];
    return true;
}

// The pointer refers to the stored fact itself, so it must not be kept across a new Configure,
// which gathers the facts again.
const char* ConfigManager::GetFactText(int32_t index)
{
    // Out of range reads as an empty text rather than past the array.
    if (index < 0 || size_t(index) >= mState.mTextFacts.size())
        return "";
    return mState.mTextFacts[size_t(index)].c_str();
}

// Returns 0 out of range, which a caller cannot tell from a fact whose value is 0.
float ConfigManager::GetFactValue(int32_t index)
{
    if (index < 0 || size_t(index) >= mState.mNumericFacts.size())
        return 0.0f;
    return mState.mNumericFacts[size_t(index)];
}

// Reads the table of options, then fetches each setting by key: the option id is the instance, and
// the group holds the setting number in its low byte and the extra list number from bit 24 up.
// Setting 3 is group 0x40470103, and its second extra list is 0x42470103. Nothing is loaded when
// the table is missing.
void ConfigManager::LoadCompiledOptions()
{
    IPropertyManager* properties = GetPropertyManager();
    if (!properties)
        return;
    cPropertyList* table = nullptr;
    if (!properties->GetPropertyList(0, kOptionTableGroup, table) || !table)
        return;
    uint32_t idCount = 0, firstCount = 0, countCount = 0;
    const uint32_t *ids = nullptr, *firsts = nullptr, *counts = nullptr;
    const bool ok = cPropertyList::GetArrayUInt32(table, kOptionTableIds, idCount, ids) &&
                    cPropertyList::GetArrayUInt32(table, kOptionTableFirstSettings, firstCount, firsts) &&
                    cPropertyList::GetArrayUInt32(table, kOptionTableSettingCounts, countCount, counts);
    // Arrays of different lengths are read only as far as all three go.
    const uint32_t n = ok ? std::min({idCount, firstCount, countCount}) : 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        const uint32_t id = ids[i];
        // These two depend on the display of this machine and are built from its modes instead.
        if (id == kOptionResolution || id == kOptionWindowMode)
            continue;
        OptionRecord& option = mState.AddOption(id, 0, 0);
        // The group has one byte for the setting number, so 256 settings are the most that can be
        // told apart.
        const uint32_t count = std::min<uint32_t>(counts[i], 256);
        option.Resize(count);
        // Settings below the first index were empty when compiled, so they are not looked up.
        for (uint32_t s = firsts[i]; s < count; ++s)
        {
            cPropertyList* setting = nullptr;
            if (properties->GetPropertyList(id, kOptionSettingGroup | (s & 0xFF), setting) && setting)
                option.mSettings[s] = setting;
            // Number 0 is the setting itself, and five bits leave 1 to 31 for the extra lists.
            // They are numbered without gaps, so the first one missing ends the search.
            for (uint32_t k = 1; k < 32; ++k)
            {
                cPropertyList* extra = nullptr;
                const uint32_t group = kOptionSettingGroup | ((k & 0x1F) << 24) | (s & 0xFF);
                if (!properties->GetPropertyList(id, group, extra) || !extra)
                    break;
                Zo::ResourceKey target;
                if (!cPropertyList::GetKey(extra, kOptionListTarget, target))
                {
                    // Without a target the list cannot be applied, so its reference is given back
                    // here and the next number is tried.
                    extra->Release();
                    continue;
                }
                auto& lists = option.mExtraLists[s];
                const OptionRecord::ListKey key{target.mGroup, target.mInstance};
                auto found = lists.find(key);
                // When two lists name the same target the later one wins, and the earlier one must
                // be released before its entry is overwritten.
                if (found != lists.end())
                    found->second->Release();
                lists[key] = extra;
            }
        }
    }
    table->Release();
}

// Runs "Options.txt" alone and writes one record per setting, one per extra list and a table that
// indexes them. It replaces the files of the shared file set and the options in mState, so call
// UseScriptFolder again before configuring from the same object.
bool ConfigManager::CompileOptions(const char* folder, IDatabase* database)
{
    if (!mpFileSet)
    {
        mpFileSet = LineScript::CreateFileSet();
        if (!mpFileSet)
            return false;
        mpFileSet->AddRef();
        mpFileSet->Initialize();
    }
    PrepareParser(false);
    if (!mpParser)
        return false;
    mpFileSet->SetParser(mpParser);
    mpParser->SetCommandContext(&mState);
    mpFileSet->Clear();
    mpFileSet->AddFile((std::string(folder ? folder : "") + "Options.txt").c_str(),
                       LineScript::FileSet::kFileReserved | LineScript::FileSet::kFileRequired);
    ResetScriptState();
    // A failed script ends the pass before anything is written, so the database does not receive
    // half of the options.
    if (!mpFileSet->RunAll())
        return false;
    ResourceManager* resources = GetResourceManager();
    if (!database)
        database = GetAppDatabase(kCompiledOptionsDatabase);
    if (!resources || !database)
        return false;
    bool allSaved = true;
    auto save = [&](cPropertyList* list, const Zo::ResourceKey& key) {
        list->SetResourceKey(key);
        auto* resource = new cPropertyListResource(list);
        // SaveResource stands before allSaved in the condition, so the remaining records are still
        // written after one has failed.
        allSaved = resources->SaveResource(resource, nullptr, database) && allSaved;
        resource->Release();
    };
    std::vector<uint32_t> ids, firsts, counts;
    for (auto& option : mState.mOptions)
    {
        if (option->mId == kOptionResolution || option->mId == kOptionWindowMode)
            continue;
        const uint32_t count = uint32_t(option->GetSettingCount());
        uint32_t first = 0;
        // Skips leading gaps. An option with settings 1 to 3 has a count of 4 and a first index of
        // 1.
        while (first < count && !option->mSettings[first])
            ++first;
        // The three arrays grow together, so the same position in each describes one option.
        // Defaults are not recorded; a script has to set them after loading.
        ids.push_back(option->mId);
        firsts.push_back(first);
        counts.push_back(count);
        for (uint32_t s = first; s < count; ++s)
        {
            if (cPropertyList* setting = option->mSettings[s])
                save(setting, {option->mId, kPropertyListTypeId, kOptionSettingGroup | (s & 0xFF)});
            uint32_t k = 1;
            for (const auto& [key, extra] : option->mExtraLists[s])
            {
                ZoVariant target;
                target.SetKey({{key.second, kPropertyListTypeId, key.first}});
                // The record's own key says which setting it belongs to, so the list it should be
                // merged into has to travel inside it as a property; LoadCompiledOptions reads it
                // back from there.
                extra->SetProperty(kOptionListTarget, target);
                save(extra, {option->mId, kPropertyListTypeId,
                             kOptionSettingGroup | ((k & 0x1F) << 24) | (s & 0xFF)});
                ++k;
            }
        }
    }
    auto* table = new cPropertyList;
    table->AddRef();
    auto setArray = [&](uint32_t id, const std::vector<uint32_t>& values) {
        ZoVariant value;
        value.Assign(kVariantTypeUInt32, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, values.data(), 4,
                     uint32_t(values.size()));
        table->SetProperty(id, value);
    };
    setArray(kOptionTableIds, ids);
    setArray(kOptionTableFirstSettings, firsts);
    setArray(kOptionTableSettingCounts, counts);
    save(table, {0, kPropertyListTypeId, kOptionTableGroup});
    table->Release();
    return allSaved;
}
