/*
 * Runs two settings pages whose controls write straight into the configuration options, with no
 * pending copy in between. Each Init lets the base class load the layout and then captures the
 * current option values; Revert writes those captures back by the same array index.
 * HandleUIMessage picks the option from the id of the window that sent the message and returns
 * true once it has dealt with it. The confirmed option can also be put back alone, and the
 * windowed-only box can be refreshed alone from the main window's state.
 */
#include "ui/windows/settings/GeneralSettingsPanel.h"

#include "app/kernel/AppDirectories.h"
#include "app/kernel/IMainWindow.h"
#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/StringDetokenizer.h"
#include "ui/controls/button/WinButton.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/spinner/WinSpinner.h"
#include "ui/controls/text/WinText.h"

#include "Core/AxlKernel/text/TextEncoding.h"

#include <cstdio>
#include <string>

namespace OV::UI {

using namespace Zo::AxlWin;

namespace {

} // namespace

// ---- general page -----------------------------------------------------------------------------

bool cGeneralSettingsPanel::Init(const Zo::ResourceKey& layout, cSettingsOwner* owner, uint32_t rootId)
{
    const bool loaded = cSettingsPanel::Init(layout, owner, rootId);
    // The index ties mCaptured to kOptions: Revert and RestoreConfirmedOption rely on it, so
    // reordering kOptions moves the captures too.
    for (int i = 0; i < 8; ++i)
        mCaptured[i] = int32_t(uint8_t(GetConfigOption(kOptions[i])));
    return loaded;
}

bool cGeneralSettingsPanel::HandleUIMessage(IWindow*, WinMessage& message)
{
    IWindow* source = message.mpSource;
    if (!source)
        return false;
    if (message.mType == kMsgButtonClick) {
        const uint32_t id = source->GetControlID();
        const int32_t checked = IsChecked(source) ? 1 : 0;
        switch (id) {
        case kConfirmedBox:
            SetConfigOption(kOptionConfirmed, checked);
            // The option is written, yet false leaves the message open to further handling, unlike
            // the other boxes.
            return false;
        // This box's control id differs from its option id; the three below use one number for
        // both.
        case 0x056648F8:
            SetConfigOption(0x05664A8B, checked);
            return true;
        case 0x0626F940:
        case 0x0626F9C0:
        case 0x0685A785:
            SetConfigOption(id, checked);
            return true;
        default:
            return false;
        }
    }
    if (message.mType == kMsgSpinnerValue) {
        const uint32_t command = source->GetCommandID();
        // The factor only scales the number shown, and 0 marks a spinner that is not this page's.
        uint32_t factor = 0;
        if (command == 0x0626F958 || command == 0x0685A821)
            factor = 1;
        else if (command == 0x0685A63C)
            factor = 256;
        if (factor == 0)
            return false;
        const int32_t value = message.GetInt(2);
        char text[16];
        std::snprintf(text, sizeof text, "%u", uint32_t(value) * factor);
        // The label's control id is the spinner's command id plus one. With factor 256 a value of
        // 3 is shown as "768", while the option stores the plain 3.
        if (IWindow* label = Find(command + 1))
            label->SetCaption(ConvertToString16FromString8(text));
        SetConfigOption(command, value);
        return true;
    }
    return false;
}

void cGeneralSettingsPanel::Revert()
{
    for (int i = 0; i < 8; ++i)
        SetConfigOption(kOptions[i], mCaptured[i]);
}

void cGeneralSettingsPanel::RestoreConfirmedOption()
{
    // Index 1 is the place of kOptionConfirmed in kOptions. The box is then set from the option as
    // read back, and only a value of exactly 1 checks it.
    SetConfigOption(kOptionConfirmed, mCaptured[1]);
    SetChecked(Find(kConfirmedBox), GetConfigOption(kOptionConfirmed) == 1);
}

// ---- interface page ---------------------------------------------------------------------------

bool cInterfaceSettingsPanel::Init(const Zo::ResourceKey& layout, cSettingsOwner* owner, uint32_t rootId)
{
    const bool loaded = cSettingsPanel::Init(layout, owner, rootId);
    for (int i = 0; i < 5; ++i)
        mCaptured[i] = int32_t(uint8_t(GetConfigOption(kOptions[i])));
    for (int i = 0; i < 3; ++i)
        SetChecked(Find(kBoxes[i]), mCaptured[i] != 0);
    RefreshWindowedOnlyOption();
    // Both groups are cleared first so that the single button checked below is the only one set.
    for (int i = 0; i < 3; ++i) {
        SetChecked(Find(kGroupA[i]), false);
        SetChecked(Find(kGroupB[i]), false);
    }
    const struct
    {
        const uint32_t* mButtons;
        uint32_t mOption;
    } groups[2] = {{kGroupA, kOptions[3]}, {kGroupB, kOptions[4]}};
    for (const auto& group : groups) {
        int32_t value = GetConfigOption(group.mOption);
        // The option counts its buttons from 1, so 2 checks mButtons[1]. A value outside 1 to 3
        // would index past the array; it is replaced by 1, in the configuration as well.
        if (value < 1 || value > 3) {
            value = 1;
            SetConfigOption(group.mOption, 1);
        }
        SetChecked(Find(group.mButtons[value - 1]), true);
    }
    FillFolderText();
    return loaded;
}

void cInterfaceSettingsPanel::RefreshWindowedOnlyOption()
{
    IMainWindow* window = MainWindowInterface();
    // Without a main window the page counts as windowed and the box stays usable.
    const bool full = window && window->IsFullScreen();
    if (IWindow* box = Find(kBoxes[2])) {
        box->SetFlags(kWinEnabled, !full);
        box->SetFlags(kWinIgnoresMouse, full);
        // The box shows the stored option even while full screen disables it.
        SetChecked(box, GetConfigOption(kOptions[2]) != 0);
    }
    if (IWindow* label = Find(kWindowedOnlyLabel))
        if (auto* text = static_cast<WinText*>(label->AsInterface(kIID_IWinText)))
            text->SetTextColor(full ? kGreyColour : kLabelColour);
}

std::u16string cInterfaceSettingsPanel::FolderForDisplay(const std::u16string& path)
{
    // A slash is looked for only when the text holds no backslash at all.
    auto lastSeparator = [](const std::u16string& text) {
        size_t at = text.rfind(u'\\');
        return at != std::u16string::npos ? at : text.rfind(u'/');
    };
    // With "a/b/Movies/" the first cut gives "a/b/Movies" and the second "a/b/". If only one
    // separator was present, the second cut finds none and the remaining text is returned.
    std::u16string out = path;
    // The trailing separator goes first (the cut at the last separator), then the last
    // component, keeping the separator in front of it.
    if (size_t at = lastSeparator(out); at != std::u16string::npos)
        out.erase(at);
    else
        return out;
    if (size_t at = lastSeparator(out); at != std::u16string::npos)
        out.erase(at + 1);
    return out;
}

void cInterfaceSettingsPanel::FillFolderText()
{
    IWindow* text = Find(kFolderText);
    if (!text)
        return;
    cLocalizedAssetString shown;
    if (GetAppBool(0x061B67B6)) {
        shown.Set(kStringTable, kFolderStringAlternate);
    } else {
        std::u16string folder;
        // The name is appended without a separator, so the directory has to end in one. When the
        // lookup fails, the folder is passed on as it stands.
        if (FindAppDirectory(kAppDirUserData, folder))
            folder += u"Movies/";
        // The folder becomes parameter 0 before the localized string is set and its text read.
        if (cStringDetokenizer* detokenizer = cLocalizedAssetString::GetDetokenizer())
            detokenizer->SetParameter(FolderForDisplay(folder).c_str(), 0);
        shown.Set(kStringTable, kFolderString);
    }
    if (const char16_t* caption = shown.GetText())
        text->SetCaption(caption);
}

bool cInterfaceSettingsPanel::HandleUIMessage(IWindow*, WinMessage& message)
{
    if (message.mType != kMsgButtonClick || !message.mpSource)
        return false;
    // Only the two radio groups are handled here; clicks on the boxes in kBoxes return false.
    // Button index 1 stores 2, the reverse of the value - 1 lookup in Init.
    const uint32_t id = message.mpSource->GetControlID();
    for (int32_t i = 0; i < 3; ++i) {
        if (id == kGroupA[i]) {
            SetConfigOption(kOptions[3], i + 1);
            return true;
        }
        if (id == kGroupB[i]) {
            SetConfigOption(kOptions[4], i + 1);
            return true;
        }
    }
    return false;
}

void cInterfaceSettingsPanel::Revert()
{
    for (int i = 0; i < 5; ++i)
        SetConfigOption(kOptions[i], mCaptured[i]);
}

} // namespace OV::UI
