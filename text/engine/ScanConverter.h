#pragma once
// The scan converter the renderer hands outlines to: scaled contours in, an image with its
// bounds and the drop-out corrections it made out. The engine's own converter is in place from
// the start; tests install scripted ones. Without one (null) a render that asks for an image
// keeps the glyph's metrics and gives no image.
// The converter takes its image from scratch slot 5 of the memory context it is given (or a
// block of its own, then imageOwned is 0), and fails through that context's error exit.

#include <cstdint>

namespace ZoText {

struct FontMemory;

struct ScanConverterInput
{
    int16_t contourCount;
    const int16_t* startPoints;
    const int16_t* endPoints;
    const int32_t* x; // 26.6 pixels
    const int32_t* y;
    const uint8_t* onCurve;
    uint8_t level; // 0 monochrome, 1..5 grey
    int16_t curveOrder;
    bool dropoutA, dropoutB;
    bool rule1, rule2;
    int32_t minOversampling;
    bool boundsOnly;
    bool greyDepth8; // grey levels 0..255, else 0..126
};

struct ScanConverterOutput
{
    uint8_t* image; // rows top first
    int32_t width, height, rowBytes;
    int32_t left, right, bottom, top; // pixels
    int32_t top26, left26;            // 26.6
    bool imageOwned;                  // the image is the context's block
    bool usedDropoutA, usedDropoutB;  // a drop-out correction of that kind was made
};

class IScanConverter
{
public:
    virtual ~IScanConverter() = default;
    // Fills out for the outline; failures go through mem's error exit.
    virtual void Render(FontMemory* mem, const ScanConverterInput& in, ScanConverterOutput* out) = 0;
};

// The converter in use (null: none), and setting it; returns the previous one.
IScanConverter* GetScanConverter();
IScanConverter* SetScanConverter(IScanConverter* converter);

} // namespace ZoText
