#pragma once
// A polygon font (kind 4): every glyph a small triangle mesh, for text drawn as geometry. The
// .polygonFont text describes the face like a .bmpFont text; each "Glyph<id>" line is a
// binary line whose value holds the vertex count v, the index count n and two unused numbers,
// and after its first comma v vertices of six big-endian floats and n big-endian 16-bit
// indices. One size, no kerning.

#include "text/fonts/Font.h"

#include <array>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

namespace ZoText {

struct PolygonGlyph
{
    std::vector<std::array<float, 6>> mVertices; // passed to the drawing code as they are
    std::vector<uint16_t> mIndices;              // three per triangle
};

class PolygonFont : public Font
{
public:
    explicit PolygonFont(Zo::ICoreAllocator* allocator = nullptr);
    ~PolygonFont() override;

    void Close() override;
    void SetOption(uint32_t option, int32_t value) override;
    int32_t GetGlyphImageFormat() override { return 0; }
    int32_t GetKind() override { return kFontKindPolygon; }
    bool GetDescription(FontDescription* out) override;
    bool GetFontMetrics(FontMetrics* out) override;
    bool GetGlyphMetrics(uint16_t glyph, GlyphMetrics* out) override;
    bool GetKerning(uint16_t first, uint16_t second, float out[2], int32_t flags, int32_t unused) override;
    float GetSize() override { return mDescription.mSize; }
    void* GetSource() override { return nullptr; }
    // The image's pixels point at the glyph's mesh slot (a PolygonGlyph pointer); false
    // without a mesh.
    bool LockGlyph(GlyphImage** out, uint16_t glyph, uint32_t unused, float xOffset, float yOffset) override;
    void UnlockGlyph() override {}

    virtual bool OpenMemory(const uint8_t* data, uint32_t size);
    // False when the file has no character map or no glyph metrics.
    virtual bool Open(Zo::IO::IStream* stream);
    // Replaces (and takes) the mesh of a glyph that has one; otherwise mesh is freed.
    virtual void SetGlyphMesh(uint16_t glyph, PolygonGlyph* mesh);

    // Reads a .polygonFont text from bytes (the fuzz target's entry).
    bool OpenBytes(std::string_view bytes);
    const PolygonGlyph* GetGlyphMesh(uint16_t glyph) const;

protected:
    bool MapCharacter(char16_t character, uint16_t* glyph) override;

private:
    bool Read(class FontFileReader& reader);
    void ReadMesh(uint16_t glyph, std::string_view value);
    void FreeMeshes();

    bool mMetricsOnly = false;
    FontDescription mDescription;
    FontMetrics mMetrics;
    GlyphImage mGlyphImage;
    std::map<uint16_t, GlyphMetrics> mGlyphMetrics;
    std::map<uint16_t, PolygonGlyph*> mMeshes;
    std::map<uint16_t, uint16_t> mCharMap;
    std::recursive_mutex mLock;
};

} // namespace ZoText
