#pragma once
// The network service's auto-dial switch kept in the program's settings store, under the
// value name "EnableAutodial" ("1" on, "0" off). A value that is absent or is neither of the
// two cannot be read; a change is saved to the settings file at once.

#include "AxlNetwork/AxlInternet/IAutoDialSetting.h"

class cAppSettings;

class cAutoDialSetting final : public IAutoDialSetting
{
public:
    static constexpr const char* kValueName = "EnableAutodial";

    // Null: the program's settings.
    explicit cAutoDialSetting(cAppSettings* settings = nullptr) : mSettings(settings) {}
    bool GetAutoDial(bool& enabled) override;
    bool SetAutoDial(bool enabled) override;

private:
    cAppSettings& Settings();

    cAppSettings* mSettings;
};
