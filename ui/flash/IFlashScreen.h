#pragma once
// A Flash screen that the game UI manager owns and shows or hides.

class IFlashScreen
{
public:
    // Whether the screen is on show.
    virtual bool IsVisible() = 0;
    virtual void SetVisible(bool show) = 0;
    // The name under which the container holds the screen's movie ("HarloChat").
    virtual const char* GetMovieName() = 0;

protected:
    ~IFlashScreen() = default;
};
