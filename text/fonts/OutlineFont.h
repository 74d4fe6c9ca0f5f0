#pragma once
// An outline font (kind 2): TrueType and OpenType faces drawn at any size through the font
// engine. Fonts of one face share its FaceData (engine stream, context and lock); each font has
// a memory context of its own holding its engine font and scaler. An engine failure inside a
// render takes that context: the glyph fails, the font drops every pointer into the context and
// sets the face up again before its next engine call. With an effect set the glyphs go through
// a glyph effect program and come out as 32-bit images.

#include "text/engine/OpenTypeLayout.h"
#include "text/fonts/Font.h"

#include <unordered_map>

namespace ZoText {

class FaceData;
class GlyphEffectRenderer;
struct FontMemory;
struct FontObject;
struct GlyphScaler;

class OutlineFont : public Font
{
public:
    explicit OutlineFont(Zo::ICoreAllocator* allocator = nullptr);
    ~OutlineFont() override;

    void Close() override;
    void SetOption(uint32_t option, int32_t value) override;
    int32_t GetGlyphImageFormat() override;
    int32_t GetKind() override { return mSource ? kFontKindOutline : kFontKindNone; }
    bool GetDescription(FontDescription* out) override;
    bool GetFontMetrics(FontMetrics* out) override;
    bool GetGlyphMetrics(uint16_t glyph, GlyphMetrics* out) override;
    bool GetKerning(uint16_t first, uint16_t second, float out[2], int32_t flags, int32_t unused) override;
    float GetSize() override { return mDescription.mSize; }
    bool SetSize(float size, uint32_t unused1, uint32_t unused2) override;
    bool SetTransform(float a, float b, float c, float d) override;
    // Holds the face's lock until UnlockGlyph (from the same thread).
    bool LockGlyph(GlyphImage** out, uint16_t glyph, uint32_t unused, float xOffset, float yOffset) override;
    void UnlockGlyph() override;
    OpenTypeLayout* GetLayoutTables() override { return &mLayout; }
    using Font::GetDescription;
    using Font::GetFontMetrics;
    using Font::GetGlyphMetrics;
    using Font::GetKerning;

    virtual bool OpenMemory(const uint8_t* data, uint32_t size, int32_t faceIndex);
    virtual bool Open(Zo::IO::IStream* stream, int32_t faceIndex);
    virtual void SetSmooth(int32_t smooth) { mDescription.mSmooth = smooth; }
    virtual void SetEffect(uint32_t kind, float parameter1, float parameter2, uint32_t colour1, uint32_t colour2,
                           uint32_t colour3);
    // Takes a reference on face (null allowed) and releases the one held.
    void SetFaceData(FaceData* face);
    FaceData* GetFaceData() const { return mFace; }
    // The number of faces of the font file (1 for a plain file); 0 while not set up.
    int32_t GetFaceCount() const;
    int32_t GetError() const { return mError; }
    uint16_t GetRenderedGlyphs() const { return mRenderedGlyphs; }
    // The engine objects while they stand (tests and the tools look at them).
    GlyphScaler* GetScaler() const { return mScaler; }
    GlyphEffectRenderer* GetEffectRenderer() const { return mEffectRenderer; }

protected:
    bool MapCharacter(char16_t character, uint16_t* glyph) override;

private:
    bool OpenFace(Zo::IO::IStream* stream, const uint8_t* data, uint32_t size, int32_t faceIndex);
    bool SetUpFace(int32_t faceIndex, bool describe);
    // Sets the face up again after a failure took the context; false when it cannot be.
    bool EnsureEngine();
    // The context is gone: every pointer into it goes.
    void DropEngine(int error);
    bool ApplyTransform();
    void BuildEffect();
    bool RenderEffect(uint16_t glyph, GlyphMetrics* metrics);
    bool RenderPlain(uint16_t glyph, uint8_t level, GlyphMetrics* metrics);
    void DeleteEffectRenderer();

    FontDescription mDescription;
    FontMetrics mMetrics;
    std::unordered_map<uint16_t, GlyphMetrics> mGlyphMetrics;
    GlyphImage mGlyphImage;
    uint16_t mRenderedGlyphs = 0;
    uint16_t mResolution = 96;
    bool mEffectBuilt = false;
    bool mEffectMetricsApplied = false;
    GlyphEffectRenderer* mEffectRenderer = nullptr;
    FaceData* mFace = nullptr;
    bool mLayoutTablesOption = false;
    OpenTypeLayout mLayout;
    FontMemory* mMemory = nullptr;
    GlyphScaler* mScaler = nullptr;
    int32_t mError = 0;
    FontObject* mFont = nullptr;

    int32_t mFaceIndex = 0;
    bool mOpened = false;
    int32_t mLockDepth = 0;
    bool mTransformSet = false;
    float mMatrix[4] = {0, 0, 0, 0};
    char16_t mFullName[256] = {};
};

} // namespace ZoText
