// Fuzz target: an arbitrary block read as a "mixevent" description in its binary form at
// versions 1 and 2 (a description read is written back and must give the same words), and as
// the text of a "mixevent" line of an effect description.
#include "audio/game/sound/EffectSound.h"

#include "effects/ComponentRegistry.h"
#include "effects/IDescriptionParser.h"

#include "app/script/linescript/Command.h"
#include "app/script/linescript/CommandBlock.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "app/script/linescript/Line.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/script/LineScriptError.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// Takes inline components and drops them.
class cParser final : public Plexa::IDescriptionParser
{
public:
    // This and the other lookups find nothing, so a line can't refer to a named description or a
    // resource.
    int32_t FindNamedDescriptionIndex(const char*, uint32_t) override { return -1; }
    Plexa::cDescription* FindNamedDescription(const char* const*, int32_t, uint32_t) override { return nullptr; }
    void RegisterNamedDescription(const char*, uint32_t, Plexa::cDescription*) override {}
    uint64_t FindResourceId(uint32_t, const char*) override { return Plexa::kNoResource; }
    void AddNamedComponent(LineScript::Line&, const char*, uint32_t, bool) override {}
    void AddInlineComponent(LineScript::Line&, uint32_t, Plexa::cDescription*, bool) override {}
    float ParseFloat(const char* text) override { return std::strtof(text, nullptr); }
    // Takes the leading digits and ignores the rest: "12ab" gives 12, and text without a leading
    // number gives 0. ParseBool builds on this, so the word "true" counts as false.
    int32_t ParseInt(const char* text) override { return int32_t(std::strtol(text, nullptr, 10)); }
    bool ParseBool(const char* text) override { return ParseInt(text) != 0; }
    // All three components get the one number at the start of the text.
    void ParseVector3(float out[3], const char* text) override { out[0] = out[1] = out[2] = ParseFloat(text); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (uint32_t version : {1u, 2u})
    {
        Zo::IO::MemoryStream in(const_cast<uint8_t*>(data), uint32_t(size), true, false);
        Sound::cMixEventDescription* description = Sound::ReadMixEventDescription(in, version);
        if (description == nullptr)
            continue;
        // Room for the longer form: version 2 compares 2 * 4 + 4 = 12 bytes, version 1 only 8. The
        // comparison also reads that many bytes of data, so it relies on the reader refusing
        // shorter input.
        uint8_t written[12] = {};
        Zo::IO::MemoryStream out(written, 12, true, false);
        if (!Sound::WriteMixEventDescription(*description, out) || std::memcmp(written, data, version * 4 + 4) != 0)
            std::abort();
        description->Release();
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    // The line is handed on as a C string, so the text is cut at its first zero byte; without one,
    // find returns npos and substr keeps everything.
    text = "mixevent " + text.substr(0, text.find('\0'));
    static cParser parser;
    static LineScript::Parser* lineParser = [] {
        LineScript::Parser* created = LineScript::CreateParser();
        created->AddRef();
        return created;
    }();
    // Built once and kept for all inputs. The component types have to be registered before the
    // table is indexed, and the block needs both parsers, so they are created first.
    static LineScript::CommandBlock* block = [] {
        Sound::RegisterEffectComponentTypes();
        auto* created = new LineScript::CommandBlock;
        created->AddRef();
        created->SetParser(lineParser, &parser);
        Plexa::ComponentTypes()[45].registerCommands(*created, *lineParser);
        return created;
    }();
    try
    {
        LineScript::Line line(text.c_str());
        line.SkipArgument();
        // The lookup result is used directly, so the set-up above must have registered this name.
        // A script error thrown while parsing is an accepted refusal; any other exception escapes
        // and ends the run.
        block->FindCommand("mixevent")->ParseLine(line);
    }
    catch (const Zo::LineScript::cError&)
    {
    }
    return 0;
}
