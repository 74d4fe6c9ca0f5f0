// The particle's script side: the "ovSkinPaintParticle" definition block with its brush,
// chain, direction, timing, colour, blend, inherit and paint-variable lines, and the line that
// uses a named particle inside an effect.

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/script/LineScriptError.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "app/script/linescript/CommandBlock.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"
#include "effects/IDescriptionParser.h"
#include "effects/UseNamedComponent.h"
#include "graphics/mesh/InputState.h"
#include "skinner/paint/SkinPaintParticle.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <strings.h>

namespace Skinner {

namespace {

// Each name maps to the byte stored in the description; "default" and "alpha" both give 1, and the
// null name ends the list.
const LineScript::EnumEntry kParticleBlendModes[] = {
    {"alpha", 1}, {"add", 2}, {"subtract", 3}, {"multiply", 4}, {"screen", 5}, {"inherit", 0}, {"default", 1},
    {nullptr, 0},
};

class cParticleBlock;
using ParticleKeyword = void (*)(cParticleBlock& block, LineScript::Parser& parser, LineScript::Line& line);

// Binds a keyword to a static function of cParticleBlock. It keeps only a reference to the block,
// which therefore has to live at least as long as its keywords.
class cParticleKeyword final : public LineScript::Command
{
public:
    cParticleKeyword(cParticleBlock& block, ParticleKeyword function) : mBlock(block), mFunction(function) {}
    void ParseLine(LineScript::Line& line) override
    {
        // Without a parser there is nothing to pass by reference, so the line is skipped.
        if (mpParser)
            mFunction(mBlock, *mpParser, line);
    }

private:
    cParticleBlock& mBlock;
    ParticleKeyword mFunction;
};

// Which words a direction argument takes besides a vector.
enum DirectionUse
{
    kForAlign,
    kForInitDir,
    kForAttract,
};

// The mode of a direction argument; a vector (normalised) goes into vector.
uint8_t ParseDirection(LineScript::Parser& parser, LineScript::Line& line, const char* text, DirectionUse use,
                       float (&vector)[3])
{
    // Matters only for a vector argument, where it changes the mode returned at the end; the named
    // directions ignore it.
    const bool bone = line.HasFlag("bone");
    if (strcasecmp(text, "inherit") == 0)
        return kDirectionInherit;
    // Only align can follow the particle's movement. For initDir and attract these words go on to
    // the vector parser.
    if (use == kForAlign && (strcasecmp(text, "move") == 0 || strcasecmp(text, "dir") == 0))
        return kDirectionMove;
    // Attract cannot take itself as its direction, so the word is left out for that use alone.
    if (use != kForAttract && strcasecmp(text, "attract") == 0)
        return kDirectionAttract;
    if (strcasecmp(text, "alongbone") == 0) {
        // The word is shorthand for the vector 0, 1, 0 with the bone flag: both give the same mode
        // and the same axis.
        vector[0] = 0, vector[1] = 1, vector[2] = 0;
        return kDirectionBone;
    }
    // The around modes leave the caller's vector as it was.
    if (strcasecmp(text, "aroundbone") == 0)
        return kDirectionAroundBone;
    if (strcasecmp(text, "alongspine") == 0) {
        vector[0] = 0, vector[1] = 1, vector[2] = 0;
        return kDirectionAlongSpine;
    }
    if (strcasecmp(text, "aroundspine") == 0)
        return kDirectionAroundSpine;
    float v[3];
    parser.ParseVector3(v, text);
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Scales the vector to unit length: 0, 3, 4 has length 5 and becomes 0, 0.6, 0.8. A zero
    // vector is kept as it is, which avoids a division by zero.
    if (length > 0.0f)
        for (float& c : v)
            c /= length;
    std::copy(v, v + 3, vector);
    return bone ? kDirectionBone : kDirectionVector;
}

// "min max", or "value [-vary v]" giving (1 - v) value and (1 + v) value.
void ParseRange(LineScript::Parser& parser, LineScript::Line& line, float& minimum, float& maximum)
{
    // With no vary option the spread is 0, so a single value gives a minimum equal to the maximum.
    float vary = 0.0f;
    if (const char* const* v = line.GetOption("vary", 1))
        vary = parser.ParseFloat(v[0]);
    int32_t count = 0;
    const char* const* args = line.GetArgumentsRange(&count, 1, 2);
    // Two numbers are stored in the order written, and a vary option on the same line has no
    // effect.
    if (count == 2) {
        minimum = parser.ParseFloat(args[0]);
        maximum = parser.ParseFloat(args[1]);
        return;
    }
    const float value = parser.ParseFloat(args[0]);
    // For a value of 2 with vary 0.25 this gives 0.75 * 2 = 1.5, and the line below 1.25 * 2 =
    // 2.5.
    minimum = (1.0f - vary) * value;
    maximum = (1.0f + vary) * value;
}

// Holds at most one open particle. ParseLine starts it, the keyword lines change it through
// Particle(), and EndBlock registers it under its name; the same block is then used again for the
// next definition.
class cParticleBlock final : public LineScript::CommandBlock
{
public:
    explicit cParticleBlock(Plexa::IDescriptionParser* parser) : mDescriptionParser(parser) {}
    ~cParticleBlock() override { Drop(); }

    void SetParser(LineScript::Parser* parser, void* context) override
    {
        LineScript::CommandBlock::SetParser(parser, context);
        AddCommand("brush", new cParticleKeyword(*this, &Brush));
        AddCommand("curve", new cParticleKeyword(*this, &Curve));
        AddCommand("chain", new cParticleKeyword(*this, &Chain));
        AddCommand("align", new cParticleKeyword(*this, &Align));
        AddCommand("initDir", new cParticleKeyword(*this, &InitDir));
        AddCommand("attract", new cParticleKeyword(*this, &Attract));
        AddCommand("restrict", new cParticleKeyword(*this, &Restrict));
        AddCommand("delay", new cParticleKeyword(*this, &Delay));
        AddCommand("life", new cParticleKeyword(*this, &Life));
        AddCommand("diffuseColor", new cParticleKeyword(*this, &DiffuseColor));
        AddCommand("diffuseBlend", new cParticleKeyword(*this, &DiffuseBlend));
        AddCommand("specularBlend", new cParticleKeyword(*this, &SpecularBlend));
        AddCommand("bumpBlend", new cParticleKeyword(*this, &BumpBlend));
        AddCommand("inherit", new cParticleKeyword(*this, &Inherit));
        // Added once for the life of the block. The state passed here is aimed at a new program
        // each time ParseLine opens a particle.
        AddPaintVarCommands(*this, mState);
    }

    void ParseLine(LineScript::Line& line) override
    {
        int32_t count = 0;
        const char* const* args = line.GetArgumentsRange(&count, 1, 3);
        // Releases a particle whose definition never reached EndBlock, before the pointer is
        // replaced.
        Drop();
        mParticle = new SkinPaintParticleDescription();
        // This is the block's own reference, given back in Drop; registration happens while it is
        // still held.
        mParticle->AddRef();
        mName = args[0];
        // A base is looked up only when all three arguments are there. If none of the particle
        // type is found, the new particle starts from the defaults in its class.
        if (count == 3 && mDescriptionParser)
            if (auto* base = dynamic_cast<SkinPaintParticleDescription*>(
                    mDescriptionParser->FindNamedDescription(args, count, kParticleComponentType)))
                CopyFields(*base, *mParticle);
        // Points into the particle just created and is valid only while the block holds it. Set
        // after the base is copied, so paint-variable lines add to or change the copied program.
        mState.mProgram = &mParticle->mProgram;
        mState.mSource = kNoPaintSource;
        if (mpParser)
            mpParser->PushBlock(this);
    }

    void EndBlock(bool abandoned) override
    {
        // An abandoned definition leaves nothing registered. Otherwise the name and the particle
        // are passed on first, because Drop clears both.
        if (!abandoned && mParticle && mDescriptionParser)
            mDescriptionParser->RegisterNamedDescription(mName.c_str(), kParticleComponentType, mParticle);
        Drop();
    }

    SkinPaintParticleDescription& Particle()
    {
        // Keyword lines that arrive with no particle open are reported as a script error here, so
        // the functions below need no null check.
        if (!mParticle)
            throw Zo::LineScript::cError("Particle line outside a particle");
        return *mParticle;
    }

private:
    // Copies what a definition can set, and each new description field has to be added by hand.
    // The collection slot is left out on purpose of its meaning: it is set at spawn, and the new
    // particle keeps -1.
    static void CopyFields(const SkinPaintParticleDescription& from, SkinPaintParticleDescription& to)
    {
        // Later brush lines append to this list, so a particle built on a base stamps the base's
        // brushes as well as its own.
        to.mBrushIds = from.mBrushIds;
        to.mChainIndex = from.mChainIndex;
        to.mFlags = from.mFlags;
        std::copy(from.mColor, from.mColor + 3, to.mColor);
        to.mColorIndex = from.mColorIndex;
        to.mAlignMode = from.mAlignMode;
        to.mInitDirMode = from.mInitDirMode;
        to.mAttractMode = from.mAttractMode;
        std::copy(from.mAlignVector, from.mAlignVector + 3, to.mAlignVector);
        std::copy(from.mInitDirVector, from.mInitDirVector + 3, to.mInitDirVector);
        std::copy(from.mAttractVector, from.mAttractVector + 3, to.mAttractVector);
        to.mAttractStrength = from.mAttractStrength;
        to.mDelayMin = from.mDelayMin, to.mDelayMax = from.mDelayMax;
        to.mLifeMin = from.mLifeMin, to.mLifeMax = from.mLifeMax;
        to.mInheritMask = from.mInheritMask;
        to.mProgram = from.mProgram;
        to.mDiffuseBlend = from.mDiffuseBlend;
        to.mSpecularBlend = from.mSpecularBlend;
        to.mBumpBlend = from.mBumpBlend;
    }

    void Drop()
    {
        // The state loses its pointer into the particle before the release can destroy it. With no
        // particle open, this only resets the fields.
        mState.mProgram = nullptr;
        mState.mSource = kNoPaintSource;
        if (mParticle)
            mParticle->Release();
        mParticle = nullptr;
        mName.clear();
    }

    static void Brush(cParticleBlock& block, LineScript::Parser&, LineScript::Line& line)
    {
        SkinPaintParticleDescription& d = block.Particle();
        // If both flags are given, random wins. Bits are only added, so one copied from a base or
        // set by an earlier line stays.
        if (line.HasFlag("random"))
            d.mFlags |= kParticleBrushRandom;
        else if (line.HasFlag("randomStart"))
            d.mFlags |= kParticleBrushRandomStart;
        int32_t count = 0;
        // No names at all is allowed, so a line may set just a flag. Several brush lines build up
        // one list.
        const char* const* names = line.GetArgumentsRange(&count, 0, 100);
        for (int32_t i = 0; i < count; ++i)
            d.mBrushIds.push_back(Zo::StdC::FNV1HashString8NoCase(names[i]));
    }

    static void Curve(cParticleBlock& block, LineScript::Parser&, LineScript::Line& line)
    {
        SkinPaintParticleDescription& d = block.Particle();
        if (line.HasFlag("random"))
            d.mFlags |= kParticleCurveRandom;
        int32_t count = 0;
        line.GetArgumentsRange(&count, 0, 500);
    }

    static void Chain(cParticleBlock& block, LineScript::Parser&, LineScript::Line& line)
    {
        SkinPaintParticleDescription& d = block.Particle();
        const char* name = line.GetArguments(1)[0];
        // The name is turned into an index while the line is read, and only the index is kept.
        // Without a description parser there is no chain.
        d.mChainIndex = block.mDescriptionParser
                            ? block.mDescriptionParser->FindNamedDescriptionIndex(name, kParticleComponentType)
                            : -1;
        // Brings any negative result to -1, the one value for no chain.
        if (d.mChainIndex < 0)
            d.mChainIndex = -1;
    }

    static void Align(cParticleBlock& block, LineScript::Parser& parser, LineScript::Line& line)
    {
        SkinPaintParticleDescription& d = block.Particle();
        // Reversal is a flag and not a negated vector, since modes such as move or attract store
        // no vector to negate.
        if (line.HasFlag("reverse"))
            d.mFlags |= kParticleAlignReverse;
        d.mAlignMode = ParseDirection(parser, line, line.GetArguments(1)[0], kForAlign, d.mAlignVector);
    }

    static void InitDir(cParticleBlock& block, LineScript::Parser& parser, LineScript::Line& line)
    {
        SkinPaintParticleDescription& d = block.Particle();
        if (line.HasFlag("reverse"))
            d.mFlags |= kParticleInitDirReverse;
        d.mInitDirMode = ParseDirection(parser, line, line.GetArguments(1)[0], kForInitDir, d.mInitDirVector);
    }

    // Also does the work of a restrict line, so changes here affect both keywords.
    static void Attract(cParticleBlock& block, LineScript::Parser& parser, LineScript::Line& line)
    {
        SkinPaintParticleDescription& d = block.Particle();
        if (line.HasFlag("reverse"))
            d.mFlags |= kParticleAttractReverse;
        int32_t count = 0;
        const char* const* args = line.GetArgumentsRange(&count, 1, 2);
        // An attract line without a second argument pulls at full strength.
        float strength = 1.0f;
        // Checked before the mode and strength are stored.
        if (count == 2)
            strength = LineScript::CheckArgumentFloatInRange(parser.ParseFloat(args[1]), 0.0f, 1.0f);
        d.mAttractMode = ParseDirection(parser, line, args[0], kForAttract, d.mAttractVector);
        d.mAttractStrength = strength;
    }

    static void Restrict(cParticleBlock& block, LineScript::Parser& parser, LineScript::Line& line)
    {
        // Same arguments as attract, with one more flag. Both keywords write the same mode, vector
        // and strength, so the later line decides those.
        block.Particle().mFlags |= kParticleRestrict;
        Attract(block, parser, line);
    }

    static void Delay(cParticleBlock& block, LineScript::Parser& parser, LineScript::Line& line)
    {
        SkinPaintParticleDescription& d = block.Particle();
        // Both ends are passed by reference and written by ParseRange, so "delay 4 -vary 0.5"
        // stores 2 and 6.
        ParseRange(parser, line, d.mDelayMin, d.mDelayMax);
    }

    static void Life(cParticleBlock& block, LineScript::Parser& parser, LineScript::Line& line)
    {
        SkinPaintParticleDescription& d = block.Particle();
        ParseRange(parser, line, d.mLifeMin, d.mLifeMax);
    }

    static void DiffuseColor(cParticleBlock& block, LineScript::Parser& parser, LineScript::Line& line)
    {
        SkinPaintParticleDescription& d = block.Particle();
        // The flag goes alongside a colour given on the same line, unlike the word "identity"
        // below, which takes the place of one.
        if (line.HasFlag("identity"))
            d.mFlags |= kParticleColorIdentity;
        const char* text = line.GetArguments(1)[0];
        if (strncasecmp(text, "color", 5) == 0 && std::isdigit(static_cast<unsigned char>(text[5]))) {
            // "color1" to "color3" become indices 0 to 2. Other digits return without touching the
            // colour, and text with no digit after "color" goes on to the checks below.
            const int digit = text[5] - '0';
            if (digit >= 1 && digit <= 3) {
                d.mColorIndex = uint8_t(digit - 1);
                // Hue 0, saturation 0 and value 1 are plain white, so no tint from an earlier
                // colour line is left behind.
                d.mColor[0] = 0, d.mColor[1] = 0, d.mColor[2] = 1;
            }
            return;
        }
        if (strcasecmp(text, "identity") == 0) {
            d.mColorIndex = kParticleColorIdentityIndex;
            d.mColor[0] = 0, d.mColor[1] = 0, d.mColor[2] = 1;
            return;
        }
        float rgb[3];
        parser.ParseColorRGB(rgb, text);
        // Keeps each channel within 0 to 1, the range the conversion to hue, saturation and value
        // works on.
        for (float& c : rgb)
            c = std::min(1.0f, std::max(0.0f, c));
        RgbToHsv(d.mColor, rgb[0], rgb[1], rgb[2]);
        d.mColorIndex = kParticleColorOwn;
    }

    static uint8_t Blend(LineScript::Line& line)
    {
        // The table's values run from 0 to 5, so the narrowing to a byte loses nothing.
        return uint8_t(LineScript::EnumLookup(line.GetArguments(1)[0], kParticleBlendModes));
    }
    static void DiffuseBlend(cParticleBlock& block, LineScript::Parser&, LineScript::Line& line)
    {
        block.Particle().mDiffuseBlend = Blend(line);
    }
    static void SpecularBlend(cParticleBlock& block, LineScript::Parser&, LineScript::Line& line)
    {
        block.Particle().mSpecularBlend = Blend(line);
    }
    static void BumpBlend(cParticleBlock& block, LineScript::Parser&, LineScript::Line& line)
    {
        block.Particle().mBumpBlend = Blend(line);
    }

    // Collects variable names into a bit mask, one bit per variable. Lines add to the mask,
    // including one copied from a base, and a name that matches no variable sets no bit.
    static void Inherit(cParticleBlock& block, LineScript::Parser&, LineScript::Line& line)
    {
        SkinPaintParticleDescription& d = block.Particle();
        int32_t count = 0;
        const char* const* names = line.GetArgumentsRange(&count, 1, 50);
        for (int32_t i = 0; i < count; ++i) {
            if (strcasecmp(names[i], "diffuseColor") == 0) {
                // One word stands for three variables, as the colour is held as hue, saturation
                // and value.
                d.mInheritMask |= 1u << kVarDiffuseHue | 1u << kVarDiffuseSat | 1u << kVarDiffuseVal;
                continue;
            }
            for (int32_t v = 0; v < kPaintVarCount; ++v)
                if (strcasecmp(names[i], kPaintVarNames[v]) == 0)
                    d.mInheritMask |= 1u << v;
        }
    }

    // Can be null, in which case base and chain lookups and the final registration are left out.
    Plexa::IDescriptionParser* mDescriptionParser;
    // Null between definitions; while set, the block owns one reference.
    SkinPaintParticleDescription* mParticle = nullptr;
    std::string mName;
    PaintVarScriptState mState;
};

} // namespace

void RegisterParticleCommands(LineScript::CommandBlock& effectBlock, LineScript::Parser& topLevel)
{
    // Relies on the context having been set to the description parser beforehand, as the cast does
    // not check it.
    auto* parser = static_cast<Plexa::IDescriptionParser*>(effectBlock.GetContext());
    // The same keyword has two meanings: at the top level it opens a definition, and inside an
    // effect it uses a particle defined by name.
    topLevel.AddCommand("ovSkinPaintParticle", new cParticleBlock(parser));
    effectBlock.AddCommand("ovSkinPaintParticle", new Plexa::cUseNamedComponent(kParticleComponentType));
}

} // namespace Skinner
