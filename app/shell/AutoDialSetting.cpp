/*
 * Maps the switch to the settings text "1" or "0" and back, in the store that Settings picks.
 */
#include "app/shell/AutoDialSetting.h"

#include "app/kernel/AppSettings.h"

#include <string>

cAppSettings& cAutoDialSetting::Settings()
{
    return mSettings ? *mSettings : GetAppSettings();
}

bool cAutoDialSetting::GetAutoDial(bool& enabled)
{
    std::string value;
    if (!Settings().Get(kValueName, value))
        return false;
    if (value == "1") {
        enabled = true;
        return true;
    }
    if (value == "0") {
        enabled = false;
        return true;
    }
    // Any other text leaves enabled unchanged.
    return false;
}

bool cAutoDialSetting::SetAutoDial(bool enabled)
{
    // Save is not tried when Set fails.
    return Settings().Set(kValueName, enabled ? "1" : "0") && Settings().Save();
}
