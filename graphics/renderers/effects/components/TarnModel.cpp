/*
 * Plays a model as part of an effect: reads its description from script or a stream, then creates,
 * loads, places, tints and animates the model while the effect runs. Attach settles the model key
 * and Start creates the model from it. Update then polls the load, and placement, tint and
 * animation reach the model only once that has succeeded. Stop and Detach give the model back, and
 * a changed key goes through Restart, which repeats the cycle. The keyword functions and the
 * stream reader fill the same description, which instances share by reference count.
 */
#include "graphics/renderers/effects/components/TarnModel.h"

#include "graphics/renderers/effects/components/EffectRenderers.h"

#include "effects/core/EffectMaths.h"
#include "effects/core/EffectParams.h"

#include "app/kernel/ResourceKeyText.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/script/LineScriptError.h"

#include <cmath>

namespace GameEffects
{

// Prepares one playback state per entry. Entries whose bit is set in outsideMask keep the position
// and rate they have, because a parameter drives them from outside.
void InitAnimationStates(const std::vector<ModelAnimationEntry>& entries, std::vector<ModelAnimationState>& states,
                         uint32_t outsideMask)
{
    states.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        // The mask has 32 bits and a shift by 32 or more is undefined, so entries from index 32 on
        // are initialised without looking at it.
        if (i < 32 && (outsideMask >> i & 1u))
            continue;
        const ModelAnimationEntry& e = entries[i];
        ModelAnimationState& s = states[i];
        s.mPosition = 0.0f;
        const float length = Plexa::RandomBetween(e.mLength[0], e.mLength[1]);
        // Position runs from 0 to 1, so the rate is the inverse of the drawn length: a length of 4
        // gives 0.25 per second. A length of zero or less gives rate 0, and the position stays at
        // 0 instead of dividing by zero.
        s.mRate = length > 0.0f ? 1.0f / length : 0.0f;
        // A vary of 0.1 draws a speed between 0.9 and 1.1. The speed does not affect the position;
        // SetChannelTime multiplies it into the channel time.
        s.mSpeed = Plexa::RandomBetween(1.0f - e.mVary, 1.0f + e.mVary);
    }
}

// Moves each position forward and applies the entry's mode once it passes 1. Returns true as soon
// as a single-play entry ends, leaving the entries after it unadvanced for that call; Update then
// stops the whole instance.
bool AdvanceAnimationStates(const std::vector<ModelAnimationEntry>& entries, std::vector<ModelAnimationState>& states,
                            float dt, float distance)
{
    for (size_t i = 0; i < entries.size() && i < states.size(); ++i) {
        const ModelAnimationEntry& e = entries[i];
        ModelAnimationState& s = states[i];
        // A positive speed scale makes distance drive the entry instead of time. With rate 0.5, a
        // dt of 0.1 adds 0.05, while a speed scale of 2 and a distance of 0.3 add 0.3 whatever the
        // dt.
        s.mPosition += e.mSpeedScale > 0.0f ? s.mRate * e.mSpeedScale * distance : s.mRate * dt;
        // Landing on exactly 1 does not count as the end, which also lets a sustained entry rest
        // at 1 until the next step pushes it over and it is clamped again.
        if (!(s.mPosition > 1.0f))
            continue;
        if (e.mMode == ModelAnimationEntry::kSustain) {
            s.mPosition = 1.0f;
        } else if (e.mMode == ModelAnimationEntry::kSingle) {
            return true;
        } else {
            // A looping entry starts again from 0, dropping any overshoot, and draws a new length,
            // so successive loops can differ in duration. Its speed stays as drawn at
            // initialisation.
            s.mPosition = 0.0f;
            const float length = Plexa::RandomBetween(e.mLength[0], e.mLength[1]);
            s.mRate = length > 0.0f ? 1.0f / length : 0.0f;
        }
    }
    return false;
}

cTarnModelInstance::cTarnModelInstance(cTarnModelData* description) : mDescription(description)
{
    if (mDescription) {
        mDescription->AddRef();
        mColor = mDescription->mColor;
        mAlpha = mDescription->mAlpha;
        mSize = mDescription->mSize;
    }
    mWorld.SetScale(mSize);
}

cTarnModelInstance::~cTarnModelInstance()
{
    // Detach comes before the description is released and sends no message, unlike Stop.
    Detach();
    if (mDescription)
        mDescription->Release();
}

// Chooses the model key and resets colour, alpha and size to the description's values. It must
// come before Start, which creates the model from mKey; an existing model is not replaced here.
void cTarnModelInstance::Attach(Plexa::cEffectsWorld*, Plexa::cEffectsManager*, const Plexa::EffectParams* parameters)
{
    if (!mDescription)
        return;
    mKey[0] = mDescription->mInstance;
    mKey[1] = mDescription->mGroup;
    if (parameters) {
        const Plexa::ParamSlot& slot = parameters->mIntSlots[kKeyParameter];
        // The slot must lie wholly inside the value array, otherwise the description's key stands.
        // The sum is made in size_t so that it cannot wrap in a narrower type. One value replaces
        // the instance only, two replace the group as well.
        if (slot.mCount > 0 && size_t(slot.mOffset) + slot.mCount <= parameters->mIntValues.size()) {
            mKey[0] = uint32_t(parameters->mIntValues[slot.mOffset]);
            if (slot.mCount > 1)
                mKey[1] = uint32_t(parameters->mIntValues[slot.mOffset + 1u]);
        }
    }
    mColor = mDescription->mColor;
    mAlpha = mDescription->mAlpha;
    mSize = mDescription->mSize;
    mWorld.SetScale(mSize);
}

// Releases the animation, then the model it was created on, and clears both pointers, so repeated
// calls do nothing more. Clearing mReady makes Update wait for the load of the next model.
// mRunning is left to the caller.
void cTarnModelInstance::Detach()
{
    if (mAnimation && mModels)
        mModels->ReleaseAnimation(mAnimation);
    mAnimation = nullptr;
    if (mModel && mModels)
        mModels->ReleaseModel(mModel);
    mModel = nullptr;
    mReady = false;
}

// Creates the model if there is none and begins playback. If no model can be had, mRunning stays
// false and a later Start tries again; a Start while already running changes nothing.
void cTarnModelInstance::Start(int32_t)
{
    if (!mDescription)
        return;
    if (!mModel) {
        mModels = GetEffectModels();
        if (mModels)
            mModel = mModels->CreateModel(mKey[0], mKey[1]);
        if (mModel) {
            // SetVisible may have been called while there was no model, so the remembered state is
            // applied to the new one.
            mModels->SetModelVisible(mModel, mVisible);
            if (mDescription->mFlags & cTarnModelData::kFlagFixedSize) {
                // A new model's own transform has scale 1: the product is the diagonal.
                const float product = mModels->GetModelDiagonal(mModel);
                if (product > 0.0f) {
                    mSize = mSize / product;
                    mWorld.SetScale(mSize);
                }
            }
            mModels->SetModelTransform(mModel, mWorld);
        }
    }
    if (!mRunning && mModel) {
        mRunning = true;
        mFinished = false;
        InitAnimationStates(mDescription->mAnimations, mStates, mOutsideMask);
        // Distance-driven entries measure movement from mPrevious, so it begins at the current
        // place; otherwise the first step would count the way from an old position.
        for (int i = 0; i < 3; ++i)
            mPrevious[i] = mWorld.mPosition[i];
    }
}

void cTarnModelInstance::Stop(int32_t)
{
    if (!mRunning)
        return;
    mRunning = false;
    // The message carries the model pointer, so it has to go out before Detach releases the model
    // and clears mModel.
    if (mDescription && (mDescription->mFlags & cTarnModelData::kFlagMessage))
        SendMessage(false);
    Detach();
}

// Tells listeners that the model has appeared or is about to go: slot 0 holds the model pointer
// and slot 2 is 1 or 0. Without a message server nothing is sent. The local reference keeps the
// message alive across Send.
void cTarnModelInstance::SendMessage(bool shown)
{
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (!server)
        return;
    auto* message = new OV::MessageBasicRC(mDescription->mMessage);
    message->AddRef();
    message->SetPointer(0, mModel);
    message->SetUInt32(2, shown ? 1u : 0u);
    message->SetUInt32(4, 0u);
    server->Send(mDescription->mMessage, message);
    message->Release();
}

void cTarnModelInstance::SetVisible(bool visible)
{
    mVisible = visible;
    if (mModel && mModels)
        mModels->SetModelVisible(mModel, visible);
}

void cTarnModelInstance::SetTransforms(const Transform& local, const Transform& parent)
{
    // mWorld is composed anew from the two transforms before mSize is multiplied in, so the size
    // does not build up from call to call. A composed scale of 2 with mSize 0.5 gives 1.
    Transform::Compose(mWorld, local, parent);
    mWorld.SetScale(mWorld.mScale * mSize);
    if (mModel && mModels)
        mModels->SetModelTransform(mModel, mWorld);
}

// Returns true when the parameter was taken, false for an unknown id, too few values or no
// description.
bool cTarnModelInstance::SetFloatParam(int32_t id, const float* values, int32_t count)
{
    if (!mDescription || !values || count <= 0)
        return false;
    switch (id) {
    case Plexa::EffectParams::kFloatParamTransparency:
        // Scales the description's alpha, not the current one, so repeated calls do not compound:
        // a described 0.5 with a value of 0.5 gives 0.25 every time. Colour below works the same
        // way.
        mAlpha = mDescription->mAlpha * values[0];
        return true;
    case Plexa::EffectParams::kFloatParamColor:
        if (count < 3)
            return false;
        for (int i = 0; i < 3; ++i)
            mColor[size_t(i)] = mDescription->mColor[size_t(i)] * values[i];
        return true;
    case 21:
    case 22: {
        const uint32_t entry = uint32_t(id - 21);
        if (values[0] < 0.0f) {
            mOutsideMask &= ~(1u << entry);
            return true;
        }
        // Before the first Start there are no states to write to. They are made before the mask
        // bit is set, so this entry still gets its random speed.
        if (mStates.empty())
            InitAnimationStates(mDescription->mAnimations, mStates, mOutsideMask);
        if (entry < mStates.size()) {
            mStates[entry].mPosition = values[0];
            // With rate 0 neither time nor distance moves the entry, so a position from 0 to 1
            // holds until the next value arrives. The mask bit set below keeps a later Start from
            // overwriting it.
            mStates[entry].mRate = 0.0f;
        }
        mOutsideMask |= 1u << entry;
        return true;
    }
    case Plexa::EffectParams::kFloatParamLevelPoints:
        if (count < 6)
            return false;
        // Six values form two groups of three. The second of each group bounds the scale and the
        // third bounds the alpha; Update blends between the two groups by its fraction. values[0]
        // and values[3] are not read.
        mScaleRange[0] = values[1], mScaleRange[1] = values[4];
        mAlphaRange[0] = values[2], mAlphaRange[1] = values[5];
        return true;
    default:
        return false;
    }
}

// Swaps the model key, and the group too if asked. An instance that was running is stopped under
// the old key, so its message still names the old model, and started under the new one. One that
// was not running just drops its model and waits for Start.
void cTarnModelInstance::Restart(const uint32_t* key, bool group)
{
    const bool wasRunning = mRunning;
    if (mRunning)
        Stop(1);
    Detach();
    mKey[0] = key[0];
    if (group)
        mKey[1] = key[1];
    if (wasRunning)
        Start(0);
}

bool cTarnModelInstance::SetIntParam(int32_t id, const int32_t* values, int32_t count)
{
    if (id != kKeyParameter || !values || count <= 0)
        return false;
    // A single value keeps the current group. An unchanged key is accepted without a Restart, so
    // sending the same key repeatedly does not reload the model or rewind its animation.
    const uint32_t key[2] = {uint32_t(values[0]), count > 1 ? uint32_t(values[1]) : mKey[1]};
    const bool same = key[0] == mKey[0] && (count == 1 || key[1] == mKey[1]);
    if (!same)
        Restart(key, count > 1);
    return true;
}

bool cTarnModelInstance::SetObjectParam(int32_t id, void* object)
{
    if (id != kOverrideObject)
        return false;
    // The pointer must really be an IRefCount, since the static cast cannot check it. A null
    // object, or one that is no override list, is accepted and changes nothing.
    auto* list = dynamic_cast<IModelOverrideList*>(static_cast<Zo::COM::IRefCount*>(object));
    if (!list || !mDescription)
        return true;
    for (uint32_t i = 0; i < list->GetOverrideCount(); ++i) {
        const ModelOverrideEntry entry = list->GetOverride(i);
        if (entry.mSet != mDescription->mOverrideSet)
            continue;
        // The first entry of the matching set decides, and the search ends there. An entry with
        // both halves 0xFFFFFFFF names no model, so the current one stays.
        if (entry.mInstance != 0xFFFFFFFFu || entry.mGroup != 0xFFFFFFFFu) {
            const uint32_t key[2] = {entry.mInstance, entry.mGroup};
            Restart(key, true);
        }
        break;
    }
    return true;
}

// Turns the first entry's position into a time on its channel. Does nothing without an animation,
// when the channel was not found (-1), or after a single play has finished.
void cTarnModelInstance::SetChannelTime()
{
    if (!mAnimation || mChannels.empty() || mChannels[0] < 0 || mFinished || mStates.empty())
        return;
    const ModelAnimationEntry& first = mDescription->mAnimations[0];
    // An entry without values drives no time.
    if (first.mValues.empty())
        return;
    const float value = SampleCurve(first.mValues, 0.0f, mStates[0].mPosition);
    // The curve value is a fraction of the channel's length: speed 1.1, length 4 and value 0.5 set
    // the time to 2.2.
    mModels->SetChannelTime(mAnimation, mChannels[0], mStates[0].mSpeed * mChannelLengths[0] * value);
}

// Waits for the model to load, then passes on transform, tint and time each frame and advances the
// animation entries.
void cTarnModelInstance::Update(float dt, float fraction, Plexa::FrameStatistics*)
{
    if (!mDescription || !mModel || !mModels)
        return;
    // The scale over the fraction goes into a copy. Writing it to mWorld would compound it each
    // frame and distort the distance measured below. A range of 1 to 3 at fraction 0.5 doubles the
    // scale.
    Transform placed = mWorld;
    if (mScaleRange[0] != 1.0f || mScaleRange[1] != 1.0f)
        placed.SetScale(placed.mScale * (mScaleRange[0] + (mScaleRange[1] - mScaleRange[0]) * fraction));
    const float tint[4] = {mColor[0], mColor[1], mColor[2],
                           mAlpha * (mAlphaRange[0] + (mAlphaRange[1] - mAlphaRange[0]) * fraction)};
    const std::vector<ModelAnimationEntry>& entries = mDescription->mAnimations;

    // Runs once per model, on the first update where the load reports 1. Until then nothing below
    // is applied and the animation states stand still.
    if (!mReady && mModels->UpdateLoad(mModel) == 1) {
        if (mDescription->mFlags & cTarnModelData::kFlagMessage)
            SendMessage(true);
        mModels->SetModelTime(mModel, 0.0f);
        mChannels.assign(entries.size(), -1);
        mChannelLengths.assign(entries.size(), 0.0f);
        if (!entries.empty()) {
            mAnimation = mModels->CreateAnimation(mModel);
            for (size_t i = 0; i < entries.size(); ++i)
                mChannels[i] = mModels->FindChannel(mAnimation, entries[i].mChannel, mChannelLengths[i]);
            // The time is set before the animation is attached, so the model does not first show
            // the animation at some other time.
            SetChannelTime();
            if (mAnimation)
                mModels->AttachAnimation(mModel, mAnimation);
        }
        mReady = true;
    }
    if (!mReady)
        return;
    mModels->SetModelTransform(mModel, placed);
    mModels->SetMaterialParam(mModel, kParamDiffuseTint, tint, 4);
    mModels->AddModelTime(mModel, dt);
    if (!entries.empty()) {
        float distance = 0.0f;
        for (int i = 0; i < 3; ++i) {
            const float d = mWorld.mPosition[i] - mPrevious[i];
            distance += d * d;
        }
        distance = std::sqrt(distance);
        // Distance is measured in the model's own scale: a move of 6 at scale 2 counts as 3, so a
        // larger model plays its distance-driven animation more slowly. A scale of zero or less
        // leaves the distance undivided.
        if (mWorld.mScale > 0.0f)
            distance /= mWorld.mScale;
        if (AdvanceAnimationStates(entries, mStates, dt, distance)) {
            mFinished = true;
            Stop(0);
            // Stop has released the model and the animation, so nothing further may be done with
            // them in this call.
            return;
        }
        SetChannelTime();
    }
    for (int i = 0; i < 3; ++i)
        mPrevious[i] = mWorld.mPosition[i];
}

// ---- stored form

Plexa::cDescription* ReadTarnModelData(Plexa::cStreamReader& in, uint32_t)
{
    // Fields are read in the exact order WriteTarnModelData writes them; a change to one needs the
    // same change to the other. The version is ignored because registration admits a single one.
    auto* d = new cTarnModelData;
    d->AddRef();
    d->mFlags = in.U32() & cTarnModelData::kStoredFlagMask;
    d->mSize = in.Float();
    in.Raw(d->mColor.data(), 3);
    d->mAlpha = in.Float();
    d->mInstance = in.U32();
    d->mGroup = in.U32();
    // An entry takes at least 25 bytes.
    const uint32_t count = in.Count(25);
    d->mAnimations.resize(count);
    for (ModelAnimationEntry& e : d->mAnimations) {
        in.Raw(e.mLength.data(), 2);
        ReadCurveFloat(in, e.mValues);
        e.mVary = in.Float();
        e.mSpeedScale = in.Float();
        e.mChannel = in.U32();
        e.mMode = in.U8();
        // Leaves the loop at the first failure rather than going through the remaining entries;
        // the check after the last field then discards the partly filled description.
        if (!in.Ok())
            break;
    }
    d->mOverrideSet = in.U8();
    d->mMessage = in.U32();
    if (!in.Ok()) {
        d->Release();
        return nullptr;
    }
    return d;
}

bool WriteTarnModelData(const Plexa::cDescription& description, Plexa::cStreamWriter& out)
{
    const auto* d = dynamic_cast<const cTarnModelData*>(&description);
    if (!d)
        return false;
    out.U32(d->mFlags);
    out.Float(d->mSize);
    out.Raw(d->mColor.data(), 3);
    out.Float(d->mAlpha);
    out.U32(d->mInstance);
    out.U32(d->mGroup);
    out.U32(uint32_t(d->mAnimations.size()));
    for (const ModelAnimationEntry& e : d->mAnimations) {
        out.Raw(e.mLength.data(), 2);
        WriteCurveFloat(out, e.mValues);
        out.Float(e.mVary);
        out.Float(e.mSpeedScale);
        out.U32(e.mChannel);
        out.U8(e.mMode);
    }
    out.U8(d->mOverrideSet);
    out.U32(d->mMessage);
    return out.Ok();
}

// Reports the model the description refers to, or 0 resources when both key halves are 0xFFFFFFFF.
uint32_t ListTarnModelResources(Plexa::cEffectCollection&, const Plexa::cDescription* description,
                                Plexa::ResourceListElement* cursor, uint32_t room)
{
    const auto* d = dynamic_cast<const cTarnModelData*>(description);
    if (!d || (d->mInstance == 0xFFFFFFFFu && d->mGroup == 0xFFFFFFFFu))
        return 0;
    uint32_t count = 0;
    Plexa::ResourceListCursor out{cursor, room};
    // The group fills the high 32 bits and the instance the low ones: group 1 and instance 2 make
    // 0x0000000100000002.
    out.Add(uint64_t(d->mGroup) << 32 | d->mInstance, cTarnModelData::kResourceKindModel, count);
    return count;
}

// ---- keywords

namespace ModelKeywords
{

using Data = cTarnModelData;
using Block = tDescriptionBlock<Data>;
using Parser = LineScript::Parser;
using Line = LineScript::Line;

Zo::ResourceKey KeyOf(const char* text)
{
    Zo::ResourceKey key;
    ResourceKeyFromNarrowString(key, text, 0, 0);
    return key;
}

// Only the instance half of the parsed key is kept as the message id. Without the option neither
// the id nor the flag is touched.
void MessageOption(Data& d, Line& line)
{
    if (const char* const* a = line.GetOption("message", 1)) {
        d.mMessage = KeyOf(a[0]).mInstance;
        d.mFlags |= Data::kFlagMessage;
    }
}

void KeywordName(Data& d, Parser& values, Plexa::IDescriptionParser*, Line& line)
{
    const Zo::ResourceKey key = KeyOf(line.GetArguments(1)[0]);
    d.mInstance = key.mInstance;
    d.mGroup = key.mGroup;
    MessageOption(d, line);
    const char* const* set = line.GetOption("overrideSet", 1);
    // A missing option resets the set to 0. The number is cut to 8 bits, so 256 would become 0.
    d.mOverrideSet = set ? uint8_t(values.ParseUInt(set[0])) : 0;
    if (line.HasFlag("noAttachments"))
        d.mFlags |= Data::kFlagNoAttachments;
}

void KeywordSize(Data& d, Parser& values, Plexa::IDescriptionParser*, Line& line)
{
    d.mSize = values.ParseFloat(line.GetArguments(1)[0]);
    if (line.HasFlag("fixed"))
        d.mFlags |= Data::kFlagFixedSize;
    else
        d.mFlags &= ~Data::kFlagFixedSize;
}

void KeywordColor(Data& d, Parser& values, Plexa::IDescriptionParser*, Line& line)
{
    d.mColor = ParseFloat3(values, line.GetArguments(1)[0]);
}

void KeywordAlpha(Data& d, Parser& values, Plexa::IDescriptionParser*, Line& line)
{
    d.mAlpha = values.ParseFloat(line.GetArguments(1)[0]);
}

// Each animate line appends an entry, so the order of lines in the script is the entry order that
// parameters 21 and 22 address.
void KeywordAnimate(Data& d, Parser& values, Plexa::IDescriptionParser*, Line& line)
{
    ModelAnimationEntry e;
    for (const char* text : ListArguments(line))
        e.mValues.push_back(values.ParseFloat(text));
    int32_t count = 0;
    if (const char* const* a = line.GetOptionRange("length", &count, 1, 2)) {
        const float length = values.ParseFloat(a[0]);
        const float spread = count > 1 ? values.ParseFloat(a[1]) : 0.0f;
        // The second number is a spread around the first: "2 0.5" gives lengths from 1.5 to 2.5.
        e.mLength = {length - spread, length + spread};
    }
    if (const char* const* a = line.GetOption("channel", 1))
        e.mChannel = Zo::StdC::FNV1HashString8NoCase(a[0]);
    // sustain wins if both flags are given.
    if (line.HasFlag("sustain"))
        e.mMode = ModelAnimationEntry::kSustain;
    else if (line.HasFlag("single"))
        e.mMode = ModelAnimationEntry::kSingle;
    line.HasFlag("loop");
    if (const char* const* a = line.GetOption("vary", 1))
        e.mVary = values.ParseFloat(a[0]);
    if (const char* const* a = line.GetOption("speedScale", 1))
        e.mSpeedScale = values.ParseFloat(a[0]);
    d.mAnimations.push_back(std::move(e));
}

void KeywordPersist(Data& d, Parser& values, Plexa::IDescriptionParser*, Line& line)
{
    if (values.ParseBool(line.GetArguments(1)[0]))
        d.mFlags |= Data::kFlagPersist;
    else
        d.mFlags &= ~Data::kFlagPersist;
}

const Block::Keyword kKeywords[] = {
    {"name", &KeywordName},       {"size", &KeywordSize},       {"color", &KeywordColor},
    {"alpha", &KeywordAlpha},     {"animate", &KeywordAnimate}, {"persist", &KeywordPersist},
};

// "tarnModel name" uses a named description; "tarnModel -name model [...]" makes one inline.
class cGroupTarnModel final : public LineScript::Command
{
public:
    void SetParser(LineScript::Parser* parser, void* context) override
    {
        LineScript::Command::SetParser(parser, context);
        mDescriptionParser = static_cast<Plexa::IDescriptionParser*>(context);
    }
    // With one argument the line refers to a named description; with none it builds a description
    // from the options.
    void ParseLine(Line& line) override
    {
        int32_t count = 0;
        const char* const* arguments = line.GetArgumentsRange(&count, 0, 1);
        if (!mDescriptionParser || !mpParser)
            return;
        if (count == 1) {
            mDescriptionParser->AddNamedComponent(line, arguments[0], Data::kComponentType, false);
            return;
        }
        const char* const* name = line.GetOption("name", 1);
        if (!name)
            throw Zo::LineScript::cError("Need at least -name for anonymous modelEffect");
        auto* d = new Data;
        // Holds a local reference while options are parsed, since a bad number can throw. Both the
        // catch path and the normal end give it back.
        d->AddRef();
        const Zo::ResourceKey key = KeyOf(name[0]);
        d->mInstance = key.mInstance;
        d->mGroup = key.mGroup;
        try {
            if (const char* const* a = line.GetOption("size", 1))
                d->mSize = mpParser->ParseFloat(a[0]);
            if (const char* const* a = line.GetOption("color", 1))
                d->mColor = ParseFloat3(*mpParser, a[0]);
            if (const char* const* a = line.GetOption("alpha", 1))
                d->mAlpha = mpParser->ParseFloat(a[0]);
            MessageOption(*d, line);
            mDescriptionParser->AddInlineComponent(line, Data::kComponentType, d, false);
        } catch (...) {
            d->Release();
            throw;
        }
        d->Release();
    }

private:
    Plexa::IDescriptionParser* mDescriptionParser = nullptr;
};

// Returns the instance with one reference for the caller, or null if the description is of another
// type.
Plexa::IComponent* CreateInstance(Plexa::cDescription* description)
{
    auto* data = dynamic_cast<Data*>(description);
    if (!data)
        return nullptr;
    auto* instance = new cTarnModelInstance(data);
    instance->AddRef();
    return instance;
}

void StartStop(bool) {}

} // namespace ModelKeywords

void RegisterTarnModelCommands(LineScript::CommandBlock& effectBlock, LineScript::Parser& topLevel)
{
    using namespace ModelKeywords;
    auto* parser = static_cast<Plexa::IDescriptionParser*>(effectBlock.GetContext());
    topLevel.AddCommand("tarnModel", new Block(parser, Data::kBlockTag, kKeywords, std::size(kKeywords)));
    effectBlock.AddCommand("tarnModel", new cGroupTarnModel);
}

void RegisterTarnModelType()
{
    Plexa::ComponentTypeRegistration& entry = Plexa::ComponentTypes()[cTarnModelData::kComponentType];
    entry.initType = &ModelKeywords::StartStop;
    entry.registerCommands = &RegisterTarnModelCommands;
    entry.readDescription = &ReadTarnModelData;
    entry.writeDescription = &WriteTarnModelData;
    entry.listResources = &ListTarnModelResources;
    entry.minVersion = entry.maxVersion = cTarnModelData::kVersion;
    entry.keyword = "tarnModel";
}

// Fills the same registry entry as RegisterTarnModelType but adds only the instance factory. The
// two share just the version fields and set them alike, so their order does not matter.
void RegisterTarnModelRuntime()
{
    Plexa::ComponentTypeRegistration& entry = Plexa::ComponentTypes()[cTarnModelData::kComponentType];
    entry.createInstance = &ModelKeywords::CreateInstance;
    entry.minVersion = entry.maxVersion = cTarnModelData::kVersion;
}

} // namespace GameEffects
