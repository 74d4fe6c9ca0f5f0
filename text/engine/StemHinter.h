#pragma once
// Grid-fitting by stem hints, for the glyphs of Type 1 and PFR fonts. While a reader builds an
// outline it records the glyph's stems (pairs of edges in font units, per axis, stamped with the
// outline's point count at the time: hint replacement starts a new group of points), secondary
// stems and edge offsets. Before rendering, the driver sets the size and hands over the font's
// alignment zones and stem widths; fitting then gives every stem a whole-pixel width and a
// pixel-aligned place, aligns horizontal stems that touch a zone to it, and maps every point
// through a piecewise-linear function of its font-unit coordinate between the fitted edges.
// Positions are 26.6, scales 16.16 font units to 26.6.

#include <cstdint>

namespace ZoText {

struct FontMemory;
struct GlyphRecord;

inline constexpr int32_t kStemHintMarker = -999;
inline constexpr int32_t kStemHintMaxBlues = 14;
inline constexpr int32_t kStemHintMaxSnaps = 12;
inline constexpr int32_t kStemHintMaxZones = 7;

struct StemHintZone
{
    int32_t low, high, target;
};

struct StemWidthEntry
{
    int32_t low, high, width;
};

// One recorded hint item of an axis: a stem (lo, hi), a secondary stem or an edge offset, or a
// marker that a glyph program gave no stems of the axis from point `stamp` on.
struct StemHintItem
{
    int32_t kind; // 0 stem, 1 secondary stem, 2 edge offset, 3 marker
    int32_t lo, hi;
    int32_t threshold, reference; // edge offsets: hi is the offset
    int32_t stamp;
};

struct StemHintList
{
    StemHintItem* items;
    int32_t count, capacity;
};

struct StemHintSegment
{
    int32_t upper; // the segment serves coordinates up to this edge (the last: all above)
    int32_t slope; // 16.16
    int32_t offset; // 26.6
};

// The fitted mapping of one group of points on one axis.
struct StemHintGroup
{
    int32_t firstPoint;
    StemHintSegment* segments;
    int32_t segmentCount;
};

struct StemHinter
{
    FontMemory* memory;
    int32_t ppemX, ppemY;
    int32_t scaleX, scaleY;
    int32_t unhintedOffset[2];
    int32_t unitsPerEm;
    StemHintZone zones[kStemHintMaxZones];
    int32_t zoneCount;
    int32_t blueValues[kStemHintMaxBlues];
    int32_t blueCount, blueFuzz, blueScale, blueShift, scaledBlueShift;
    StemWidthEntry widths[2][kStemHintMaxSnaps + 1];
    int32_t widthCount[2];
    int32_t snapWidths[2][kStemHintMaxSnaps];
    int32_t snapCount[2];
    int32_t standardWidth[2];
    int32_t minimumWidth, roundAddend, roundMask;
    int32_t suppressOvershoots;
    StemHintList lists[2]; // 0 x (vertical stems), 1 y (horizontal stems)
    int32_t hintedPrograms;
    StemHintGroup* groups[2];
    int32_t groupCount[2];

    static StemHinter* Create(FontMemory* mem, int32_t unitsPerEm);
    static void SetScale(StemHinter* hinter, int32_t ppemX, int32_t ppemY);
    // Zones, overshoot suppression and width tables, then the glyph's fitted groups. Blue
    // values past 14 and snap widths past 12 per axis do not fit the tables and are not used.
    static void SetFontHints(StemHinter* hinter, int32_t blueCount, int32_t blueFuzz, int32_t blueScale,
                             int32_t blueShift, const int32_t* blueValues, int32_t standardX, int32_t standardY,
                             const int32_t* snapX, const int32_t* snapY, int32_t snapXCount, int32_t snapYCount);
    // Writes the fitted x and y of every point and the plainly scaled phantom points, then
    // clears the glyph's hints.
    static void FitGlyph(StemHinter* hinter, int32_t firstPhantom, int32_t phantomCount, GlyphRecord* glyph);
    static void ResetGlyph(StemHinter* hinter);
    static void Delete(StemHinter* hinter);

    // Recording (axis 0 x, 1 y); stamp is the outline's point count.
    static void AddStem(StemHinter* hinter, int32_t axis, int32_t lo, int32_t hi, int32_t stamp);
    static void AddMarker(StemHinter* hinter, int32_t axis, int32_t stamp);
    static void AddSecondaryStem(StemHinter* hinter, int32_t axis, int32_t lo, int32_t hi, int32_t stamp);
    static void AddEdgeOffset(StemHinter* hinter, int32_t axis, int32_t threshold, int32_t offset, int32_t reference,
                              int32_t stamp);
    static void CountHintedProgram(StemHinter* hinter);
    // Removes the stems of the axis recorded at stamp (a hint replacement given again).
    static void DropStemsAt(StemHinter* hinter, int32_t axis, int32_t stamp);
    static int32_t HasHints(const StemHinter* hinter);

    // The fitted width of a scaled stem width through an axis' table (exposed for tests).
    static int32_t FittedWidth(const StemHinter* hinter, int32_t axis, int32_t scaledWidth);
};

} // namespace ZoText
