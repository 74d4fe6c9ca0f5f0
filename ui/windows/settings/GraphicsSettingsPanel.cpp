/*
 * Edits the graphics options in a pending table and writes them to the configuration only on
 * Commit; the full-screen option is the exception, as the two sync methods store it at once. Init
 * fills the table from the configuration, Refresh draws the controls from it, and HandleUIMessage
 * turns control messages into pending values. Presets are named property lists that overwrite many
 * pending values together, with preset 0 standing for a manual choice. The table stays sorted by
 * option id because its lookups are binary searches. A refresh flag keeps the page from reacting
 * to messages raised by its own redraw.
 */
#include "ui/windows/settings/GraphicsSettingsPanel.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IAppFramework.h"
#include "app/kernel/IMainWindow.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/script/config/ConfigManager.h"
#include "ui/controls/button/WinButton.h"
#include "ui/controls/combobox/WinComboBox.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/spinner/WinSpinner.h"
#include "ui/controls/text/WinText.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/HexDigit.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace OV::UI {

using namespace Zo::AxlWin;

// Order matters at the front: Refresh treats the first kRadioOptionCount entries as radio groups
// whose window has the option id as its control id. The ids need not be sorted, since SetPending
// finds each one's place.
const uint32_t cGraphicsSettingsPanel::kOptions[12] = {
    0x0461709E, // "shadows"
    0x0461709F, 0x046170A0 /* "effects" */, kOptionCacheClearing, 0x046170A6, 0x046170A7, 0x4C0DD839,
    kOptionTextureSize, kOptionResolution /* "screenResolutionIndex" */, kOptionFullScreen /* "fullScreen" */,
    kOptionSecondBox, kOptionPreset,
};

namespace {

constexpr uint32_t kAppHasWindowChoice = 0x05DD4647;
constexpr uint32_t kAppAlternateBuild = 0x061B67B6;
constexpr uint32_t kWindowChoiceGroup = 0x061C90B8;
constexpr uint32_t kWindowChoiceAlternate = 0x0695B460;
constexpr uint32_t kWindowChoiceStandard = 0x0695B438;

bool MainWindowFullScreen()
{
    IMainWindow* window = MainWindowInterface();
    return window && window->IsFullScreen();
}

// "0x" then hexadecimal digits: the number after the first two characters, 0 when the text is
// too short or holds no digit.
uint32_t ParsePresetNumber(const std::u16string& text)
{
    // "0x1F" gives 1 * 16 + 15 = 31. The first two characters are skipped unchecked, the first
    // non-digit ends the number, and beyond eight digits only the low 32 bits remain.
    uint32_t value = 0;
    for (size_t i = 2; i < text.size(); ++i) {
        const int digit = Zo::HexDigitValue(text[i]);
        if (digit < 0)
            break;
        value = value * 16 + uint32_t(digit);
    }
    return value;
}

} // namespace

bool cGraphicsSettingsPanel::Init(const Zo::ResourceKey& layout, cSettingsOwner* owner, uint32_t rootId)
{
    const bool loaded = cSettingsPanel::Init(layout, owner, rootId);
    if (IWindow* fit = Find(kFitWindow); fit && fit->GetParent()) {
        // It fills its parent whatever its text.
        if (auto* text = static_cast<WinText*>(fit->AsInterface(kIID_IWinText)))
            text->SetFitToText(false);
        const WinRect& area = fit->GetParent()->GetArea();
        fit->SetArea({0, 0, area.Width(), area.Height()});
    }
    mPending.clear();
    // Every option gets an entry, which is what makes IsPending true for it; -1 means no value
    // yet. The table has to be filled before Refresh reads it.
    for (uint32_t id : kOptions)
        SetPending(id, -1);
    LoadPresets();
    FillPending(true, false);
    Refresh();
    if (GetAppBool(kAppHasWindowChoice)) {
        // The alternate case shows its own window and hides the standard one and the full-screen
        // box; otherwise the whole group is hidden and disabled.
        const bool alternate = GetAppBool(kAppAlternateBuild);
        IWindow* group = Find(kWindowChoiceGroup);
        if (group) {
            SetWindowFlags(group->FindChildByControlID(kWindowChoiceAlternate, true), kWinVisible, alternate);
            if (alternate) {
                SetWindowFlags(group->FindChildByControlID(kWindowChoiceStandard, true), kWinVisible, false);
                SetWindowFlags(Find(kFullScreenBox), kWinVisible, false);
            } else {
                SetWindowFlags(group, kWinVisible | kWinEnabled, false);
            }
        }
    }
    // Comes last so that the window's real state replaces whatever the configuration said about
    // full screen.
    SyncFullScreenFromWindow();
    return loaded;
}

int32_t cGraphicsSettingsPanel::GetPending(uint32_t id) const
{
    // Returns -1 both for an id without an entry and for an entry not yet filled; IsPending tells
    // the two apart.
    auto it = std::lower_bound(mPending.begin(), mPending.end(), id,
                               [](const std::pair<uint32_t, int32_t>& entry, uint32_t key) { return entry.first < key; });
    return it != mPending.end() && it->first == id ? it->second : -1;
}

bool cGraphicsSettingsPanel::IsPending(uint32_t id) const
{
    // The comparison looks at the id alone, so INT32_MIN is just a filler to make a pair.
    return std::binary_search(mPending.begin(), mPending.end(), std::make_pair(id, INT32_MIN),
                              [](const std::pair<uint32_t, int32_t>& a, const std::pair<uint32_t, int32_t>& b) {
                                  return a.first < b.first;
                              });
}

void cGraphicsSettingsPanel::SetPending(uint32_t id, int32_t value)
{
    // Inserting at the lower bound keeps the ids sorted and unique, as GetPending and IsPending
    // need.
    auto it = std::lower_bound(mPending.begin(), mPending.end(), id,
                               [](const std::pair<uint32_t, int32_t>& entry, uint32_t key) { return entry.first < key; });
    if (it != mPending.end() && it->first == id)
        it->second = value;
    else
        mPending.insert(it, {id, value});
}

void cGraphicsSettingsPanel::LoadPresets()
{
    mPresets.clear();
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (!properties || !properties->GetPropertyList(kPresetList, 0, list) || !list)
        return;
    uint32_t count = 0;
    const std::u16string* texts = nullptr;
    // ReadPresets builds its own pairs of numbers from the texts, so the list can be released
    // right after. Without a list or array the presets stay empty.
    if (cPropertyList::GetArrayString16(list, kPresetArray, count, texts) && texts)
        mPresets = ReadPresets(texts, count);
    list->Release();
}

std::vector<std::pair<uint32_t, uint32_t>> cGraphicsSettingsPanel::ReadPresets(const std::u16string* texts,
                                                                              uint32_t count)
{
    std::vector<std::pair<uint32_t, uint32_t>> presets;
    // Whole pairs only: a name without its number is left out.
    for (uint32_t i = 0; texts && i + 1 < count; i += 2) {
        // The name hashes as 8-bit text; a character past 8 bits stands as '?'.
        std::string name;
        for (char16_t c : texts[i])
            name.push_back(c != 0 && c < 256 ? char(c) : '?');
        const uint32_t hash = Zo::StdC::FNV1HashString8NoCase(name.c_str());
        const uint32_t id = ParsePresetNumber(texts[i + 1]);
        // A dropped pair shifts the later ones down, so a preset index counts the kept pairs, not
        // those in the property list.
        if (hash != 0 && id != 0)
            presets.emplace_back(hash, id);
    }
    return presets;
}

void cGraphicsSettingsPanel::FillPending(bool refillAll, bool useDefaults)
{
    ConfigManager* config = GetConfigManager();
    std::vector<uint32_t> known;
    if (config)
        config->ListOptions(known);
    for (uint32_t id : kOptions) {
        // Without refillAll only entries still at -1 are filled, so values chosen by the player or
        // a preset survive.
        if (!refillAll && GetPending(id) != -1)
            continue;
        const bool isKnown = std::find(known.begin(), known.end(), id) != known.end();
        int32_t value = 0;
        // An option the configuration does not list takes its default even when current values
        // were asked for. Without a configuration manager the value is 0.
        if (config)
            value = (useDefaults || !isKnown) ? config->GetOptionDefault(id) : config->GetOption(id);
        SetPending(id, value);
    }
}

void cGraphicsSettingsPanel::Refresh()
{
    // Setting controls can send messages back to this page; while the flag is up HandleUIMessage
    // and SelectPreset ignore them, so a redraw cannot change pending values.
    mRefreshing = true;
    for (uint32_t i = 0; i < kRadioOptionCount; ++i) {
        IWindow* group = Find(kOptions[i]);
        if (!group)
            continue;
        const int32_t pending = GetPending(kOptions[i]);
        for (auto it = group->ChildrenBegin(); it != group->ChildrenEnd(); ++it)
            if ((*it)->AsInterface(kIID_IWinButton) && int32_t((*it)->GetCommandID()) == pending)
                SetChecked(*it, true);
    }
    // The option counts in units of 256: a pending 2 is shown as 512 in both the spinner and the
    // text.
    const uint32_t scaled = uint32_t(GetPending(kOptionTextureSize)) * 256u;
    if (IWindow* value = Find(kOptionTextureSize))
        if (auto* spinner = static_cast<WinSpinner*>(value->AsInterface(kIID_IWinSpinner)))
            spinner->SetValue(int32_t(scaled), false);
    if (IWindow* text = Find(kValueText)) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%u", scaled);
        text->SetCaption(ConvertToString16FromString8(buffer));
    }
    if (IWindow* list = Find(kOptionResolution))
        if (auto* combo = static_cast<WinComboBox*>(list->AsInterface(kIID_IWinComboBox))) {
            combo->ClearItems();
            // Stays in force when the pending index matches no listed resolution.
            combo->SetSelection(-1, false);
            ConfigManager* config = GetConfigManager();
            const int32_t count = config ? config->GetResolutionCount() : 0;
            const int32_t pending = GetPending(kOptionResolution);
            for (int32_t i = 0; i < count; ++i) {
                int32_t width = 0, height = 0, refresh = 0;
                // Stopping, rather than skipping an entry, keeps each item's position equal to its
                // resolution index, which is the value the selection message stores.
                if (!config->GetResolution(i, width, height, refresh))
                    break;
                char buffer[48];
                // Widths are padded to line up, as in "1280 x  720 @  60Hz". Three ten-digit
                // numbers would still fit the buffer.
                std::snprintf(buffer, sizeof buffer, "%4u x %4u @ %3uHz", uint32_t(width), uint32_t(height),
                              uint32_t(refresh));
                combo->AddItem(ConvertToString16FromString8(buffer));
                if (i == pending)
                    combo->SetSelection(i, false);
            }
        }
    SetChecked(Find(kFullScreenBox), GetPending(kOptionFullScreen) != 0);
    SetChecked(Find(kSecondBox), GetPending(kOptionSecondBox) != 0);
    mRefreshing = false;
}

bool cGraphicsSettingsPanel::HandleUIMessage(IWindow*, WinMessage& message)
{
    if (mRefreshing)
        return false;
    IWindow* source = message.mpSource;
    switch (message.mType) {
    case kMsgToggleCommand: {
        if (!source || !source->AsInterface(kIID_IWinButton))
            return false;
        const uint32_t control = source->GetControlID();
        if (control == kFullScreenBox || control == kSecondBox) {
            SetPending(control == kFullScreenBox ? kOptionFullScreen : kOptionSecondBox, int32_t(message.GetUInt(2)));
            // A change by hand leaves the chosen preset, so the pending preset goes back to 0;
            // with no presets loaded it is left alone.
            if (!mPresets.empty())
                SetPending(kOptionPreset, 0);
            Refresh();
            return true;
        }
        auto* button = static_cast<WinButton*>(source->AsInterface(kIID_IWinButton));
        // Only the radio button that ends up checked sets a value; a message from one just
        // switched off is ignored.
        if (button->GetButtonType() != kButtonRadio || !IsChecked(source) || !source->GetParent())
            return false;
        // The parent window's control id names the option. Groups whose id is not in the table
        // belong to something else and are left unhandled.
        const uint32_t option = source->GetParent()->GetControlID();
        if (!IsPending(option))
            return false;
        SetPending(option, int32_t(source->GetCommandID()));
        SelectPreset(0);
        Refresh();
        return true;
    }
    case kMsgSpinnerValue:
        if (!source || source->GetCommandID() != kOptionTextureSize)
            return false;
        // Undoes the factor of 256 and drops the remainder: 700 becomes 2, and the Refresh below
        // then shows 512.
        SetPending(kOptionTextureSize, message.GetInt(2) >> 8);
        if (!mPresets.empty())
            SetPending(kOptionPreset, 0);
        Refresh();
        return true;
    case kMsgCommand:
        if (message.GetUInt(0) != kDefaultsButton)
            return false;
        // Defaults replace all pending values, but the configuration does not change until Commit.
        FillPending(true, true);
        Refresh();
        return true;
    case kMsgComboSelectionChanged:
        if (!source || source->GetControlID() != kOptionResolution)
            return false;
        // The item index is the resolution index. No Refresh follows, as that would clear and
        // rebuild the very list that sent the message; the pending preset is not touched either.
        SetPending(kOptionResolution, message.GetInt(1));
        return true;
    default:
        return false;
    }
}

void cGraphicsSettingsPanel::SelectPreset(uint32_t index)
{
    if (mRefreshing || index >= mPresets.size())
        return;
    // Index 0 loads no values and only records that no preset applies.
    if (index > 0) {
        IPropertyManager* properties = GetPropertyManager();
        cPropertyList* list = nullptr;
        if (properties && properties->GetPropertyList(mPresets[index].first, 0, list) && list) {
            for (uint32_t id : kOptions) {
                uint32_t value = 0;
                // Options the preset does not name keep their pending value; the FillPending call
                // below supplies only those still at -1.
                if (cPropertyList::GetUInt32(list, id, value))
                    SetPending(id, int32_t(value));
            }
            list->Release();
        }
        FillPending(false, false);
    }
    SetPending(kOptionPreset, int32_t(index));
}

void cGraphicsSettingsPanel::SyncFullScreenFromWindow()
{
    const bool full = MainWindowFullScreen();
    SetPending(kOptionFullScreen, full ? 1 : 0);
    SetChecked(Find(kFullScreenBox), full);
    // Stored at once so that Commit sees a difference only if the pending value changes
    // afterwards.
    SetConfigOption(kOptionFullScreen, full ? 1 : 0);
}

void cGraphicsSettingsPanel::SyncFullScreen()
{
    // Takes the opposite of the window's present state, where SyncFullScreenFromWindow takes the
    // state itself; table, box and configuration all receive it.
    const bool value = !MainWindowFullScreen();
    SetPending(kOptionFullScreen, value ? 1 : 0);
    SetChecked(Find(kFullScreenBox), value);
    SetConfigOption(kOptionFullScreen, value ? 1 : 0);
}

void cGraphicsSettingsPanel::Commit()
{
    // Both comparisons must run before the loop below, which makes pending and stored values
    // equal. The request is a toggle, not a target state, so it is sent only when the two differ.
    if (GetPending(kOptionFullScreen) != GetConfigOption(kOptionFullScreen))
        if (IAppFramework* framework = AppFrameworkInterface())
            framework->RequestFullScreenToggle();
    if (GetPending(kOptionCacheClearing) != GetConfigOption(kOptionCacheClearing))
        if (cPropertyList* preferences = GetPreferences())
            preferences->SetProperty(Zo::StdC::FNV1HashString8NoCase("PrefsClearGraphicsCache"), ZoVariant(true));
    for (uint32_t id : kOptions)
        SetConfigOption(id, GetPending(id));
}

} // namespace OV::UI
