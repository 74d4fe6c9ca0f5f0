/*
 * Writes an effect's colours, glow, parameters, material and size into an override record taken
 * from a target object, and reads, writes and parses the description behind them. SetObjectParam
 * must find the record before the first running Update, since an Update without an enabled record
 * stops the component. Each Update samples the description's lists at the timer's position and
 * writes only where its priority is at least the record's. Several effects can share a record this
 * way, and at equal priority the last writer wins.
 */
#include "graphics/renderers/effects/components/TarnCreature.h"

#include "graphics/objects/CreatureEffectOverride.h"

#include "effects/UseNamedComponent.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include <algorithm>

namespace GameEffects
{

// The result is the smaller of two ramps, each held between 0 and 1; a blend time of 0 or less
// gives its ramp a constant weight of 1. For the end ramp, life 10, blendOut 2 and elapsed 9 give
// (10 - 9) / 2 = 0.5.
float BlendWeight(float elapsed, float life, float blendIn, float blendOut)
{
    auto unit = [](float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; };
    const float in = blendIn > 0.0f ? unit((elapsed - blendIn) / blendIn) : 1.0f;
    const float out = blendOut > 0.0f ? unit((life - elapsed) / blendOut) : 1.0f;
    return std::min(in, out);
}

cTarnCreatureInstance::cTarnCreatureInstance(cTarnCreatureData* description) : mDescription(description)
{
    if (mDescription)
        mDescription->AddRef();
}

cTarnCreatureInstance::~cTarnCreatureInstance()
{
    SetOverride(nullptr);
    if (mDescription)
        mDescription->Release();
}

void cTarnCreatureInstance::SetOverride(cCreatureEffectOverride* record)
{
    zostl::IntrusivePtrAssign(mRecord, record);
}

void cTarnCreatureInstance::Start(int32_t)
{
    if (mRunning)
        return;
    mRunning = true;
    mVisible = true;
}

// The override record is kept, so Start can run the component again on the same target. Update
// does nothing until then.
void cTarnCreatureInstance::Stop(int32_t)
{
    mRunning = false;
    mVisible = false;
}

// Answers true for the target id even when no record was found; the old record is let go in that
// case too.
bool cTarnCreatureInstance::SetObjectParam(int32_t id, void* object)
{
    if (id != kObjectParamTarget)
        return false;
    cCreatureEffectOverride* record = nullptr;
    // A void pointer has no type to check, so the caller must pass an IRefCount pointer converted
    // to void*; from there the dynamic cast looks for the override source. A null object gives a
    // null source and so clears the record.
    if (auto* source = dynamic_cast<IEffectOverrideSource*>(static_cast<Zo::COM::IRefCount*>(object)))
        record = static_cast<cCreatureEffectOverride*>(source->FindInterface(cCreatureEffectOverride::kInterfaceId));
    SetOverride(record);
    return true;
}

namespace
{

// In a channel's row of bits, entry 1 is replace and entry 2 is add. Add wins when both are set.
int32_t SourceMode(uint32_t flags, const uint32_t (&bits)[5])
{
    return flags & bits[2] ? cCreatureEffectOverride::kModeAdd
                           : (flags & bits[1] ? cCreatureEffectOverride::kModeReplace : cCreatureEffectOverride::kModeNotGiven);
}

// Entries 3 and 4 are the destination's replace and add. An entry of 0 counts as an option the
// channel lacks, and add wins again.
int32_t DestinationMode(uint32_t flags, const uint32_t (&bits)[5])
{
    return bits[4] && flags & bits[4]
               ? cCreatureEffectOverride::kModeAdd
               : (bits[3] && flags & bits[3] ? cCreatureEffectOverride::kModeReplace : cCreatureEffectOverride::kModeNotGiven);
}

} // namespace

void cTarnCreatureInstance::Update(float dt, float, Plexa::FrameStatistics*)
{
    if (!mRunning || !mDescription)
        return;
    // The component ends itself when it has no record or the record is disabled. It needs a new
    // Start after that, not just a new target.
    if (!mRecord || !mRecord->mEnabled) {
        Stop(1);
        return;
    }
    const cTarnCreatureData& d = *mDescription;
    const bool animated = (d.mFlags & cTimedDescription::kFlagAnimated) != 0;
    if (animated && !mTimer.Advance(dt, d.mLife, d.mRepeat, (d.mFlags & cTimedDescription::kFlagSustain) != 0)) {
        Stop(1);
        return;
    }
    const float t = CurveTime(mTimer.mElapsed, d.mLife);
    cCreatureEffectOverride& r = *mRecord;

    // Material and parameters have separate priorities. With priority 2 against a material
    // priority of 3 and a parameter priority of 1, the material stays as it is while the
    // parameters are written.
    if (d.mPriority >= r.mMaterialPriority) {
        const uint32_t m = animated ? SampleWords(d.mMaterials, d.mMaterial, t) : d.mMaterial;
        // Neither value names a replacement, so the record keeps its material and priority, and
        // this effect does not shut out one of lower priority.
        if (m != 0 && m != cTarnCreatureData::kDefaultMaterial) {
            r.mMaterial = m;
            r.mMaterialPriority = d.mPriority;
        }
    }
    // A weaker effect leaves all remaining fields alone, so its parameters are not mixed with
    // those of a stronger one.
    if (d.mPriority < r.mParameterPriority)
        return;
    r.mParameterPriority = d.mPriority;

    Float3 color = d.mColor, glow = d.mGlow;
    float alpha = d.mAlpha, transition = d.mTransition, size = d.mSize;
    Float4 param0 = d.mParam0, param1 = d.mParam1;
    float weights[cTarnCreatureData::kChannels] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    if (animated) {
        color = SampleCurve(d.mColors, color, t);
        alpha = SampleCurve(d.mAlphas, alpha, t);
        glow = SampleCurve(d.mGlows, glow, t);
        param0 = SampleCurve(d.mParam0s, param0, t);
        param1 = SampleCurve(d.mParam1s, param1, t);
        transition = SampleCurve(d.mTransitions, transition, t);
        size = SampleCurve(d.mSizes, size, t);
        for (int32_t c = 0; c < cTarnCreatureData::kChannels; ++c)
            weights[c] = BlendWeight(mTimer.mElapsed, d.mLife, d.mBlendIn[c], d.mBlendOut[c]);
    }
    // Must follow the blend step, which would otherwise give a weight to a channel the description
    // does not set.
    for (int32_t c = 0; c < cTarnCreatureData::kChannels; ++c)
        if (!(d.mFlags & cTarnCreatureData::kChannelBits[c][0]))
            weights[c] = 0.0f;

    // Values are copied for channels not given as well; their weight of 0 marks them.
    std::copy(color.begin(), color.end(), r.mColor);
    r.mAlpha = alpha;
    std::copy(glow.begin(), glow.end(), r.mGlow);
    std::copy(param0.begin(), param0.end(), r.mParam0);
    std::copy(param1.begin(), param1.end(), r.mParam1);
    const auto& bits = cTarnCreatureData::kChannelBits;
    r.mColorSourceMode = SourceMode(d.mFlags, bits[0]);
    r.mColorDestinationMode = DestinationMode(d.mFlags, bits[0]);
    r.mColorWeight = weights[0];
    r.mAlphaSourceMode = SourceMode(d.mFlags, bits[1]);
    r.mAlphaDestinationMode = DestinationMode(d.mFlags, bits[1]);
    r.mAlphaWeight = weights[1];
    r.mGlowSourceMode = SourceMode(d.mFlags, bits[2]);
    r.mGlowDestinationMode = DestinationMode(d.mFlags, bits[2]);
    r.mGlowWeight = weights[2];
    r.mParam0SourceMode = SourceMode(d.mFlags, bits[3]);
    r.mParam1SourceMode = SourceMode(d.mFlags, bits[4]);
    r.mParam0Weight = weights[3];
    r.mParam1Weight = weights[4];
    r.mTransition = transition;
    // Transition and size have no weight or mode, so a 0 or 1 tells whether the description gave
    // them.
    r.mTransitionGiven = (d.mFlags & cTarnCreatureData::kFlagTransition) ? 1 : 0;
    r.mSize = size;
    r.mSizeGiven = (d.mFlags & cTarnCreatureData::kFlagSize) ? 1 : 0;
}

// ---- stored form

Plexa::cDescription* ReadTarnCreatureData(Plexa::cStreamReader& in, uint32_t)
{
    auto* d = new cTarnCreatureData;
    d->AddRef();
    d->mFlags = in.U32() & cTimedDescription::kStoredFlagMask;
    d->mLife = in.Float();
    d->mRepeat = in.U16();
    // From here the order and widths must match WriteTarnCreatureData field by field: constants
    // first, then the lists in an order of their own, with the materials between the parameters
    // and the transitions.
    in.Raw(d->mColor.data(), 3);
    d->mAlpha = in.Float();
    in.Raw(d->mGlow.data(), 3);
    in.Raw(d->mParam0.data(), 4);
    in.Raw(d->mParam1.data(), 4);
    d->mTransition = in.Float();
    d->mSize = in.Float();
    for (float& v : d->mBlendIn)
        v = in.Float();
    for (float& v : d->mBlendOut)
        v = in.Float();
    d->mMaterial = in.U32();
    d->mPriority = in.I32();
    ReadCurve12(in, d->mColors);
    ReadCurveFloat(in, d->mAlphas);
    ReadCurve12(in, d->mGlows);
    ReadCurve16(in, d->mParam0s);
    ReadCurve16(in, d->mParam1s);
    ReadListUint32(in, d->mMaterials);
    ReadCurveFloat(in, d->mTransitions);
    ReadCurveFloat(in, d->mSizes);
    if (!in.Ok()) {
        d->Release();
        return nullptr;
    }
    return d;
}

bool WriteTarnCreatureData(const Plexa::cDescription& description, Plexa::cStreamWriter& out)
{
    const auto* d = dynamic_cast<const cTarnCreatureData*>(&description);
    if (!d)
        return false;
    out.U32(d->mFlags);
    out.Float(d->mLife);
    out.U16(d->mRepeat);
    out.Raw(d->mColor.data(), 3);
    out.Float(d->mAlpha);
    out.Raw(d->mGlow.data(), 3);
    out.Raw(d->mParam0.data(), 4);
    out.Raw(d->mParam1.data(), 4);
    out.Float(d->mTransition);
    out.Float(d->mSize);
    for (float v : d->mBlendIn)
        out.Float(v);
    for (float v : d->mBlendOut)
        out.Float(v);
    out.U32(d->mMaterial);
    out.I32(d->mPriority);
    WriteCurve12(out, d->mColors);
    WriteCurveFloat(out, d->mAlphas);
    WriteCurve12(out, d->mGlows);
    WriteCurve16(out, d->mParam0s);
    WriteCurve16(out, d->mParam1s);
    WriteListUint32(out, d->mMaterials);
    WriteCurveFloat(out, d->mTransitions);
    WriteCurveFloat(out, d->mSizes);
    return out.Ok();
}

// ---- keywords

namespace CreatureKeywords
{

using Data = cTarnCreatureData;
using Block = tDescriptionBlock<Data>;
using Parser = LineScript::Parser;
using Line = LineScript::Line;

void KeywordName(Data&, Parser&, Plexa::IDescriptionParser*, Line& line) { line.GetArguments(1); }
void KeywordLife(Data& d, Parser& values, Plexa::IDescriptionParser*, Line& line) { ParseLifeLine(d, values, line); }

// The list keywords below share one pattern: the lambda parses one element, while ParseListKeyword
// gets the flag word, the keyword's own flag, the constant and the list.
void KeywordColor(Data& d, Parser& values, Plexa::IDescriptionParser*, Line& line)
{
    ParseListKeyword(d.mFlags, Data::kFlagColor, d.mColor, d.mColors, line,
                     [&](const char* text) { return ParseFloat3(values, text); });
}
void KeywordAlpha(Data& d, Parser& values, Plexa::IDescriptionParser*, Line& line)
{
    ParseListKeyword(d.mFlags, Data::kFlagAlpha, d.mAlpha, d.mAlphas, line,
                     [&](const char* text) { return values.ParseFloat(text); });
}
void KeywordGlow(Data& d, Parser& values, Plexa::IDescriptionParser*, Line& line)
{
    ParseListKeyword(d.mFlags, Data::kFlagGlow, d.mGlow, d.mGlows, line,
                     [&](const char* text) { return ParseFloat3(values, text); });
}
void KeywordParam0(Data& d, Parser& values, Plexa::IDescriptionParser*, Line& line)
{
    ParseListKeyword(d.mFlags, Data::kFlagParam0, d.mParam0, d.mParam0s, line,
                     [&](const char* text) { return ParseFloat4(values, text); });
}
void KeywordParam1(Data& d, Parser& values, Plexa::IDescriptionParser*, Line& line)
{
    ParseListKeyword(d.mFlags, Data::kFlagParam1, d.mParam1, d.mParam1s, line,
                     [&](const char* text) { return ParseFloat4(values, text); });
}
void KeywordTransition(Data& d, Parser& values, Plexa::IDescriptionParser*, Line& line)
{
    ParseListKeyword(d.mFlags, Data::kFlagTransition, d.mTransition, d.mTransitions, line,
                     [&](const char* text) { return values.ParseFloat(text); });
}
void KeywordSize(Data& d, Parser& values, Plexa::IDescriptionParser*, Line& line)
{
    ParseListKeyword(d.mFlags, Data::kFlagSize, d.mSize, d.mSizes, line,
                     [&](const char* text) { return values.ParseFloat(text); });
}

// The default material's hash becomes 0, which Update takes as no replacement.
uint32_t MaterialHash(const char* name)
{
    const uint32_t hash = Zo::StdC::FNV1HashString8NoCase(name);
    return hash == Data::kDefaultMaterial ? 0u : hash;
}

void KeywordMaterial(Data& d, Parser&, Plexa::IDescriptionParser*, Line& line)
{
    const std::vector<const char*> names = ListArguments(line);
    // A later material line replaces an earlier list instead of adding to it.
    d.mMaterials.clear();
    // Even one name sets the animated flag, so Update then runs the timer and the blend weights.
    d.mFlags |= cTimedDescription::kFlagAnimated | Data::kFlagMaterial;
    if (names.size() == 1) {
        d.mMaterial = MaterialHash(names[0]);
        return;
    }
    // List entries keep their raw hash, the default's included, which is why Update tests for both
    // 0 and kDefaultMaterial.
    for (const char* name : names)
        d.mMaterials.push_back(Zo::StdC::FNV1HashString8NoCase(name));
}

void KeywordPriority(Data& d, Parser& values, Plexa::IDescriptionParser*, Line& line)
{
    d.mPriority = values.ParseInt(line.GetArguments(1)[0]);
}

// The options of an Opt keyword on channel c.
void ChannelOptions(Data& d, Parser& values, Line& line, int32_t c, bool destination, bool masked)
{
    line.GetArguments(0);
    // Row c of the table holds the channel's flag bits; entries 1 to 4 are replace source, add
    // source, replace destination and add destination.
    const uint32_t(&bits)[5] = Data::kChannelBits[c];
    // On one line replace wins over add. Bits from an earlier line are not cleared, so addSrc
    // there and replaceSrc here leave both set, and SourceMode then picks add.
    const bool replaceSrc = line.HasFlag("replaceSrc"), addSrc = line.HasFlag("addSrc");
    if (replaceSrc)
        d.mFlags |= bits[1];
    else if (addSrc)
        d.mFlags |= bits[2];
    if (destination) {
        const bool replaceDst = line.HasFlag("replaceDst"), addDst = line.HasFlag("addDst");
        if (replaceDst)
            d.mFlags |= bits[3];
        else if (addDst)
            d.mFlags |= bits[4];
    }
    if (masked && line.HasFlag("masked"))
        d.mFlags |= Data::kFlagGlowMasked;
    int32_t count = 0;
    if (const char* const* a = line.GetOptionRange("blendIn", &count, 1, 0x7FFFFFFF))
        d.mBlendIn[c] = values.ParseFloat(a[0]);
    if (const char* const* a = line.GetOptionRange("blendOut", &count, 1, 0x7FFFFFFF))
        d.mBlendOut[c] = values.ParseFloat(a[0]);
}

// The last three arguments are the channel index, whether destination options are read, and
// whether masked is read. Only glow takes masked, and the two parameters take no destination.
void KeywordColorOpt(Data& d, Parser& v, Plexa::IDescriptionParser*, Line& l) { ChannelOptions(d, v, l, 0, true, false); }
void KeywordAlphaOpt(Data& d, Parser& v, Plexa::IDescriptionParser*, Line& l) { ChannelOptions(d, v, l, 1, true, false); }
void KeywordGlowOpt(Data& d, Parser& v, Plexa::IDescriptionParser*, Line& l) { ChannelOptions(d, v, l, 2, true, true); }
void KeywordParam0Opt(Data& d, Parser& v, Plexa::IDescriptionParser*, Line& l) { ChannelOptions(d, v, l, 3, false, false); }
void KeywordParam1Opt(Data& d, Parser& v, Plexa::IDescriptionParser*, Line& l) { ChannelOptions(d, v, l, 4, false, false); }

const Block::Keyword kKeywords[] = {
    {"name", &KeywordName},         {"life", &KeywordLife},           {"color", &KeywordColor},
    {"colorOpt", &KeywordColorOpt}, {"alpha", &KeywordAlpha},         {"alphaOpt", &KeywordAlphaOpt},
    {"glow", &KeywordGlow},         {"glowOpt", &KeywordGlowOpt},     {"param0", &KeywordParam0},
    {"param0Opt", &KeywordParam0Opt}, {"param1", &KeywordParam1},     {"param1Opt", &KeywordParam1Opt},
    {"material", &KeywordMaterial}, {"transition", &KeywordTransition}, {"size", &KeywordSize},
    {"priority", &KeywordPriority},
};

// Null for a description of another type; otherwise the caller gets the instance with one
// reference, and the instance holds its own on the data.
Plexa::IComponent* CreateInstance(Plexa::cDescription* description)
{
    auto* data = dynamic_cast<Data*>(description);
    if (!data)
        return nullptr;
    auto* instance = new cTarnCreatureInstance(data);
    instance->AddRef();
    return instance;
}

} // namespace CreatureKeywords

// The effect block's context must be the description parser, since the cast is not checked at run
// time.
void RegisterTarnCreatureCommands(LineScript::CommandBlock& effectBlock, LineScript::Parser& topLevel)
{
    using namespace CreatureKeywords;
    auto* parser = static_cast<Plexa::IDescriptionParser*>(effectBlock.GetContext());
    topLevel.AddCommand("tarnCreature", new Block(parser, Data::kBlockTag, kKeywords, std::size(kKeywords)));
    effectBlock.AddCommand("tarnCreature", new Plexa::cUseNamedComponent(Data::kComponentType));
}

void RegisterTarnCreatureType()
{
    Plexa::ComponentTypeRegistration& entry = Plexa::ComponentTypes()[cTarnCreatureData::kComponentType];
    entry.registerCommands = &RegisterTarnCreatureCommands;
    entry.readDescription = &ReadTarnCreatureData;
    entry.writeDescription = &WriteTarnCreatureData;
    entry.minVersion = entry.maxVersion = cTarnCreatureData::kVersion;
    entry.keyword = "tarnCreature";
}

void RegisterTarnCreatureRuntime()
{
    Plexa::ComponentTypeRegistration& entry = Plexa::ComponentTypes()[cTarnCreatureData::kComponentType];
    entry.createInstance = &CreatureKeywords::CreateInstance;
    entry.minVersion = entry.maxVersion = cTarnCreatureData::kVersion;
}

} // namespace GameEffects
