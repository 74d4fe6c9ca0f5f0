/*
 * Turns a graphic's vector paths into 16-bit triangle lists that can be drawn and hit-tested.
 * TessellateGraphic flattens a path once, then gives the same contours to FillPart, which runs
 * them through GLU, and to StrokePart, which builds quads. GLU answers through the free callbacks,
 * which reach the part being filled through the cTessOutput passed as polygon data. A part that
 * fails is dropped and leaves a text in mProblem, while the other parts stay. Bounds are measured
 * once the parts exist, and Contains uses them to turn points away early.
 */
#include "compat/flashkit/ShapeMesh.h"

#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <list>

namespace FlashKit {

namespace {

// Indices are 16 bits wide: with at most 65535 vertices the highest index is 65534, so the casts
// to uint16_t lose nothing.
constexpr size_t kMaxPartVertices = 65535;
constexpr float kCurveTolerance = 0.1f;

// Rounds to the nearest unit and pins what does not fit: 10.3 pixels give 41.2 and then 41, while
// 9000 pixels give 32767 instead of wrapping to a negative number.
int16_t Units(double pixels)
{
    return int16_t(std::clamp(std::lround(pixels * double(cShapeMesh::kUnitsPerPixel)), -32768L, 32767L));
}

// What the tessellator's callbacks fill: triangles (edge flags on, so only GL_TRIANGLES come)
// over the input points and the points it made where edges cross.
struct cTessOutput
{
    std::vector<cVertexXY16i>* mVertices = nullptr;
    std::vector<uint16_t>* mIndices = nullptr;
    std::list<std::array<double, 3>> mMade; // stable addresses
    bool mFailed = false;
};

void Begin(GLenum, void*) {}
void EdgeFlag(GLboolean, void*) {}
// Appends a new vertex and index per call, so a corner shared by two triangles is stored twice. A
// full part can merely be flagged here; FillPart discards it once GLU has finished.
void Vertex(void* vertexData, void* polygonData)
{
    auto* out = static_cast<cTessOutput*>(polygonData);
    const double* point = static_cast<const double*>(vertexData);
    if (out->mVertices->size() >= kMaxPartVertices)
    {
        out->mFailed = true;
        return;
    }
    out->mIndices->push_back(uint16_t(out->mVertices->size()));
    out->mVertices->push_back(cVertexXY16i{Units(point[0]), Units(point[1])});
}
// GLU hands the pointer stored in outData back to Vertex later, so the new point has to stay in
// place until the polygon ends.
void Combine(GLdouble coords[3], void*[4], GLfloat[4], void** outData, void* polygonData)
{
    auto* out = static_cast<cTessOutput*>(polygonData);
    out->mMade.push_back({coords[0], coords[1], 0.0});
    *outData = out->mMade.back().data();
}
void Error(GLenum, void* polygonData) { static_cast<cTessOutput*>(polygonData)->mFailed = true; }

using Callback = void (*)();

bool FillPart(const std::vector<std::vector<float>>& contours, cMeshPart& part)
{
    // The tessellator reads the points until the polygon ends.
    std::deque<std::array<double, 3>> points;
    cTessOutput output;
    output.mVertices = &part.mVertices;
    output.mIndices = &part.mIndices;
    GLUtesselator* tess = gluNewTess();
    if (!tess)
        return false;
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&Begin));
    // The callback is empty, but registering it makes GLU send separate triangles instead of fans
    // and strips, which Vertex could not tell apart.
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&EdgeFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&Vertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&Combine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&Error));
    // With the odd rule a contour inside another cuts a hole, whichever way either one runs.
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    gluTessNormal(tess, 0.0, 0.0, 1.0);
    gluTessBeginPolygon(tess, &output);
    for (const std::vector<float>& contour : contours)
    {
        // Six floats are three points; fewer enclose no area.
        if (contour.size() < 6)
            continue;
        gluTessBeginContour(tess);
        for (size_t i = 0; i + 1 < contour.size(); i += 2)
        {
            // GLU keeps the address of the point, and a deque does not move its elements when it
            // grows at the end, as a vector would.
            points.push_back({double(contour[i]), double(contour[i + 1]), 0.0});
            gluTessVertex(tess, points.back().data(), points.back().data());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    if (output.mFailed || part.mIndices.size() % 3 != 0)
    {
        part.mVertices.clear();
        part.mIndices.clear();
        return false;
    }
    return true;
}

bool StrokePart(const std::vector<std::vector<float>>& contours, float width, cMeshPart& part)
{
    const float half = width * 0.5f;
    for (const std::vector<float>& contour : contours)
        for (size_t i = 0; i + 3 < contour.size(); i += 2)
        {
            const float x0 = contour[i], y0 = contour[i + 1], x1 = contour[i + 2], y1 = contour[i + 3];
            const float dx = x1 - x0, dy = y1 - y0;
            const float length = std::sqrt(dx * dx + dy * dy);
            // A segment without length has no direction, and dividing by it would give NaN
            // corners.
            if (length <= 0.0f)
                continue;
            // Along the segment by half the width past each end, and half the width to each side.
            const float ux = dx / length * half, uy = dy / length * half;
            const float nx = -uy, ny = ux;
            // The quads made so far stay in the part on failure; the caller drops the part.
            if (part.mVertices.size() + 4 > kMaxPartVertices)
                return false;
            const uint16_t base = uint16_t(part.mVertices.size());
            // For width 2 from (0,0) to (10,0), u is (1,0) and n is (0,1), so the corners are
            // (-1,1), (11,1), (-1,-1) and (11,-1) pixels before scaling.
            part.mVertices.push_back({Units(x0 - ux + nx), Units(y0 - uy + ny)});
            part.mVertices.push_back({Units(x1 + ux + nx), Units(y1 + uy + ny)});
            part.mVertices.push_back({Units(x0 - ux - nx), Units(y0 - uy - ny)});
            part.mVertices.push_back({Units(x1 + ux - nx), Units(y1 + uy - ny)});
            for (const uint16_t index : {0, 1, 2, 2, 1, 3})
                part.mIndices.push_back(uint16_t(base + index));
        }
    return true;
}

// Compares the point's side of the three edges. Mixed signs mean outside, so either winding works
// and a point on an edge counts as inside.
bool InTriangle(float px, float py, const cVertexXY16i& a, const cVertexXY16i& b, const cVertexXY16i& c)
{
    const float ax = a.x, ay = a.y, bx = b.x, by = b.y, cx = c.x, cy = c.y;
    const float d1 = (px - bx) * (ay - by) - (ax - bx) * (py - by);
    const float d2 = (px - cx) * (by - cy) - (bx - cx) * (py - cy);
    const float d3 = (px - ax) * (cy - ay) - (cx - ax) * (py - ay);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

} // namespace

std::vector<std::vector<float>> FlattenPath(const cGraphicPath& path)
{
    std::vector<std::vector<float>> contours;
    float x = 0, y = 0;
    for (const cPathSegment& segment : path.mSegments)
    {
        // A path that draws before its first move starts at the origin, since x and y are still 0.
        if (segment.mKind == cPathSegment::eKind::kMove || contours.empty())
        {
            contours.emplace_back();
            if (segment.mKind != cPathSegment::eKind::kMove)
                contours.back().insert(contours.back().end(), {x, y});
        }
        std::vector<float>& points = contours.back();
        if (segment.mKind == cPathSegment::eKind::kCurve)
        {
            // The curve's second derivative is 2 (p0 - 2c + p1): the chords of n pieces stray at
            // most |p0 - 2c + p1| / (4 n^2) from it.
            const float ddx = x - 2 * segment.mCx + segment.mX, ddy = y - 2 * segment.mCy + segment.mY;
            const float deviation = std::sqrt(ddx * ddx + ddy * ddy);
            // From (50,20) by (100,20) to (100,40) the deviation is about 53.9, which gives 11.6
            // and so 12 pieces. At least one piece keeps the end point of a straight curve; above
            // 64 the tolerance gives way.
            const int pieces = std::clamp(int(std::ceil(std::sqrt(deviation / (4.0f * kCurveTolerance)))), 1, 64);
            for (int i = 1; i <= pieces; ++i)
            {
                const float t = float(i) / float(pieces), u = 1 - t;
                points.push_back(u * u * x + 2 * u * t * segment.mCx + t * t * segment.mX);
                points.push_back(u * u * y + 2 * u * t * segment.mCy + t * t * segment.mY);
            }
        }
        else
            points.insert(points.end(), {segment.mX, segment.mY});
        x = segment.mX;
        y = segment.mY;
    }
    return contours;
}

cShapeMesh TessellateGraphic(const cGraphicSymbol& graphic)
{
    cShapeMesh mesh;
    for (const cGraphicPath& path : graphic.mPaths)
    {
        const std::vector<std::vector<float>> contours = FlattenPath(path);
        if (path.mFill.mKind != cFillStyle::eKind::kNone)
        {
            cMeshPart part;
            part.mFill = path.mFill;
            if (!FillPart(contours, part))
                mesh.mProblem = "a fill of \"" + graphic.mId + "\" cannot be made into triangles";
            else if (!part.mIndices.empty())
                mesh.mParts.push_back(std::move(part));
        }
        // The stroke follows the listed segments alone: an open contour gets no closing edge here,
        // though its fill is closed.
        if (path.mStroke.mWidth > 0)
        {
            cMeshPart part;
            part.mStroke = true;
            part.mStrokeColour = path.mStroke.mColour;
            if (!StrokePart(contours, path.mStroke.mWidth, part))
                mesh.mProblem = "a stroke of \"" + graphic.mId + "\" has too many segments";
            else if (!part.mIndices.empty())
                mesh.mParts.push_back(std::move(part));
        }
    }
    for (const cMeshPart& part : mesh.mParts)
        for (const cVertexXY16i& v : part.mVertices)
        {
            const float px = float(v.x) / cShapeMesh::kUnitsPerPixel, py = float(v.y) / cShapeMesh::kUnitsPerPixel;
            // The first vertex replaces the inverted start box; merging with it would pull the
            // bounds towards (0,0) and (1,1).
            if (mesh.mBounds.left > mesh.mBounds.right)
                mesh.mBounds = cRenderRect{px, py, px, py};
            mesh.mBounds.left = std::min(mesh.mBounds.left, px);
            mesh.mBounds.top = std::min(mesh.mBounds.top, py);
            mesh.mBounds.right = std::max(mesh.mBounds.right, px);
            mesh.mBounds.bottom = std::max(mesh.mBounds.bottom, py);
        }
    return mesh;
}

bool cShapeMesh::Contains(float x, float y) const
{
    if (mBounds.left > mBounds.right || x < mBounds.left || x > mBounds.right || y < mBounds.top || y > mBounds.bottom)
        return false;
    // The point is scaled to vertex units but not rounded, so the test is finer than the vertex
    // grid.
    const float px = x * kUnitsPerPixel, py = y * kUnitsPerPixel;
    for (const cMeshPart& part : mParts)
        for (size_t i = 0; i + 2 < part.mIndices.size(); i += 3)
            if (InTriangle(px, py, part.mVertices[part.mIndices[i]], part.mVertices[part.mIndices[i + 1]],
                           part.mVertices[part.mIndices[i + 2]]))
                return true;
    return false;
}

} // namespace FlashKit
