#pragma once
// The path-finding glue as the game mode drives it.

class INavigation
{
public:
    // Advances the path-finding kit by the frame time in seconds.
    virtual void UpdateNavigation(float seconds) = 0;

protected:
    ~INavigation() = default;
};
