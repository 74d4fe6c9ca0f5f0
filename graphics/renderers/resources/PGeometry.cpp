/*
 * Parses ASCII level geometry into welded vertices, triangle indices and one level material per
 * triangle. Reader holds one line at a time and hands out its tokens; ReadPGeometry walks the
 * sections in file order, keeping the next unread line loaded so that optional blocks can be
 * recognised by their first word. For each polygon it resolves the shop index to a material and
 * derives a coarse normal code, then Weld finds or adds each corner. Results are appended to the
 * caller's vectors, and a failure leaves what was appended so far.
 */
#include "graphics/renderers/resources/PGeometry.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/text/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

namespace PGeometry {

namespace {

// Both limits include the terminating zero. A longer line or token is cut to 65,535 or 255
// characters, and the rest of it is read past and dropped.
constexpr size_t kLineBytes = 1 << 16;
constexpr size_t kTokenBytes = 256;

struct ShopName
{
    const char* path;
    int32_t id;
};
// From id 8 on, each colour has two paths, with and without the _grid ending, that share one id.
// Whole paths are compared, so the order of entries does not matter.
constexpr ShopName kShops[] = {
    {"/shop/levelshop_outer_wall", 0},   {"/shop/levelshop_inner_wall", 1},  {"/shop/levelshop_floor", 2},
    {"/shop/levelshop_sky", 3},          {"/shop/levelshop_ceiling", 4},     {"/shop/levelshop_wall", 5},
    {"/shop/levelshop_road", 6},         {"/shop/levelshop_terrain", 7},     {"/shop/levelshop_blue_grid", 8},
    {"/shop/levelshop_blue", 8},         {"/shop/levelshop_brown_grid", 9},  {"/shop/levelshop_brown", 9},
    {"/shop/levelshop_green_grid", 10},  {"/shop/levelshop_green", 10},      {"/shop/levelshop_orange_grid", 11},
    {"/shop/levelshop_orange", 11},      {"/shop/levelshop_purple_grid", 12}, {"/shop/levelshop_purple", 12},
    {"/shop/levelshop_red_grid", 13},    {"/shop/levelshop_red", 13},        {"/shop/levelshop_white_grid", 14},
    {"/shop/levelshop_white", 14},       {"/shop/levelshop_yellow_grid", 15}, {"/shop/levelshop_yellow", 15},
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool TokenEquals(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (Lower(*a) != Lower(*b))
            return false;
    // The loop ends when either text ends, so they are equal only if both ended together: "Poly"
    // does not match "Polygon".
    return *a == *b;
}

// A digit must come first or right after a sign, so "-0.5" passes while ".5" and "nan" do not.
// What follows is not checked, which lets tokens such as "0)" and "3]" count as numbers.
bool IsNumberToken(const char* t)
{
    if (*t == '+' || *t == '-')
        ++t;
    return *t >= '0' && *t <= '9';
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The text, read line by line into a fixed buffer; tokens are taken from the current line.
class Reader
{
public:
    // The text ends at its first zero character, if any.
    Reader(const char* text, size_t length) : mAt(text), mEnd(text + strnlen(text, length)), mLine(kLineBytes) {}

    // The next line (leading blanks skipped, at most the buffer less one character), then the
    // line breaks after it; false at the end of the text.
    bool NextLine()
    {
        // Only blanks are skipped here, not line breaks, so a line holding nothing but blanks
        // comes back as an empty line.
        while (mAt < mEnd && IsBlank(*mAt))
            ++mAt;
        if (mAt >= mEnd)
            return false;
        size_t n = 0;
        while (mAt < mEnd && *mAt != '\n' && *mAt != '\r') {
            if (n + 1 < mLine.size())
                mLine[n++] = *mAt;
            ++mAt;
        }
        mLine[n] = 0;
        // Takes a whole run of line breaks, which covers both line-ending styles and makes empty
        // lines between two lines disappear.
        while (mAt < mEnd && (*mAt == '\n' || *mAt == '\r'))
            ++mAt;
        mPos = 0;
        mLength = n;
        return true;
    }
    void SkipBlanks()
    {
        while (mPos < mLength && IsBlank(mLine[mPos]))
            ++mPos;
    }
    // Skips one character c after blanks, when it is there.
    void SkipChar(char c)
    {
        SkipBlanks();
        if (mPos < mLength && mLine[mPos] == c)
            ++mPos;
    }
    // The next token (empty at the end of the line).
    const char* Token()
    {
        SkipBlanks();
        size_t n = 0;
        while (mPos < mLength && !IsBlank(mLine[mPos])) {
            if (n + 1 < kTokenBytes)
                mToken[n++] = mLine[mPos];
            ++mPos;
        }
        mToken[n] = 0;
        return mToken;
    }
    bool Expect(const char* keyword) { return TokenEquals(Token(), keyword); }
    // Consumes the token even when it is not a number, and leaves value unchanged in that case.
    bool Integer(int64_t& value)
    {
        const char* t = Token();
        if (!IsNumberToken(t))
            return false;
        value = Zo::StdC::StrtoI64(t, nullptr, 10);
        return true;
    }
    bool Number(double& value)
    {
        const char* t = Token();
        if (!IsNumberToken(t))
            return false;
        value = Zo::StdC::Atof(t);
        return true;
    }
    // The first token of the line, without consuming it.
    bool FirstIs(const char* keyword)
    {
        // Only the position is restored; the token buffer now holds the word that was looked at.
        const size_t at = mPos;
        const bool is = Expect(keyword);
        mPos = at;
        return is;
    }

private:
    const char* mAt;
    const char* mEnd;
    std::vector<char> mLine;
    size_t mPos = 0, mLength = 0;
    char mToken[kTokenBytes] = {};
};

struct Key
{
    float position[3];
    float uv[2];
    uint32_t normalCode;
    uint32_t material;
};
// 12 + 8 + 4 + 4 = 28 bytes means there is no padding. The hash reads the key as raw bytes, and
// padding would bring in undefined values.
static_assert(sizeof(Key) == 28);

struct KeyHash
{
    size_t operator()(const Key& key) const { return Zo::StdC::FNV1Hash(&key, sizeof key); }
};
struct KeyEqual
{
    bool operator()(const Key& a, const Key& b) const
    {
        for (int i = 0; i < 3; ++i)
            if (std::fabs(a.position[i] - b.position[i]) > 0.001f)
                return false;
        for (int i = 0; i < 2; ++i)
            if (std::fabs(a.uv[i] - b.uv[i]) > 0.001f)
                return false;
        return a.normalCode == b.normalCode && a.material == b.material;
    }
};
using VertexMap = std::unordered_map<Key, uint16_t, KeyHash, KeyEqual>;

struct PolygonVertex
{
    int64_t point;
    float u, v;
};

// One vertex of a polygon: a point number, then three numbers in parentheses.
bool ReadPolygonVertex(Reader& in, int64_t points, PolygonVertex& out)
{
    if (!in.Integer(out.point) || out.point < 0 || out.point >= points)
        return false;
    // The opening parenthesis may stand alone or be joined to the first number: "( 0.5" and "(0.5"
    // both give 0.5.
    const char* t = in.Token();
    if (std::strcmp(t, "(") == 0)
        t = in.Token();
    else if (*t == '(')
        ++t;
    if (!IsNumberToken(t))
        return false;
    out.u = float(Zo::StdC::Atof(t));
    // The third number must be present but its value is not kept.
    double v = 0, w = 0;
    if (!in.Number(v) || !in.Number(w))
        return false;
    out.v = float(v);
    return true;
}

bool Weld(VertexMap& map, std::vector<Vertex>& vertices, const float* position, const PolygonVertex& pv,
          uint32_t normalCode, uint8_t material, uint16_t& number)
{
    Key key{{position[0], position[1], position[2]}, {pv.u, pv.v}, normalCode, material};
    if (auto it = map.find(key); it != map.end()) {
        number = it->second;
        return true;
    }
    // Checked after the lookup, so a full table still resolves vertices it already has. The last
    // new number is 65,535, the largest that fits a 16-bit index.
    if (vertices.size() >= kMostVertices)
        return false;
    number = uint16_t(vertices.size());
    vertices.push_back({position[0], position[1], position[2], pv.u, pv.v});
    map.emplace(key, number);
    return true;
}

} // namespace

int32_t LevelMaterialOfShop(const char* path)
{
    for (const ShopName& shop : kShops)
        if (TokenEquals(path, shop.path))
            return shop.id;
    return -1;
}

uint32_t QuantizeNormalDirection(const float normal[3])
{
    // The outer limit is tested before the inner one on each side, since -0.95 is below both. The
    // direction (0, 0.7071, -0.7071) falls into bins 4, 1 and 2 and gives 0x04010200.
    const auto bin = [](float c) -> uint32_t {
        if (c >= 0.9238795f)
            return 0;
        if (c >= 0.38268343f)
            return 1;
        if (c < -0.9238795f)
            return 3;
        if (c < -0.38268343f)
            return 2;
        return 4;
    };
    return bin(normal[0]) << 24 | bin(normal[1]) << 16 | bin(normal[2]) << 8;
}

// A zero vector stays zero instead of dividing by zero. The result is always shorter than 1:
// length 1 becomes about 0.9995, but length 0.01 only about 0.30, so tiny faces can end up in the
// middle bin of QuantizeNormalDirection.
void NormalizeWithEpsilon(float v[3])
{
    const float scale = 1.0f / std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + 0.001f);
    for (int i = 0; i < 3; ++i)
        v[i] *= scale;
}

bool ReadPGeometry(const char* text, size_t length, std::vector<Vertex>& vertices, std::vector<uint16_t>& indices,
                   std::vector<uint8_t>& triangleMaterials)
{
    if (!text)
        return false;
    Reader in(text, length);
    int64_t points = 0, prims = 0, number = 0, pointAttribs = 0, vertexAttribs = 0, primAttribs = 0;
    if (!in.NextLine() || !in.Expect("PGEOMETRY") || !in.Expect("V5"))
        return false;
    // Points are bounded here, while a negative primitive count passes and is treated as no
    // polygons further down.
    if (!in.NextLine() || !in.Expect("NPoints") || !in.Integer(points) || !in.Expect("NPrims") || !in.Integer(prims) ||
        points < 0 || points > int64_t(UINT32_MAX))
        return false;
    if (!in.NextLine() || !in.Expect("NPointGroups") || !in.Integer(number) || !in.Expect("NPrimGroups") ||
        !in.Integer(number))
        return false;
    if (!in.NextLine() || !in.Expect("NPointAttrib") || !in.Integer(pointAttribs) || !in.Expect("NVertexAttrib") ||
        !in.Integer(vertexAttribs) || !in.Expect("NPrimAttrib") || !in.Integer(primAttribs) || !in.Expect("NAttrib") ||
        !in.Integer(number))
        return false;
    // From here on, more tells whether an unread line is loaded. Each section leaves the line
    // after it loaded for the next one.
    bool more = in.NextLine();
    if (more && in.FirstIs("PointAttrib")) {
        // With two attributes, two lines are passed over, and the NextLine after the loop loads
        // the first point.
        for (int64_t i = 0; i < pointAttribs; ++i)
            if (!in.NextLine())
                return false;
        more = in.NextLine();
    }
    std::vector<float> positions;
    // A point needs at least one character, so the text length caps the reservation. A header
    // claiming four billion points in a 200-byte text reserves only 600 floats.
    positions.reserve(size_t(std::min<int64_t>(points, int64_t(length))) * 3);
    for (int64_t p = 0; p < points; ++p) {
        double xyz[3];
        if (!more || !in.Number(xyz[0]) || !in.Number(xyz[1]) || !in.Number(xyz[2]))
            return false;
        for (double c : xyz)
            positions.push_back(float(c));
        more = in.NextLine();
    }
    if (more && in.FirstIs("VertexAttrib")) {
        for (int64_t i = 0; i < vertexAttribs; ++i)
            if (!in.NextLine())
                return false;
        more = in.NextLine();
    }
    int64_t shopPosition = -1;
    std::vector<uint8_t> shops;
    if (more && in.FirstIs("PrimitiveAttrib")) {
        for (int64_t k = 0; k < primAttribs; ++k) {
            if (!in.NextLine())
                return false;
            const char* name = in.Token();
            if (!TokenEquals(name, "ogl_shop") && !TokenEquals(name, "shop_materialpath"))
                continue;
            // The attribute's place in the block, used later to find the shop index in each
            // polygon line. If both names occur, the later attribute replaces the earlier one and
            // its paths.
            shopPosition = k;
            int64_t count = 0;
            if (!in.Integer(number) || !in.Expect("index") || !in.Integer(count) || count < 0)
                return false;
            shops.clear();
            for (int64_t s = 0; s < count; ++s) {
                // The path is copied before its quotes are removed, since the reader reuses its
                // token buffer. A count larger than the number of paths on the line is refused,
                // because a missing path matches no shop.
                std::string path = in.Token();
                if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
                    path = path.substr(1, path.size() - 2);
                const int32_t id = LevelMaterialOfShop(path.c_str());
                if (id < 0)
                    return false;
                shops.push_back(uint8_t(id));
            }
        }
        more = in.NextLine();
    }
    if (more && in.FirstIs("Run")) {
        in.Token();
        int64_t run = 0;
        if (!in.Integer(run) || run != prims || !in.Expect("Poly"))
            return false;
        more = in.NextLine();
    }
    if (prims <= 0)
        return true;
    if (shopPosition < 0)
        return false; // no shop attribute: no material for any polygon
    indices.reserve(indices.size() + size_t(std::min<int64_t>(prims, int64_t(length))) * 3);
    VertexMap map;
    map.reserve(size_t(std::min<int64_t>(points, int64_t(kMostVertices))));
    PolygonVertex polygon[kMostPolygonVertices];
    for (int64_t p = 0; p < prims; ++p) {
        if (!more)
            return false;
        // The word is optional, because after a "Run" line the polygon lines may start directly
        // with the vertex count.
        if (in.FirstIs("Poly"))
            in.Token();
        int64_t n = 0;
        if (!in.Integer(n) || n < 3 || n > int64_t(kMostPolygonVertices) || !in.Expect("<"))
            return false;
        for (int64_t i = 0; i < n; ++i)
            if (!ReadPolygonVertex(in, points, polygon[i]))
                return false;
        in.SkipChar('[');
        for (int64_t k = 0; k < shopPosition; ++k)
            if (!IsNumberToken(in.Token()) && k + 1 == shopPosition)
                return false;
        int64_t shop = 0;
        if (!in.Integer(shop) || shop < 0 || shop >= int64_t(shops.size()))
            return false;
        const uint8_t material = shops[size_t(shop)];
        // The point numbers were checked against the point count while reading, so these offsets
        // stay inside positions. The first three corners alone decide the normal code that all
        // corners of the polygon share.
        const float* p0 = &positions[size_t(polygon[0].point) * 3];
        const float* p1 = &positions[size_t(polygon[1].point) * 3];
        const float* p2 = &positions[size_t(polygon[2].point) * 3];
        const float a[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
        const float b[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
        float normal[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        NormalizeWithEpsilon(normal);
        const uint32_t code = QuantizeNormalDirection(normal);
        // A fan over n corners has n - 2 triangles, so five corners add three entries.
        triangleMaterials.insert(triangleMaterials.end(), size_t(n - 2), material);
        uint16_t numbers[kMostPolygonVertices];
        for (int64_t i = 0; i < n; ++i) {
            if (!Weld(map, vertices, &positions[size_t(polygon[i].point) * 3], polygon[i], code, material, numbers[i]))
                return false;
            // The first three corners form a triangle, and each further one adds a triangle with
            // the first and the previous corner: five corners give 0 1 2, 0 2 3, 0 3 4.
            if (i < 3) {
                indices.push_back(numbers[i]);
            } else {
                indices.push_back(numbers[0]);
                indices.push_back(numbers[i - 1]);
                indices.push_back(numbers[i]);
            }
        }
        more = in.NextLine();
    }
    return true;
}

} // namespace PGeometry
