// The grid's painting: grid lines, header strips, cell backgrounds in their states, texts,
// images, the cells outline and the border.

#include <algorithm>
#include <cmath>

#include "Core/AxlKernel/text/Sprintf.h"
#include "text/fonts/FontServer.h"
#include "text/layout/StyleManager.h"
#include "text/layout/TextStyle.h"
#include "text/layout/Typesetter.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/Image.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/grid/WinGrid.h"

namespace Zo::AxlWin {

namespace {

// Gives the overlap of two rectangles, or an all-zero one when they don't overlap. Touching edges
// count as no overlap: a right edge of 10 against a left edge of 10 returns {}, so a caller
// doesn't get a rectangle of negative size.
WinRect Intersect(const WinRect& a, const WinRect& b)
{
    WinRect r{std::max(a.mLeft, b.mLeft), std::max(a.mTop, b.mTop), std::min(a.mRight, b.mRight),
              std::min(a.mBottom, b.mBottom)};
    if (r.mLeft >= r.mRight || r.mTop >= r.mBottom)
        return {};
    return r;
}

} // namespace

// One cell's or header's drawing record.
struct GridCellPaint
{
    int32_t mColumn = -1;
    int32_t mRow = -1;
    WinRect mRect;
    // Borrowed from the caller's stack: the rectangle must outlive the painter call that reads it.
    // Null means no clipping.
    const WinRect* mpClip = nullptr;
    WinRect mCells;
    GridCellStyle mStyle;
    // Stays null for headers; Cell() then stops after the background.
    const GridCell* mpCell = nullptr;
    bool mSelected = false;
    bool mHighlighted = false;
    bool mEnabled = true;
};

// Draws one record at a time for Paint(), which sets the two line switches once, before the first
// record. While a switch is on, records give up their left or top pixels to the grid lines,
// including those in the first column or row.
struct GridPainter
{
    WinGrid& mGrid;
    DrawContext2D& mDc;
    bool mVertical = false;
    bool mHorizontal = false;

    void Adjust(const GridCellPaint& g, WinRect& a, WinRect& r) const
    {
        a = g.mRect;
        if (mVertical)
            a.mLeft += mGrid.mVerticalLineWidth;
        if (mHorizontal)
            a.mTop += mGrid.mHorizontalLineWidth;
        r = g.mpClip ? Intersect(a, *g.mpClip) : a;
    }

    // Chooses the background colour, with selection going before highlight. A colour of 0 means
    // unset, and kGridNoStateColors mutes the two state colours; in both cases the context keeps
    // the colour it already had, and the next fill uses that one.
    void SetFill(const GridCellPaint& g) const
    {
        const bool noState = mGrid.IsFlagSet(kGridNoStateColors);
        if (g.mSelected)
        {
            if (g.mStyle.mColors[7] && !noState)
                mDc.SetColor(g.mStyle.mColors[7]);
        }
        else if (!g.mHighlighted)
        {
            if (g.mStyle.mColors[1])
                mDc.SetColor(g.mStyle.mColors[1]);
        }
        else if (g.mStyle.mColors[5] && !noState)
            mDc.SetColor(g.mStyle.mColors[5]);
    }

    void Background(const GridCellPaint& g) const
    {
        WinRect a, r;
        Adjust(g, a, r);
        SetFill(g);
        mDc.FillRect(r.mLeft, r.mTop, r.mRight, r.mBottom);
    }

    // Lays the text out in the whole inset rectangle p and leaves the cutting to the clip, so
    // scrolling a cell partly out of view does not wrap its text again. The context's clip is put
    // back at the end, while its colour stays changed.
    void Text(const std::u16string& text, const WinRect& p, const GridCellPaint& g, PaintContext*)
    {
        ZoText::TextStyle style;
        // Past this test the text has a first character, which the draw call below passes on as
        // text[0].
        if (text.empty() || !mGrid.ResolveTextStyle(g.mStyle, style))
            return;
        if (g.mStyle.mWrap == 0)
            style.mWrap = 0;
        // Colours lie in pairs of text and background: 0/1 normal, 2/3 disabled, 4/5 highlighted,
        // 6/7 selected. A selected cell has pair 3, so its text takes colour 6 and its background
        // colour 7.
        const uint32_t pair = g.mSelected ? 3u : g.mHighlighted ? 2u : g.mEnabled ? 0u : 1u;
        style.mColor = g.mStyle.mColors[pair * 2];
        style.mBackgroundColor = g.mStyle.mColors[pair * 2 + 1];
        // Cell alignments 2 to 4 map to the text style's 0 to 2, and the vertical 5 to 7 below do
        // the same. A value outside the range, such as 0 for unset, leaves the resolved style's
        // own alignment.
        if (g.mStyle.mHAlign >= 2 && g.mStyle.mHAlign <= 4)
            style.mTextAlign = g.mStyle.mHAlign - 2;
        if (g.mStyle.mVAlign >= 5 && g.mStyle.mVAlign <= 7)
            style.mVAlign = g.mStyle.mVAlign - 5;
        mDc.SetColor(style.mColor);
        WinRect savedClip;
        // Whether there was a clip is remembered too, so that a context without one gets back to
        // having none.
        const bool hadClip = mDc.GetClipRect(savedClip);
        if (g.mpClip)
            mDc.IntersectClipRect(*g.mpClip);
        // One layout object of the grid serves the texts in turn, which saves a new one per cell.
        // It is reset first because the draw call takes the whole glyph count, and its contents
        // last until the next text.
        ZoText::LineLayout& result = mGrid.mTextResult;
        result.Reset();
        mGrid.Typesetter().LayoutInRect(text.data(), uint32_t(text.size()), p.mLeft, p.mTop, p.mRight, p.mBottom,
                                        &style, &result, ZoText::LineLayout::kAppendAll);
        WindowManager* manager = GetWindowManager();
        DrawTextRunWithShadow(mGrid.mG.mTextDraw, mDc, result.mGlyphIds.data(), result.mPositions.data(),
                              result.GlyphCount(), style.mColor, text[0], manager ? manager->GetDebugByte() : 0u);
        mDc.SetClipRect(hadClip, savedClip);
    }

    // Paints the background, then the text or image. In a grid with kGridBackgroundPass the
    // background is left out, since Paint() has filled it in an earlier walk and a second fill is
    // not needed.
    void Cell(const GridCellPaint& g, PaintContext* context)
    {
        WinRect a, r;
        Adjust(g, a, r);
        if (!mGrid.IsFlagSet(kGridBackgroundPass))
        {
            SetFill(g);
            mDc.FillRect(r.mLeft, r.mTop, r.mRight, r.mBottom);
        }
        const Margins& inset = mGrid.mG.mCellInset;
        // The inset is taken from a, not from the clipped r, so contents don't slide while a cell
        // is cut by the view's edge.
        const WinRect p{a.mLeft + inset.mLeft, a.mTop + inset.mTop, a.mRight - inset.mRight, a.mBottom - inset.mBottom};
        const GridCell* cell = g.mpCell;
        if (!cell)
            return;
        if (cell->mKind == kGridCellText)
            Text(cell->mText, p, g, context);
        else if (cell->mKind == kGridCellImage && cell->mpImage)
        {
            WinRect d = p;
            // Without stretching, the image keeps its pixel size and is aligned in p; alignments
            // other than centre and far edge leave it at the left or top. The half size is a whole
            // number: 31 wide in 100 starts at 50 - 15 = 35.
            if (!mGrid.IsFlagSet(kGridStretchImages))
            {
                int32_t w = 0, h = 0;
                cell->mpImage->GetPixelSize(w, h);
                float x = p.mLeft, y = p.mTop;
                if (g.mStyle.mHAlign == 3)
                    x = p.mLeft + p.Width() * 0.5f - float(w / 2);
                else if (g.mStyle.mHAlign == 4)
                    x = p.mRight - float(w);
                if (g.mStyle.mVAlign == 6)
                    y = p.mTop + p.Height() * 0.5f - float(h / 2);
                else if (g.mStyle.mVAlign == 7)
                    y = p.mBottom - float(h);
                d = {x, y, x + float(w), y + float(h)};
            }
            // An image at its own size can be larger than the cell, so it is clipped to r, which
            // also keeps it off the grid lines.
            WinRect savedClip;
            const bool hadClip = mDc.GetClipRect(savedClip);
            mDc.IntersectClipRect(r);
            mDc.DrawImage(d, cell->mpImage, {0.0f, 0.0f, 1.0f, 1.0f});
            mDc.SetClipRect(hadClip, savedClip);
        }
    }
};

// Adds up column widths or row heights from first on. The sum may pass the limit by part of the
// last line: with rows of 20 and a limit of 199, the tenth row is still added and gives 200. A
// count of 0 or less gives 0, and the 64-bit index keeps first + count from overflowing.
float WinGrid::LinesUpTo(bool columns, int32_t first, int64_t count, float limit)
{
    // The lines only matter while they end inside the view: stop once past it.
    float sum = 0.0f;
    for (int64_t i = first; i < int64_t(first) + count && sum < limit; ++i)
        sum += columns ? ColumnWidth(int32_t(i)) : RowHeight(int32_t(i));
    return sum;
}

// Paints from back to front: grid lines, headers, an optional walk for backgrounds, the cells,
// then outline and border on top. The lines can go first because the cell fills leave their pixels
// free. Returns true even when there is no 2D context to draw on.
bool WinGrid::Paint(PaintContext* context)
{
    IDrawContext2D* draw = context ? context->GetDrawContext(nullptr) : nullptr;
    DrawContext2D* dcp = draw ? draw->AsDrawContext2D() : nullptr;
    if (!dcp)
        return true;
    DrawContext2D& dc = *dcp;
    GridPainter painter{*this, dc};
    // A line colour of 0 switches the lines off altogether, so the cells then also keep the pixels
    // that lines would take.
    painter.mVertical = IsFlagSet(kGridVerticalLines) && mG.mVerticalLineColor != 0;
    painter.mHorizontal = IsFlagSet(kGridHorizontalLines) && mG.mHorizontalLineColor != 0;

    WinRect cells, content;
    GetCellsRect(cells);
    GetContentRect(content);
    const float L = cells.mLeft, T = cells.mTop, R = cells.mRight, B = cells.mBottom;
    GridRange used;
    const bool any = GetUsedRange(used);
    // The end is exclusive and rounds up so that a partly visible column is painted: first column
    // 3 with 2.5 visible gives 6. The sum is 64-bit because the first column can be near the
    // largest int32_t.
    int64_t columnEnd = int64_t(mFirstColumn) + int64_t(std::ceil(mVisibleColumns));
    // Closed columns end at the last used one. An empty grid counts as having column 0, so one
    // cell is still painted.
    if (!IsFlagSet(kGridOpenColumns))
        columnEnd = std::min<int64_t>(columnEnd, int64_t(any ? used.mRight : 0) + 1);
    int64_t rowEnd = int64_t(mFirstRow) + int64_t(std::ceil(mVisibleRows));
    if (!IsFlagSet(kGridOpenRows))
        rowEnd = std::min<int64_t>(rowEnd, int64_t(any ? used.mBottom : 0) + 1);

    // Grid lines.
    if (painter.mVertical || painter.mHorizontal)
    {
        float bottom = B - 1.0f, right = R - 1.0f;
        // When the number of rows is known, vertical lines stop at the last row instead of running
        // down the empty view. With T = 5, B = 205 and three rows of 20, bottom drops from 204 to
        // 64.
        if (painter.mVertical && (mG.mRowCount != -1 || !IsFlagSet(kGridOpenRows)))
        {
            const int64_t n = IsFlagSet(kGridOpenRows) ? mG.mRowCount : int64_t(any ? used.mBottom : 0) + 1;
            const float h = LinesUpTo(false, mFirstRow, n - mFirstRow, bottom - T);
            if (T + h < bottom)
                bottom = T + h - 1.0f;
        }
        if (painter.mHorizontal && (mG.mColumnCount != -1 || !IsFlagSet(kGridOpenColumns)))
        {
            const int64_t n = IsFlagSet(kGridOpenColumns) ? mG.mColumnCount : int64_t(any ? used.mRight : 0) + 1;
            const float w = LinesUpTo(true, mFirstColumn, n - mFirstColumn, right - L);
            if (L + w < right)
                right = L + w - 1.0f;
        }
        float x = L;
        // Lines stand between columns, at the left edge of the following one, so the last column
        // gets none after it. The row loop below works the same way.
        for (int64_t c = mFirstColumn; c + 1 < columnEnd; ++c)
        {
            x += ColumnWidth(int32_t(c));
            if (painter.mVertical)
            {
                dc.SetColor(mG.mVerticalLineColor);
                dc.FillRect(x, T, x + mVerticalLineWidth, bottom);
            }
            // A horizontal line spans the full width, so the rows are walked during the first
            // column alone.
            if (c == mFirstColumn)
            {
                float y = T;
                for (int64_t r = mFirstRow; r + 1 < rowEnd; ++r)
                {
                    y += RowHeight(int32_t(r));
                    if (painter.mHorizontal)
                    {
                        dc.SetColor(mG.mHorizontalLineColor);
                        dc.FillRect(L, y, right, y + mHorizontalLineWidth);
                    }
                }
            }
        }
    }

    GridRange visible;
    GetVisibleRange(visible);
    // Paints one header strip over the visible range, whose upper end is inclusive. Closed strips
    // end at the last used line, and a count of -1 or 0 sets no limit.
    auto header = [&](bool columns) {
        const bool open = IsFlagSet(columns ? kGridOpenColumns : kGridOpenRows);
        const int32_t count = columns ? mG.mColumnCount : mG.mRowCount;
        const int32_t highest = any ? (columns ? used.mRight : used.mBottom) : 0;
        const int32_t lo = columns ? visible.mLeft : visible.mTop, hi = columns ? visible.mRight : visible.mBottom;
        for (int64_t i = lo; i <= hi; ++i)
        {
            if (!open && i > highest)
                break;
            if (count != -1 && count != 0 && i >= count)
                break;
            WinRect rect;
            if (!(columns ? GetColumnHeaderRect(int32_t(i), rect) : GetRowHeaderRect(int32_t(i), rect)))
                continue;
            // Headers stay inside the content rectangle and also end where the cells end, on the
            // right for columns and at the bottom for rows.
            WinRect clip = Intersect(rect, content);
            if (columns)
                clip.mRight = std::min(clip.mRight, R);
            else
                clip.mBottom = std::min(clip.mBottom, B);
            GridCellPaint g;
            g.mColumn = columns ? int32_t(i) : -1;
            g.mRow = columns ? -1 : int32_t(i);
            g.mRect = rect;
            g.mpClip = &clip;
            g.mCells = cells;
            g.mStyle = mHeaderStyle;
            painter.Background(g);
            auto& texts = columns ? mColumnHeaderText : mRowHeaderText;
            std::u16string text;
            // Looks the text up with find, so that painting adds no entries to the map.
            if (auto it = texts.find(int32_t(i)); it != texts.end())
                text = it->second;
            if (text.empty() && IsFlagSet(kGridDefaultHeaderText))
            {
                char16_t buffer[64];
                // The number is the zero-based index. The longest result, for a ten-digit number,
                // is far below 64 characters.
                Zo::StdC::Snprintf16(buffer, 64, columns ? u"Column #%d" : u"Row #%d", int(i));
                text = buffer;
            }
            if (!text.empty())
            {
                WinRect a, r;
                painter.Adjust(g, a, r);
                const Margins& inset = mG.mCellInset;
                painter.Text(text,
                             {a.mLeft + inset.mLeft, a.mTop + inset.mTop, a.mRight - inset.mRight,
                              a.mBottom - inset.mBottom},
                             g, context);
            }
        }
    };
    if (IsFlagSet(kGridColumnHeaders))
        header(true);
    if (IsFlagSet(kGridRowHeaders))
        header(false);

    // Walks the painted cells column by column and hands each record to fn. The record lives just
    // for that call, so fn must not keep a pointer to it. Both passes use this walk and so agree
    // on positions, styles and states.
    auto forEachCell = [&](auto&& fn) {
        float x = L;
        for (int64_t c = mFirstColumn; c < columnEnd; ++c)
        {
            const float w = ColumnWidth(int32_t(c));
            float y = T;
            for (int64_t r = mFirstRow; r < rowEnd; ++r)
            {
                const float h = RowHeight(int32_t(r));
                GridCellPaint g;
                g.mColumn = int32_t(c);
                g.mRow = int32_t(r);
                g.mRect = {x, y, x + w, y + h};
                g.mCells = cells;
                GetCellStyle(g.mColumn, g.mRow, g.mStyle);
                g.mSelected = IsSelected(g.mColumn, g.mRow);
                // The highlight follows the last clicked place, widened by the selection mode to a
                // column or a row, or kept to the single cell.
                g.mHighlighted = mClickArea == kGridAreaCells &&
                                 ((mSelectionMode == kGridSelectColumns && mClickColumn == g.mColumn) ||
                                  (mSelectionMode == kGridSelectRows && mClickRow == g.mRow) ||
                                  (mSelectionMode == kGridSelectCells && mClickColumn == g.mColumn &&
                                   mClickRow == g.mRow));
                fn(g);
                y += h;
            }
            x += w;
        }
    };
    // With this flag the backgrounds are finished before the first text or image is drawn, so a
    // neighbour's fill can't cover them.
    if (IsFlagSet(kGridBackgroundPass))
        forEachCell([&](GridCellPaint& g) {
            const WinRect clip = Intersect(g.mRect, cells);
            g.mpClip = &clip;
            painter.Background(g);
        });
    forEachCell([&](GridCellPaint& g) {
        const WinRect clip = Intersect(g.mRect, cells);
        g.mpClip = &clip;
        g.mpCell = CellRecord(g.mColumn, g.mRow, false);
        painter.Cell(g, context);
    });

    if (IsFlagSet(kGridCellsOutline))
    {
        dc.SetColor(mG.mBorderColor);
        dc.DrawFrame(L, T, R, B, 1.0f);
    }
    if (IsFlagSet(kGridBorder))
    {
        dc.SetColor(mG.mBorderColor);
        // Coordinates are relative to the grid's own corner, so the frame starts at 0, 0 and needs
        // just the size.
        dc.DrawFrame(0.0f, 0.0f, GetRealArea().Width(), GetRealArea().Height(), 1.0f);
    }
    return true;
}

} // namespace Zo::AxlWin
