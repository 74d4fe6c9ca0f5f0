// Fuzz target of the OpenType layout reader: any bytes as a font file through Load, then every
// lookup the shapers make over the records it read (scripts, features, coverages, classes and
// the arrays of each subtable), so that every count read matches the array behind it.
#include "Core/AxlKernel/io/MemoryStream.h"
#include "text/engine/OpenTypeLayout.h"

#include <cstdint>
#include <cstdlib>

using namespace ZoText;

namespace {

// Volatile, so the compiler has to keep each access to it, and with it the table reads that feed
// the sum; the value itself is never checked.
volatile uint32_t gSink;

// A count of 0 never touches the pointer, so an empty array may be null.
void Touch(const uint16_t* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        gSink = gSink + values[i];
}

// Reads each array whatever the lookup type, so a count that a subtable's type does not use must
// still be zero or match its array.
void Walk(const LayoutSubtable& sub)
{
    // Glyphs 0 to 63 are asked whether covered or not, so misses are exercised as well as hits.
    for (uint32_t g = 0; g < 64; ++g)
        gSink = gSink + uint32_t(Coverage_GetIndex(&sub.coverage, uint16_t(g))) +
                ClassDef_GetClass(&sub.classDef, uint16_t(g)) + ClassDef_GetClass(&sub.backtrackClassDef, uint16_t(g));
    Touch(sub.substitutes, sub.glyphCount);
    for (uint32_t i = 0; i < sub.sequenceCount; ++i)
        Touch(sub.sequences[i].substitutes, sub.sequences[i].glyphCount);
    for (uint32_t i = 0; i < sub.ligatureSetCount; ++i)
        for (uint32_t k = 0; k < sub.ligatureSets[i].ligatureCount; ++k) {
            const LayoutLigature& ligature = sub.ligatureSets[i].ligatures[k];
            // The count includes the ligature's first glyph, which the array leaves out: 3
            // components mean 2 stored values. Without the test for 0, the subtraction would wrap
            // to 4294967295.
            Touch(ligature.components, ligature.componentCount ? ligature.componentCount - 1u : 0u);
        }
    for (uint32_t i = 0; i < sub.classSetCount; ++i)
        for (uint32_t k = 0; k < sub.classSets[i].ruleCount; ++k) {
            const LayoutClassRule& rule = sub.classSets[i].rules[k];
            Touch(rule.backtrack, rule.backtrackCount);
            // As with ligatures, the first glyph is counted but not stored.
            Touch(rule.input, rule.inputCount ? rule.inputCount - 1u : 0u);
            Touch(rule.lookahead, rule.lookaheadCount);
            // The lookup index is only read here, never followed, so an out-of-range one does no
            // harm.
            for (uint32_t s = 0; s < rule.substCount; ++s)
                gSink = gSink + rule.substitutions[s].lookupListIndex;
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    auto* stream = new Zo::IO::MemoryStream(const_cast<uint8_t*>(data), uint32_t(size), false);
    stream->AddRef();
    OpenTypeLayout layout;
    // The result is not looked at: the walks below also run after a failed load, so the counts
    // must hold then too.
    layout.Load(stream);
    stream->Release();

    const LayoutGsub& gsub = layout.GetGsub();
    const char* scripts[] = {"arab", "deva", "latn", "DFLT", "hebr"};
    for (const char* script : scripts) {
        gSink = gSink + layout.SupportsScript(script, nullptr);
        const uint32_t tag = LayoutTag(script);
        // Made anew for each script, so no lookups carry over from the script before.
        LayoutFeatureRequest requests[4];
        const char* features[] = {"init", "medi", "fina", "rlig"};
        for (int i = 0; i < 4; ++i)
            requests[i].tag = LayoutTag(features[i]);
        layout.CollectLookups(&tag, nullptr, requests, 4);
        // A collected lookup must point into the font's own lookup array; with 3 lookups, index 2
        // is the last accepted, and with none any pointer aborts.
        for (const LayoutFeatureRequest& request : requests)
            for (const LayoutLookup* lookup : request.lookups)
                if (lookup < gsub.lookups || lookup >= gsub.lookups + gsub.lookupCount)
                    std::abort();
    }
    // Goes through the scripts by position, so those with tags not asked for above are read too.
    for (uint32_t i = 0; i < gsub.scriptList.count; ++i) {
        const LayoutScript& script = gsub.scriptList.scripts[i];
        Touch(script.defaultLangSys.featureIndices, script.defaultLangSys.featureIndexCount);
        for (uint32_t k = 0; k < script.langSysCount; ++k)
            Touch(script.langSys[k].featureIndices, script.langSys[k].featureIndexCount);
    }
    for (uint32_t i = 0; i < gsub.featureCount; ++i)
        Touch(gsub.features[i].lookupIndices, gsub.features[i].lookupIndexCount);
    for (uint32_t i = 0; i < gsub.lookupCount; ++i)
        for (uint32_t k = 0; k < gsub.lookups[i].subTableCount; ++k)
            Walk(gsub.lookups[i].subtables[k]);
    const LayoutGdef& gdef = layout.GetGdef();
    for (uint32_t i = 0; i < gdef.attachGlyphCount; ++i)
        Touch(gdef.attachPoints[i].pointIndices, gdef.attachPoints[i].pointCount);
    for (uint32_t g = 0; g < 64; ++g)
        gSink = gSink + ClassDef_GetClass(&gdef.glyphClassDef, uint16_t(g)) +
                ClassDef_GetClass(&gdef.markAttachClassDef, uint16_t(g));
    return 0;
}
