/*
 * Builds the description of a clear from a script line or from stored bytes, and applies it to the
 * painter in a single update. The bits in mFlags decide what is applied, so the script command
 * sets a bit for each option it finds and Update tests the bits again. ClearComponentType hands
 * the reader, writer, script commands and instance factory to the component registry. Descriptions
 * are reference counted, and the effect keeps one reference for as long as it lives.
 */
#include "skinner/paint/SkinPaintClear.h"

#include "skinner/paint/PaintSystem.h"
#include "skinner/paint/PaintTarget.h"
#include "skinner/paint/SkinPainter.h"

#include "Core/AxlKernel/script/LineScriptError.h"
#include "app/script/linescript/CommandBlock.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"
#include "effects/EffectStream.h"
#include "effects/IDescriptionParser.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

namespace Skinner {

// On success the caller receives the one reference taken here. Another version returns null before
// anything is read and without failing the stream.
Plexa::cDescription* ReadClearDescription(Plexa::cStreamReader& in, uint32_t version)
{
    if (version != kClearVersion)
        return nullptr;
    auto* d = new SkinPaintClearDescription();
    d->AddRef();
    d->mFlags = in.U32();
    d->mColorIndex = in.I32();
    in.Raw(d->mRgb, 3);
    // The three are stored as one group with the exponent in the middle, the same order as the
    // script's specBump vector.
    float group[3];
    in.Raw(group, 3);
    d->mSpec = group[0], d->mExponent = group[1], d->mBump = group[2];
    d->mGloss = in.Float();
    d->mPhong = in.Float();
    d->mPartBumpScale = in.Float();
    d->mPartSpecScale = in.Float();
    // Update uses the index on a table of three colours, so anything other than -1 to 2 has to be
    // refused here.
    if (!in.Ok() || d->mColorIndex < -1 || d->mColorIndex > 2) {
        in.Fail();
        d->Release();
        return nullptr;
    }
    return d;
}

// Mirrors the reader field by field. A description of another type returns false with nothing
// written.
bool WriteClearDescription(const Plexa::cDescription& description, Plexa::cStreamWriter& out)
{
    const auto* d = dynamic_cast<const SkinPaintClearDescription*>(&description);
    if (!d)
        return false;
    out.U32(d->mFlags);
    // The index -1 goes out as 0xFFFFFFFF and comes back as -1 through the signed read.
    out.U32(uint32_t(d->mColorIndex));
    out.Raw(d->mRgb, 3);
    const float group[3] = {d->mSpec, d->mExponent, d->mBump};
    out.Raw(group, 3);
    out.Float(d->mGloss);
    out.Float(d->mPhong);
    out.Float(d->mPartBumpScale);
    out.Float(d->mPartSpecScale);
    return out.Ok();
}

namespace {

// The order of the arguments matters for a NaN: the inner max then returns lo, so the result stays
// in range.
float Clamp(float x, float lo, float hi)
{
    return std::min(hi, std::max(lo, x));
}

// "ovSkinPaintClear" / "ovSkinPaintSettings" inside an effect definition.
class cClearCommand final : public LineScript::Command
{
public:
    void SetParser(LineScript::Parser* parser, void* context) override
    {
        LineScript::Command::SetParser(parser, context);
        // The cast is unchecked, so the context given to the block must be exactly an
        // IDescriptionParser pointer.
        mParser = static_cast<Plexa::IDescriptionParser*>(context);
    }

    // Holds its own reference while the line is parsed, and drops it whether parsing succeeds or
    // throws. Without a description parser the line is still checked, then discarded.
    void ParseLine(LineScript::Line& line) override
    {
        if (!mpParser)
            return;
        LineScript::Parser& parser = *mpParser;
        line.GetArguments(0);
        auto* d = new SkinPaintClearDescription();
        d->AddRef();
        try {
            Fill(parser, line, *d);
            if (mParser)
                mParser->AddInlineComponent(line, kClearComponentType, d, false);
        } catch (...) {
            d->Release();
            throw;
        }
        d->Release();
    }

private:
    // Options that are absent keep the description's defaults and leave their flag clear. Some
    // combinations are rejected at the end, after the whole line has been read.
    static void Fill(LineScript::Parser& parser, LineScript::Line& line, SkinPaintClearDescription& d)
    {
        const char* const* colour = line.GetOption("rgb", 1);
        if (!colour)
            colour = line.GetOption("diffuse", 1);
        if (colour) {
            d.mFlags |= kClearDiffuse;
            const char* text = colour[0];
            // "color1" to "color3" name a colour of the request and become index 0 to 2, so
            // "color2" gives 1; "color0" or "color4" throws. Other text is parsed as a colour. The
            // cast is needed because isdigit is undefined for negative char values.
            if (strncasecmp(text, "color", 5) == 0 && std::isdigit(static_cast<unsigned char>(text[5]))) {
                const int digit = text[5] - '0';
                if (digit < 1 || digit > 3)
                    throw Zo::LineScript::cError("unknown paint color '%s'", text);
                d.mColorIndex = digit - 1;
            } else {
                parser.ParseColorRGB(d.mRgb, text);
                d.mColorIndex = -1;
            }
        }
        // Read before the single options so that those can override its parts. The second
        // component is an exponent divided by 255: 0.1 gives 25.5, stored as 0.425, and anything
        // above about 0.235 reaches the cap of 60.
        if (const char* const* v = line.GetOption("specBump", 1)) {
            float x[3];
            parser.ParseVector3(x, v[0]);
            d.mFlags |= kClearSpec | kClearBump | kClearExponent;
            d.mSpec = x[0];
            d.mBump = x[2];
            d.mExponent = Clamp(x[1] * 255.0f, 1.0f, 60.0f) / 60.0f;
        }
        const char* const* spec = line.GetOption("spec", 1);
        if (spec) {
            d.mFlags |= kClearSpec;
            d.mSpec = Clamp(parser.ParseFloat(spec[0]), 0.0f, 1.0f);
        }
        const char* const* bump = line.GetOption("bump", 1);
        if (bump) {
            d.mFlags |= kClearBump;
            d.mBump = Clamp(parser.ParseFloat(bump[0]), 0.0f, 1.0f);
        }
        const char* const* exponent = line.GetOption("specExp", 1);
        if (!exponent)
            exponent = line.GetOption("exponent", 1);
        if (exponent) {
            d.mFlags |= kClearExponent;
            // Stored as a fraction of 60, so 30 becomes 0.5; Update multiplies it back.
            d.mExponent = Clamp(parser.ParseFloat(exponent[0]), 1.0f, 60.0f) / 60.0f;
        }
        if (const char* const* v = line.GetOption("gloss", 1))
            d.mFlags |= kClearGloss, d.mGloss = parser.ParseFloat(v[0]);
        if (const char* const* v = line.GetOption("phong", 1))
            d.mFlags |= kClearPhong, d.mPhong = parser.ParseFloat(v[0]);
        if (const char* const* v = line.GetOption("partBumpScale", 1))
            d.mFlags |= kClearPartBumpScale, d.mPartBumpScale = parser.ParseFloat(v[0]);
        if (const char* const* v = line.GetOption("partSpecScale", 1))
            d.mFlags |= kClearPartSpecScale, d.mPartSpecScale = parser.ParseFloat(v[0]);
        if (d.mFlags == 0)
            throw Zo::LineScript::cError("must specify at least one option");
        // Both channels live in one target that Update clears as a whole, so giving one alone
        // would also overwrite the other with its default. A lone specBump passes, as it supplies
        // both.
        if ((spec != nullptr) != (bump != nullptr))
            throw Zo::LineScript::cError("must clear bump and spec channels simultaneously");
    }

    Plexa::IDescriptionParser* mParser = nullptr;
};

// Returns null for a description of another type; otherwise the caller gets the effect with one
// reference already taken.
Plexa::IComponent* CreateClearInstance(Plexa::cDescription* description)
{
    auto* clear = dynamic_cast<SkinPaintClearDescription*>(description);
    if (!clear)
        return nullptr;
    auto* effect = new SkinPaintClearEffect(clear);
    effect->AddRef();
    return effect;
}

} // namespace

void RegisterClearCommands(LineScript::CommandBlock& effectBlock, LineScript::Parser&)
{
    // Both keywords run the same code and differ in name alone.
    effectBlock.AddCommand("ovSkinPaintClear", new cClearCommand);
    effectBlock.AddCommand("ovSkinPaintSettings", new cClearCommand);
}

Plexa::ComponentTypeRegistration ClearComponentType()
{
    Plexa::ComponentTypeRegistration entry;
    entry.registerCommands = &RegisterClearCommands;
    entry.createInstance = &CreateClearInstance;
    entry.readDescription = &ReadClearDescription;
    entry.writeDescription = &WriteClearDescription;
    // The range has to match the single version that ReadClearDescription accepts.
    entry.minVersion = entry.maxVersion = kClearVersion;
    entry.keyword = "ovSkinPaintClear";
    return entry;
}

SkinPaintClearEffect::SkinPaintClearEffect(SkinPaintClearDescription* description) : mDescription(description)
{
    if (mDescription)
        mDescription->AddRef();
}

SkinPaintClearEffect::~SkinPaintClearEffect()
{
    if (mDescription)
        mDescription->Release();
}

// Ignores time and strength, since the clear is applied whole and at once.
void SkinPaintClearEffect::Update(float, float, Plexa::FrameStatistics*)
{
    PaintSystem* system = GetPaintSystem();
    cSkinPainter* painter = system ? system->GetPainter() : nullptr;
    if (painter && mDescription) {
        const SkinPaintClearDescription& d = *mDescription;
        if (d.mFlags & kClearDiffuse) {
            float colour[3] = {d.mRgb[0], d.mRgb[1], d.mRgb[2]};
            if (d.mColorIndex >= 0) {
                float colours[3][3];
                // If the request has no colours to give, the description's own rgb is used, which
                // is white for a scripted "color1" to "color3".
                if (system->GetRequestColours(colours))
                    std::copy(colours[d.mColorIndex], colours[d.mColorIndex] + 3, colour);
            }
            if (cPaintTarget* target = painter->GetTarget(kTargetDiffuse)) {
                // End is called only after a successful Begin; a target that cannot begin is
                // skipped and the rest still goes ahead.
                if (target->Begin()) {
                    target->SetChannelMask(true, true, true, true);
                    target->Clear(colour[0], colour[1], colour[2], 1.0f);
                    target->End();
                }
            }
        }
        // Either flag clears the whole target, with specular in the first channel and bump in the
        // third, and resets the masks target along with it.
        if (d.mFlags & (kClearSpec | kClearBump)) {
            if (cPaintTarget* target = painter->GetTarget(kTargetSpecBump)) {
                if (target->Begin()) {
                    target->SetChannelMask(true, true, true, true);
                    target->Clear(d.mSpec, 0.0f, d.mBump, 0.0f);
                    target->End();
                }
            }
            if (cPaintTarget* target = painter->GetTarget(kTargetMasks)) {
                if (target->Begin()) {
                    target->SetChannelMask(true, true, true, true);
                    target->Clear(32.0f / 255.0f, 0.0f, 0.0f, 0.0f);
                    target->End();
                }
            }
        }
        // These are plain assignments to the painter's settings, so they stay in force after the
        // effect has stopped.
        PainterSettings& settings = painter->GetSettings();
        if (d.mFlags & kClearGloss)
            settings.mGloss = d.mGloss;
        if (d.mFlags & kClearPhong)
            settings.mPhong = d.mPhong;
        // Undoes the division by 60 made in Fill: 0.425 gives 25.5.
        if (d.mFlags & kClearExponent)
            settings.mSpecularExponent = d.mExponent * 60.0f;
        if (d.mFlags & kClearPartBumpScale)
            settings.mPartBumpScale = d.mPartBumpScale;
        if (d.mFlags & kClearPartSpecScale)
            settings.mPartSpecScale = d.mPartSpecScale;
    }
    // Reached even when there is no painter, so the effect ends after one update and does not wait
    // for a painter to appear.
    Stop(1);
}

} // namespace Skinner
