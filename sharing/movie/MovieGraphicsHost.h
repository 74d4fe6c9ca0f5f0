#pragma once
// The program's movie host: the renderer's layers (a render layer of its own on order 30 or
// 40 that calls the movie object's DrawLayer), the driver's back buffer for the size and the
// grab, the App's "Movies" folder database (0x011AC197) for the path, the resource manager's
// databases for where a movie's bytes are, and the screen the movies are drawn on (the texture
// "Movie", the material manager's materials and the immediate drawer, through a camera over
// the back buffer in pixels).

#include "sharing/movie/MovieHost.h"

#include "graphics/world/BackBufferGrab.h"

#include <memory>

class cTexture;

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
    bool LocateMovie(const Zo::ResourceKey& key, cMovieLocation& out) override;
    IMovieScreen* Screen() override;
    void SetLayerFlags(uint32_t layer, uint32_t bits, bool on) override;

private:
    OV::Graphics::cBackBufferGrabber mGrabber;
    std::unique_ptr<IMovieScreen> mpScreen;
};

} // namespace Movie
