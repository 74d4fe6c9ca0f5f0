#pragma once
// What the movie object needs of the program around it, apart from the audio system: the
// display size, the renderer's layer callbacks, the back buffer grab, the "Movies" folder and the
// local time. MovieGraphicsHost is the program's; tests give their own.

#include <cstdint>
#include <string>

namespace Movie {

class cMovieManager;

struct LocalTime
{
    uint32_t mYear = 0, mMonth = 0, mDay = 0, mHour = 0, mMinute = 0, mSecond = 0;
};

class IMovieHost
{
public:
    virtual ~IMovieHost() = default;
    // The current display mode's size; false when there is none.
    virtual bool GetDisplaySize(uint32_t& width, uint32_t& height) = 0;
    // Asks the renderer to call the object's DrawLayer for the layer (30 "movie", 40
    // "movieRecord") from now on, or no longer.
    virtual void RegisterLayer(cMovieManager& movies, uint32_t layer) = 0;
    virtual void UnregisterLayer(cMovieManager& movies, uint32_t layer) = 0;
    // The whole back buffer at width x height, 4 bytes a pixel (B, G, R, A), rows top to bottom;
    // false when nothing was grabbed.
    virtual bool GrabBackBuffer(uint8_t* pixels, uint32_t width, uint32_t height) = 0;
    // The capture texture is let go when a recording ends.
    virtual void ReleaseCaptureTexture() {}
    // The folder movies go to, with or without a trailing '/'; empty when unknown.
    virtual std::u16string MoviesFolder() = 0;
    virtual LocalTime Now();
};

} // namespace Movie
