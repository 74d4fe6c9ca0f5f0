// The flood's script side: the "OVSkinPaintFlood" definition block with its colour, blend and
// paint-variable lines, and the line that uses a named flood inside an effect.

#include "Core/AxlKernel/script/LineScriptError.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "app/script/linescript/CommandBlock.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"
#include "effects/IDescriptionParser.h"
#include "effects/UseNamedComponent.h"
#include "graphics/mesh/InputState.h"
#include "skinner/paint/SkinPaintFlood.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <strings.h>

namespace Skinner {

namespace {

// Words a blend line accepts and the values they store. "default" shares 1 with "alpha", while
// "inherit" is 0; the null name closes the table, which is handed over without a length.
const LineScript::EnumEntry kBlendModes[] = {
    {"alpha", 1}, {"add", 2}, {"subtract", 3}, {"multiply", 4}, {"screen", 5}, {"inherit", 0}, {"default", 1},
    {nullptr, 0},
};

class cFloodBlock;
using FloodKeyword = void (*)(cFloodBlock& block, LineScript::Parser& parser, LineScript::Line& line);

// Turns a plain function into a script command, so each keyword needs only a static function of
// the block and no class of its own. The block is held by reference and has to outlive its
// keywords.
class cFloodKeyword final : public LineScript::Command
{
public:
    cFloodKeyword(cFloodBlock& block, FloodKeyword function) : mBlock(block), mFunction(function) {}
    void ParseLine(LineScript::Line& line) override
    {
        // The functions take the parser by reference, so a line that comes before a parser is set
        // is ignored.
        if (mpParser)
            mFunction(mBlock, *mpParser, line);
    }

private:
    cFloodBlock& mBlock;
    FloodKeyword mFunction;
};

// One block object serves all flood definitions in turn: ParseLine opens a description, the
// keyword lines fill it in, and EndBlock registers it and clears the block for the next.
class cFloodBlock final : public LineScript::CommandBlock
{
public:
    explicit cFloodBlock(Plexa::IDescriptionParser* parser) : mDescriptionParser(parser) {}
    ~cFloodBlock() override { Drop(); }

    void SetParser(LineScript::Parser* parser, void* context) override
    {
        LineScript::CommandBlock::SetParser(parser, context);
        AddCommand("hairFaceCamera", new cFloodKeyword(*this, &HairFaceCamera));
        AddCommand("diffuseColor", new cFloodKeyword(*this, &DiffuseColor));
        AddCommand("diffuseBlend", new cFloodKeyword(*this, &DiffuseBlend));
        AddCommand("specularBlend", new cFloodKeyword(*this, &SpecularBlend));
        AddCommand("bumpBlend", new cFloodKeyword(*this, &BumpBlend));
        // The paint-variable commands are added once with mState; ParseLine and Drop then point
        // that state at the flood being defined, or at nothing.
        AddPaintVarCommands(*this, mState);
    }

    void ParseLine(LineScript::Line& line) override
    {
        int32_t count = 0;
        const char* const* args = line.GetArgumentsRange(&count, 1, 3);
        // Lets go of a flood still held from an earlier definition, whose reference would be lost
        // when mFlood is overwritten.
        Drop();
        mFlood = new SkinPaintFloodDescription();
        mFlood->AddRef();
        mName = args[0];
        // Only the three-argument form names a base to copy from. If the lookup gives nothing or
        // another kind of description, the cast is null and the flood keeps its defaults.
        if (count == 3 && mDescriptionParser)
            if (auto* base = dynamic_cast<SkinPaintFloodDescription*>(
                    mDescriptionParser->FindNamedDescription(args, count, kFloodComponentType))) {
                // The copy goes field by field, so a field added to the description has to be
                // added here too, or floods built on a base will not take it over.
                mFlood->mProgram = base->mProgram;
                mFlood->mHairFaceCamera = base->mHairFaceCamera;
                std::copy(base->mColor, base->mColor + 3, mFlood->mColor);
                mFlood->mColorIndex = base->mColorIndex;
                mFlood->mDiffuseBlend = base->mDiffuseBlend;
                mFlood->mSpecularBlend = base->mSpecularBlend;
                mFlood->mBumpBlend = base->mBumpBlend;
            }
        mState.mProgram = &mFlood->mProgram;
        mState.mSource = kNoPaintSource;
        if (mpParser)
            mpParser->PushBlock(this);
    }

    void EndBlock(bool abandoned) override
    {
        // Registration comes before Drop, which clears the name and releases the block's
        // reference. An abandoned definition is dropped without being registered.
        if (!abandoned && mFlood && mDescriptionParser)
            mDescriptionParser->RegisterNamedDescription(mName.c_str(), kFloodComponentType, mFlood);
        Drop();
    }

    // The keyword functions reach the description through here, so a line with no open flood ends
    // in a script error instead of a null dereference.
    SkinPaintFloodDescription& Flood()
    {
        if (!mFlood)
            throw Zo::LineScript::cError("Flood line outside a flood");
        return *mFlood;
    }

private:
    void Drop()
    {
        // Cleared ahead of the release because it points into the flood, which may be destroyed by
        // it.
        mState.mProgram = nullptr;
        mState.mSource = kNoPaintSource;
        if (mFlood)
            mFlood->Release();
        mFlood = nullptr;
        mName.clear();
    }

    static void HairFaceCamera(cFloodBlock& block, LineScript::Parser& parser, LineScript::Line& line)
    {
        block.Flood().mHairFaceCamera = parser.ParseBool(line.GetArguments(1)[0]) ? 1 : 0;
    }

    static void DiffuseColor(cFloodBlock& block, LineScript::Parser& parser, LineScript::Line& line)
    {
        const char* text = line.GetArguments(1)[0];
        SkinPaintFloodDescription& flood = block.Flood();
        // The prefix match guarantees that text[5] can be read, if only as the terminator.
        // "color2" stores index 1; "color7" returns with the colour unchanged.
        if (strncasecmp(text, "color", 5) == 0 && std::isdigit(static_cast<unsigned char>(text[5]))) {
            const int digit = text[5] - '0';
            if (digit >= 1 && digit <= 3) {
                flood.mColorIndex = digit - 1;
                flood.mColor[0] = 0, flood.mColor[1] = 0, flood.mColor[2] = 1;
            }
            return;
        }
        if (strcasecmp(text, "identity") == 0) {
            flood.mColorIndex = kColorIndexIdentity;
            flood.mColor[0] = 0, flood.mColor[1] = 0, flood.mColor[2] = 1;
            return;
        }
        float rgb[3];
        parser.ParseColorRGB(rgb, text);
        // Channels are limited to 0 to 1 before the conversion to hue, saturation and value: 1.5
        // becomes 1 and -0.2 becomes 0.
        for (float& c : rgb)
            c = std::min(1.0f, std::max(0.0f, c));
        RgbToHsv(flood.mColor, rgb[0], rgb[1], rgb[2]);
        flood.mColorIndex = kColorIndexOwn;
    }

    static uint8_t Blend(LineScript::Line& line)
    {
        return uint8_t(LineScript::EnumLookup(line.GetArguments(1)[0], kBlendModes));
    }
    static void DiffuseBlend(cFloodBlock& block, LineScript::Parser&, LineScript::Line& line)
    {
        block.Flood().mDiffuseBlend = Blend(line);
    }
    static void SpecularBlend(cFloodBlock& block, LineScript::Parser&, LineScript::Line& line)
    {
        block.Flood().mSpecularBlend = Blend(line);
    }
    static void BumpBlend(cFloodBlock& block, LineScript::Parser&, LineScript::Line& line)
    {
        block.Flood().mBumpBlend = Blend(line);
    }

    // May be null; definitions are then still read, but no base is looked up and nothing is
    // registered.
    Plexa::IDescriptionParser* mDescriptionParser;
    SkinPaintFloodDescription* mFlood = nullptr;
    std::string mName;
    PaintVarScriptState mState;
};

} // namespace

void RegisterFloodCommands(LineScript::CommandBlock& effectBlock, LineScript::Parser& topLevel)
{
    // The cast is unchecked, so the effect block's context must already be the description parser
    // when this runs.
    auto* parser = static_cast<Plexa::IDescriptionParser*>(effectBlock.GetContext());
    topLevel.AddCommand("OVSkinPaintFlood", new cFloodBlock(parser));
    effectBlock.AddCommand("OVSkinPaintFlood", new Plexa::cUseNamedComponent(kFloodComponentType));
}

} // namespace Skinner
