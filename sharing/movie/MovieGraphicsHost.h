#pragma once
// The program's movie host: the renderer's layers (a render layer of its own on order 30 or
// 40 that calls the movie object's DrawLayer), the driver's back buffer for the size and the
// grab, and the App's "Movies" folder database (0x011AC197) for the path.

#include "sharing/movie/MovieHost.h"

#include "graphics/world/BackBufferGrab.h"

#include <memory>

namespace Movie {

class MovieGraphicsHost final : public IMovieHost
{
public:
    MovieGraphicsHost();
    ~MovieGraphicsHost() override;

    bool GetDisplaySize(uint32_t& width, uint32_t& height) override;
    void RegisterLayer(cMovieManager& movies, uint32_t layer) override;
    void UnregisterLayer(cMovieManager& movies, uint32_t layer) override;
    bool GrabBackBuffer(uint8_t* pixels, uint32_t width, uint32_t height) override;
    void ReleaseCaptureTexture() override { mGrabber.Release(); }
    std::u16string MoviesFolder() override;

private:
    OV::Graphics::cBackBufferGrabber mGrabber;
};

} // namespace Movie
