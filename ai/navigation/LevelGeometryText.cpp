/*
 * Turns the text form of a level's collision source into a triangle list. ReadLevelGeometryText
 * goes line by line, has Read parse the numbers after a quad or box word, and passes them to
 * AddQuad, directly or through AddBox. Triangles are appended to what the caller's geometry
 * already holds, and shapes read before a malformed line stay in it.
 */
#include "ai/navigation/LevelGeometryText.h"

#include <cmath>
#include <sstream>

namespace Navigation {
namespace {

void AddQuad(compat::navpower::NavMeshGeometry& g, const float* c)
{
    // Vertices are stored as three floats each, so with 24 floats present base is 8 and the
    // triangles are 8 9 10 and 8 10 11.
    const int32_t base = int32_t(g.vertices.size() / 3);
    g.vertices.insert(g.vertices.end(), c, c + 12);
    const int32_t t[] = {base, base + 1, base + 2, base, base + 2, base + 3};
    g.triangles.insert(g.triangles.end(), t, t + 6);
}

void AddBox(compat::navpower::NavMeshGeometry& g, const float* b)
{
    const float x0 = b[0] - b[3], x1 = b[0] + b[3], y0 = b[1] - b[4], y1 = b[1] + b[4];
    const float z0 = b[2] - b[5], z1 = b[2] + b[5];
    // Corners run counter-clockwise seen from outside, so each face's normal points outward;
    // reordering them would flip it.
    const float faces[5][12] = {
        {x0, y0, z1, x1, y0, z1, x1, y1, z1, x0, y1, z1}, // top
        {x0, y0, z0, x1, y0, z0, x1, y0, z1, x0, y0, z1}, // -y
        {x1, y1, z0, x0, y1, z0, x0, y1, z1, x1, y1, z1}, // +y
        {x0, y1, z0, x0, y0, z0, x0, y0, z1, x0, y1, z1}, // -x
        {x1, y0, z0, x1, y1, z0, x1, y1, z1, x1, y0, z1}, // +x
    };
    for (const auto& f : faces)
        AddQuad(g, f);
}

bool Read(std::istringstream& in, size_t count, float* out)
{
    for (size_t i = 0; i < count; ++i)
        if (!(in >> out[i]) || !std::isfinite(out[i]))
            return false;
    // A leftover word fails the line too: thirteen numbers are not a quad.
    std::string rest;
    return !(in >> rest);
}

} // namespace

bool ReadLevelGeometryText(std::string_view text, compat::navpower::NavMeshGeometry& geometry, std::string& error)
{
    std::istringstream source{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(source, line); ++number)
    {
        std::istringstream in(line);
        std::string word;
        if (!(in >> word) || word[0] == '#')
            continue;
        float n[12];
        if (word == "quad")
        {
            if (!Read(in, 12, n))
                return error = "line " + std::to_string(number) + ": a quad has four corners", false;
            AddQuad(geometry, n);
        }
        else if (word == "box")
        {
            if (!Read(in, 6, n))
                return error = "line " + std::to_string(number) + ": a box has a centre and half extents", false;
            AddBox(geometry, n);
        }
    }
    return true;
}

} // namespace Navigation
