#pragma once
// A named panel that the game UI shows and hides.

class IUIPanel
{
public:
    virtual const char* GetPanelName() = 0;
    virtual void SetPanelVisible(bool visible) = 0;

protected:
    ~IUIPanel() = default;
};
