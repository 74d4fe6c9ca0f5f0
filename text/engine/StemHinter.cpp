/*
 * Fits glyph outlines to the pixel grid by moving stem edges to chosen positions and interpolating
 * the points between them. Stems, markers and edge offsets are first recorded per axis, each with
 * a stamp naming the point from which it applies. SetFontHints then derives the alignment zones,
 * the width table and, from the recorded items, groups of linear segments; FitGlyph maps each
 * point through the group in force at its number and discards the hints. SetScale has to precede
 * SetFontHints, because zones, widths and segments are all built with the scale current at that
 * moment. Axis 0 is x and axis 1 is y throughout.
 */
#include "text/engine/StemHinter.h"

#include "text/engine/FixedPoint.h"
#include "text/engine/FontMemory.h"
#include "text/engine/GlyphRecord.h"

#include <climits>
#include <cstring>

namespace ZoText {

namespace {

// Positions wrap rather than overflow: outside input decides them.
int32_t Wrap(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

// Nearest multiple of 64, a whole pixel in 26.6, with halves going up: 95 gives 64, 96 gives 128,
// -32 gives 0 and -33 gives -64.
int32_t Round64(int32_t v) { return Wrap((int64_t(v) + 32) & -64); }

void Append(StemHinter* hinter, int32_t axis, const StemHintItem& item)
{
    StemHintList& list = hinter->lists[axis];
    // Grows while one slot is still free: with capacity 20 the twentieth item already triggers the
    // step to 40.
    if (list.count + 2 > list.capacity) {
        const int32_t capacity = list.capacity + 20;
        list.items = static_cast<StemHintItem*>(FontMemory_Realloc(hinter->memory, list.items,
                                                                   uint32_t(capacity) * sizeof(StemHintItem)));
        list.capacity = capacity;
    }
    list.items[list.count++] = item;
}

// Segments go first because their pointers live in the group array. Pointer and count are reset so
// that MapPoint finds no group and falls back to plain scaling.
void FreeGroups(StemHinter* hinter)
{
    for (int32_t axis = 0; axis < 2; ++axis) {
        for (int32_t g = 0; g < hinter->groupCount[axis]; ++g)
            FontMemory_Free(hinter->memory, hinter->groups[axis][g].segments);
        FontMemory_Free(hinter->memory, hinter->groups[axis]);
        hinter->groups[axis] = nullptr;
        hinter->groupCount[axis] = 0;
    }
}

// Bubble sort by lower bound; a zone's target travels with it. FitHorizontal relies on this order,
// as it takes zone 0 for bottom edges and the others for top edges.
void SortZones(StemHinter* hinter)
{
    for (int32_t i = 0; i < hinter->zoneCount; ++i)
        for (int32_t j = 0; j + 1 < hinter->zoneCount - i; ++j)
            if (hinter->zones[j].low > hinter->zones[j + 1].low) {
                const StemHintZone t = hinter->zones[j];
                hinter->zones[j] = hinter->zones[j + 1];
                hinter->zones[j + 1] = t;
            }
}

// Turns pairs of blue values into scaled bands with a target position each, then decides whether
// overshoots are shown at this size.
void BuildZones(StemHinter* hinter)
{
    const int32_t s = hinter->scaleY;
    const int32_t fuzz = hinter->blueFuzz;
    hinter->zoneCount = 0;
    // An unpaired last value is ignored. The fuzz widens each band in font units, before scaling.
    for (int32_t i = 0; 2 * i + 1 < hinter->blueCount && i < kStemHintMaxZones; ++i) {
        StemHintZone& z = hinter->zones[hinter->zoneCount++];
        z.low = FixedMul(Wrap(int64_t(hinter->blueValues[2 * i]) - fuzz), s);
        z.high = FixedMul(Wrap(int64_t(hinter->blueValues[2 * i + 1]) + fuzz), s);
        // The first pair aligns to 0; every later pair aligns to its own lower value.
        z.target = i > 0 ? FixedMul(hinter->blueValues[2 * i], s) : 0;
    }
    SortZones(hinter);
    // With hinted programs counted, bands are widened towards a quarter pixel (16) around their
    // targets, but neighbours never grow past the middle of the gap between them.
    if (hinter->hintedPrograms > 0 && hinter->blueCount >= 2 && hinter->zoneCount > 0) {
        StemHintZone* z = hinter->zones;
        const int32_t n = hinter->zoneCount;
        if (int64_t(z[0].low) > int64_t(z[0].target) - 16)
            z[0].low = Wrap(int64_t(z[0].target) - 16);
        for (int32_t k = 0; k + 1 < n; ++k) {
            // The middle is taken once, before either side moves. Targets 0 and 40 with high 4 and
            // next low 40 give middle 22: high rises to min(22, 16) = 16 and the next low drops to
            // max(22, 24) = 24.
            const int64_t middle = (int64_t(z[k].high) + z[k + 1].low) / 2;
            const int32_t up = Wrap(middle < int64_t(z[k].target) + 16 ? middle : int64_t(z[k].target) + 16);
            if (z[k].high < up)
                z[k].high = up;
            const int32_t down = Wrap(middle > int64_t(z[k + 1].target) - 16 ? middle : int64_t(z[k + 1].target) - 16);
            if (z[k + 1].low > down)
                z[k + 1].low = down;
        }
        if (int64_t(z[n - 1].high) < int64_t(z[n - 1].target) + 16)
            z[n - 1].high = Wrap(int64_t(z[n - 1].target) + 16);
        // Lower bounds may have moved, so the order is established again.
        SortZones(hinter);
    }
    // Without hinted programs blueScale is a factor of the em and becomes a ppem limit here;
    // otherwise it is compared with ppemY as it stands. A ppem equal to the limit keeps
    // overshoots.
    const int32_t scale = hinter->hintedPrograms == 0 ? FixedMul(hinter->blueScale, hinter->unitsPerEm) : hinter->blueScale;
    hinter->suppressOvershoots = hinter->ppemY < scale ? 1 : 0;
    hinter->scaledBlueShift = FixedMul(hinter->blueShift, s);
}

// Builds the ranges in which a scaled stem width is replaced by a snap width or the standard
// width. The overlap handling compares only with the previous entry, so it counts on snap widths
// in ascending order.
void BuildWidths(StemHinter* hinter, int32_t axis)
{
    const int32_t s = axis == 0 ? hinter->scaleX : hinter->scaleY;
    StemWidthEntry* table = hinter->widths[axis];
    int32_t n = 0;
    for (int32_t i = 0; i < hinter->snapCount[axis]; ++i) {
        const int32_t c = FixedMul(hinter->snapWidths[axis][i], s);
        StemWidthEntry entry{Wrap(int64_t(c) - 16), Wrap(int64_t(c) + 16), c};
        // Overlapping ranges are cut at a shared boundary. Widths 100 and 120 start as 84..116 and
        // 104..136 and meet at (104 + 116) / 2 = 110. For 100 and 108 the earlier range is first
        // cut to 108, and they meet at (100 + 108) / 2 = 104.
        if (n > 0 && entry.low < table[n - 1].high) {
            StemWidthEntry& previous = table[n - 1];
            if (c < previous.high)
                previous.high = c;
            const int32_t from = entry.low > previous.width ? entry.low : previous.width;
            const int32_t middle = Wrap((int64_t(from) + previous.high) / 2);
            previous.high = middle;
            entry.low = middle;
        }
        table[n++] = entry;
    }
    const int32_t standard = hinter->standardWidth[axis];
    if (standard > 0) {
        const int32_t ws = FixedMul(standard, s);
        // The standard width gets a wider, asymmetric range than a snap width. For ws 100, r is
        // 128, the low end max(82, 77) = 82 and the high end min(170, 216) = 170. The extra
        // comparisons with ws keep ws itself inside the range.
        const int32_t r = ws >= 64 ? Round64(ws) : 64;
        int64_t lo64 = int64_t(r) - 46 > int64_t(ws) - 23 ? int64_t(r) - 46 : int64_t(ws) - 23;
        lo64 = ws < lo64 ? ws : lo64;
        int64_t hi64 = int64_t(ws) + 70 < int64_t(r) + 88 ? int64_t(ws) + 70 : int64_t(r) + 88;
        hi64 = ws > hi64 ? ws : hi64;
        int32_t lo = Wrap(lo64), hi = Wrap(hi64);
        int32_t kept = 0;
        // Snap widths inside the range are absorbed and may stretch it, so later entries are
        // tested against the stretched range. The rest are compacted in place.
        for (int32_t i = 0; i < n; ++i) {
            if (table[i].width >= lo && table[i].width <= hi) {
                lo = table[i].low < lo ? table[i].low : lo;
                hi = table[i].high > hi ? table[i].high : hi;
            } else {
                table[kept++] = table[i];
            }
        }
        n = kept;
        // Inserted in ascending order, so the table can end one entry longer than the snap list.
        // The range is then clipped to its neighbours.
        int32_t at = 0;
        while (at < n && table[at].width < ws)
            ++at;
        for (int32_t i = n; i > at; --i)
            table[i] = table[i - 1];
        if (at > 0 && table[at - 1].high > lo)
            lo = table[at - 1].high;
        // After the shift, the entry that stood at this position is found one place further on.
        if (at < n && hi > table[at + 1].low)
            hi = table[at + 1].low;
        table[at] = {lo, hi, ws};
        ++n;
    }
    hinter->widthCount[axis] = n;
}

// Both ends of a range are inclusive and the first match wins, so a boundary shared by two entries
// belongs to the earlier one. A width outside every range is returned unchanged.
int32_t Lookup(const StemHinter* hinter, int32_t axis, int32_t width)
{
    for (int32_t i = 0; i < hinter->widthCount[axis]; ++i) {
        const StemWidthEntry& e = hinter->widths[axis][i];
        if (e.low <= width && width <= e.high)
            return e.width;
    }
    return width;
}

// A stem before and after fitting. Code that fills it puts the smaller edge in lo.
struct Fitted
{
    int32_t lo, hi;   // font units
    int32_t flo, fhi; // 26.6
};

// Rounds the low edge of a stem of width f centred on the scaled middle, then adds f. Centre 100
// with f 64 gives (100 + 32 - 32) & -64 = 64, so the stem covers 64..128; a width in whole pixels
// puts both edges on the grid.
void FitCentred(const StemHinter* hinter, int32_t axis, Fitted& stem, int32_t f)
{
    const int32_t s = axis == 0 ? hinter->scaleX : hinter->scaleY;
    const int32_t centre = FixedMul(Wrap((int64_t(stem.lo) + stem.hi + 1) >> 1), s);
    stem.flo = Wrap((int64_t(centre) + 32 + (-int64_t(f) >> 1)) & -64);
    stem.fhi = Wrap(int64_t(stem.flo) + f);
}

// Keeps the scaled distance between the two stems' centres, measured from where the reference was
// actually fitted. With the reference at 64..128, a distance of 150 and f 64, the low edge is (150
// + 32 + 64) & -64 = 192.
void FitFromReference(const StemHinter* hinter, int32_t axis, Fitted& stem, const Fitted& r, int32_t f)
{
    const int32_t s = axis == 0 ? hinter->scaleX : hinter->scaleY;
    const int32_t d = Wrap(((int64_t(stem.lo) + stem.hi) - (int64_t(r.lo) + r.hi)) >> 1);
    stem.flo = Wrap((int64_t(FixedMul(d, s)) + 32 + ((int64_t(r.flo) + r.fhi - f) >> 1)) & -64);
    stem.fhi = Wrap(int64_t(stem.flo) + f);
}

int32_t StemWidth(const StemHinter* hinter, int32_t axis, const Fitted& stem)
{
    // A y stem without height stays a single edge; FittedWidth would otherwise raise it to the
    // minimum width.
    if (axis == 1 && stem.lo == stem.hi)
        return 0;
    const int32_t s = axis == 0 ? hinter->scaleX : hinter->scaleY;
    return StemHinter::FittedWidth(hinter, axis, FixedMul(Wrap(int64_t(stem.hi) - stem.lo), s));
}

// Aligns the edges of a y stem to the zones where they fall in one. An aligned edge fixes the
// other by the fitted width; two aligned edges disregard the width, and with none the stem is
// centred.
void FitHorizontal(const StemHinter* hinter, Fitted& stem)
{
    const int32_t s = hinter->scaleY;
    const bool suppress = hinter->suppressOvershoots != 0;
    bool bottom = false, top = false;
    int32_t fb = 0, ft = 0;
    if (hinter->zoneCount > 0) {
        const StemHintZone& z = hinter->zones[0];
        const int32_t e = FixedMul(stem.lo, s);
        if (e >= z.low && e <= z.high) {
            bottom = true;
            // The depth below the target is rounded to whole pixels: with target 0, an edge at -20
            // lands on 0 and one at -40 on -64.
            fb = Wrap(int64_t(Round64(z.target)) - (suppress ? 0 : ((int64_t(z.target) + 32 - e) & -64)));
        }
        const int32_t t = FixedMul(stem.hi, s);
        for (int32_t i = 1; i < hinter->zoneCount && !top; ++i) {
            const StemHintZone& zone = hinter->zones[i];
            if (t < zone.low || t > zone.high)
                continue;
            top = true;
            const int32_t o = Wrap(int64_t(t) - zone.target);
            // An overshoot from scaledBlueShift up to 31 is raised to a full pixel; others are
            // rounded. With a shift of 10, 5 gives 0, 15 gives 64 and 100 gives 128.
            const int32_t overshoot = suppress ? 0 : (o >= 32 || o < hinter->scaledBlueShift) ? Round64(o) : 64;
            ft = Wrap(int64_t(Round64(zone.target)) + overshoot);
        }
    }
    const int32_t f = StemWidth(hinter, 1, stem);
    if (bottom && top) {
        stem.flo = fb;
        stem.fhi = ft;
    } else if (bottom) {
        stem.flo = fb;
        stem.fhi = Wrap(int64_t(fb) + f);
    } else if (top) {
        stem.flo = Wrap(int64_t(ft) - f);
        stem.fhi = ft;
    } else {
        FitCentred(hinter, 1, stem, f);
    }
}

// A growable pair list of (edge, fitted) from the engine's memory.
struct EdgeList
{
    FontMemory* memory;
    int32_t* edge;
    int32_t* fitted;
    int32_t count, capacity;

    // Both arrays grow together, so one index serves an edge and its fitted position. The index
    // given by push order is also what an edge offset's reference means.
    void Push(int32_t e, int32_t f)
    {
        if (count == capacity) {
            capacity += 20;
            edge = static_cast<int32_t*>(FontMemory_Realloc(memory, edge, uint32_t(capacity) * 4));
            fitted = static_cast<int32_t*>(FontMemory_Realloc(memory, fitted, uint32_t(capacity) * 4));
            if (!edge)
                edge = static_cast<int32_t*>(FontMemory_Alloc(memory, uint32_t(capacity) * 4));
            if (!fitted)
                fitted = static_cast<int32_t*>(FontMemory_Alloc(memory, uint32_t(capacity) * 4));
        }
        edge[count] = e;
        fitted[count] = f;
        ++count;
    }
    void Free()
    {
        FontMemory_Free(memory, edge);
        FontMemory_Free(memory, fitted);
    }
};

// Fits the items [first, last) of an axis' list (one group) into its segments.
void FitGroup(StemHinter* hinter, int32_t axis, const StemHintItem* items, int32_t count, StemHintGroup& group)
{
    // The passes build on each other: primary stems are fitted first, secondary stems are placed
    // relative to them, and offsets follow edges already pushed.
    FontMemory* mem = hinter->memory;
    // Primary stems, sorted by their low edge.
    int32_t stems = 0;
    for (int32_t i = 0; i < count; ++i)
        stems += items[i].kind == 0;
    auto* fitted = static_cast<Fitted*>(FontMemory_Alloc(mem, uint32_t(stems + 1) * sizeof(Fitted)));
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (items[i].kind != 0)
            continue;
        int32_t lo = items[i].lo, hi = items[i].hi;
        if (lo > hi) {
            const int32_t t = lo;
            lo = hi;
            hi = t;
        }
        fitted[n++] = {lo, hi, 0, 0};
    }
    // This order fixes the push order below as well as the search for a reference stem.
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j + 1 < n - i; ++j)
            if (fitted[j].lo > fitted[j + 1].lo) {
                const Fitted t = fitted[j];
                fitted[j] = fitted[j + 1];
                fitted[j + 1] = t;
            }
    EdgeList edges{mem, nullptr, nullptr, 0, 0};
    for (int32_t i = 0; i < n; ++i) {
        if (axis == 0)
            FitCentred(hinter, 0, fitted[i], StemWidth(hinter, 0, fitted[i]));
        else
            FitHorizontal(hinter, fitted[i]);
        // Primary stem k in sorted order therefore owns edges 2k and 2k + 1.
        edges.Push(fitted[i].lo, fitted[i].flo);
        edges.Push(fitted[i].hi, fitted[i].fhi);
    }
    const int32_t sorted = edges.count;
    for (int32_t i = 0; i < count; ++i) {
        const StemHintItem& item = items[i];
        if (item.kind == 1) {
            Fitted stem{item.lo < item.hi ? item.lo : item.hi, item.lo < item.hi ? item.hi : item.lo, 0, 0};
            const int32_t f = StemWidth(hinter, axis, stem);
            if (n == 0) {
                FitCentred(hinter, axis, stem, f);
            } else {
                // Takes the first primary stem that reaches up to this one, provided they overlap,
                // else the lowest. With primaries 0..50 and 200..250, a stem 210..240 follows the
                // second, while 100..150 follows the first.
                int32_t r = 0;
                for (int32_t k = 0; k < n; ++k)
                    if (fitted[k].hi >= stem.lo) {
                        r = fitted[k].lo < stem.hi ? k : 0;
                        break;
                    }
                FitFromReference(hinter, axis, stem, fitted[r], f);
            }
            edges.Push(stem.lo, stem.flo);
            edges.Push(stem.hi, stem.fhi);
        } else if (item.kind == 2) {
            // An offset from an edge outside the group has nothing to follow.
            if (item.reference < 0 || item.reference >= edges.count)
                continue;
            const int32_t s = axis == 0 ? hinter->scaleX : hinter->scaleY;
            const int32_t scaled = FixedMul(item.hi, s);
            const int64_t magnitude = scaled < 0 ? -int64_t(scaled) : scaled;
            // Offsets below four times the threshold collapse onto the reference's fitted
            // position; larger ones move by whole pixels. With threshold 8 the limit is 32: a
            // scaled 20 moves 0, a scaled 40 moves 64.
            const int32_t move = magnitude >= 4 * item.threshold ? Round64(scaled) : 0;
            edges.Push(Wrap(int64_t(edges.edge[item.reference]) + item.hi), Wrap(int64_t(edges.fitted[item.reference]) + move));
        }
    }
    FontMemory_Free(mem, fitted);
    // Sorted by edge: the appended secondary and offset edges are inserted in place.
    (void)sorted;
    // Sorting has to wait until here because references index the push order. Equal edges keep
    // that order.
    for (int32_t i = 1; i < edges.count; ++i) {
        const int32_t e = edges.edge[i], f = edges.fitted[i];
        int32_t j = i;
        while (j > 0 && edges.edge[j - 1] > e) {
            edges.edge[j] = edges.edge[j - 1];
            edges.fitted[j] = edges.fitted[j - 1];
            --j;
        }
        edges.edge[j] = e;
        edges.fitted[j] = f;
    }
    group.segments = nullptr;
    group.segmentCount = 0;
    // This happens when the group holds nothing but offsets without a valid reference. MapPoint
    // treats the null segments as unhinted.
    if (edges.count == 0) {
        edges.Free();
        return;
    }
    const int32_t s = axis == 0 ? hinter->scaleX : hinter->scaleY;
    // One segment below the first edge, at most one between neighbours and one above the last make
    // edges.count + 1 at most.
    auto* segments = static_cast<StemHintSegment*>(FontMemory_Alloc(mem, uint32_t(edges.count + 1) * sizeof(StemHintSegment)));
    int32_t m = 0;
    const auto add = [&](int32_t upper, int32_t slope, int32_t offset) {
        // A segment on the same line as the previous one only extends it.
        if (m > 0 && segments[m - 1].slope == slope && segments[m - 1].offset == offset) {
            segments[m - 1].upper = upper;
            return;
        }
        segments[m++] = {upper, slope, offset};
    };
    // Below the first edge points keep the plain scale and are shifted so that this edge meets its
    // fitted position.
    add(edges.edge[0], s, Wrap(int64_t(edges.fitted[0]) - FixedMul(edges.edge[0], s)));
    for (int32_t k = 1; k < edges.count; ++k) {
        const int64_t de = int64_t(edges.edge[k]) - edges.edge[k - 1];
        // Equal edges would divide by zero. The segment below ends at the first duplicate's fitted
        // position, and the one above starts from the last duplicate's.
        if (de == 0)
            continue;
        const int32_t slope = FixedDiv(Wrap(int64_t(edges.fitted[k]) - edges.fitted[k - 1]), Wrap(de));
        // The offset is anchored at the upper edge. If 0 maps to 0 and 100 to 64, the slope is
        // 0.64 and the offset 0, so 50 maps to 32.
        add(edges.edge[k], slope, Wrap(int64_t(edges.fitted[k]) - FixedMul(edges.edge[k], slope)));
    }
    const int32_t last = edges.count - 1;
    // The upper bound INT_MAX makes sure every coordinate finds a segment.
    add(INT_MAX, s, Wrap(int64_t(edges.fitted[last]) - FixedMul(edges.edge[last], s)));
    group.segments = segments;
    group.segmentCount = m;
    edges.Free();
}

// Splits the recorded items into runs of equal stamps, one group per run. It overwrites the group
// pointer, so earlier groups have to be freed beforehand.
void BuildGroups(StemHinter* hinter, int32_t axis)
{
    FontMemory* mem = hinter->memory;
    const StemHintList& list = hinter->lists[axis];
    hinter->groupCount[axis] = 0;
    hinter->groups[axis] = nullptr;
    if (list.count == 0)
        return;
    auto* groups = static_cast<StemHintGroup*>(FontMemory_Alloc(mem, uint32_t(list.count) * sizeof(StemHintGroup)));
    hinter->groups[axis] = groups;
    int32_t g = 0;
    int32_t i = 0;
    while (i < list.count) {
        const int32_t stamp = list.items[i].stamp;
        int32_t end = i + 1;
        // A marker forms a group of its own without segments, which ends hinting from its point
        // until the next group.
        if (list.items[i].kind != 3)
            while (end < list.count && list.items[end].kind != 3 && list.items[end].stamp == stamp)
                ++end;
        StemHintGroup& group = groups[g];
        // The first group covers the glyph from point 0 whatever its stamp, and starting points
        // never decrease. Stamps 4, 4, 10, 7 give groups starting at 0, 10 and 10.
        int32_t first = g == 0 ? 0 : stamp;
        if (g > 0 && first < groups[g - 1].firstPoint)
            first = groups[g - 1].firstPoint;
        group.firstPoint = first;
        group.segments = nullptr;
        group.segmentCount = 0;
        ++g;
        hinter->groupCount[axis] = g;
        if (list.items[i].kind != 3)
            FitGroup(hinter, axis, list.items + i, end - i, group);
        i = end;
    }
}

int32_t MapPoint(const StemHinter* hinter, int32_t axis, int32_t point, int32_t coordinate)
{
    const int32_t s = axis == 0 ? hinter->scaleX : hinter->scaleY;
    const StemHintGroup* found = nullptr;
    // The search runs on to the last match, so of several groups with the same starting point the
    // latest applies.
    for (int32_t g = 0; g < hinter->groupCount[axis]; ++g)
        if (hinter->groups[axis][g].firstPoint <= point)
            found = &hinter->groups[axis][g];
    if (!found || found->segmentCount == 0)
        return Wrap(int64_t(FixedMul(coordinate, s)) + hinter->unhintedOffset[axis]);
    const StemHintSegment* segment = &found->segments[found->segmentCount - 1];
    // Segments are ordered by upper bound, which is inclusive: a coordinate exactly on an edge
    // takes the segment ending there.
    for (int32_t k = 0; k < found->segmentCount; ++k)
        if (found->segments[k].upper >= coordinate) {
            segment = &found->segments[k];
            break;
        }
    return Wrap(int64_t(FixedMul(coordinate, segment->slope)) + segment->offset);
}

// Drops what belongs to a single glyph. The list buffers keep their capacity, and zones and widths
// stay.
void ClearLists(StemHinter* hinter)
{
    FreeGroups(hinter);
    for (StemHintList& list : hinter->lists)
        list.count = 0;
    hinter->hintedPrograms = 0;
}

} // namespace

StemHinter* StemHinter::Create(FontMemory* mem, int32_t unitsPerEm)
{
    auto* hinter = static_cast<StemHinter*>(FontMemory_Alloc(mem, sizeof(StemHinter)));
    std::memset(hinter, 0, sizeof *hinter);
    hinter->memory = mem;
    // No ordinary size equals -1, so the first SetScale is not mistaken for an unchanged one.
    hinter->ppemX = hinter->ppemY = -1;
    hinter->unitsPerEm = int16_t(unitsPerEm);
    // One pixel as the least width; the addend and mask below round wider stems to the nearest
    // whole pixel.
    hinter->minimumWidth = 64;
    hinter->roundAddend = 32;
    hinter->roundMask = -64;
    hinter->suppressOvershoots = 1;
    for (StemHintList& list : hinter->lists) {
        list.capacity = 20;
        list.items = static_cast<StemHintItem*>(FontMemory_Alloc(mem, 20 * sizeof(StemHintItem)));
    }
    return hinter;
}

// Only the scales change here; zones, widths and groups keep the old size until SetFontHints runs
// again. An unset em counts as 1000 units, so 12 ppem scales by 768 / 1000 into 26.6.
void StemHinter::SetScale(StemHinter* hinter, int32_t ppemX, int32_t ppemY)
{
    if (ppemX == hinter->ppemX && ppemY == hinter->ppemY)
        return;
    hinter->ppemX = ppemX;
    hinter->ppemY = ppemY;
    const int32_t units = hinter->unitsPerEm > 0 ? hinter->unitsPerEm : 1000;
    hinter->scaleX = FixedDiv(ppemX * 64, units);
    hinter->scaleY = FixedDiv(ppemY * 64, units);
}

// Called once the glyph's hints are recorded, since groups are built only here. Counts are clamped
// to the fixed arrays, and a null snap list counts as empty.
void StemHinter::SetFontHints(StemHinter* hinter, int32_t blueCount, int32_t blueFuzz, int32_t blueScale,
                              int32_t blueShift, const int32_t* blueValues, int32_t standardX, int32_t standardY,
                              const int32_t* snapX, const int32_t* snapY, int32_t snapXCount, int32_t snapYCount)
{
    hinter->blueCount = blueCount < 0 ? 0 : blueCount > kStemHintMaxBlues ? kStemHintMaxBlues : blueCount;
    for (int32_t i = 0; i < hinter->blueCount; ++i)
        hinter->blueValues[i] = blueValues[i];
    hinter->blueFuzz = blueFuzz;
    hinter->blueScale = blueScale;
    hinter->blueShift = blueShift;
    hinter->standardWidth[0] = standardX;
    hinter->standardWidth[1] = standardY;
    const int32_t* snaps[2] = {snapX, snapY};
    const int32_t counts[2] = {snapXCount, snapYCount};
    for (int32_t axis = 0; axis < 2; ++axis) {
        const int32_t c = counts[axis] < 0 ? 0 : counts[axis] > kStemHintMaxSnaps ? kStemHintMaxSnaps : counts[axis];
        hinter->snapCount[axis] = snaps[axis] ? c : 0;
        for (int32_t i = 0; i < hinter->snapCount[axis]; ++i)
            hinter->snapWidths[axis][i] = snaps[axis][i];
    }
    // Zones and widths come before the groups, because fitting the stems reads both.
    BuildZones(hinter);
    BuildWidths(hinter, 0);
    BuildWidths(hinter, 1);
    FreeGroups(hinter);
    BuildGroups(hinter, 0);
    BuildGroups(hinter, 1);
}

// Snaps the width first, then applies the minimum or rounds. With the values set by Create and a
// standard width of 100, a width of 170 snaps to 100 and becomes 128; unsnapped it would become
// 192.
int32_t StemHinter::FittedWidth(const StemHinter* hinter, int32_t axis, int32_t scaledWidth)
{
    const int32_t w = Lookup(hinter, axis, scaledWidth);
    return w < hinter->minimumWidth ? hinter->minimumWidth : Wrap((int64_t(w) + hinter->roundAddend) & hinter->roundMask);
}

void StemHinter::FitGlyph(StemHinter* hinter, int32_t firstPhantom, int32_t phantomCount, GlyphRecord* glyph)
{
    Glyph_ReverseContours(glyph, false);
    const int32_t n = firstPhantom < glyph->pointCount ? firstPhantom : glyph->pointCount;
    // Phantom points are scaled without hints. The x and y arrays must have room for them past the
    // outline points.
    for (int32_t p = n; p < n + phantomCount; ++p) {
        glyph->x[p] = FixedMul(glyph->fontX[p], hinter->scaleX);
        glyph->y[p] = FixedMul(glyph->fontY[p], hinter->scaleY);
    }
    for (int32_t p = 0; p < n; ++p) {
        glyph->x[p] = MapPoint(hinter, 0, p, glyph->fontX[p]);
        glyph->y[p] = MapPoint(hinter, 1, p, glyph->fontY[p]);
    }
    // The hints are used up by this glyph; the next one has to record its own.
    ClearLists(hinter);
    Glyph_ReverseContours(glyph, false);
    Glyph_ReverseContours(glyph, true);
}

// Discards recorded hints without fitting an outline.
void StemHinter::ResetGlyph(StemHinter* hinter) { ClearLists(hinter); }

// Accepts null. The hinter itself goes last, as it holds the memory context and the list pointers.
void StemHinter::Delete(StemHinter* hinter)
{
    if (!hinter)
        return;
    FreeGroups(hinter);
    for (StemHintList& list : hinter->lists)
        FontMemory_Free(hinter->memory, list.items);
    FontMemory_Free(hinter->memory, hinter);
}

// Only records the stem, with edges narrowed to 16 bits. They may come in either order, since
// FitGroup swaps them.
void StemHinter::AddStem(StemHinter* hinter, int32_t axis, int32_t lo, int32_t hi, int32_t stamp)
{
    Append(hinter, axis & 1, {0, int16_t(lo), int16_t(hi), 0, 0, stamp});
}

// Points from stamp on are merely scaled until a later group starts.
void StemHinter::AddMarker(StemHinter* hinter, int32_t axis, int32_t stamp)
{
    Append(hinter, axis & 1, {3, 0, 0, 0, 0, stamp});
}

void StemHinter::AddSecondaryStem(StemHinter* hinter, int32_t axis, int32_t lo, int32_t hi, int32_t stamp)
{
    Append(hinter, axis & 1, {1, int16_t(lo), int16_t(hi), 0, 0, stamp});
}

// The offset is stored in hi. The reference counts edges of the same group: sorted primary stems
// first, then secondary and offset edges as recorded, so with two primaries 3 is the upper edge of
// the second. It has to name an edge fitted earlier, or the item is skipped.
void StemHinter::AddEdgeOffset(StemHinter* hinter, int32_t axis, int32_t threshold, int32_t offset, int32_t reference,
                               int32_t stamp)
{
    Append(hinter, axis & 1, {2, 0, int16_t(offset), threshold, reference, stamp});
}

// Takes effect in the next SetFontHints, where a nonzero count widens the zones and changes how
// blueScale is read.
void StemHinter::CountHintedProgram(StemHinter* hinter) { ++hinter->hintedPrograms; }

// Removes primary stems from the tail only and stops at the first item of another kind or stamp,
// so stems recorded before such an item remain.
void StemHinter::DropStemsAt(StemHinter* hinter, int32_t axis, int32_t stamp)
{
    StemHintList& list = hinter->lists[axis & 1];
    while (list.count > 0 && list.items[list.count - 1].stamp == stamp && list.items[list.count - 1].kind == 0)
        --list.count;
}

// Markers count too, so 1 does not imply that a stem was recorded.
int32_t StemHinter::HasHints(const StemHinter* hinter) { return hinter->lists[0].count + hinter->lists[1].count > 0; }

} // namespace ZoText
