#pragma once
// The TrueType hinter of one font: the frame around the bytecode interpreter. Made when the
// renderer first grid-fits a TrueType glyph of the font, it reads the control values ('cvt '),
// the font program ('fpgm') and the control value program ('prep'), sizes the interpreter's
// arrays by the font's 'maxp' limits and runs the font program once; each new pixel size
// rescales the control values and runs the control value program, whose graphics state then
// becomes every glyph program's starting state; each glyph's own instructions grid-fit its
// scaled points. Tables outside the font's bytes fail with 10025; a program that ends through
// the interpreter's error exit leaves its points where they were moved.

#include "text/engine/TrueTypeInterpreter.h"

#include <cstdint>

namespace ZoText {

struct FontMemory;
struct FontObject;
struct FontStream;
struct GlyphRecord;

// The default scan control and type, as one word (type in the high half).
inline constexpr uint32_t kTtDefaultScanWord = 0x000307C0u;

struct TrueTypeHinting
{
    FontMemory* memory;
    int32_t lastPpemX, lastPpemY;
    int32_t cvtCount;
    int16_t* cvtUnits;
    // The glyph zone's original coordinates and touch flags: room for scratchPoints points.
    uint8_t* scratch;
    int32_t scratchPoints;
    TtGlobalState global;
    uint8_t* fontProgram;
    int32_t fontProgramLength;
    uint8_t* controlProgram;
    int32_t controlProgramLength;
    uint16_t unitsPerEm;
    TtZone zones[2];
    uint8_t* twilightBlock;
    int16_t twilightContour[2];
    int32_t perSize[4];
    // Results of the last runs (0, or the interpreter's error) and the control value program's
    // run count, for the font's users and their tests.
    int32_t fontProgramResult;
    int32_t controlProgramResult;
    int32_t glyphProgramResult;
    int32_t controlProgramRuns;
};

// Reads the programs and tables of font from s (the font's stream) and runs the font program.
TrueTypeHinting* TrueTypeHinting_New(FontMemory* mem, FontStream* s, const FontObject* font);
// Rescales and reruns the control value program when (ppemX, ppemY) differs from the last size.
void TrueTypeHinting_SetSize(TrueTypeHinting* hinter, int32_t ppemX, int32_t ppemY);
// Runs the glyph's instructions on its scaled points; nothing without instructions. Returns the
// program's result (0 or kTtErrorFatal).
int32_t TrueTypeHinting_RunGlyph(TrueTypeHinting* hinter, GlyphRecord* glyph);
void TrueTypeHinting_Delete(TrueTypeHinting* hinter);
// The scan control (low half) and scan type (high half) as the last program left them.
uint32_t TrueTypeHinting_ScanWord(const TrueTypeHinting* hinter);
// Whether drop-out control is on for a glyph at ppem by the scan control word.
bool TrueTypeHinting_DropoutOn(uint32_t scanWord, int32_t ppem, bool rotated, bool stretched);

} // namespace ZoText
