/*
 * Designs Butterworth low-pass and high-pass filters of order 1 to 4 and runs them in double
 * precision. Design turns the analogue polynomial into digital coefficients with the bilinear
 * transform, and FilterBlock applies them to each channel with its own history. Design leaves that
 * history alone, so ClearHistory must be called separately for a fresh start.
 */
#include "audio/middleware/dsp/Butterworth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tz::audio::dsp::Butterworth {

namespace {

// Coefficients of the normalised Butterworth polynomials, by order.
constexpr double kPolynomial[5][5] = {
    {1, 0, 0, 0, 0},
    {1, 1, 0, 0, 0},
    {1, 1.414214, 1, 0, 0},
    {1, 2, 2, 1, 0},
    {1, 2.613126, 3.414214, 2.613126, 1},
};

// The coefficient of z^-i in (1 + z^-1)^(n - j) (1 - z^-1)^j.
double Expansion(int n, int i, int j)
{
    double poly[5] = {1, 0, 0, 0, 0};
    for (int f = 0; f < n; ++f) {
        const double sign = f < n - j ? 1.0 : -1.0;
        // Runs downwards so that poly[k - 1] still holds the value from before this factor. For n
        // = 2 and j = 1, {1, 1} becomes {1, 0, -1}.
        for (int k = f + 1; k > 0; --k)
            poly[k] += sign * poly[k - 1];
    }
    return poly[i];
}

// Multiplies before dividing, so each step stays whole: for (4, 2) the value goes 1, 3, 6.
double Binomial(int n, int i)
{
    double value = 1;
    for (int k = 1; k <= i; ++k)
        value = value * (n - i + k) / k;
    return value;
}

} // namespace

void Design(ButterworthState& state, float cutoff, int order, float rate, bool highPass)
{
    const int n = std::clamp(order, 1, 4);
    // The tangent compensates for the transform's frequency warping. The cutoff must lie between 0
    // and half the rate: at 0, the low pass would divide by zero.
    const double k = std::tan(double(6.2831855f * cutoff / rate) * 0.5);
    const double w = highPass ? k : 1.0 / k;
    double b[5] = {}, a[5] = {};
    for (int i = 0; i <= n; ++i) {
        // A high pass is the low pass for the mirrored cutoff with its odd coefficients negated.
        // At a quarter of the rate, order 1 gives b = 0.5, 0.5 for low pass and 0.5, -0.5 for high
        // pass.
        const double g = highPass && (i & 1) ? -1.0 : 1.0;
        b[i] = g * Binomial(n, i);
        double sum = 0.0;
        for (int j = 0; j <= n; ++j)
            sum += g * std::pow(w, j) * kPolynomial[n][j] * Expansion(n, i, j);
        a[i] = sum;
    }
    const double a0 = a[0];
    double sb = 0.0, sa = 0.0;
    for (int i = 0; i <= n; ++i) {
        b[i] /= a0;
        a[i] /= a0;
        const double g = highPass && (i & 1) ? -1.0 : 1.0;
        // Evaluates both polynomials at zero frequency for a low pass and at half the rate for a
        // high pass. Scaling b by sa / sb then holds the passband gain at 1 despite rounding.
        sb += g * b[i];
        sa += g * a[i];
    }
    // Covers all five slots, so lower orders store zeros and FilterBlock needs no case for the
    // order.
    for (int i = 0; i < 5; ++i) {
        state.b[i] = b[i] * sa / sb;
        state.a[i] = a[i];
    }
}

void ClearHistory(ButterworthState& state)
{
    std::memset(state.mX, 0, sizeof state.mX);
    std::memset(state.mY, 0, sizeof state.mY);
}

void FilterBlock(ButterworthState& state, const float* const* input, float* const* output)
{
    const double* b = state.b;
    const double* a = state.a;
    const uint32_t channels = std::min(state.mChannels, ButterworthState::kMaxChannels);
    for (uint32_t c = 0; c < channels; ++c) {
        double x1 = state.mX[c][0], x2 = state.mX[c][1], x3 = state.mX[c][2], x4 = state.mX[c][3];
        double y1 = state.mY[c][0], y2 = state.mY[c][1], y3 = state.mY[c][2], y4 = state.mY[c][3];
        const float* in = input[c];
        float* out = output[c];
        for (uint32_t n = 0; n < ButterworthState::kBlockFrames; ++n) {
            const double x = in[n];
            // a[0] is 1 after the design and is left out. Feedback keeps the double value; only
            // the output is rounded to float.
            const double y = b[0] * x + b[1] * x1 + b[2] * x2 + b[3] * x3 + b[4] * x4 -
                             (a[1] * y1 + a[2] * y2 + a[3] * y3 + a[4] * y4) + 1e-18;
            x4 = x3;
            x3 = x2;
            x2 = x1;
            x1 = x;
            y4 = y3;
            y3 = y2;
            y2 = y1;
            y1 = y;
            out[n] = float(y);
        }
        state.mX[c][0] = x1, state.mX[c][1] = x2, state.mX[c][2] = x3, state.mX[c][3] = x4;
        state.mY[c][0] = y1, state.mY[c][1] = y2, state.mY[c][2] = y3, state.mY[c][3] = y4;
    }
}

} // namespace tz::audio::dsp::Butterworth
