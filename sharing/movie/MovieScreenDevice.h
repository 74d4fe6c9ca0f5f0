#pragma once
// The program's movie screen: the texture "Movie" of the texture manager, and a quad drawn
// straight through the Direct3D device into the back buffer in its pixels, with small shaders of
// its own for the colour filters: "MovieStandard" (the picture), "MovieBW" (its grey),
// "MovieThresh2" and "MovieThresh4" (the grey in two and four levels), each times the filter
// colour (the fade's alpha); "Generic2D" draws the picture as it is. The device states it sets
// are given back to the driver's shadow after the draw.

#include "sharing/movie/MovieScreen.h"

#include <memory>

namespace Movie {

std::unique_ptr<IMovieScreen> MakeDeviceMovieScreen();

} // namespace Movie
