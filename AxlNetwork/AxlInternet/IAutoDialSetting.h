#pragma once
// Where the network service keeps its auto-dial switch (the program's settings store).

class IAutoDialSetting
{
public:
    virtual ~IAutoDialSetting() = default;
    // False when the value cannot be read.
    virtual bool GetAutoDial(bool& enabled) = 0;
    virtual bool SetAutoDial(bool enabled) = 0;
};
