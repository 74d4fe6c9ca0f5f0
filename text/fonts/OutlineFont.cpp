/*
 * Opens one face of an outline font in the glyph scaling engine and answers for its names,
 * metrics, kerning, character mapping and glyph images. The engine state is a chain of memory,
 * font object and scaler: SetUpFace builds the links that are absent, DropEngine forgets them
 * after an engine error, and EnsureEngine builds them again at the next use and reapplies the
 * stored matrix. Opening comes first, then SetTransform or SetSize, then the metrics and glyph
 * calls. Work on the engine runs under the lock of the face data, and a successful LockGlyph keeps
 * that lock until UnlockGlyph.
 */
#include "text/fonts/OutlineFont.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/memory/ICoreAllocator.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "text/TextEngine.h"
#include "text/engine/FontMemory.h"
#include "text/engine/FontObject.h"
#include "text/engine/GlyphEffectRenderer.h"
#include "text/engine/GlyphScaler.h"
#include "text/engine/Kerning.h"
#include "text/engine/SfntTables.h"
#include "text/fonts/FaceData.h"
#include "text/fonts/FontServer.h"

#include <cmath>
#include <cstring>
#include <new>

namespace ZoText {

namespace {

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

// Whether text holds word, ignoring the case of A-Z.
bool ContainsNoCase(const char16_t* text, const char* word)
{
    // Only text is folded, so word must be given in lower case. An empty text gives false.
    for (; *text; ++text) {
        size_t i = 0;
        while (word[i] && text[i] && FoldAscii(text[i]) == char16_t(word[i]))
            ++i;
        if (!word[i])
            return true;
    }
    return false;
}

// The name the scaler holds (16-bit, or 8-bit widened) into out, at most capacity - 1 units;
// false when it holds none.
bool TakeName(const GlyphScaler* scaler, char16_t* out, size_t capacity)
{
    // The test n + 1 < capacity keeps one unit for the terminator: with capacity 32 at most 31
    // units are copied and longer names are cut.
    size_t n = 0;
    if (scaler->nameText16) {
        for (; scaler->nameText16[n] && n + 1 < capacity; ++n)
            out[n] = char16_t(scaler->nameText16[n]);
    } else if (scaler->nameText8) {
        for (; scaler->nameText8[n] && n + 1 < capacity; ++n)
            out[n] = char16_t(uint8_t(scaler->nameText8[n]));
    } else {
        // Here out is left untouched, which lets SetUpFace fall back to another name in the same
        // buffer.
        return false;
    }
    out[n] = 0;
    return true;
}

// Converts to 16.16 fixed point, rounded to the nearest step: 1.5 becomes 98304. Values beyond the
// range are clamped, so 40000 gives 2147483647.
int32_t ToFixed(float v)
{
    const double scaled = std::nearbyint(double(v) * 65536.0);
    // Written as a negated comparison so that NaN enters this branch too and becomes 0; converting
    // NaN or an out-of-range double to int32_t would be undefined.
    if (!(scaled > -2147483647.0))
        return scaled != scaled ? 0 : -2147483647;
    return scaled < 2147483647.0 ? int32_t(scaled) : 2147483647;
}

// Drops the fraction towards zero (2.9 gives 2, -2.9 gives -2) and turns NaN into 0. The limit of
// one million keeps the cast defined and leaves room for arithmetic such as the 2 * n + 1 in
// BuildEffect.
int32_t TruncateParameter(float v)
{
    if (!(v > -1e6f))
        return v != v ? 0 : -1000000;
    return v < 1e6f ? int32_t(v) : 1000000;
}

} // namespace

OutlineFont::OutlineFont(Zo::ICoreAllocator* allocator) : Font(allocator), mLayout(allocator) {}

// Close still needs mLayout, the allocator and the face data, so it runs in the destructor body,
// before the members are destroyed.
OutlineFont::~OutlineFont() { Close(); }

// A face set before opening is used by OpenFace in place of a new one. Close passes null to let go
// of it.
void OutlineFont::SetFaceData(FaceData* face)
{
    zostl::IntrusivePtrAssign(mFace, face);
}

void OutlineFont::SetOption(uint32_t option, int32_t value)
{
    // The layout tables option is read while a stream is being opened, and the resolution at the
    // next ApplyTransform; setting either one later changes nothing already computed. Other
    // options are ignored.
    if (option == kOptionLayoutTables)
        mLayoutTablesOption = value != 0;
    else if (option == kOptionResolution)
        mResolution = uint16_t(value);
}

// Bits per pixel: an effect is drawn in colour and takes 32 whatever the smoothing, smoothed text
// takes 8, the rest 1.
int32_t OutlineFont::GetGlyphImageFormat()
{
    if (mDescription.mEffect)
        return 32;
    return mDescription.mSmooth == 1 ? 8 : 1;
}

int32_t OutlineFont::GetFaceCount() const { return mFont ? mFont->fontCount : 0; }

// Records the error and forgets the engine objects without calling the engine to delete them, so
// Close will not touch them either. mOpened and the matrix stay as they were, which is what allows
// EnsureEngine to rebuild. The glyph image is reset because its pixels may lie in scaler memory.
// Callers must not use mScaler or mFont afterwards.
void OutlineFont::DropEngine(int error)
{
    mError = error;
    mScaler = nullptr;
    mFont = nullptr;
    mMemory = nullptr;
    mGlyphImage = GlyphImage();
    // A failure raised on the face's own context leaves that context failed, not gone: the
    // face data stays unusable and frees it at its end.
}

// Builds the absent links of the engine chain; the caller holds the face's lock. With describe it
// also reads the names, style, coverage and default glyph, as the first opening needs. A rebuild
// passes false, so the description, including a size set since then, is not overwritten.
bool OutlineFont::SetUpFace(int32_t faceIndex, bool describe)
{
    int error = 0;
    if (!mMemory) {
        mMemory = FontMemory_Create(&error, 96);
        if (!mMemory) {
            mError = error;
            return false;
        }
    }
    if (!mFont) {
        if (!mFace || !mFace->IsUsable())
            return false;
        const int32_t kind = FontObject_DetectKind(mFace->mStream, &error);
        if (error) {
            mError = error;
            mFace->Lost(); // the detection's failure took the face's context
            return false;
        }
        if (kind == kFontKindUnknown)
            return false;
        mFont = FontObject_Open(mMemory, int16_t(kind), faceIndex, mFace->mStream, nullptr, nullptr, &error);
        if (!mFont) {
            // A kind the engine has no reader for keeps the context; a failed reader took it.
            const bool read = kind == kFontKindTrueType || kind == kFontKindTrueTypeAlt || kind == kFontKindOpenType ||
                              kind == kFontKindType1 || kind == kFontKindBareCff || kind == kFontKindPfr;
            // After DropEngine the next attempt starts from fresh memory; in the other case
            // mMemory is kept and is freed by Close.
            if (read)
                DropEngine(error);
            else
                mError = error;
            return false;
        }
        // Every size is fitted: the font's own smallest recommended size is not applied.
        if (mFont->head)
            mFont->head->lowestRecPPEM = 0;
    }
    if (!mScaler) {
        mScaler = GlyphScaler_New(mMemory, mFont, &error);
        if (!mScaler) {
            DropEngine(error);
            return false;
        }
        // Platform 3 with encoding 1 is the Windows Unicode character map, so the 16-bit
        // characters passed to GlyphScaler_CharToGlyph are looked up as Unicode.
        mFont->mapPlatform = 3;
        mFont->mapEncoding = 1;
        mScaler->greyDepth8 = 1;
    }
    if (!describe)
        return true;

    // Name 4 is the full name and 1033 is US English. A face without this name cannot be opened,
    // since the style tests below and the family fallback both rely on it.
    GlyphScaler_GetName(mScaler, 1033, 4, &error);
    if (error) {
        DropEngine(error);
        return false;
    }
    if (!TakeName(mScaler, mFullName, 256))
        return false;
    GlyphScaler_GetName(mScaler, 1033, 1, &error);
    if (error) {
        DropEngine(error);
        return false;
    }
    // The buffer starts zeroed and the fallback copies at most 31 units of the full name, so the
    // family is terminated on both paths.
    char16_t family[32] = {};
    if (!TakeName(mScaler, family, 32))
        for (size_t i = 0; i < 31 && mFullName[i]; ++i)
            family[i] = mFullName[i];
    std::memcpy(mDescription.mFamily, family, sizeof family);
    // Bit 0 of macStyle means bold and bit 1 italic. A font without a head table counts as 0 and
    // is judged by its full name alone.
    const int16_t styleFlags = mFont->head ? mFont->head->macStyle : 0;
    mDescription.mSize = 0;
    // Italic is tested before oblique: with no flags set, "Sans Bold Oblique" gives style 1 and
    // weight 700, while flags of 3 give style 2 and weight 700 whatever the name says.
    mDescription.mStyle = (styleFlags & 2) || ContainsNoCase(mFullName, "italic") ? 2
                          : ContainsNoCase(mFullName, "oblique")                  ? 1
                                                                                  : 0;
    mDescription.mWeight = (styleFlags & 1) || ContainsNoCase(mFullName, "bold") ? 700.0f : 400.0f;
    mDescription.mStretch = 1.0f;
    mDescription.mFixedPitch = mFont->isFixedPitch ? 1 : 0;
    mDescription.mSmallCaps = ContainsNoCase(mFullName, "smallcaps") ? 1 : 0;
    mDescription.mSmooth = 0;

    ComputeCoverage();
    // The coverage scan uses the engine and can lose it; the scaler is tested again before the
    // next call needs it.
    if (!mScaler)
        return false;
    // The glyph of the space character serves as the default glyph.
    mDefaultGlyph = GlyphScaler_CharToGlyph(mScaler, 0x20, &error);
    if (error) {
        DropEngine(error);
        return false;
    }
    // Empty metrics are stored in advance, so GetGlyphMetrics answers for this glyph from the
    // cache and never asks the engine to render it.
    mGlyphMetrics[kGlyphIgnorable] = GlyphMetrics();
    return true;
}

// Returns with a working scaler or false; the caller holds the face's lock. A new scaler knows
// nothing of the earlier size, hence the matrix is applied again if one was ever set. A font that
// is not open is refused.
bool OutlineFont::EnsureEngine()
{
    if (mScaler)
        return true;
    if (!mOpened || !SetUpFace(mFaceIndex, false))
        return false;
    return !mTransformSet || ApplyTransform();
}

// Shared by both ways of opening: either stream or data is given. On failure the font is closed
// completely, which also drops a face set beforehand.
bool OutlineFont::OpenFace(Zo::IO::IStream* stream, const uint8_t* data, uint32_t size, int32_t faceIndex)
{
    if (!mFace)
        mFace = FaceData::Create(mAllocator, stream, data, size, faceIndex);
    if (!mFace) {
        Close();
        return false;
    }
    bool opened;
    {
        std::lock_guard lock(mFace->mLock);
        mFaceIndex = faceIndex;
        opened = SetUpFace(faceIndex, true);
        if (opened) {
            mOpened = true;
            if (stream) {
                // The reference taken here is given back in Close. Data opened from memory has no
                // source stream and loads no layout tables.
                stream->AddRef();
                mSource = stream;
                if (mLayoutTablesOption) {
                    mLayout.SetAllocator(mAllocator);
                    mLayout.Load(stream, faceIndex);
                }
            }
        }
    }
    // Close must run outside the block above: it takes the same lock itself, and then releases the
    // face data that holds the mutex.
    if (!opened)
        Close();
    return opened;
}

bool OutlineFont::Open(Zo::IO::IStream* stream, int32_t faceIndex)
{
    // A font that already has its stream reports success and ignores the new arguments; Close it
    // first to open another face.
    if (mSource)
        return true;
    if (!stream || stream->GetAccessFlags() == 0) {
        Close();
        return false;
    }
    return OpenFace(stream, nullptr, 0, faceIndex);
}

bool OutlineFont::OpenMemory(const uint8_t* data, uint32_t size, int32_t faceIndex)
{
    // Tests mOpened, not mSource, because a font opened from memory has no source stream.
    if (mOpened)
        return true;
    if (!data) {
        Close();
        return false;
    }
    return OpenFace(nullptr, data, size, faceIndex);
}

void OutlineFont::DeleteEffectRenderer()
{
    if (!mEffectRenderer)
        return;
    // The renderer was built by placement new in a block from mAllocator, so it is destroyed by
    // hand and the block goes back to the same allocator.
    mEffectRenderer->ReleaseImages();
    mEffectRenderer->~GlyphEffectRenderer();
    mAllocator->Free(mEffectRenderer, 0);
    mEffectRenderer = nullptr;
}

// Takes the engine down in the reverse order of its building: renderer, scaler, font object,
// memory. An error stops the chain, so no later call works on an engine that has failed. The lock
// is released before SetFaceData(nullptr), because dropping the last reference may destroy the
// mutex.
void OutlineFont::Close()
{
    if (mFace) {
        std::lock_guard lock(mFace->mLock);
        DeleteEffectRenderer();
        int error = 0;
        if (mScaler)
            GlyphScaler_Delete(mScaler, &error);
        if (!error && mFont)
            FontObject_Delete(mFont, &error);
        if (!error && mMemory)
            FontMemory_Destroy(mMemory);
        mScaler = nullptr;
        mFont = nullptr;
        mMemory = nullptr;
    } else {
        DeleteEffectRenderer();
        if (mMemory)
            FontMemory_Destroy(mMemory);
        mMemory = nullptr;
    }
    mLayout.Release();
    SetFaceData(nullptr);
    if (mSource) {
        static_cast<Zo::IO::IStream*>(mSource)->Release();
        mSource = nullptr;
    }
    mOpened = false;
    // Without this reset a renderer created after reopening would never receive its program.
    mEffectBuilt = false;
    mTransformSet = false;
    mRenderedGlyphs = 0;
    mGlyphImage = GlyphImage();
}

bool OutlineFont::GetDescription(FontDescription* out)
{
    // Answers only while a source stream is held.
    if (!mSource || !out)
        return false;
    *out = mDescription;
    return true;
}

// Gives the matrix to the scaler and derives the font metrics from the result. It needs a live
// scaler and the face's lock. For a size of 12 the matrix is 786432, 0, 0, 786432.
bool OutlineFont::ApplyTransform()
{
    const int32_t matrix[4] = {ToFixed(mMatrix[0]), ToFixed(mMatrix[1]), ToFixed(mMatrix[2]), ToFixed(mMatrix[3])};
    int error = 0;
    GlyphScaler_SetTransform(mScaler, 1, mResolution, mResolution, matrix, 1, &error);
    if (error) {
        DropEngine(error);
        return false;
    }
    const ScalerLineMetrics& line = mScaler->horizontalLine;
    const auto px = [](int32_t v) { return float(v) / 65536.0f; };
    FontMetrics& m = mMetrics;
    // A general matrix has no single size; SetSize fills this in after the transform succeeds.
    m.mSize = 0;
    m.mFixedPitch = mDescription.mFixedPitch;
    m.mMaxHorizontalAdvance = px(line.maxAdvance.x);
    m.mAscent = px(line.ascender.y);
    m.mDescent = px(line.descender.y);
    m.mLeading = px(line.lineGap.y);
    // Descent is negative below the baseline, hence the subtraction in the line height: leading 1,
    // ascent 11 and descent -3 give a baseline of 12 and a line height of 15.
    m.mBaseline = m.mLeading + m.mAscent;
    m.mLineHeight = m.mLeading + m.mAscent - m.mDescent;
    // The x-height, capital height and line-through position are estimates made from the ascent,
    // not values read from the font.
    m.mXHeight = m.mAscent / 2;
    m.mCapsHeight = m.mAscent;
    m.mUnderlinePosition = px(line.underlinePosition.y);
    const float thickness = px(line.underlineThickness.y);
    m.mUnderlineThickness = thickness;
    m.mLineThroughPosition = m.mAscent / 2;
    m.mLineThroughThickness = thickness;
    m.mOverlinePosition = thickness / 2 + m.mAscent + 1;
    m.mOverlineThickness = thickness;
    // Lines are at least one pixel thick. The overline position above was computed from the
    // thickness before this limit.
    for (float* t : {&m.mUnderlineThickness, &m.mLineThroughThickness, &m.mOverlineThickness})
        *t = *t < 1.0f ? 1.0f : *t;
    const ScalerLineMetrics& vertical = mScaler->verticalLine;
    m.mMaxVerticalAdvance =
        vertical.valid && vertical.maxAdvance.y > 0 ? px(vertical.maxAdvance.y) : m.mLineHeight;
    // The metrics were just rewritten without the effect's changes, so GetFontMetrics has to apply
    // them again.
    if (mDescription.mEffect)
        mEffectMetricsApplied = false;
    return true;
}

bool OutlineFont::SetTransform(float a, float b, float c, float d)
{
    if (!mFace)
        return false;
    std::lock_guard lock(mFace->mLock);
    if (!mOpened)
        return false;
    mMatrix[0] = a;
    mMatrix[1] = b;
    mMatrix[2] = c;
    mMatrix[3] = d;
    // The matrix and this flag are stored before the engine is used: EnsureEngine applies the
    // matrix only when the flag is set, and a later rebuild needs both.
    mTransformSet = true;
    if (!mScaler)
        return EnsureEngine();
    return ApplyTransform();
}

bool OutlineFont::SetSize(float size, uint32_t /*unused1*/, uint32_t /*unused2*/)
{
    if (!SetTransform(size, 0, 0, size))
        return false;
    mDescription.mSize = size;
    mMetrics.mSize = size;
    return true;
}

bool OutlineFont::GetFontMetrics(FontMetrics* out)
{
    if (!mFace || !out)
        return false;
    std::lock_guard lock(mFace->mLock);
    if (!mOpened)
        return false;
    // The effect modifies mMetrics in place, so the flag limits it to once per transform;
    // otherwise each call would add the change again.
    if (mDescription.mEffect && !mEffectMetricsApplied) {
        BuildEffect();
        if (mEffectRenderer)
            mEffectRenderer->ApplyToFontMetrics(&mMetrics);
        mEffectMetricsApplied = true;
    }
    *out = mMetrics;
    return true;
}

bool OutlineFont::GetKerning(uint16_t first, uint16_t second, float out[2], int32_t flags, int32_t /*unused*/)
{
    // The output is cleared first, so a false result still leaves a usable pair of zeros.
    out[0] = out[1] = 0;
    if (!mFace)
        return false;
    std::lock_guard lock(mFace->mLock);
    // Fixed-pitch fonts are never kerned, as that would break their columns.
    if (!EnsureEngine() || !mFont->kerning || mFont->isFixedPitch || mDescription.mFixedPitch)
        return false;
    // Bit 0 of flags exchanges the pair, for callers that hold the glyphs in the opposite order.
    if (flags & 1)
        std::swap(first, second);
    int16_t dx = 0, dy = 0;
    FontObject_GetKerning(mFont, int16_t(first), int16_t(second), &dx, &dy);
    if (dx == 0)
        return false;
    int32_t x = 0, y = 0;
    // The engine's kerning is in font units; scaling yields 16.16 pixels under the current
    // transform.
    GlyphScaler_ScaleHorizontal(mScaler, dx, &x, &y);
    out[0] = float(x) / 65536.0f;
    out[1] = float(y) / 65536.0f;
    return true;
}

bool OutlineFont::MapCharacter(char16_t character, uint16_t* glyph)
{
    if (!mFace)
        return false;
    std::lock_guard lock(mFace->mLock);
    if (!mScaler && !EnsureEngine())
        return false;
    int error = 0;
    *glyph = GlyphScaler_CharToGlyph(mScaler, character, &error);
    if (error) {
        DropEngine(error);
        return false;
    }
    // Glyph 0 is the missing glyph, but a character may also be mapped to it. GlyphExists tells
    // the two apart, so true with glyph 0 is possible.
    if (*glyph != 0)
        return true;
    const bool exists = GlyphScaler_GlyphExists(mScaler, character, 0, &error) != 0;
    if (error)
        DropEngine(error);
    return exists && !error;
}

void OutlineFont::SetEffect(uint32_t kind, float parameter1, float parameter2, uint32_t colour1, uint32_t colour2,
                            uint32_t colour3)
{
    mDescription.mEffect = kind;
    mDescription.mEffectParam1 = parameter1;
    mDescription.mEffectParam2 = parameter2;
    mDescription.mEffectColour1 = colour1;
    mDescription.mEffectColour2 = colour2;
    mDescription.mEffectColour3 = colour3;
    // The renderer is created at the first effect and kept when the effect is switched off; the
    // drawing methods look at mEffect, not at this pointer. If the allocation fails it stays null
    // and RenderEffect returns false.
    if (kind != 0 && !mEffectRenderer) {
        void* block = mAllocator->Alloc(sizeof(GlyphEffectRenderer), "ZoText/GlyphEffectRenderer", 0);
        if (block)
            mEffectRenderer = ::new (block) GlyphEffectRenderer(mAllocator);
        mEffectMetricsApplied = false;
    }
}

// Writes the renderer's program once; mEffectBuilt holds off further runs until Close. The caller
// holds the face's lock.
void OutlineFont::BuildEffect()
{
    if (mEffectBuilt)
        return;
    mEffectBuilt = true;
    // A description can name an effect before a renderer exists; passing its own values back
    // through SetEffect creates one.
    if (!mEffectRenderer)
        SetEffect(mDescription.mEffect, mDescription.mEffectParam1, mDescription.mEffectParam2,
                  mDescription.mEffectColour1, mDescription.mEffectColour2, mDescription.mEffectColour3);
    GlyphEffectRenderer* r = mEffectRenderer;
    if (!r)
        return;
    r->ResetProgram();
    const FontDescription& d = mDescription;
    switch (d.mEffect) {
    // The widened shape in the second colour comes first and the glyph in the first colour goes
    // over it. A parameter of 2.7 is cut to 2 and gives a kernel size of 5.
    case 1: // outline
        r->SetColour(d.mEffectColour2);
        r->SetKernel(0, 2 * TruncateParameter(d.mEffectParam1) + 1, 0.5f, 1.0f);
        r->Stamp();
        r->Colourise();
        r->Clear();
        r->SetColour(d.mEffectColour1);
        r->Draw();
        r->Colourise();
        r->SetMargins(1, 0);
        break;
    case 2: // shadow: the offsets are whole pixels
        r->SetColour(d.mEffectColour2);
        r->SetOffset(TruncateParameter(d.mEffectParam1), TruncateParameter(d.mEffectParam2));
        r->Draw();
        r->Blur(2.0f, 1.1f, 2);
        r->Colourise();
        r->Clear();
        r->SetColour(d.mEffectColour1);
        // The offset returns to zero so that the glyph itself stays in place and only its shadow
        // is moved.
        r->SetOffset(0, 0);
        r->Draw();
        r->Colourise();
        r->SetMargins(1, 0);
        break;
    case 3:
    case 4:
        break; // raised and depressed: no program
    default:
        // Other effect numbers are looked up among the server's registered programs. No server is
        // created for this; without one, or for an unknown number, the program stays empty.
        if (FontServer* server = GetFontServer(false)) {
            const uint32_t* words = nullptr;
            uint32_t count = 0;
            if (server->GetEffect(d.mEffect, &words, &count))
                r->AppendProgram(words, int32_t(count));
        }
        break;
    }
}

// Runs the effect program for one glyph and reads the metrics from the renderer. It needs a live
// scaler and the face's lock. A failed run costs the engine, which EnsureEngine rebuilds at the
// next call.
bool OutlineFont::RenderEffect(uint16_t glyph, GlyphMetrics* metrics)
{
    BuildEffect();
    GlyphEffectRenderer* r = mEffectRenderer;
    if (!r)
        return false;
    if (!r->Run(mScaler, glyph)) {
        DropEngine(r->mRenderError);
        return false;
    }
    *metrics = {r->mResultWidth, r->mResultHeight, r->mResultLeft, r->mResultTop, r->mResultAdvance};
    return true;
}

bool OutlineFont::RenderPlain(uint16_t glyph, uint8_t level, GlyphMetrics* metrics)
{
    int error = 0;
    GlyphScaler_RenderGlyph(mScaler, glyph, 0, 0, level, kRenderDefault, &error);
    if (error) {
        DropEngine(error);
        // The side offsets are in 1/64 pixel and the integer division cuts them to whole pixels:
        // 100 gives 1 and -100 gives -1. The advance is 16.16 and keeps its fraction: 688128 gives
        // 10.5.
        return false;
    }
    *metrics = {float(mScaler->width), float(mScaler->height), float(mScaler->left / 64), float(mScaler->top / 64),
                float(mScaler->advanceX) / 65536.0f};
    return true;
}

bool OutlineFont::GetGlyphMetrics(uint16_t glyph, GlyphMetrics* out)
{
    if (!mFace || !out)
        return false;
    std::lock_guard lock(mFace->mLock);
    // The cache is searched before EnsureEngine, so a glyph already measured costs no rendering
    // and does not need the engine.
    const auto cached = mGlyphMetrics.find(glyph);
    if (cached != mGlyphMetrics.end()) {
        *out = cached->second;
        return true;
    }
    if (!EnsureEngine())
        return false;
    GlyphMetrics metrics;
    if (mDescription.mEffect) {
        if (!RenderEffect(glyph, &metrics))
            return false;
    } else {
        if (!RenderPlain(glyph, mDescription.mSmooth == 1 ? 3 : 0, &metrics))
            return false;
        int error = 0;
        // Only the metrics are wanted, so the rendered image is purged at once. An error here
        // drops the engine, but the metrics are already copied and the call still succeeds.
        GlyphScaler_Purge(mScaler, 1, &error);
        if (error)
            DropEngine(error);
    }
    mGlyphMetrics[glyph] = metrics;
    *out = metrics;
    return true;
}

// On success the face's lock stays held, so the image cannot be replaced by another thread while
// the caller reads it; the same thread must call UnlockGlyph once for it. On failure the lock is
// already released. The font has a single mGlyphImage, so the next LockGlyph overwrites the
// previous result.
bool OutlineFont::LockGlyph(GlyphImage** out, uint16_t glyph, uint32_t /*unused*/, float xOffset, float yOffset)
{
    if (!mFace || !out)
        return false;
    mFace->mLock.lock();
    const auto fail = [this] {
        mFace->mLock.unlock();
        return false;
    };
    if (!mOpened)
        return fail();
    mGlyphImage = GlyphImage();
    const int32_t format = mDescription.mSmooth == 1 ? 8 : 1;
    // An ignorable glyph yields an empty image without rendering. It still counts as a lock and
    // needs its UnlockGlyph.
    if (glyph == kGlyphIgnorable) {
        mGlyphImage.mFormat = format;
        ++mLockDepth;
        *out = &mGlyphImage;
        return true;
    }
    if (!EnsureEngine())
        return fail();
    GlyphMetrics metrics;
    if (mDescription.mEffect) {
        if (!RenderEffect(glyph, &metrics))
            return fail();
        const GlyphEffectRenderer* r = mEffectRenderer;
        mGlyphImage.mWidth = r->mMaxX - r->mMinX;
        mGlyphImage.mHeight = r->mMaxY - r->mMinY;
        mGlyphImage.mStride = int32_t(r->mColour.mPitch);
        // The image is a window into the renderer's colour surface, at 4 bytes a pixel and with
        // the surface's pitch as stride. With mMinX 3, mMinY 2 and a pitch of 256 it starts 2 *
        // 256 + 3 * 4 = 524 bytes in. An empty box leaves the pixels null.
        if (r->mColour.mPixels && mGlyphImage.mWidth > 0 && mGlyphImage.mHeight > 0)
            mGlyphImage.mPixels = reinterpret_cast<const uint8_t*>(r->mColour.mPixels) +
                                  size_t(r->mMinY) * r->mColour.mPitch + size_t(r->mMinX) * 4;
        mGlyphImage.mFormat = 32;
    } else {
        // The offsets in 1/64 pixel, kept in 8 bits (the renderer does not use them).
        const int32_t dx = xOffset != 0 ? int32_t(uint8_t(TruncateParameter(xOffset * 64))) : 0;
        const int32_t dy = yOffset != 0 ? int32_t(uint8_t(TruncateParameter(yOffset * 64))) : 0;
        int error = 0;
        GlyphScaler_RenderGlyph(mScaler, glyph, dx, dy, mDescription.mSmooth == 1 ? 3 : 0, kRenderDefault, &error);
        if (error) {
            DropEngine(error);
            return fail();
        }
        ++mRenderedGlyphs;
        metrics = {float(mScaler->width), float(mScaler->height), float(mScaler->left / 64), float(mScaler->top / 64),
                   float(mScaler->advanceX) / 65536.0f};
        mGlyphImage.mWidth = mScaler->width;
        mGlyphImage.mHeight = mScaler->height;
        mGlyphImage.mStride = mScaler->rowBytes;
        // These pixels belong to the scaler and are valid only until UnlockGlyph purges it.
        mGlyphImage.mPixels = mScaler->image;
        mGlyphImage.mFormat = format;
    }
    mGlyphImage.mMetrics = metrics;
    // Metrics already cached for the glyph are kept; emplace does not overwrite them.
    mGlyphMetrics.emplace(glyph, metrics);
    ++mLockDepth;
    *out = &mGlyphImage;
    return true;
}

void OutlineFont::UnlockGlyph()
{
    // With no lock outstanding there is nothing to release, and unlocking a mutex that is not held
    // would be undefined.
    if (!mFace || mLockDepth == 0)
        return;
    if (mScaler) {
        int error = 0;
        GlyphScaler_Purge(mScaler, 1, &error);
        if (error)
            DropEngine(error);
    }
    mGlyphImage.mPixels = nullptr;
    // The depth is lowered while the lock is still held, since the next holder may change it at
    // once.
    --mLockDepth;
    mFace->mLock.unlock();
}

} // namespace ZoText
