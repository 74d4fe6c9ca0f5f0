/*
 * Turns short hand-written lists into the inputs a typesetter test needs: a bitmap font as text,
 * and a set of glyph substitution tables. Lists of characters and advances, often filled by
 * AddRange, go through MakeBmpFontText, which numbers the glyphs by position and writes kerning in
 * those numbers. FakeSubstitution is filled first, directly through its public fields or by Read,
 * and is then queried through its const interface. A query narrows step by step: script and
 * feature give lookup numbers, a lookup and subtable give a glyph's coverage index, and that index
 * selects the substitutes or ligatures.
 */
#pragma once
// Fonts and glyph substitution tables for the typesetter's tests, made by hand: bitmap font
// texts of chosen glyphs (every glyph 10 high on a baseline 9 above the bottom, bearing x 1,
// width advance - 2) and a table-driven stand-in for a font's GSUB and GDEF tables, which can
// also read the dump that support/gsub_dump.py writes of a real font.

#include "text/layout/GlyphSubstitution.h"

#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace ZoTextTest {

struct TestGlyph
{
    char16_t mChar;
    float mAdvance;
};

// Pairs are given as characters; MakeBmpFontText translates them to glyph ids, so both should also
// be in its glyph list.
struct TestKerning
{
    char16_t mFirst, mSecond;
    float mValue;
};

// Records go one to a line, since the reader takes lines of at most 511 characters. Glyph
// ids are the characters' positions in glyphs plus 1.
inline std::string MakeBmpFontText(const std::string& family, const std::vector<TestGlyph>& glyphs,
                                   const std::vector<TestKerning>& kerning = {})
{
    std::ostringstream s;
    s << "Family: " << family << "\nSize: 12\nBaseline: 9\nDescent: -3\nGlyphMetricsMap: " << glyphs.size();
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const float a = glyphs[i].mAdvance;
        // Ids start at 1, and the width never goes below 0. A first glyph of advance 10 gives "1 0
        // 0 0 8 10 1 9 10"; one of advance 0 or 2 gets width 0 but keeps its advance.
        s << (i ? ",\n" : " ") << i + 1 << " 0 0 0 " << (a > 2 ? a - 2 : 0) << " 10 1 9 " << a;
    }
    s << "\nCharMapSet: " << glyphs.size();
    for (size_t i = 0; i < glyphs.size(); ++i)
        s << (i ? ",\n" : " ") << uint32_t(glyphs[i].mChar) << " " << i + 1;
    s << "\n";
    // Without pairs the KerningMap section is left out altogether rather than written with a count
    // of 0.
    if (!kerning.empty()) {
        // Linear search that yields the same position-plus-1 ids as the records above; if a
        // character is listed twice, the first one wins.
        auto id = [&](char16_t c) {
            for (size_t i = 0; i < glyphs.size(); ++i)
                if (glyphs[i].mChar == c)
                    return i + 1;
            // 0 is the id of no listed glyph, so a pair naming an absent character is still
            // written and still counted, but matches none of them.
            return size_t(0);
        };
        s << "KerningMap: " << kerning.size();
        for (size_t i = 0; i < kerning.size(); ++i)
            s << (i ? ",\n" : " ") << id(kerning[i].mFirst) << " " << id(kerning[i].mSecond) << " "
              << kerning[i].mValue;
        s << "\n";
    }
    return s.str();
}

// Glyphs of every character in [first, last] with one advance.
inline void AddRange(std::vector<TestGlyph>& glyphs, char16_t first, char16_t last, float advance)
{
    // The counter is wider than char16_t so that a range ending at 0xFFFF terminates instead of
    // wrapping to 0. A range with first above last adds nothing.
    for (uint32_t c = first; c <= last; ++c)
        glyphs.push_back({char16_t(c), advance});
}

class FakeSubstitution : public ZoText::IGlyphSubstitution
{
public:
    struct LigatureRule
    {
        uint16_t mGlyph;
        std::vector<uint16_t> mComponents; // after the first
    };
    struct Subtable
    {
        // GSUB single substitution uses mDelta in format 1 and a list of glyphs in format 2, so
        // the default goes with mSubstitutes.
        uint16_t mFormat = 2;
        // A glyph's position here is its coverage index, which also indexes the two lists below. A
        // table filled by hand may leave the unused list empty, because the getters check the
        // index against each list's own size.
        std::vector<uint16_t> mCoverage;
        uint16_t mDelta = 0;
        std::vector<std::vector<uint16_t>> mSubstitutes;  // per coverage index
        std::vector<std::vector<LigatureRule>> mLigatures; // per coverage index
    };
    struct Lookup
    {
        uint16_t mType = 1;
        uint16_t mFlag = 0;
        std::vector<Subtable> mSubtables;
    };

    std::set<uint32_t> mScripts;
    std::map<uint16_t, uint16_t> mClasses;
    // One list per feature serves all scripts: GetFeatureLookups checks only that the script is
    // present.
    std::map<uint32_t, std::vector<uint32_t>> mFeatures; // of "arab"
    // The position is the lookup number that mFeatures refers to, so the order of the dump's
    // lookup lines matters.
    std::vector<Lookup> mLookups;

    // Lines of the dump: "script TAG", "class GLYPH CLASS", "feature TAG LOOKUP...", "lookup TYPE
    // FLAG", "subtable FORMAT DELTA", then for the last subtable "single GLYPH SUBSTITUTE",
    // "sequence GLYPH SUBSTITUTE...", "ligature FIRST LIGATURE COMPONENT..." (coverage in the
    // order first met).
    bool Read(const std::string& text)
    {
        // Nothing is cleared first, so lines add to what the object already holds. A second dump's
        // lookups would be numbered after the first's, while its feature lines still count from 0.
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string kind;
            words >> kind;
            if (kind == "script") {
                std::string tag;
                words >> tag;
                mScripts.insert(Tag(tag));
            } else if (kind == "class") {
                uint32_t glyph = 0, cls = 0;
                words >> glyph >> cls;
                mClasses[uint16_t(glyph)] = uint16_t(cls);
            } else if (kind == "feature") {
                std::string tag;
                words >> tag;
                // Repeated lines for one tag extend its list: "liga 0 1" then "liga 4" gives 0, 1,
                // 4. A tag with no numbers still gets an entry, so the feature is found with an
                // empty list.
                std::vector<uint32_t>& lookups = mFeatures[Tag(tag)];
                for (uint32_t l; words >> l;)
                    lookups.push_back(l);
            } else if (kind == "lookup") {
                Lookup lookup;
                words >> lookup.mType >> lookup.mFlag;
                mLookups.push_back(lookup);
            } else if (kind == "subtable" && !mLookups.empty()) {
                Subtable sub;
                words >> sub.mFormat >> sub.mDelta;
                mLookups.back().mSubtables.push_back(sub);
            } else if ((kind == "single" || kind == "sequence" || kind == "ligature") && !mLookups.empty() &&
                       !mLookups.back().mSubtables.empty()) {
                Subtable& sub = mLookups.back().mSubtables.back();
                std::vector<uint16_t> values;
                for (uint32_t v; words >> v;)
                    values.push_back(uint16_t(v));
                // The glyph and at least one result are required. A shorter line ends the read,
                // with the earlier lines already stored.
                if (values.size() < 2)
                    return false;
                const size_t index = CoverageSlot(sub, values[0]);
                // Ligature lines for the same first glyph accumulate in dump order, whereas a
                // later single or sequence line replaces the earlier one. "ligature 5 90 6 7"
                // files glyph 90 under 5 with components 6 and 7.
                if (kind == "ligature")
                    sub.mLigatures[index].push_back({values[1], {values.begin() + 2, values.end()}});
                else
                    sub.mSubstitutes[index].assign(values.begin() + 1, values.end());
            }
        }
        return true;
    }

    static uint32_t Tag(const std::string& s)
    {
        uint32_t tag = 0;
        // Packs four characters with the first in the highest byte, padding with spaces: "arab"
        // gives 0x61726162 and "ab" gives 0x61622020. The cast to uint8_t keeps a negative char
        // from setting the higher bits.
        for (size_t i = 0; i < 4; ++i)
            tag = tag << 8 | uint8_t(i < s.size() ? s[i] : ' ');
        return tag;
    }

    // Finds the glyph's coverage index or appends a new one. All three lists grow together so they
    // stay parallel, and indices handed out earlier do not move.
    static size_t CoverageSlot(Subtable& sub, uint16_t glyph)
    {
        for (size_t i = 0; i < sub.mCoverage.size(); ++i)
            if (sub.mCoverage[i] == glyph)
                return i;
        sub.mCoverage.push_back(glyph);
        sub.mSubstitutes.emplace_back();
        sub.mLigatures.emplace_back();
        return sub.mCoverage.size() - 1;
    }

    bool HasScript(uint32_t scriptTag) const override { return mScripts.count(scriptTag) != 0; }
    uint16_t GetGlyphClass(uint16_t glyph) const override
    {
        const auto found = mClasses.find(glyph);
        return found == mClasses.end() ? 0 : found->second;
    }
    bool GetFeatureLookups(uint32_t scriptTag, uint32_t featureTag, std::vector<uint32_t>* out) const override
    {
        const auto found = mFeatures.find(featureTag);
        // On false, out is left as it was.
        if (!HasScript(scriptTag) || found == mFeatures.end())
            return false;
        *out = found->second;
        return true;
    }
    uint16_t GetLookupType(uint32_t lookup) const override { return L(lookup) ? L(lookup)->mType : 0; }
    uint16_t GetLookupFlag(uint32_t lookup) const override { return L(lookup) ? L(lookup)->mFlag : 0; }
    uint32_t GetSubtableCount(uint32_t lookup) const override
    {
        return L(lookup) ? uint32_t(L(lookup)->mSubtables.size()) : 0;
    }
    uint16_t GetSubtableFormat(uint32_t lookup, uint32_t subtable) const override
    {
        return S(lookup, subtable) ? S(lookup, subtable)->mFormat : 0;
    }
    int32_t GetCoverageIndex(uint32_t lookup, uint32_t subtable, uint16_t glyph) const override
    {
        const Subtable* sub = S(lookup, subtable);
        for (size_t i = 0; sub && i < sub->mCoverage.size(); ++i)
            if (sub->mCoverage[i] == glyph)
                return int32_t(i);
        // Also the answer for an unknown lookup or subtable, since sub is then null and the loop
        // does not run.
        return -1;
    }
    uint16_t GetSingleDelta(uint32_t lookup, uint32_t subtable) const override
    {
        return S(lookup, subtable) ? S(lookup, subtable)->mDelta : 0;
    }
    // The pointer refers to this object's own storage, so it holds only while the tables are
    // unchanged. It is not written when the index is out of range.
    uint32_t GetSubstitutes(uint32_t lookup, uint32_t subtable, uint32_t index,
                            const uint16_t** glyphs) const override
    {
        const Subtable* sub = S(lookup, subtable);
        if (!sub || index >= sub->mSubstitutes.size())
            return 0;
        *glyphs = sub->mSubstitutes[index].data();
        return uint32_t(sub->mSubstitutes[index].size());
    }
    uint32_t GetLigatureCount(uint32_t lookup, uint32_t subtable, uint32_t index) const override
    {
        const Subtable* sub = S(lookup, subtable);
        return sub && index < sub->mLigatures.size() ? uint32_t(sub->mLigatures[index].size()) : 0;
    }
    bool GetLigature(uint32_t lookup, uint32_t subtable, uint32_t index, uint32_t ligature,
                     Ligature* out) const override
    {
        const Subtable* sub = S(lookup, subtable);
        if (!sub || index >= sub->mLigatures.size() || ligature >= sub->mLigatures[index].size())
            return false;
        const LigatureRule& rule = sub->mLigatures[index][ligature];
        out->mGlyph = rule.mGlyph;
        out->mComponents = rule.mComponents.data();
        // The count includes the first glyph but the array does not: two stored components are
        // reported as 3, and the array must be read for count - 1 entries.
        out->mComponentCount = uint32_t(rule.mComponents.size() + 1);
        return true;
    }

private:
    // Null for a number past the end, which the getters turn into 0, false or -1 instead of
    // indexing out of bounds.
    const Lookup* L(uint32_t lookup) const { return lookup < mLookups.size() ? &mLookups[lookup] : nullptr; }
    const Subtable* S(uint32_t lookup, uint32_t subtable) const
    {
        const Lookup* l = L(lookup);
        return l && subtable < l->mSubtables.size() ? &l->mSubtables[subtable] : nullptr;
    }
};

} // namespace ZoTextTest
