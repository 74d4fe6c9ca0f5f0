#pragma once
// IMovieScreen: what the movie's video output needs of the renderer: the texture "Movie"
// (made or fetched at a size, its top level locked for writing), the materials it draws with,
// the renderer's pixel-centre offsets, and drawing one screen-space quad in back-buffer pixels.
// MovieGraphicsHost gives the program's; tests give their own.

#include "sharing/movie/MovieQuad.h"

#include <cstdint>

namespace Movie {

// A material as the screen knows it (opaque to the movie code).
struct cMovieMaterial;

class IMovieScreen
{
public:
    virtual ~IMovieScreen() = default;
    // Fetches or makes the texture "Movie" at width x height (32-bit B, G, R, A, one level);
    // false when there is none.
    virtual bool MakeMovieTexture(uint32_t width, uint32_t height) = 0;
    virtual uint32_t TextureWidth() = 0;
    virtual uint32_t TextureHeight() = 0;
    // The texture's top level locked for writing: its first row and its pitch, or null.
    virtual uint8_t* LockTexture(uint32_t& pitch) = 0;
    virtual void UnlockTexture() = 0;
    // The material of the id (FNV-1 of its lower-case name), or null.
    virtual cMovieMaterial* FindMaterial(uint32_t id) = 0;
    // The material's colour parameter (red, green, blue, alpha).
    virtual void SetMaterialColour(cMovieMaterial* material, const float rgba[4]) = 0;
    virtual void PixelCentreOffsets(float& x, float& y) = 0;
    // Brackets the draws of one frame into the back buffer; false draws nothing.
    virtual bool BeginDraw() = 0;
    virtual void EndDraw() = 0;
    // Clears the back buffer's colour, depth and stencil.
    virtual void Clear() = 0;
    // Draws the quad (a strip of four vertices in back-buffer pixels) with the texture "Movie"
    // and the material.
    virtual void DrawQuad(const MovieQuadVertex vertices[4], cMovieMaterial* material) = 0;
};

} // namespace Movie
