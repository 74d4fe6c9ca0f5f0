/*
 * Builds game model descriptions from script lines or stored bytes and writes them back as bytes.
 * In the block form a handler per keyword changes one shared description line by line; the inline
 * form takes a few options from a single line. Transfer states the stored layout once for both
 * directions, so its order of calls is the file format. Line order matters in scripts too, because
 * a filter split records how many splitters were written before it.
 */
#include "graphics/objects/game_components/GameModelDescription.h"

#include "graphics/objects/game_components/DescriptionCommands.h"
#include "graphics/renderers/effects/blocks/GameEffectBlock.h"

#include "effects/components/DescriptionTransfer.h"
#include "effects/core/EffectDescriptionParser.h"

#include "app/kernel/ResourceKeyText.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/script/LineScriptError.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"

#include <cctype>
#include <cstdlib>
#include <iterator>

namespace GameComponents
{

namespace
{

using Line = LineScript::Line;
using Values = LineScript::Parser;
using Parser = Plexa::IDescriptionParser;
using Model = cGameModelDescription;

// Ids above 0x7FFFFFFF need the cast, since they do not fit an int32_t and braces refuse to narrow
// them. Groups turns them back into uint32_t. The null entry ends the table.
const LineScript::EnumEntry kGroupIds[] = {
    {"deformHandle", 0x01BA53EA},     {"deformHandleOverdraw", 0x01BA53EB}, {"background", 0x0223E8E0},
    {"overdraw", 0x022FFF11},         {"effectsMask", 0x023008D4},          {"testEnv", 0x026F3933},
    {"partsPaintEnv", 0x0FE39DE0},    {"skin", 0x0FEB8DF2},                 {"rotationRing", 0x31390732},
    {"rotationBall", 0x31390733},     {"socketConnector", 0x4FF4AF74},      {"animatedCreature", 0x509991E6},
    {"testMode", 0x509AA7C9},         {"vertebra", 0x513CDFC1},             {"paletteSkin", 0x71257E8B},
    {"excludeFromPinning", int32_t(0x900C6ADD)}, {"palette", int32_t(0x900C6AE5)},
    {"ballConnector", int32_t(0x900C6CDD)},      {"rigblock", int32_t(0x9138FD8D)},
    {"rigblockeffect", 0x04FE3913},   {"gameBackground", 0x064AC354},       {nullptr, 0},
};
// These are bit positions, not masks; Options shifts 1 by them, so "alphaSort" becomes 0x400.
const LineScript::EnumEntry kOptions[] = {
    {"visible", 0},        {"applyColor", 1},  {"applyColorAsIdentity", 2}, {"highlight", 3},
    {"aboveGround", 4},    {"localZUp", 5},    {"showDescription", 6},      {"visualScale", 7},
    {"customPickLevel", 8}, {"overrideBounds", 9}, {"alphaSort", 10},       {"superHighLOD", 11},
    {nullptr, 0},
};
const LineScript::EnumEntry kPickLevels[] = {{"boundingSphere", 0}, {"boundingBox", 1}, {"hullTriangle", 2},
                                             {"meshCluster", 3},    {"meshTriangle", 4}, {nullptr, 0}};
const LineScript::EnumEntry kSides[] = {{"negativeOnly", 1}, {"positiveOnly", 0}, {"binary", 2}, {nullptr, 0}};
// "default" and "none" give the same value 4, so a stored splitter does not tell which word was
// written.
const LineScript::EnumEntry kPieceModes[] = {{"default", 4}, {"preferPositive", 0}, {"preferNegative", 1},
                                             {"preferBest", 2}, {"split", 3},         {"none", 4},
                                             {nullptr, 0}};
// Split compares these numbers with the GameModelSplit modes, and the mode is stored as a byte, so
// renumbering them would change the meaning of existing data.
const LineScript::EnumEntry kSplitModes[] = {{"filter", 0}, {"control", 1}, {"static", 2}, {nullptr, 0}};

Zo::ResourceKey KeyOf(const char* text)
{
    Zo::ResourceKey key;
    ResourceKeyFromNarrowString(key, text, 0, 0);
    return key;
}

void Name(Model& d, Values& v, Parser*, Line& line)
{
    const Zo::ResourceKey key = KeyOf(line.GetArguments(1)[0]);
    d.mModelInstance = key.mInstance;
    d.mModelGroup = key.mGroup;
    // The component looks at the flag and not at the id to decide whether to send the message, so
    // both have to be set together.
    if (const char* const* message = line.GetOption("message", 1)) {
        d.mMessage = KeyOf(message[0]).mInstance;
        d.mFlags |= Model::kFlagMessage;
    }
    // A name line without this option puts the set back to 0, whereas the two flags stay as an
    // earlier line left them. The cast keeps the low 8 bits.
    const char* const* set = line.GetOption("overrideSet", 1);
    d.mOverrideSet = set ? uint8_t(v.ParseInt(set[0])) : 0;
    if (line.HasFlag("noAttachments"))
        d.mFlags |= Model::kFlagNoAttachments;
}

void Size(Model& d, Values& v, Parser*, Line& line)
{
    d.mSize = v.ParseFloat(line.GetArguments(1)[0]);
    // The flag is cleared when the word is missing, so the last size line decides alone.
    if (line.HasFlag("fixed"))
        d.mFlags |= Model::kFlagFixedSize;
    else
        d.mFlags &= ~Model::kFlagFixedSize;
}

void Color(Model& d, Values& v, Parser*, Line& line)
{
    d.mColor = ParseVector(v, line.GetArguments(1)[0]);
}

void Alpha(Model& d, Values& v, Parser*, Line& line)
{
    d.mAlpha = v.ParseFloat(line.GetArguments(1)[0]);
}

void Animate(Model& d, Values& v, Parser*, Line& line)
{
    Plexa::ModelModulator m;
    ParseFloatKeys(m.mCurve, v, line, false);
    int32_t n = 0;
    // The second number is a spread around the first: lengths 5 and 1 give the range 4 to 6, and 5
    // alone gives 5 to 5.
    if (const char* const* length = OptionRange(line, "length", n, 1, 2)) {
        const float a = v.ParseFloat(length[0]);
        const float b = n > 1 ? v.ParseFloat(length[1]) : 0.0f;
        m.mPeriodRange[0] = a - b;
        m.mPeriodRange[1] = a + b;
    }
    // Hashed in lower case, so the case of a channel name in the script does not matter.
    if (const char* const* channel = line.GetOption("channel", 1))
        m.mParameterId = Zo::StdC::FNV1HashString8(channel[0], Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower);
    // "sustain" wins if both words are present. "loop" leaves the modulator's default mode as it
    // is, and the result of that last call is dropped.
    if (line.HasFlag("sustain"))
        m.mWrapMode = 1;
    else if (line.HasFlag("single"))
        m.mWrapMode = 2;
    else
        line.HasFlag("loop");
    if (const char* const* vary = line.GetOption("vary", 1))
        m.mAmplitudeJitter = v.ParseFloat(vary[0]);
    if (const char* const* speed = line.GetOption("speedScale", 1))
        m.mDistanceRate = v.ParseFloat(speed[0]);
    // The position in this list matters: parameters 21 and 22 of the component pin the first and
    // the second modulator.
    d.mModulators.push_back(std::move(m));
}

void World(Model& d, Values&, Parser*, Line& line)
{
    d.mWorld = KeyOf(line.GetArguments(1)[0]).mInstance;
}

void Persist(Model& d, Values& v, Parser*, Line& line)
{
    if (v.ParseBool(line.GetArguments(1)[0]))
        d.mFlags |= Model::kFlagPersist;
    else
        d.mFlags &= ~Model::kFlagPersist;
}

void Groups(Model& d, Values& v, Parser*, Line& line)
{
    int32_t count = 0;
    const char* const* a = line.GetArgumentsRange(&count, 1, 0x7FFFFFFF);
    // A word that starts with a digit is read as a number, which allows ids that have no name in
    // the table. The cast is needed because isdigit is undefined for negative char values.
    for (int32_t i = 0; i < count; ++i)
        d.mGroups.push_back(std::isdigit(uint8_t(a[i][0])) ? v.ParseUInt(a[i])
                                                          : uint32_t(LineScript::EnumLookup(a[i], kGroupIds)));
}

void Options(Model& d, Values&, Parser*, Line& line)
{
    int32_t count = 0;
    const char* const* a = line.GetArgumentsRange(&count, 1, 0x7FFFFFFF);
    // Bits add up over words and lines, and a repeated word changes nothing: "visible localZUp"
    // gives 1 | 32 = 33.
    for (int32_t i = 0; i < count; ++i)
        d.mOptions |= 1u << uint32_t(LineScript::EnumLookup(a[i], kOptions));
}

void PickLevel(Model& d, Values&, Parser*, Line& line)
{
    d.mPickLevel = uint8_t(LineScript::EnumLookup(line.GetArguments(1)[0], kPickLevels));
}

// Keeps the splitter as an index instead of a name; the index is -1 without a concrete parser.
// Appending it raises the count that later filter lines record as their place.
void Splitter(Model& d, Values&, Parser* parser, Line& line)
{
    const char* const* a = line.GetArguments(3);
    GameModelSplitter s;
    Plexa::cEffectDescriptionParser* concrete = ConcreteParser(parser);
    s.mIndex = concrete ? concrete->FindNamedResourceDescriptionIndex(a[0], kSplitterResourceType) : -1;
    s.mSide = uint8_t(LineScript::EnumLookup(a[1], kSides));
    s.mPieces = uint8_t(LineScript::EnumLookup(a[2], kPieceModes));
    d.mSplitters.push_back(s);
}

// The split's transform from its options, in the order they are written.
void SplitTransform(GameModelSplit& split, Values& v, Line& line)
{
    Transform& t = split.mTransform;
    auto argument = [&](const Line::Option& option, int32_t i) { return line.GetArgument(option.mFirstArgument + i); };
    auto expect = [](const Line::Option& option, int32_t n) {
        if (option.mCount != n)
            throw Zo::LineScript::cError("option -%s: expecting %d arguments", option.mpName, n);
    };
    // Each option builds on the transform so far, so their order changes the result. A scale of 2
    // followed by origin (1, 0, 0) moves by 2, while the same origin written first moves by 1.
    for (const Line::Option& option : line.GetOptions()) {
        const std::string name = option.mpName;
        // Script angles are in whole turns: 0.25 becomes about 1.571 radians.
        auto turns = [&](int32_t i) { return v.ParseFloat(argument(option, i)) * kTwoPi; };
        if (name == "origin" || name == "offset") {
            expect(option, 1);
            float p[3];
            v.ParseVector3(p, argument(option, 0));
            // An origin is kept as written in mOrigin, which a control split hands to its piece
            // source. It is then turned and scaled by the transform so far before it moves the
            // position; an offset is added as written.
            if (name == "origin") {
                for (int i = 0; i < 3; ++i)
                    split.mOrigin[i] = p[i];
                if (t.mFlags & Transform::kFlagRotation) {
                    const float* m = t.mRotation.m;
                    // Row vector times matrix. The result goes into a separate array because each
                    // component still needs the three old values.
                    const float r[3] = {p[0] * m[0] + p[1] * m[3] + p[2] * m[6], p[0] * m[1] + p[1] * m[4] + p[2] * m[7],
                                        p[0] * m[2] + p[1] * m[5] + p[2] * m[8]};
                    for (int i = 0; i < 3; ++i)
                        p[i] = r[i];
                }
                for (float& c : p)
                    c *= t.mScale;
            }
            const float moved[3] = {t.mPosition[0] + p[0], t.mPosition[1] + p[1], t.mPosition[2] + p[2]};
            t.SetPosition(moved);
        } else if (name == "rotateZ") {
            expect(option, 1);
            t.RotateZ(turns(0));
        } else if (name == "rotateY") {
            expect(option, 1);
            t.RotateY(turns(0));
        } else if (name == "rotateX") {
            expect(option, 1);
            t.RotateX(turns(0));
        } else if (name == "rotateXYZ") {
            expect(option, 3);
            // The arguments are written as x, y, z but applied with Z first. Rotations do not
            // commute, so swapping these calls would turn the pieces differently.
            t.RotateZ(turns(2));
            t.RotateY(turns(1));
            t.RotateX(turns(0));
        } else if (name == "rotateZXY") {
            expect(option, 3);
            // Written as z, x, y and applied from the last argument to the first, as above.
            t.RotateY(turns(2));
            t.RotateX(turns(1));
            t.RotateZ(turns(0));
        } else if (name == "scale") {
            expect(option, 1);
            t.SetScale(t.mScale * v.ParseFloat(argument(option, 0)));
        }
    }
    line.MarkAllOptionsUsed();
}

void Split(Model& d, Values& v, Parser* parser, Line& line)
{
    int32_t count = 0;
    const char* const* a = line.GetArgumentsRange(&count, 1, 0x7FFFFFFF);
    GameModelSplit split;
    split.mMode = uint8_t(LineScript::EnumLookup(a[0], kSplitModes));
    // Index of the first piece number: 1 right after the mode, or 2 when a control split also
    // names its child effect.
    int32_t first = 1;
    if (split.mMode == GameModelSplit::kFilter) {
        // The number of splitters so far is the filter's place: after two splitter lines it is 2,
        // and the component puts the filter behind those two and ahead of later ones.
        split.mIndex = int32_t(d.mSplitters.size());
    } else if (split.mMode == GameModelSplit::kControl) {
        if (count < 2)
            throw Zo::LineScript::cError("Expecting at least %d arguments", 2);
        split.mIndex = parser ? parser->FindNamedDescriptionIndex(a[1], kMetaParticleType) : -1;
        first = 2;
    }
    // The set sorts the numbers and drops duplicates, so "3 1 3" is kept as 1, 3.
    for (int32_t i = first; i < count; ++i)
        split.mPieces.insert(v.ParseUInt(a[i]));
    SplitTransform(split, v, line);
    d.mSplits.push_back(std::move(split));
}

using Block = GameEffects::tDescriptionBlock<Model>;
// Handed over together with its size, so unlike the enum tables above it needs no closing null
// entry.
const Block::Keyword kKeywords[] = {
    {"name", &Name},       {"size", &Size},         {"color", &Color},         {"alpha", &Alpha},
    {"animate", &Animate}, {"world", &World},       {"persist", &Persist},     {"groups", &Groups},
    {"options", &Options}, {"pickLevel", &PickLevel}, {"splitter", &Splitter}, {"split", &Split},
};

// "gameModel" inside an effect without a name: the line's options when "name" is among them.
Plexa::cDescription* BuildInlineModel(Values& v, Parser*, Line& line)
{
    auto* d = new Model;
    d->AddRef();
    const char* const* name = line.GetOption("name", 1);
    // Without a name the other options are not looked at, and the description goes back with its
    // defaults. The caller owns the reference taken above.
    if (!name)
        return d;
    const Zo::ResourceKey key = KeyOf(name[0]);
    d->mModelInstance = key.mInstance;
    d->mModelGroup = key.mGroup;
    if (const char* const* size = line.GetOption("size", 1))
        d->mSize = v.ParseFloat(size[0]);
    if (const char* const* color = line.GetOption("color", 1))
        d->mColor = ParseVector(v, color[0]);
    if (const char* const* alpha = line.GetOption("alpha", 1))
        d->mAlpha = v.ParseFloat(alpha[0]);
    if (const char* const* world = line.GetOption("world", 1))
        d->mWorld = KeyOf(world[0]).mInstance;
    // Has to come after the name, because it replaces the group that the name's key supplied.
    if (const char* const* group = line.GetOption("group", 1))
        d->mModelGroup = KeyOf(group[0]).mInstance;
    if (const char* const* message = line.GetOption("message", 1)) {
        d->mMessage = KeyOf(message[0]).mInstance;
        d->mFlags |= Model::kFlagMessage;
    }
    return d;
}

} // namespace

// One body serves both directions, and IO decides whether a field is read or written. Moving,
// removing or resizing a call breaks stored data; a new field needs a version test like the one
// for mMessage. The number given to a list is the byte size of one element with its inner lists
// empty, and must follow a change of its fields.
template <class IO>
void cGameModelDescription::Transfer(IO& io, cGameModelDescription& d, uint32_t version)
{
    io.Masked(d.mFlags, kStoredFlagMask);
    io.Float(d.mSize);
    io.Raw(d.mColor);
    io.Float(d.mAlpha);
    io.U32(d.mModelInstance);
    io.U32(d.mModelGroup);
    io.U32(d.mWorld);
    // Period range 8, curve count 4, jitter 4, rate 4, parameter 4, wrap 1.
    io.List(d.mModulators, 25, Plexa::ModelModulator{}, [&io](Plexa::ModelModulator& m) {
        io.Raw(m.mPeriodRange, 2);
        io.Floats(m.mCurve);
        io.Float(m.mAmplitudeJitter);
        io.Float(m.mDistanceRate);
        io.U32(m.mParameterId);
        io.U8(m.mWrapMode);
    });
    // Index 4, side 1, pieces 1.
    io.List(d.mSplitters, 6, GameModelSplitter{}, [&io](GameModelSplitter& s) {
        io.I32(s.mIndex);
        io.U8(s.mSide);
        io.U8(s.mPieces);
    });
    // Mode 1, index 4, flags 2, scale 4, rotation 36, position 12, piece count 4, origin 12.
    io.List(d.mSplits, 75, GameModelSplit{}, [&io](GameModelSplit& s) {
        io.U8(s.mMode);
        io.I32(s.mIndex);
        io.U16(s.mTransform.mFlags);
        io.Float(s.mTransform.mScale);
        io.Raw(s.mTransform.mRotation.m, 9);
        io.Raw(s.mTransform.mPosition, 3);
        // List works on a vector, so the set is copied out and rebuilt when reading. The set's
        // ascending order makes equal sets write equal bytes.
        std::vector<uint32_t> pieces(s.mPieces.begin(), s.mPieces.end());
        io.List(pieces, 4, 0u, [&io](uint32_t& piece) { io.U32(piece); });
        if constexpr (IO::kReading)
            s.mPieces = std::set<uint32_t>(pieces.begin(), pieces.end());
        io.Raw(s.mOrigin, 3);
    });
    io.List(d.mGroups, 4, 0u, [&io](uint32_t& id) { io.U32(id); });
    io.U32(d.mOptions);
    io.U8(d.mPickLevel);
    io.U8(d.mOverrideSet);
    if (version >= 8) {
        // Data below version 8 carries no message id. Clearing the flag along with the id keeps
        // the component from sending message 0.
        io.U32(d.mMessage);
    } else if constexpr (IO::kReading) {
        d.mMessage = 0;
        d.mFlags &= ~kFlagMessage;
    }
}

Plexa::cDescription* ReadGameModelDescription(Plexa::cStreamReader& in, uint32_t version)
{
    auto* d = new cGameModelDescription;
    d->AddRef();
    Plexa::cReadTransfer io(in);
    cGameModelDescription::Transfer(io, *d, version);
    // A stream that fails partway gives null; the half-filled description is released and not
    // handed out.
    if (!io.Ok()) {
        d->Release();
        return nullptr;
    }
    return d;
}

bool WriteGameModelDescription(const Plexa::cDescription& description, Plexa::cStreamWriter& out)
{
    return Plexa::WriteTransferred<cGameModelDescription>(description, out);
}

// Returns the number of resources even when nothing is stored, so a caller can ask for the count
// with a null cursor or no room.
uint32_t ListGameModelResources(Plexa::cEffectCollection&, const Plexa::cDescription* description,
                                Plexa::ResourceListElement* cursor, uint32_t room)
{
    const auto* d = dynamic_cast<const cGameModelDescription*>(description);
    if (!d || !d->HasModel())
        return 0;
    // The group fills the high half and the instance the low half: group 2 and instance 1 give
    // 0x0000000200000001. The group is widened before the shift, since shifting a 32-bit value by
    // 32 is undefined.
    if (cursor && room >= 1)
        *cursor = {uint64_t(d->mModelGroup) << 32 | d->mModelInstance, cGameModelDescription::kResourceKind};
    return 1;
}

void RegisterGameModelScriptCommands(LineScript::CommandBlock& effectBlock, LineScript::Parser& topLevel)
{
    // The effect block's context must already hold the parser, stored as an IDescriptionParser
    // pointer, because the cast does not check it.
    auto* parser = static_cast<Plexa::IDescriptionParser*>(effectBlock.GetContext());
    // The same word is registered in two places: at top level it opens a block of lines, and
    // inside an effect it adds the component, using BuildInlineModel when no description is named.
    topLevel.AddCommand("gameModel",
                        new Block(parser, cGameModelDescription::kBlockId, kKeywords, std::size(kKeywords)));
    effectBlock.AddCommand("gameModel", new cGroupCommand(cGameModelDescription::kComponentType, &BuildInlineModel));
}

} // namespace GameComponents
