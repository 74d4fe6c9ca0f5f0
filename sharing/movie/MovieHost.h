#pragma once
// What the movie object needs of the program around it, apart from the audio system: the
// display size, the renderer's layer callbacks, the back buffer grab, the "Movies" folder and the
// local time. MovieGraphicsHost is the program's; tests give their own.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <string>

namespace Movie {

class cMovieManager;
class IMovieScreen;

// Where a movie resource's bytes are: a whole loose file, or a record's byte range in a
// package file.
struct cMovieLocation
{
    std::string mPath;   // 8-bit
    uint64_t mOffset = 0;
    uint64_t mSize = 0;  // 0: the whole file
    bool mCompressed = false;
};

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

    // Playback. The database record of the key: false when no database holds it or it cannot
    // be located.
    virtual bool LocateMovie(const Zo::ResourceKey& key, cMovieLocation& out) { return (void)key, (void)out, false; }
    // The renderer's side of the movie output (null: none, movies cannot play).
    virtual IMovieScreen* Screen() { return nullptr; }
    // Sets or clears flag bits of a render layer.
    virtual void SetLayerFlags(uint32_t layer, uint32_t bits, bool on) { (void)layer, (void)bits, (void)on; }
};

} // namespace Movie
