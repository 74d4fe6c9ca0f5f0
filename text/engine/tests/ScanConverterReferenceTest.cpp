// The scan converter against FreeType's rasteriser on the unhinted outlines of DejaVu Sans:
// both fill the pixels whose centres lie inside, so one-bit images agree but for centres lying
// on an edge (within the flattening tolerance of the exact outline); drop-out pixels are the only other difference; grey images agree on full and empty
// pixels and on each glyph's ink within a tolerance.
#include "text/engine/FontMemory.h"
#include "text/engine/OutlineScanConverter.h"
#include "text/engine/tests/support/EngineTestSupport.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

using namespace ZoText;
using namespace ZoTextEngineTest;

namespace {

// SetUp asserts that this face opens, so without it the tests fail instead of being skipped.
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

using Pixels = std::set<std::pair<int32_t, int32_t>>; // absolute (column, row)

// One rendered glyph placed on the absolute pixel grid. The set can hold pixels outside the frame,
// because Theirs renders a border round it; grey covers the frame alone.
struct Image
{
    // The frame takes in columns left to left + width - 1 and rows bottom to bottom + height - 1.
    int32_t left = 0, bottom = 0, width = 0, height = 0;
    std::vector<uint8_t> grey; // by (row from the bottom) x width + column, for grey images
    Pixels set;
};


// Both rasterisers turn curves into chords; at 40 pixels the two sets of chords part by up
// to 6 units (under a tenth of a pixel) around the exact curve.
constexpr double kTolerance = 6.0;

// A test loads a glyph with the three-argument Load, may call MakeCubic, then renders with Ours
// and passes that image to Theirs, which takes its frame. Where the two differ, EdgeDistance tells
// whether the pixel's centre is close enough to the outline to excuse it. The loaded glyph, mCubic
// and mEdge are state shared by these steps, so the order matters.
class ScanConverterReferenceTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_EQ(FT_Init_FreeType(&mLibrary), 0);
        ASSERT_EQ(FT_New_Face(mLibrary, kDejaVu, 0, &mFace), 0) << kDejaVu;
    }
    void TearDown() override
    {
        FT_Done_Face(mFace);
        FT_Done_FreeType(mLibrary);
        EngineTest::TearDown();
    }
    // Returns false for a glyph without an outline or without points, and the tests pass over it.
    // This overload leaves mEdge and mCubic as they were; the tests call the one that clears them.
    bool Load(char32_t code, int32_t pixels)
    {
        // A width of 0 makes FreeType use the height for both directions.
        FT_Set_Pixel_Sizes(mFace, 0, FT_UInt(pixels));
        return FT_Load_Char(mFace, code, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
               mFace->glyph->format == FT_GLYPH_FORMAT_OUTLINE && mFace->glyph->outline.n_points > 0;
    }
    // Our image of the loaded outline.
    Image Ours(uint8_t mode, bool dropout)
    {
        const FT_Outline& o = Current();
        std::vector<int32_t> x(size_t(o.n_points)), y(size_t(o.n_points));
        std::vector<uint8_t> on(size_t(o.n_points));
        std::vector<int16_t> starts(size_t(o.n_contours)), ends(size_t(o.n_contours));
        for (int i = 0; i < o.n_points; ++i) {
            x[size_t(i)] = int32_t(o.points[i].x);
            y[size_t(i)] = int32_t(o.points[i].y);
            // Conic and cubic control points both become 0; the curve order given to Create, 2 or
            // 3, tells them apart.
            on[size_t(i)] = FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_ON;
        }
        for (int c = 0; c < o.n_contours; ++c) {
            ends[size_t(c)] = int16_t(o.contours[c]);
            // FreeType stores just the last point of each contour: ends of 3 and 7 give starts of
            // 0 and 4.
            starts[size_t(c)] = int16_t(c == 0 ? 0 : o.contours[c - 1] + 1);
        }
        Image image;
        EXPECT_EQ(Run([&] {
                      ScanConverter* sc = ScanConverter::Create(mMem, o.n_contours, starts.data(), ends.data(), x.data(),
                                                                y.data(), on.data(), mode, mCubic.points.empty() ? 2 : 3, dropout, dropout, false, false,
                                                                0, false);
                      // Everything the tests need is copied out between this call and Delete,
                      // since the bitmap does not outlive the converter.
                      ScanConverter::Render(sc, false, nullptr, nullptr, false, nullptr, 0);
                      image.left = sc->left;
                      image.bottom = sc->bottom;
                      image.width = sc->right - sc->left;
                      image.height = sc->top - sc->bottom;
                      image.grey.assign(size_t(image.width * image.height), 0);
                      for (int32_t r = 0; r < image.height; ++r) {
                          const uint8_t* line = sc->bitmap + (image.height - 1 - r) * sc->stride;
                          for (int32_t c = 0; c < image.width; ++c) {
                              // Grey rows hold a byte per pixel. One-bit rows keep the leftmost
                              // pixel in the high bit, so column 10 is in byte 1, shifted down by
                              // 7 - 2 = 5.
                              const int v = mode ? line[c] : (line[c >> 3] >> (7 - (c & 7))) & 1;
                              image.grey[size_t(r * image.width + c)] = uint8_t(v);
                              if (v)
                                  image.set.insert({c + image.left, r + image.bottom});
                          }
                      }
                      ScanConverter::Delete(sc);
                  }),
                  0);
        return image;
    }
    // FreeType's image over the same pixels (with a pixel of border), the outline moved by
    // (dx, dy) units; drop-out control off.
    Image Theirs(const Image& frame, bool grey, int32_t dx = 0, int32_t dy = 0)
    {
        // Position and size are kept from the frame, so that equal indices into the two grey
        // vectors mean the same pixel.
        Image image = frame;
        image.set.clear();
        // The border of one pixel on each side catches pixels that FreeType fills just outside our
        // frame.
        const int32_t w = frame.width + 2, h = frame.height + 2;
        FT_Outline copy{};
        const FT_Outline& o = Current();
        // The translation below changes points in place, so it works on a copy; the loaded outline
        // stays where Ours and EdgeDistance expect it.
        EXPECT_EQ(FT_Outline_New(mLibrary, FT_UInt(o.n_points), o.n_contours, &copy), 0);
        FT_Outline_Copy(&o, &copy);
        // This has to follow the copy, which overwrites the flags. Or-ing keeps the ownership
        // flag, by which FT_Outline_Done knows to free the arrays.
        copy.flags |= FT_OUTLINE_IGNORE_DROPOUTS;
        // Moves the frame's lower left pixel to column 1, row 1 of the buffer, inside the border.
        // With left = -2 the shift is 3 * 64 = 192 units, so x = -128 lands on 64, where column 1
        // starts.
        FT_Outline_Translate(&copy, (1 - frame.left) * 64 + dx, (1 - frame.bottom) * 64 + dy);
        FT_Bitmap bitmap{};
        bitmap.width = unsigned(w);
        bitmap.rows = unsigned(h);
        // A positive pitch puts the top row first, as in our bitmap. One-bit rows round up to
        // whole bytes: 10 pixels take 2.
        bitmap.pitch = grey ? w : (w + 7) / 8;
        bitmap.pixel_mode = grey ? FT_PIXEL_MODE_GRAY : FT_PIXEL_MODE_MONO;
        bitmap.num_grays = grey ? 256 : 2;
        // The buffer starts at zero because FreeType draws into the bitmap it is given without
        // clearing it.
        std::vector<uint8_t> buffer(size_t(bitmap.pitch * h), 0);
        bitmap.buffer = buffer.data();
        EXPECT_EQ(FT_Outline_Get_Bitmap(mLibrary, &copy, &bitmap), 0);
        FT_Outline_Done(mLibrary, &copy);
        image.grey.assign(size_t(frame.width * frame.height), 0);
        for (int32_t r = 0; r < h; ++r) {
            const uint8_t* line = buffer.data() + (h - 1 - r) * bitmap.pitch;
            for (int32_t c = 0; c < w; ++c) {
                const int v = grey ? line[c] : (line[c >> 3] >> (7 - (c & 7))) & 1;
                if (!v)
                    continue;
                // Undoes the translation: with left = 3, buffer column 1 is absolute column 3
                // again.
                const int32_t col = c - 1 + frame.left, row = r - 1 + frame.bottom;
                image.set.insert({col, row});
                // Pixels of the border have no place in grey, whose size is the frame's; they can
                // be recorded in the set alone.
                if (c >= 1 && c <= frame.width && r >= 1 && r <= frame.height)
                    image.grey[size_t((r - 1) * frame.width + c - 1)] = uint8_t(v);
                else if (grey && v < 255)
                    image.set.erase({col, row}); // faint coverage outside our frame: checked by ink
            }
        }
        return image;
    }
    // The distance in units from a pixel's centre to the exact outline (its conics sampled
    // finely).
    double EdgeDistance(int32_t col, int32_t row)
    {
        // The samples are made on the first question about a glyph and kept until the next
        // three-argument Load. They come from the face's own outline even after MakeCubic.
        if (mEdge.empty())
            SampleOutline();
        const double cx = 64.0 * col + 32, cy = 64.0 * row + 32;
        double best = 1e18;
        for (size_t i = 0; i + 1 < mEdge.size(); ++i) {
            const auto [ax, ay] = mEdge[i];
            const auto [bx, by] = mEdge[i + 1];
            // A NaN entry separates contours. Skipping both pairs that touch it keeps the end of
            // one contour from being joined to the start of the next.
            if (std::isnan(ax) || std::isnan(bx))
                continue;
            const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
            // Projects the centre on the chord; clamping t keeps the nearest point between its
            // ends. For a chord from (0, 0) to (64, 0) and the centre (32, 32), t is 0.5 and the
            // distance 32. A chord of no length counts as its single point.
            double t = len > 0 ? ((cx - ax) * dx + (cy - ay) * dy) / len : 0;
            t = std::clamp(t, 0.0, 1.0);
            best = std::min(best, std::hypot(ax + t * dx - cx, ay + t * dy - cy));
        }
        return best;
    }
    void SampleOutline()
    {
        const FT_Outline& o = mFace->glyph->outline;
        int first = 0;
        for (int c = 0; c < o.n_contours; ++c) {
            const int last = o.contours[c], n = last - first + 1;
            struct P { double x, y; bool on; };
            std::vector<P> seq;
            // The index wraps modulo n, so the last point is also paired with the first and a
            // midpoint implied between them is not lost.
            for (int i = 0; i < n; ++i) {
                const FT_Vector a = o.points[first + i], b = o.points[first + (i + 1) % n];
                const bool aOn = FT_CURVE_TAG(o.tags[first + i]) == FT_CURVE_TAG_ON;
                const bool bOn = FT_CURVE_TAG(o.tags[first + (i + 1) % n]) == FT_CURVE_TAG_ON;
                seq.push_back({double(a.x), double(a.y), aOn});
                // Two control points in a row imply a curve point halfway between them: (0, 0) and
                // (10, 4) give (5, 2). Once these are inserted, each control point has a curve
                // point on either side.
                if (!aOn && !bOn)
                    seq.push_back({(a.x + b.x) / 2.0, (a.y + b.y) / 2.0, true});
            }
            // The walk below has to begin on the curve. The search ends even for a contour made of
            // control points alone, since its inserted midpoints are on the curve.
            size_t s = 0;
            while (!seq[s].on)
                ++s;
            std::rotate(seq.begin(), seq.begin() + long(s), seq.end());
            // Repeating the first point closes the contour and keeps seq[i + 2] in range, as the
            // sequence now ends on the curve too.
            seq.push_back(seq[0]);
            for (size_t i = 0; i + 1 < seq.size();) {
                if (seq[i + 1].on) {
                    mEdge.push_back({seq[i].x, seq[i].y});
                    ++i;
                    continue;
                }
                const P a = seq[i], b = seq[i + 1], e = seq[i + 2];
                // The 64 samples begin at a and stop short of e; e is added as the start of the
                // next piece, or after the loop for the last one.
                for (int k = 0; k < 64; ++k) {
                    const double t = k / 64.0, u = 1 - t;
                    mEdge.push_back({u * u * a.x + 2 * t * u * b.x + t * t * e.x, u * u * a.y + 2 * t * u * b.y + t * t * e.y});
                }
                i += 2;
            }
            mEdge.push_back({seq[0].x, seq[0].y});
            mEdge.push_back({std::nan(""), std::nan("")}); // contour break
            first = last + 1;
        }
    }
    // The bool has no meaning beyond choosing this overload. The old samples and the old cubic
    // have to go before a new glyph is loaded, or EdgeDistance and Current would still answer for
    // the previous one.
    bool Load(char32_t code, int32_t pixels, bool)
    {
        mEdge.clear();
        mCubic = {};
        return Load(code, pixels);
    }
    // The loaded outline with each conic raised to the cubic of the same curve (control points
    // rounded to whole units); Ours and Theirs then take it.
    void MakeCubic()
    {
        // Appends to mCubic, so it has to be empty: call this once after the three-argument Load.
        // From then on Current returns the cubic outline.
        const FT_Outline& o = mFace->glyph->outline;
        int first = 0;
        for (int c = 0; c < o.n_contours; ++c) {
            const int last = o.contours[c], n = last - first + 1;
            std::vector<std::pair<FT_Vector, bool>> seq;
            for (int i = 0; i < n; ++i) {
                const FT_Vector a = o.points[first + i], b = o.points[first + (i + 1) % n];
                const bool aOn = FT_CURVE_TAG(o.tags[first + i]) == FT_CURVE_TAG_ON;
                const bool bOn = FT_CURVE_TAG(o.tags[first + (i + 1) % n]) == FT_CURVE_TAG_ON;
                seq.push_back({a, aOn});
                if (!aOn && !bOn)
                    seq.push_back({{(a.x + b.x) / 2, (a.y + b.y) / 2}, true});
            }
            size_t s = 0;
            while (!seq[s].second)
                ++s;
            // With a curve point first, seq[i - 1] below exists for every control point. The first
            // point is not repeated at the end; the next neighbour wraps modulo m instead.
            std::rotate(seq.begin(), seq.begin() + long(s), seq.end());
            const size_t m = seq.size();
            for (size_t i = 0; i < m; ++i) {
                if (seq[i].second) {
                    mCubic.points.push_back(seq[i].first);
                    mCubic.tags.push_back(FT_CURVE_TAG_ON);
                    continue;
                }
                const FT_Vector a = seq[i - 1].first, b = seq[i].first, e = seq[(i + 1) % m].first;
                // The cubic for the same curve has its control points two thirds of the way from
                // each end to the conic's control point: from 0 towards 100 that is 66.67, rounded
                // to 67.
                const auto third = [](FT_Pos from, FT_Pos to) { return FT_Pos(std::lround(from + 2.0 * (to - from) / 3.0)); };
                mCubic.points.push_back({third(a.x, b.x), third(a.y, b.y)});
                mCubic.points.push_back({third(e.x, b.x), third(e.y, b.y)});
                mCubic.tags.push_back(FT_CURVE_TAG_CUBIC);
                mCubic.tags.push_back(FT_CURVE_TAG_CUBIC);
            }
            // FreeType's contour ends are indices into the points of the whole outline, so they
            // keep growing from contour to contour.
            mCubic.contours.push_back(short(mCubic.points.size() - 1));
            first = last + 1;
        }
        // The pointers are taken after the last push_back, because a growing vector may move its
        // storage.
        mCubic.outline = {};
        mCubic.outline.n_points = short(mCubic.points.size());
        mCubic.outline.n_contours = short(mCubic.contours.size());
        mCubic.outline.points = mCubic.points.data();
        mCubic.outline.tags = mCubic.tags.data();
        mCubic.outline.contours = mCubic.contours.data();
    }
    // Whether mCubic has points decides which outline both rasterisers draw, so they cannot be
    // given different ones.
    const FT_Outline& Current() const { return mCubic.points.empty() ? mFace->glyph->outline : mCubic.outline; }

    // The outline owns nothing: it points into the three vectors beside it and is valid while they
    // stay unchanged.
    struct Cubic
    {
        std::vector<FT_Vector> points;
        std::vector<char> tags;
        std::vector<short> contours;
        FT_Outline outline{};
    } mCubic;

    // The sampled outline in 26.6 units as one run of points, each contour followed by a NaN pair.
    std::vector<std::pair<double, double>> mEdge;
    FT_Library mLibrary = nullptr;
    FT_Face mFace = nullptr;
};

// The 52 characters end with the literal's zero, on which the test loops stop.
const char32_t kSample[] = U"AaBbCcDeGgHIiJjKkMmNOoQRrSsTWwXxYyZz0123456789@&%$?!";

} // namespace

TEST_F(ScanConverterReferenceTest, OneBitImagesAgreeWithFreeType)
{
    int32_t onEdgeDifferences = 0, dropoutDifferences = 0, glyphs = 0;
    for (const int32_t pixels : {9, 12, 16, 23, 40}) {
        for (const char32_t* code = kSample; *code; ++code) {
            if (!Load(*code, pixels, true))
                continue;
            ++glyphs;
            // Our plain image comes first because its frame tells Theirs which pixels to draw.
            const Image plain = Ours(0, false);
            const Image theirs = Theirs(plain, false);
            const auto onEdge = [&](const std::pair<int32_t, int32_t>& p) {
                return EdgeDistance(p.first, p.second) <= kTolerance;
            };
            // Both directions are checked: pixels of ours that FreeType lacks, and then the
            // reverse. Each has to lie within kTolerance of the outline.
            for (const auto& p : plain.set)
                if (!theirs.set.count(p)) {
                    EXPECT_TRUE(onEdge(p)) << "U+" << std::hex << uint32_t(*code) << std::dec << " at " << pixels
                                               << " px: ours only (" << p.first << ", " << p.second << "), "
                                               << EdgeDistance(p.first, p.second) << " units from the edge";
                    ++onEdgeDifferences;
                }
            for (const auto& p : theirs.set)
                if (!plain.set.count(p)) {
                    EXPECT_TRUE(onEdge(p)) << "U+" << std::hex << uint32_t(*code) << std::dec << " at " << pixels
                                               << " px: FreeType only (" << p.first << ", " << p.second << "), "
                                               << EdgeDistance(p.first, p.second) << " units from the edge";
                    ++onEdgeDifferences;
                }
            // With drop-out control: what is not on an edge is one of our drop-out pixels.
            const Image dropout = Ours(0, true);
            // Drop-out control may add pixels but not remove any, so the plain set has to be
            // contained in the new one.
            for (const auto& p : plain.set)
                EXPECT_TRUE(dropout.set.count(p)) << "drop-out control took a pixel away";
            // Drawn again over the frame of the drop-out image, still without FreeType's own
            // drop-out control.
            const Image theirsAgain = Theirs(dropout, false);
            for (const auto& p : dropout.set)
                if (!theirsAgain.set.count(p) && !onEdge(p)) {
                    // A pixel that FreeType leaves empty and that is away from the edge is
                    // accepted if the plain image lacks it too, since then drop-out control added
                    // it. Such pixels are counted, not failed.
                    EXPECT_FALSE(plain.set.count(p));
                    ++dropoutDifferences;
                }
        }
    }
    // Five sizes of 52 characters make 260 possible images; the bound keeps the test from passing
    // because most glyphs were skipped.
    EXPECT_GT(glyphs, 200);
    // The outlines are sampled by the same rule: edge cases stay rare.
    EXPECT_LT(onEdgeDifferences, glyphs);
    // Puts both counts in the test report, where a change can be seen even while the limits hold.
    RecordProperty("onEdgeDifferences", onEdgeDifferences);
    RecordProperty("dropoutPixels", dropoutDifferences);
}

TEST_F(ScanConverterReferenceTest, CubicOutlinesAgreeWithFreeType)
{
    // The same glyphs as cubic curves, one-bit without drop-out control.
    int32_t glyphs = 0;
    for (const int32_t pixels : {12, 23, 40}) {
        for (const char32_t* code = kSample; *code; ++code) {
            if (!Load(*code, pixels, true))
                continue;
            // Has to come between Load, which clears the cubic, and the two renders, which then
            // both use it.
            MakeCubic();
            ++glyphs;
            const Image ours = Ours(0, false);
            const Image theirs = Theirs(ours, false);
            // Visits the two sets in turn; the pointer comparison picks the opposite one to
            // search.
            for (const Pixels* side : {&ours.set, &theirs.set}) {
                const Pixels& other = side == &ours.set ? theirs.set : ours.set;
                for (const auto& p : *side)
                    if (!other.count(p)) {
                        // The distance is measured to the original conics, so the rounding of the
                        // cubic control points has to fit in the same tolerance.
                        EXPECT_LE(EdgeDistance(p.first, p.second), kTolerance)
                            << "U+" << std::hex << uint32_t(*code) << std::dec << " at " << pixels << " px: ("
                            << p.first << ", " << p.second << ") in " << (side == &ours.set ? "ours" : "FreeType's")
                            << " only";
                    }
            }
        }
    }
    // Three sizes of 52 characters allow 156 images.
    EXPECT_GT(glyphs, 100);
}

TEST_F(ScanConverterReferenceTest, GreyImagesAgreeWithFreeType)
{
    // FreeType integrates the covered area; we sample each pixel's two centre lines. Over a
    // glyph the ink agrees within 4 percent (plus a pixel for the smallest glyphs).
    constexpr double kInkTolerance = 0.04;
    for (const int32_t pixels : {12, 16, 24, 40}) {
        for (const char32_t* code = kSample; *code; ++code) {
            if (!Load(*code, pixels, true))
                continue;
            const Image ours = Ours(1, false);
            const Image theirs = Theirs(ours, true);
            double inkOurs = 0, inkTheirs = 0;
            for (size_t i = 0; i < ours.grey.size(); ++i) {
                // A full pixel is 126 in our grey image and 255 in FreeType's. Dividing by those
                // puts both sums in whole pixels: a value of 63 counts as half a pixel.
                inkOurs += ours.grey[i] / 126.0;
                inkTheirs += theirs.grey[i] / 255.0;
                // Pixels whose whole square lies clear of the edge by the flattening tolerance
                // are full or empty in both.
                const bool agree = (theirs.grey[i] == 255 && ours.grey[i] == 126) || (theirs.grey[i] == 0 && ours.grey[i] == 0);
                // Turns the flat index back into absolute pixels: with width 10, left -1 and
                // bottom 2, index 23 is column 2, row 4.
                const int32_t col = int32_t(i) % ours.width + ours.left, row = int32_t(i) / ours.width + ours.bottom;
                // Half a pixel's diagonal is about 45.25 units. A centre more than about 51.25
                // units from the outline therefore belongs to a pixel that no edge enters, even
                // after flattening.
                if (agree || EdgeDistance(col, row) <= 32 * std::sqrt(2.0) + kTolerance)
                    continue;
                // Such a pixel is wholly inside or wholly outside. If FreeType does not call it
                // full, both values have to be 0, so a partial value from either side fails as
                // well.
                if (theirs.grey[i] == 255)
                    EXPECT_EQ(ours.grey[i], 126) << "U+" << std::hex << uint32_t(*code) << std::dec << " at " << pixels;
                else
                    EXPECT_EQ(int(theirs.grey[i]) + int(ours.grey[i]), 0)
                        << "U+" << std::hex << uint32_t(*code) << std::dec << " at " << pixels;
            }
            // For a glyph with 50 pixels of ink in FreeType's image the allowed difference is 50 *
            // 0.04 + 1 = 3 pixels.
            EXPECT_NEAR(inkOurs, inkTheirs, inkTheirs * kInkTolerance + 1.0)
                << "U+" << std::hex << uint32_t(*code) << std::dec << " at " << pixels;
        }
    }
}
