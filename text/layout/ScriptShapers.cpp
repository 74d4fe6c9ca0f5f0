// The script shapers of the typesetter: each turns a run of one script and level into glyph
// clusters of the characters' fonts, appends them to the line and places them with kerning
// and letter spacing.

#include "text/fonts/Font.h"
#include "text/fonts/TextHelpers.h"
#include "text/layout/ShaperTables.h"
#include "text/layout/TextStyle.h"
#include "text/layout/Typesetter.h"
#include "text/unicode/CharProperties.h"

#include <algorithm>

namespace ZoText {

using namespace Shaping;

namespace {

constexpr char16_t kDottedCircle = 0x25CC;
// Shown in place of a dotted circle the font lacks.
constexpr char16_t kDottedCircleFallback[] = {0x25CB, 0x0020, 0x005F, 0x006F};
// Must match the length of kDottedCircleFallback, since MapCharToGlyph reads that many entries and
// stops at the first one the font maps.
constexpr uint32_t kFallbackCount = 4;
// Caps a Hebrew or Thai cluster in characters. The stack arrays of ShapeHebrew and ShapeThai are
// sized from it, so a letter followed by 40 marks has to be cut after 32 characters.
constexpr uint32_t kMaxCluster = 32;

bool IsObjectGlyph(uint16_t glyph) { return glyph == kGlyphMissing || glyph == kGlyphIgnorable; }

// A shaping feature: its tag, the forms it applies to (-1 every glyph) and its lookups.
struct ShapingFeature
{
    uint32_t mTag;
    // Each form has one bit, and a glyph takes the feature when that bit is clear in the low byte
    // of its mData.
    int32_t mMask;
    std::vector<uint32_t> mLookups;
};

} // namespace

uint32_t Typesetter::Level(uint32_t index) const
{
    return index < mLine.mChars.size() ? mLine.mChars[index].Level() : 0;
}

// Maps only chars[0] and returns 1 whatever the outcome. The glyph tells the result: it stays
// kGlyphMissing without a font, for the object replacement 0xFFFC, or when neither the character
// nor a fallback maps. glyphCount is added to, so the caller must set it first.
uint32_t Typesetter::MapCharToGlyph(const char16_t* chars, uint32_t /*count*/, const CharInfo& info, uint16_t* glyphs,
                                    uint32_t* glyphCount, const char16_t* fallback, uint32_t fallbackCount)
{
    uint16_t glyph = kGlyphMissing;
    const char16_t c = chars ? chars[0] : 0;
    Font* font = info.mFont;
    if (c != 0xFFFC && font) {
        uint16_t mapped = 0;
        if (font->GetGlyphIds(&c, 1, &mapped, fallbackCount == 0 || !fallback, sizeof mapped, false) == 1) {
            glyph = mapped;
        } else {
            for (uint32_t i = 0; fallback && i < fallbackCount; ++i)
                if (font->GetGlyphIds(&fallback[i], 1, &mapped, i + 1 == fallbackCount, sizeof mapped, false) == 1) {
                    glyph = mapped;
                    break;
                }
        }
    }
    if (glyphs)
        *glyphs = glyph;
    if (glyphCount)
        ++*glyphCount;
    return 1;
}

uint16_t Typesetter::MapOne(char16_t c, const CharInfo& info, const char16_t* fallback, uint32_t fallbackCount)
{
    uint16_t glyph = kGlyphMissing;
    uint32_t count = 0;
    MapCharToGlyph(&c, 1, info, &glyph, &count, fallback, fallbackCount);
    return glyph;
}

// Picks the character to draw; the stored text is not changed. The mask test comes first so that
// nothing of a password shows through, not even its spaces or line breaks.
char16_t Typesetter::GetDisplayChar(uint32_t index) const
{
    const char16_t c = mLine.mText[index];
    if (mContext.mStyle.mPasswordMode == 1)
        return mMaskChar;
    if (c == 0x00A0)
        return 0x0020;
    if (IsIgnorableFormatChar(c) && mContext.mShowIgnorables)
        return 0x005F;
    // Line breaks become the zero width space. They are tested before the control category because
    // 0x000A, 0x000D and 0x0085 belong to it and would turn into 0xFEFF when mHideControls is set.
    if (c == 0x000A || c == 0x000D || c == 0x0085 || c == 0x2028 || c == 0x2029)
        return 0x200B;
    if (mContext.mHideControls && GetCharCategory(c) == kCategoryCc)
        return 0xFEFF;
    if (Level(index) & 1)
        return GetMirrorChar(c);
    return c;
}

// Appends one cluster and keeps the per-glyph arrays in step. Clusters must arrive in character
// order, since the resize fills only the new entries of mCharToGlyph. With 7 glyphs in the line, a
// cluster of 2 characters and 3 glyphs maps both characters to glyph 7, and glyphs 7, 8 and 9 back
// to first.
void Typesetter::AppendClusterGlyphs(uint32_t first, uint32_t charCount, const uint16_t* glyphs, uint32_t glyphCount,
                                     uint32_t level)
{
    const uint32_t current = mLine.GlyphCount();
    if (mLine.mCharToGlyph.size() < first + charCount)
        mLine.mCharToGlyph.resize(first + charCount, current);
    Font* font = first < mLine.mChars.size() ? mLine.mChars[first].mFont : nullptr;
    for (uint32_t j = 0; j < glyphCount; ++j) {
        mLine.mGlyphIds.push_back(glyphs[j]);
        GlyphInfo info;
        info.mIndex = j;
        info.mGlyphCount = glyphCount;
        info.mCharCount = charCount;
        info.mFlags = (level & 1) ? GlyphInfo::kRightToLeft : 0;
        mLine.mGlyphInfo.push_back(info);
        GlyphPosition position;
        position.mFont = font;
        mLine.mPositions.push_back(position);
        mLine.mGlyphToChar.push_back(first);
    }
}

// Moves mPenX on from where the last call left it, so clusters must be placed in order and after
// they are appended. The letter spacing of the first character serves the whole range.
void Typesetter::PlaceGlyphs(uint32_t first, uint32_t count)
{
    const TextStyle* style = first < mLine.mChars.size() ? mLine.mChars[first].mStyle : nullptr;
    const float spacing = style ? style->mLetterSpacing : 0.0f;
    uint32_t g0 = 0, g1 = 0;
    mLine.CharRangeToGlyphs(first, first + count, &g0, &g1);
    g1 = std::min<uint32_t>(g1, uint32_t(mLine.mPositions.size()));
    for (uint32_t i = g0; i < g1; ++i) {
        const uint16_t glyph = mLine.mGlyphIds[i];
        Font* font = mLine.mPositions[i].mFont;
        // Kerning pairs a glyph with the one before it in the same run and font, whether that
        // one is of this cluster or the last.
        if (i > mRunGlyphStart && font && mLine.mPositions[i - 1].mFont == font && !IsObjectGlyph(glyph) &&
            !IsObjectGlyph(mLine.mGlyphIds[i - 1])) {
            float kerning[2] = {0.0f, 0.0f};
            if (font->GetKerning(mLine.mGlyphIds[i - 1], glyph, kerning, mLine.mGlyphInfo[i].IsRightToLeft() ? 1 : 0,
                                 0))
                mPenX += kerning[0];
        }
        GlyphMetrics metrics;
        if (!font || IsObjectGlyph(glyph) || !font->GetGlyphMetrics(glyph, &metrics))
            metrics = GlyphMetrics{};
        mLine.PlaceGlyph(i, metrics, mPenX, mContext.mYFactor);
        float e = metrics.mAdvance;
        // Spacing is added once a cluster, on its first glyph: with a spacing of 2, a letter with
        // two marks grows by 2 and not by 6.
        if (mLine.mGlyphInfo[i].IsClusterStart())
            e += spacing;
        mPenX += e;
        // With pen and mMaxX at 100, a kerning of -5 places the glyph at 95. An advance of 10 then
        // takes both to 105, while an advance of 0 leaves mMaxX at 100 and the pen returns there.
        mMaxX = std::max(mMaxX, mPenX);
        mPenX = mMaxX; // the pen never moves back
    }
}

// Shapes the characters from start up to but not including end. mRunGlyphStart is set before a
// shaper runs because PlaceGlyphs uses it to keep kerning from reaching into the previous run.
void Typesetter::ShapeRun(int32_t script, uint32_t start, uint32_t end)
{
    mRunGlyphStart = mLine.GlyphCount();
    // A password shows only the mask character, whatever the script.
    if (mContext.mStyle.mPasswordMode == 1) {
        // The Hangul, Hebrew and Thai shapers read mLine.mText directly and would map the real
        // characters; ShapeDefault goes through GetDisplayChar, which returns the mask.
        ShapeDefault(start, end);
        return;
    }
    switch (script) {
    case kScriptArabic:
        ShapeArabic(start, end);
        break;
    case kScriptHangul:
        ShapeHangul(start, end);
        break;
    case kScriptHebrew:
        ShapeHebrew(start, end);
        break;
    case kScriptThai:
        ShapeThai(start, end);
        break;
    default:
        ShapeDefault(start, end);
        break;
    }
}

void Typesetter::ShapeDefault(uint32_t start, uint32_t end)
{
    for (uint32_t i = start; i < end; ++i) {
        const uint16_t glyph = MapOne(GetDisplayChar(i), mLine.mChars[i]);
        AppendClusterGlyphs(i, 1, &glyph, 1, Level(i));
        PlaceGlyphs(i, 1);
    }
}

// Differs from ShapeDefault in mapping the stored character, without the replacements and
// mirroring of GetDisplayChar.
void Typesetter::ShapeHangul(uint32_t start, uint32_t end)
{
    for (uint32_t i = start; i < end; ++i) {
        const uint16_t glyph = MapOne(mLine.mText[i], mLine.mChars[i]);
        AppendClusterGlyphs(i, 1, &glyph, 1, Level(i));
        PlaceGlyphs(i, 1);
    }
}

// Groups a letter with the points and accents after it: 05D1 05BC 05B8 have the classes 1, 3 and 2
// and become one cluster of three glyphs.
void Typesetter::ShapeHebrew(uint32_t start, uint32_t end)
{
    auto inBlock = [](char16_t c) { return c >= 0x0590 && c <= 0x05FF; };
    for (uint32_t i = start; i < end;) {
        const char16_t c = mLine.mText[i];
        if (!inBlock(c)) {
            ShapeDefault(i, i + 1);
            ++i;
            continue;
        }
        const uint32_t first = HebrewClass(c);
        uint32_t n = 1;
        // Each further character is checked against the class of the first and not against its
        // neighbour, so a letter can take several marks in a row.
        if (first != 2 && first != 3)
            while (i + n < end && n < kMaxCluster && inBlock(mLine.mText[i + n]) &&
                   HebrewPairAllowed(first, HebrewClass(mLine.mText[i + n])))
                ++n;
        uint16_t glyphs[kMaxCluster + 1];
        uint32_t k = 0;
        // The first character's font serves the whole cluster, because AppendClusterGlyphs records
        // that font for its glyphs and an id has meaning only in the font it came from.
        const CharInfo& info = mLine.mChars[i];
        for (uint32_t j = 0; j < n; ++j)
            glyphs[k++] = MapOne(mLine.mText[i + j], info, kDottedCircleFallback, kFallbackCount);
        // A class 2 mark in first place has no letter, so a dotted circle is added after it: one
        // character, two glyphs.
        if (first == 2)
            glyphs[k++] = MapOne(kDottedCircle, info, kDottedCircleFallback, kFallbackCount);
        AppendClusterGlyphs(i, n, glyphs, k, Level(i));
        PlaceGlyphs(i, n);
        i += n;
    }
}

// Splits the run into clusters, then picks for each character the variant that fits its
// neighbours: marks move lower when no vowel is above the consonant, and aside when the consonant
// has an ascender. The variants are private use characters from 0xF700 to 0xF71A, which the font
// needs glyphs for.
void Typesetter::ShapeThai(uint32_t start, uint32_t end)
{
    for (uint32_t i = start; i < end;) {
        uint32_t n = 1;
        // Grows while each neighbouring pair joins, unlike ShapeHebrew's test against the first
        // character. 0E01 0E34 0E48 have the classes 2, 16 and 11, and both pairs join, so the
        // three make one cluster.
        while (i + n < end && n < kMaxCluster) {
            const char16_t prev = mLine.mText[i + n - 1], next = mLine.mText[i + n];
            if (GetScript(prev) != GetScript(next) || !ThaiJoins(prev, next))
                break;
            ++n;
        }
        const CharInfo& info = mLine.mChars[i];
        const char16_t* text = mLine.Text() + i;
        // The rules below add at most one character to a cluster (two become three, three become
        // four), so 32 characters need 33 entries.
        char16_t mapped[kMaxCluster + 2];
        uint32_t k = 0;
        bool dottedCircle = false;
        const char16_t c0 = text[0];
        if (c0 < 0x0E00 || c0 > 0x0EFF) {
            for (uint32_t j = 0; j < n; ++j)
                mapped[k++] = GetDisplayChar(i + j);
        } else {
            // Flags and forms of the second and third character are 0 in a shorter cluster, so
            // that nothing beyond the cluster is read or matched.
            const uint16_t f0 = ThaiFlags(c0), f1 = n > 1 ? ThaiFlags(text[1]) : 0, f2 = n > 2 ? ThaiFlags(text[2]) : 0;
            const char16_t d0 = ThaiDisplay(c0), d1 = n > 1 ? ThaiDisplay(text[1]) : 0,
                           d2 = n > 2 ? ThaiDisplay(text[2]) : 0;
            const bool base = f0 & (kThaiCons | kThaiCutDescender | kThaiDescender);
            const bool asc = f0 & kThaiAscender;
            const bool markAbove1 = f1 & (kThaiTone | kThaiAboveMark);
            const bool markAbove2 = f2 & (kThaiTone | kThaiAboveMark);
            const bool below1 = f1 & (kThaiBelowVowel | kThaiBelowMark);
            auto put = [&](std::initializer_list<char16_t> list) {
                for (char16_t c : list)
                    mapped[k++] = c;
            };
            if (n == 1) {
                dottedCircle = (f0 & 0x3F0) != 0;
                put({d0});
            } else if (n == 2) {
                // Sara am is split so that its ring can sit over the consonant: 0E01 0E33 becomes
                // 0E01 0E4D 0E32, two characters and three glyphs. After the tall 0E1B the ring is
                // the shifted form 0xF711.
                if (base && (f1 & kThaiSaraAm))
                    put({d0, 0x0E4D, 0x0E32});
                else if (asc && (f1 & kThaiSaraAm))
                    put({d0, 0xF711, 0x0E32});
                else if (base && (f1 & kThaiAboveVowel))
                    put({d0, d1});
                else if (base && markAbove1)
                    put({d0, ThaiLoweredMark(text[1])});
                else if (asc && (f1 & kThaiAboveVowel))
                    put({d0, ThaiShiftedAboveVowel(text[1])});
                else if (asc && markAbove1)
                    put({d0, ThaiLoweredShiftedMark(text[1])});
                else if ((f0 & (kThaiCons | kThaiAscender)) && below1)
                    put({d0, d1});
                else if ((f0 & kThaiDescender) && below1)
                    put({d0, ThaiLoweredBelowVowel(text[1])});
                else if ((f0 & kThaiCutDescender) && below1)
                    put({ThaiWithoutDescender(c0), d1});
                else {
                    // The pair joins but has no consonant to carry it, such as 0E31 0E48, so both
                    // are kept behind a dotted circle.
                    dottedCircle = true;
                    put({d0, d1});
                }
            } else {
                const bool below = f1 & kThaiBelowVowel;
                // The ring goes ahead of the tone mark: 0E1B 0E48 0E33 becomes 0E1B F711 F713
                // 0E32.
                if (base && (f1 & kThaiTone) && (f2 & kThaiSaraAm))
                    put({d0, 0x0E4D, d1, 0x0E32});
                else if (asc && (f1 & kThaiTone) && (f2 & kThaiSaraAm))
                    put({d0, 0xF711, ThaiShiftedMark(text[1]), 0x0E32});
                else if (asc && (f1 & kThaiAboveVowel) && markAbove2)
                    put({d0, ThaiShiftedAboveVowel(text[1]), ThaiShiftedMark(text[2])});
                else if (asc && below && markAbove2)
                    put({d0, d1, ThaiLoweredShiftedMark(text[2])});
                else if ((f0 & kThaiCons) && below && markAbove2)
                    put({d0, d1, ThaiLoweredMark(text[2])});
                else if ((f0 & kThaiCutDescender) && below && markAbove2)
                    put({ThaiWithoutDescender(c0), d1, ThaiLoweredMark(text[2])});
                else if ((f0 & kThaiDescender) && below && markAbove2)
                    put({d0, ThaiLoweredBelowVowel(text[1]), ThaiLoweredMark(text[2])});
                else
                    put({d0, d1, d2});
                for (uint32_t j = 3; j < n; ++j)
                    mapped[k++] = ThaiDisplay(text[j]);
            }
        }
        uint16_t glyphs[kMaxCluster + 3];
        uint32_t g = 0;
        if (dottedCircle)
            glyphs[g++] = MapOne(kDottedCircle, info, kDottedCircleFallback, kFallbackCount);
        for (uint32_t j = 0; j < k; ++j)
            glyphs[g++] = MapOne(mapped[j], info);
        AppendClusterGlyphs(i, n, glyphs, g, Level(i));
        PlaceGlyphs(i, n);
        i += n;
    }
}

// Works in stages: one glyph for each character, the joining forms, the font's substitutions, the
// maps between characters and glyphs, and last the placing, which has to wait because ids and
// counts change until then. The run must be the last thing in the line, as the substitutions go on
// to the end of the glyph arrays.
void Typesetter::ShapeArabic(uint32_t start, uint32_t end)
{
    Font* font = start < mLine.mChars.size() ? mLine.mChars[start].mFont : nullptr;
    const IGlyphSubstitution* tables = font ? mSubstitutionSource(font, mSubstitutionContext) : nullptr;
    constexpr uint32_t kArab = MakeTag("arab");
    if (!tables || !tables->HasScript(kArab)) {
        ShapeDefault(start, end);
        return;
    }
    const uint32_t g0 = mLine.CharToGlyph(start);
    for (uint32_t i = start; i < end; ++i) {
        const uint16_t glyph = MapOne(GetDisplayChar(i), mLine.mChars[i]);
        AppendClusterGlyphs(i, 1, &glyph, 1, Level(i));
        // mData holds the glyph class in its second byte and the form mask, filled in below, in
        // its lowest. The class is read once, so a substituted glyph keeps that of the glyph it
        // replaces.
        mLine.mGlyphInfo.back().mData = uint32_t(tables->GetGlyphClass(glyph) & 0xFF) << 8;
    }

    // Joining forms: the mask byte holds the forms a glyph is not in.
    auto joinsBefore = [](JoiningType t) { return t == kJoinC || t == kJoinD || t == kJoinL; };
    auto joinsAfter = [](JoiningType t) { return t == kJoinC || t == kJoinR || t == kJoinD; };
    for (uint32_t i = start; i < end; ++i) {
        // Transparent characters (kJoinT) such as vowel marks are passed over to find the
        // neighbours that count. With none in the run the neighbour stays kJoinU, so letters do
        // not join across the ends of a run.
        JoiningType p = kJoinU, x = kJoinU;
        for (uint32_t j = i; j-- > start;)
            if (ArabicJoiningType(mLine.mText[j]) != kJoinT) {
                p = ArabicJoiningType(mLine.mText[j]);
                break;
            }
        for (uint32_t j = i + 1; j < end; ++j)
            if (ArabicJoiningType(mLine.mText[j]) != kJoinT) {
                x = ArabicJoiningType(mLine.mText[j]);
                break;
            }
        const JoiningType s = ArabicJoiningType(mLine.mText[i]);
        // Each value has one clear bit, for the form the glyph is in: 14 isolated, 13 final, 11
        // medial, 7 initial. For 0628 0627 0628 the first joins the alef after it and gets 7, the
        // alef gets 13, and the last gets 14 because 0627 (kJoinR) does not join onward.
        uint32_t form = 14;
        if (s == kJoinT)
            form = 14;
        else if (joinsBefore(p) && s == kJoinR)
            form = 13;
        else if (s == kJoinL && joinsAfter(x))
            form = 7;
        else if (joinsBefore(p) && s == kJoinD)
            form = joinsAfter(x) ? 11 : 13;
        else if (s == kJoinD && joinsAfter(x))
            form = 7;
        GlyphInfo& info = mLine.mGlyphInfo[g0 + (i - start)];
        info.mData = (info.mData & ~0xFFu) | form;
    }

    // The array order is the order of application. The four forms come before the ligature
    // features, because a font's ligatures are looked up by the glyphs that the forms produced.
    ShapingFeature features[] = {{MakeTag("ccmp"), -1, {}}, {MakeTag("isol"), 1, {}}, {MakeTag("fina"), 2, {}},
                                 {MakeTag("medi"), 4, {}},  {MakeTag("init"), 8, {}}, {MakeTag("rlig"), -1, {}},
                                 {MakeTag("calt"), -1, {}}, {MakeTag("liga"), -1, {}}, {MakeTag("cswh"), -1, {}},
                                 {MakeTag("mset"), -1, {}}};
    for (ShapingFeature& feature : features)
        tables->GetFeatureLookups(kArab, feature.mTag, &feature.mLookups);

    auto ignored = [tables](uint32_t lookup, const GlyphInfo& info) {
        const uint16_t flag = tables->GetLookupFlag(lookup);
        switch ((info.mData >> 8) & 0xFF) {
        case 1: return (flag & IGlyphSubstitution::kIgnoreBaseGlyphs) != 0;
        case 2: return (flag & IGlyphSubstitution::kIgnoreLigatures) != 0;
        case 3: return (flag & IGlyphSubstitution::kIgnoreMarks) != 0;
        default: return false;
        }
    };
    auto& ids = mLine.mGlyphIds;
    auto& infos = mLine.mGlyphInfo;
    for (const ShapingFeature& feature : features)
        for (uint32_t lookup : feature.mLookups) {
            const uint16_t type = tables->GetLookupType(lookup);
            const uint32_t subtables = tables->GetSubtableCount(lookup);
            // The size is read again each time round, since a substitution can lengthen or shorten
            // the run. Only ids and infos change here; mPositions and mGlyphToChar are out of step
            // until they are rebuilt below.
            for (uint32_t i = g0; i < ids.size();) {
                const bool applies = feature.mMask == -1 || (infos[i].mData & uint32_t(feature.mMask) & 0xFF) == 0;
                uint32_t step = 1;
                if (applies && !ignored(lookup, infos[i]))
                    for (uint32_t s = 0; s < subtables; ++s) {
                        if (type == IGlyphSubstitution::kAlternate || type > IGlyphSubstitution::kChainContext)
                            continue;
                        const int32_t index = tables->GetCoverageIndex(lookup, s, ids[i]);
                        if (index < 0)
                            continue;
                        if (type == IGlyphSubstitution::kSingle) {
                            if (tables->GetSubtableFormat(lookup, s) == 1) {
                                ids[i] = uint16_t(ids[i] + tables->GetSingleDelta(lookup, s));
                            } else {
                                const uint16_t* substitute = nullptr;
                                if (tables->GetSubstitutes(lookup, s, uint32_t(index), &substitute) > 0 && substitute)
                                    ids[i] = substitute[0];
                            }
                        } else if (type == IGlyphSubstitution::kMultiple) {
                            const uint16_t* sequence = nullptr;
                            const uint32_t k = tables->GetSubstitutes(lookup, s, uint32_t(index), &sequence);
                            // An empty sequence would leave the character without a glyph: the
                            // glyph stays.
                            if (k > 0 && sequence) {
                                // The copy hands the class and form mask on to the new glyphs, so
                                // later features still know which form they are in.
                                GlyphInfo info = infos[i];
                                info.mFlags &= ~GlyphInfo::kSpreadCarets;
                                info.mGlyphCount = k;
                                info.mCharCount = 1;
                                ids.erase(ids.begin() + i);
                                infos.erase(infos.begin() + i);
                                for (uint32_t j = 0; j < k; ++j) {
                                    info.mIndex = j;
                                    ids.insert(ids.begin() + i + j, sequence[j]);
                                    infos.insert(infos.begin() + i + j, info);
                                }
                                // Steps over the glyphs just inserted, so that the lookup is not
                                // applied to its own output.
                                step = k;
                            }
                        } else if (type == IGlyphSubstitution::kLigature) {
                            const uint32_t count = tables->GetLigatureCount(lookup, s, uint32_t(index));
                            for (uint32_t l = 0; l < count; ++l) {
                                IGlyphSubstitution::Ligature ligature;
                                if (!tables->GetLigature(lookup, s, uint32_t(index), l, &ligature) ||
                                    ligature.mComponentCount == 0 ||
                                    (ligature.mComponentCount > 1 && !ligature.mComponents))
                                    continue;
                                uint32_t at = i + 1, matched = 1;
                                // mComponentCount includes the glyph at i, which is why matching
                                // starts at 1 and mComponents is read at matched - 1.
                                while (matched < ligature.mComponentCount && at < ids.size()) {
                                    if (ignored(lookup, infos[at])) {
                                        ++at;
                                        continue;
                                    }
                                    if (ids[at] != ligature.mComponents[matched - 1])
                                        break;
                                    ++matched;
                                    ++at;
                                }
                                if (matched < ligature.mComponentCount)
                                    continue;
                                // The ligature covers the characters of every cluster it takes in.
                                uint32_t chars = 0;
                                for (uint32_t j = i; j < at; ++j)
                                    if (infos[j].IsClusterStart())
                                        chars += infos[j].mCharCount;
                                GlyphInfo info = infos[i];
                                info.mIndex = 0;
                                info.mGlyphCount = 1;
                                // At least 1, for a match that starts inside a cluster and takes
                                // in no cluster start.
                                info.mCharCount = std::max<uint32_t>(chars, 1);
                                info.mFlags |= GlyphInfo::kSpreadCarets;
                                ids[i] = ligature.mGlyph;
                                infos[i] = info;
                                ids.erase(ids.begin() + i + 1, ids.begin() + at);
                                infos.erase(infos.begin() + i + 1, infos.begin() + at);
                                break;
                            }
                        }
                        break; // contextual lookups do nothing
                    }
                i += step;
            }
        }

    // The maps of the run again, cluster by cluster.
    const uint32_t count = mLine.GlyphCount();
    mLine.mCharToGlyph.resize(end, count);
    mLine.mGlyphToChar.resize(count, start);
    mLine.mPositions.resize(count);
    // Walks characters and glyphs side by side, using the counts in the first info of each
    // cluster. With start 10 and g0 20, a ligature of two characters followed by one character of
    // two glyphs maps characters 10 and 11 to 20 and 12 to 21, and glyphs 21 and 22 back to 12.
    uint32_t c = start;
    for (uint32_t g = g0; g < count;) {
        const uint32_t chars = std::max<uint32_t>(infos[g].mCharCount, 1);
        const uint32_t glyphs = std::max<uint32_t>(infos[g].mGlyphCount, 1);
        // Held to the last character, so glyphs left over when the characters run out still have
        // an owner in the run.
        const uint32_t owner = std::min(c, end - 1);
        for (uint32_t j = 0; j < chars && c + j < end; ++j)
            mLine.mCharToGlyph[c + j] = g;
        for (uint32_t j = 0; j < glyphs && g + j < count; ++j) {
            mLine.mGlyphToChar[g + j] = owner;
            mLine.mPositions[g + j].mFont = mLine.mChars[owner].mFont;
        }
        c += chars;
        g += glyphs;
    }
    for (; c < end; ++c)
        mLine.mCharToGlyph[c] = count;
    PlaceGlyphs(start, end - start);
}

} // namespace ZoText
