#pragma once
// Sine and cosine by their Taylor series (to x^13 and x^12) with float
// coefficients, for the panning code. Arguments above 2 pi are reduced by whole
// turns; negative arguments are not reduced, and the series is accurate only
// near 0.

namespace tz::audio::dsp {

float FastSine(float x);
float FastCosine(float x);

} // namespace tz::audio::dsp
