/*
 * Parses a polygon font text into ordered maps of glyph metrics, character mappings and triangle
 * meshes, and answers lookups from them. The open calls all end in Read, which walks the lines
 * under the font's lock and hands each glyph's binary value to ReadMesh. The font owns the meshes
 * in its map: replacing, closing or destroying frees them. LockGlyph lends out a pointer to a map
 * slot through a single shared image, so nothing is rendered or copied.
 */
#include "text/fonts/PolygonFont.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "text/fonts/FontFileReader.h"
#include "text/fonts/TextHelpers.h"

#include <cmath>

namespace ZoText {

PolygonFont::PolygonFont(Zo::ICoreAllocator* allocator) : Font(allocator) {}

PolygonFont::~PolygonFont()
{
    Close();
    FreeMeshes(); // metrics-only fonts hold none; anything set later goes with the font
}

// Clearing the map after the deletes makes a second call harmless, which the destructor relies on
// since Close may already have run.
void PolygonFont::FreeMeshes()
{
    for (auto& [id, mesh] : mMeshes)
        delete mesh;
    mMeshes.clear();
}

// Only meshes go; metrics and character mappings stay, so text can still be measured afterwards.
// In metrics-only mode any meshes held stay too.
void PolygonFont::Close()
{
    std::lock_guard lock(mLock);
    if (!mMetricsOnly)
        FreeMeshes();
}

void PolygonFont::SetOption(uint32_t option, int32_t value)
{
    // Takes effect on lines read later, so set it before opening to skip the meshes; it also
    // changes what Close frees.
    if (option == kOptionMetricsOnly)
        mMetricsOnly = value != 0;
}

bool PolygonFont::GetDescription(FontDescription* out)
{
    if (out)
        *out = mDescription;
    return true;
}

bool PolygonFont::GetFontMetrics(FontMetrics* out)
{
    if (out)
        *out = mMetrics;
    return true;
}

bool PolygonFont::GetGlyphMetrics(uint16_t glyph, GlyphMetrics* out)
{
    const auto found = mGlyphMetrics.find(glyph);
    if (found == mGlyphMetrics.end())
        return false;
    if (out)
        *out = found->second;
    return true;
}

// Writes zeros before returning false, so out must not be null.
bool PolygonFont::GetKerning(uint16_t, uint16_t, float out[2], int32_t, int32_t)
{
    out[0] = out[1] = 0.0f;
    return false;
}

bool PolygonFont::MapCharacter(char16_t character, uint16_t* glyph)
{
    const auto found = mCharMap.find(uint16_t(character));
    if (found == mCharMap.end())
        return false;
    *glyph = found->second;
    return true;
}

const PolygonGlyph* PolygonFont::GetGlyphMesh(uint16_t glyph) const
{
    const auto found = mMeshes.find(glyph);
    return found == mMeshes.end() ? nullptr : found->second;
}

// On false, out is left untouched. The image is a member, so the next successful call overwrites
// what an earlier one returned.
bool PolygonFont::LockGlyph(GlyphImage** out, uint16_t glyph, uint32_t, float, float)
{
    std::lock_guard lock(mLock);
    const auto found = mMeshes.find(glyph);
    if (found == mMeshes.end())
        return false;
    GlyphMetrics metrics;
    GetGlyphMetrics(glyph, &metrics);
    mGlyphImage.mMetrics = metrics;
    // Converting an out-of-range float to an integer is undefined, so the size is clamped first:
    // 2e12 gives 1000000000, 12.7 gives 12, and NaN or infinity gives 0.
    mGlyphImage.mWidth = std::isfinite(metrics.mWidth) ? int32_t(std::fmax(std::fmin(metrics.mWidth, 1e9f), -1e9f)) : 0;
    mGlyphImage.mHeight =
        std::isfinite(metrics.mHeight) ? int32_t(std::fmax(std::fmin(metrics.mHeight, 1e9f), -1e9f)) : 0;
    // Points at the map slot, not the mesh, so a mesh swapped in by SetGlyphMesh is seen through
    // the same pointer. Map nodes don't move on insertion; the pointer holds until the meshes are
    // freed.
    mGlyphImage.mPixels = &found->second;
    mGlyphImage.mFormat = 0;
    mGlyphImage.mStride = 0;
    *out = &mGlyphImage;
    return true;
}

void PolygonFont::SetGlyphMesh(uint16_t glyph, PolygonGlyph* mesh)
{
    std::lock_guard lock(mLock);
    const auto found = mMeshes.find(glyph);
    if (found == mMeshes.end()) {
        delete mesh;
        return;
    }
    // Passing the mesh already held must not free it.
    if (found->second != mesh)
        delete found->second;
    found->second = mesh;
}

bool PolygonFont::OpenMemory(const uint8_t* data, uint32_t size)
{
    if (!data)
        return false;
    auto* stream = new Zo::IO::MemoryStream(const_cast<uint8_t*>(data), size, true, false);
    // This reference keeps the stream alive until Open has returned, whatever the reader does with
    // its own.
    stream->AddRef();
    const bool opened = Open(stream);
    stream->Release();
    return opened;
}

bool PolygonFont::Open(Zo::IO::IStream* stream)
{
    if (!stream)
        return false;
    std::lock_guard lock(mLock);
    FontFileReader reader(stream, true);
    return Read(reader);
}

bool PolygonFont::OpenBytes(std::string_view bytes)
{
    std::lock_guard lock(mLock);
    FontFileReader reader(bytes, true);
    return Read(reader);
}

void PolygonFont::ReadMesh(uint16_t glyph, std::string_view value)
{
    double counts[4] = {};
    const size_t comma = value.find(',');
    const std::string_view numbers = value.substr(0, comma);
    if (!FontFileReader::RecordNumbers(numbers, counts, 4) || counts[0] < 0 || counts[1] < 0)
        return;
    const auto vertexCount = uint64_t(FontFileReader::Integer(counts[0]));
    const auto indexCount = uint64_t(FontFileReader::Integer(counts[1]));
    auto* mesh = new PolygonGlyph();
    if (vertexCount > 0) {
        // The counts must fit the line and every index must name a vertex; otherwise no mesh.
        const std::string_view data = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
        // A vertex takes 24 bytes and an index 2, so 3 vertices and 3 indices need 72 + 6 = 78
        // bytes after the comma. Checking before the resizes keeps a short line from causing large
        // allocations or reads past its end.
        if (vertexCount * 24 + indexCount * 2 > data.size()) {
            delete mesh;
            return;
        }
        const auto* p = reinterpret_cast<const uint8_t*>(data.data());
        mesh->mVertices.resize(size_t(vertexCount));
        for (auto& vertex : mesh->mVertices)
            for (float& v : vertex) {
                v = ReadFloatBE(p);
                p += 4;
            }
        mesh->mIndices.resize(size_t(indexCount));
        for (uint16_t& index : mesh->mIndices) {
            index = uint16_t((p[0] << 8) | p[1]);
            p += 2;
            // With 3 vertices the valid indices are 0 to 2; a single 3 discards the whole mesh and
            // leaves any earlier one in place.
            if (index >= vertexCount) {
                delete mesh;
                return;
            }
        }
    }
    // A new glyph gets a null slot, which delete ignores; for a repeated glyph the later mesh
    // wins. A vertex count of 0 stores an empty mesh.
    auto& slot = mMeshes[glyph];
    delete slot;
    slot = mesh;
}

bool PolygonFont::Read(FontFileReader& reader)
{
    enum class List { kNone, kGlyphs, kCharMap } list = List::kNone;
    std::string_view line;
    while (reader.NextLine(&line)) {
        std::string_view key, value;
        // Inside a list that runs over several lines, the whole line is records and has no key to
        // split off.
        const bool continuing = list != List::kNone;
        if (continuing)
            value = line;
        else if (!FontFileReader::SplitKeyValue(line, &key, &value))
            continue;
        if (!continuing) {
            using R = FontFileReader;
            const float number = float(R::Number(value));
            if (R::ReadFaceKey(key, value, "Enabled", mDescription, mMetrics)) {
                // a key both formats share
            } else if (R::KeyIs(key, "StrikethroughPosition"))
                mMetrics.mLineThroughPosition = number;
            else if (R::KeyIs(key, "StrikethroughThickness"))
                mMetrics.mLineThroughThickness = number;
            else if (R::KeyIs(key, "GlyphMetricsMap"))
                list = List::kGlyphs;
            else if (R::KeyIs(key, "CharMapSet"))
                list = List::kCharMap;
            else if (R::KeyStartsWith(key, "Glyph") && !mMetricsOnly) {
                const std::string_view digits = key.substr(5);
                uint32_t id = 0;
                bool valid = !digits.empty();
                // The && chain stops adding digits once the value passes 65535, so a long digit
                // string can't wrap round to a valid id: 65535 is accepted, 65536 is not.
                for (char c : digits)
                    valid = valid && c >= '0' && c <= '9' && (id = id * 10 + uint32_t(c - '0')) <= 0xFFFF;
                if (valid)
                    ReadMesh(uint16_t(id), value);
            }
            if (list == List::kNone)
                continue;
        }
        bool continues = false;
        for (std::string_view record : FontFileReader::ListRecords(value, continuing, &continues)) {
            double n[6];
            // emplace keeps the first record for a repeated id, unlike meshes, where the last one
            // stays.
            if (list == List::kGlyphs && FontFileReader::RecordNumbers(record, n, 6))
                mGlyphMetrics.emplace(uint16_t(FontFileReader::Integer(n[0])),
                                      GlyphMetrics{float(n[1]), float(n[2]), float(n[3]), float(n[4]), float(n[5])});
            else if (list == List::kCharMap && FontFileReader::RecordNumbers(record, n, 2))
                mCharMap.emplace(uint16_t(FontFileReader::Integer(n[0])), uint16_t(FontFileReader::Integer(n[1])));
        }
        if (!continues)
            list = List::kNone;
    }
    if (mCharMap.empty() || mGlyphMetrics.empty())
        return false;
    ComputeCoverage();
    // The map is ordered, so this is the lowest glyph id; the underscore's glyph replaces it when
    // mapped.
    mDefaultGlyph = mGlyphMetrics.begin()->first;
    uint16_t underscore = 0;
    if (MapCharacter(u'_', &underscore))
        mDefaultGlyph = underscore;
    // Added last so that it can't satisfy the empty check or be picked as the default glyph; an
    // entry from the file is kept.
    mGlyphMetrics.emplace(kGlyphIgnorable, GlyphMetrics{});
    return true;
}

} // namespace ZoText
