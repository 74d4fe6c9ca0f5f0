/*
 * Turns an aura description into a parameter record for the aura renderer on each running update,
 * and reads, writes and parses that description. A script block or the stored form fills the data
 * object, and the factory wraps it in an instance that holds a reference to it. Start creates the
 * renderer's aura at the last composed transform, Update advances the life timer and sends the
 * sampled channels, and Stop gives the aura back. The reader and writer must keep the same field
 * order.
 */
#include "graphics/renderers/effects/components/TarnAura.h"

#include "graphics/renderers/effects/components/EffectRenderers.h"

#include "effects/UseNamedComponent.h"

#include <cstdio>

namespace GameEffects
{

AuraParameters BuildAuraParameters(const cTarnAuraData& data, float t)
{
    const bool animated = (data.mFlags & cTimedDescription::kFlagAnimated) != 0;
    // Zeroed because the glows are OR-ed into one word below.
    AuraParameters p{};
    for (int32_t k = 0; k < cTarnAuraData::kChannels; ++k) {
        const AuraChannel& c = data.mChannels[k];
        Float3 color = c.mColor;
        float alpha = c.mAlpha, glow = c.mGlow, rotate = c.mRotate;
        Float2 size = c.mSize;
        // Without the animated flag the constants are used and t has no effect. The pivot has no
        // list and stays constant in both cases.
        if (animated) {
            color = SampleCurve(c.mColors, color, t);
            alpha = SampleCurve(c.mAlphas, alpha, t);
            glow = SampleCurve(c.mGlows, glow, t);
            size = SampleCurve(c.mSizes, size, t);
            rotate = SampleCurve(c.mRotates, rotate, t);
        }
        p.mColors[k] = PackColor(color, alpha);
        // One byte per channel: packed glows 0x10, 0x20, 0 and 0 for channels 0 to 3 give
        // 0x00002010.
        p.mGlows |= PackUnit(glow) << (8 * k);
        p.mSizes[k][0] = size[0], p.mSizes[k][1] = size[1];
        p.mRotates[k] = rotate;
        p.mPivots[k][0] = c.mPivot[0], p.mPivots[k][1] = c.mPivot[1];
    }
    return p;
}

cTarnAuraInstance::cTarnAuraInstance(cTarnAuraData* description) : mDescription(description)
{
    if (mDescription)
        mDescription->AddRef();
}

cTarnAuraInstance::~cTarnAuraInstance()
{
    // The record goes back to the renderer that made it, kept in mAuras, because the global source
    // may give another one by now.
    if (mRecord && mAuras)
        mAuras->ReleaseAura(mRecord);
    if (mDescription)
        mDescription->Release();
}

// A second Start while running changes nothing. Without an aura renderer the component still runs,
// and an animated one still uses up its life, but it has no record.
void cTarnAuraInstance::Start(int32_t)
{
    if (mRunning)
        return;
    mRunning = true;
    mVisible = true;
    if (!mRecord && mDescription) {
        mAuras = GetEffectAuras();
        // Uses the transform set before Start, if there was one; only the low 32 bits of the
        // 64-bit material id are passed.
        if (mAuras)
            mRecord = mAuras->CreateAura(mWorld, uint32_t(mDescription->mMaterial));
    }
}

void cTarnAuraInstance::Stop(int32_t)
{
    mRunning = false;
    mVisible = false;
    if (mRecord && mAuras)
        mAuras->ReleaseAura(mRecord);
    // Cleared so that a second Stop or the destructor does not release it again, and so that Start
    // makes a new one.
    mRecord = nullptr;
}

void cTarnAuraInstance::SetVisible(bool visible)
{
    mVisible = visible;
    if (mRecord && mAuras)
        mAuras->SetAuraFlag(mRecord, visible);
}

void cTarnAuraInstance::SetTransforms(const Transform& local, const Transform& parent)
{
    mLocal.Copy(local);
    mParent.Copy(parent);
    // Composed and kept even without a record, so that Start can place a new aura at once.
    Transform::Compose(mWorld, mLocal, mParent);
    if (mRecord && mAuras)
        mAuras->SetAuraTransform(mRecord, mWorld);
}

void cTarnAuraInstance::Update(float dt, float, Plexa::FrameStatistics*)
{
    if (!mRunning || !mDescription)
        return;
    const cTarnAuraData& data = *mDescription;
    const bool animated = (data.mFlags & cTimedDescription::kFlagAnimated) != 0;
    // Only an animated aura is timed; any other stays until Stop is called from outside. When the
    // timer reports the end, Stop releases the record, so nothing may be sent after it.
    if (animated && !mTimer.Advance(dt, data.mLife, data.mRepeat, (data.mFlags & cTimedDescription::kFlagSustain) != 0)) {
        Stop(1);
        return;
    }
    const AuraParameters parameters = BuildAuraParameters(data, CurveTime(mTimer.mElapsed, data.mLife));
    if (mRecord && mAuras)
        mAuras->SetAuraParameters(mRecord, &parameters);
}

// ---- stored form

Plexa::cDescription* ReadTarnAuraData(Plexa::cStreamReader& in, uint32_t)
{
    // The new object carries one reference, which passes to the caller on success; on a failed
    // read Release drops it.
    auto* data = new cTarnAuraData;
    data->AddRef();
    data->mFlags = in.U32() & cTimedDescription::kStoredFlagMask;
    data->mLife = in.Float();
    data->mRepeat = in.U16();
    for (AuraChannel& c : data->mChannels) {
        in.Raw(c.mColor.data(), 3);
        c.mAlpha = in.Float();
        c.mGlow = in.Float();
        in.Raw(c.mSize.data(), 2);
        c.mRotate = in.Float();
        in.Raw(c.mPivot.data(), 2);
        ReadCurve12(in, c.mColors);
        ReadCurveFloat(in, c.mAlphas);
        ReadCurveFloat(in, c.mGlows);
        ReadCurve8(in, c.mSizes);
        ReadCurveFloat(in, c.mRotates);
    }
    data->mMaterial = in.U64();
    // The stream is checked once, after all fields, so a short or broken input drops the whole
    // description instead of returning it half filled.
    if (!in.Ok()) {
        data->Release();
        return nullptr;
    }
    return data;
}

bool WriteTarnAuraData(const Plexa::cDescription& description, Plexa::cStreamWriter& out)
{
    const auto* data = dynamic_cast<const cTarnAuraData*>(&description);
    if (!data)
        return false;
    out.U32(data->mFlags);
    out.Float(data->mLife);
    out.U16(data->mRepeat);
    for (const AuraChannel& c : data->mChannels) {
        out.Raw(c.mColor.data(), 3);
        out.Float(c.mAlpha);
        out.Float(c.mGlow);
        out.Raw(c.mSize.data(), 2);
        out.Float(c.mRotate);
        out.Raw(c.mPivot.data(), 2);
        WriteCurve12(out, c.mColors);
        WriteCurveFloat(out, c.mAlphas);
        WriteCurveFloat(out, c.mGlows);
        WriteCurve8(out, c.mSizes);
        WriteCurveFloat(out, c.mRotates);
    }
    out.U64(data->mMaterial);
    return out.Ok();
}

// ---- keywords

namespace AuraKeywords
{

using Block = tDescriptionBlock<cTarnAuraData>;
using Parser = LineScript::Parser;
using Line = LineScript::Line;

void KeywordName(cTarnAuraData&, Parser&, Plexa::IDescriptionParser*, Line& line) { line.GetArguments(1); }

void KeywordLife(cTarnAuraData& d, Parser& values, Plexa::IDescriptionParser*, Line& line)
{
    ParseLifeLine(d, values, line);
}

// K picks the channel at compile time, so one template serves color0 to color3. The flag bit comes
// from Bit: glow of channel 1, for example, is 2 << (6 + 2) = 0x200.
template <int32_t K>
void KeywordColor(cTarnAuraData& d, Parser& values, Plexa::IDescriptionParser*, Line& line)
{
    AuraChannel& c = d.mChannels[K];
    ParseListKeyword(d.mFlags, cTarnAuraData::Bit(K, cTarnAuraData::kColor), c.mColor, c.mColors, line,
                     [&](const char* text) { return ParseFloat3(values, text); });
}

template <int32_t K>
void KeywordAlpha(cTarnAuraData& d, Parser& values, Plexa::IDescriptionParser*, Line& line)
{
    AuraChannel& c = d.mChannels[K];
    ParseListKeyword(d.mFlags, cTarnAuraData::Bit(K, cTarnAuraData::kAlpha), c.mAlpha, c.mAlphas, line,
                     [&](const char* text) { return values.ParseFloat(text); });
}

template <int32_t K>
void KeywordGlow(cTarnAuraData& d, Parser& values, Plexa::IDescriptionParser*, Line& line)
{
    AuraChannel& c = d.mChannels[K];
    ParseListKeyword(d.mFlags, cTarnAuraData::Bit(K, cTarnAuraData::kGlow), c.mGlow, c.mGlows, line,
                     [&](const char* text) { return values.ParseFloat(text); });
}

template <int32_t K>
void KeywordSize(cTarnAuraData& d, Parser& values, Plexa::IDescriptionParser*, Line& line)
{
    AuraChannel& c = d.mChannels[K];
    ParseListKeyword(d.mFlags, cTarnAuraData::Bit(K, cTarnAuraData::kSize), c.mSize, c.mSizes, line,
                     [&](const char* text) { return ParseFloat2(values, text); });
}

template <int32_t K>
void KeywordRotate(cTarnAuraData& d, Parser& values, Plexa::IDescriptionParser*, Line& line)
{
    AuraChannel& c = d.mChannels[K];
    ParseListKeyword(d.mFlags, cTarnAuraData::Bit(K, cTarnAuraData::kRotate), c.mRotate, c.mRotates, line,
                     [&](const char* text) { return values.ParseFloat(text); });
}

// A pivot takes one value and no list, so it sets its bit directly. Channel 3 gives 2 << 23 =
// 0x1000000, the bit just below the material flag.
template <int32_t K>
void KeywordPivot(cTarnAuraData& d, Parser& values, Plexa::IDescriptionParser*, Line& line)
{
    d.mChannels[K].mPivot = ParseFloat2(values, line.GetArguments(1)[0]);
    d.mFlags |= cTarnAuraData::Bit(K, cTarnAuraData::kPivot);
}

// Without a description parser no name can be looked up and the material becomes kNoResource, yet
// the material flag is set either way.
void KeywordMaterial(cTarnAuraData& d, Parser&, Plexa::IDescriptionParser* parser, Line& line)
{
    const char* name = line.GetArguments(1)[0];
    d.mMaterial = parser ? parser->FindResourceId(Plexa::kResourceMaterial, name) : Plexa::kNoResource;
    d.mFlags |= cTarnAuraData::kFlagMaterial;
}

// #K adds the channel digit to the keyword text: QM_AURA_CHANNEL(2) gives "color2" with
// KeywordColor<2>, and so on.
#define QM_AURA_CHANNEL(K)                                                                                           \
    {"color" #K, &KeywordColor<K>}, {"alpha" #K, &KeywordAlpha<K>}, {"glow" #K, &KeywordGlow<K>},                    \
        {"size" #K, &KeywordSize<K>}, {"rotate" #K, &KeywordRotate<K>}, {"pivot" #K, &KeywordPivot<K>}

const Block::Keyword kKeywords[] = {
    {"name", &KeywordName},   {"life", &KeywordLife}, QM_AURA_CHANNEL(0), QM_AURA_CHANNEL(1), QM_AURA_CHANNEL(2),
    QM_AURA_CHANNEL(3),       {"material", &KeywordMaterial},
};
#undef QM_AURA_CHANNEL

Plexa::IComponent* CreateTarnAuraInstance(Plexa::cDescription* description)
{
    auto* data = dynamic_cast<cTarnAuraData*>(description);
    if (!data)
        return nullptr;
    auto* instance = new cTarnAuraInstance(data);
    instance->AddRef();
    return instance;
}

} // namespace AuraKeywords

using namespace AuraKeywords;

// The same word means two things by scope: at the top level it opens a definition block, inside an
// effect it names a definition to use.
void RegisterTarnAuraCommands(LineScript::CommandBlock& effectBlock, LineScript::Parser& topLevel)
{
    auto* parser = static_cast<Plexa::IDescriptionParser*>(effectBlock.GetContext());
    topLevel.AddCommand("tarnAura", new Block(parser, cTarnAuraData::kBlockTag, kKeywords, std::size(kKeywords)));
    effectBlock.AddCommand("tarnAura", new Plexa::cUseNamedComponent(cTarnAuraData::kComponentType));
}

void RegisterTarnAuraType()
{
    Plexa::ComponentTypeRegistration& entry = Plexa::ComponentTypes()[cTarnAuraData::kComponentType];
    entry.registerCommands = &RegisterTarnAuraCommands;
    entry.readDescription = &ReadTarnAuraData;
    entry.writeDescription = &WriteTarnAuraData;
    entry.minVersion = entry.maxVersion = cTarnAuraData::kVersion;
    entry.keyword = "tarnAura";
}

void RegisterTarnAuraRuntime()
{
    Plexa::ComponentTypeRegistration& entry = Plexa::ComponentTypes()[cTarnAuraData::kComponentType];
    entry.createInstance = &CreateTarnAuraInstance;
    entry.minVersion = entry.maxVersion = cTarnAuraData::kVersion;
}

} // namespace GameEffects
