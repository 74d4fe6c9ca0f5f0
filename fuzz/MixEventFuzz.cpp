// Fuzz target: an arbitrary block read as a "mixevent" description in its binary form at
// versions 1 and 2 (a description read is written back and must give the same words), and as
// the text of a "mixevent" line of an effect description.
#include "audio/game/sound/EffectSound.h"

#include "app/script/linescript/Command.h"
#include "app/script/linescript/Line.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/script/LineScriptError.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace
{

class cParser final : public Plexa::IEffectDescriptionParser
{
public:
    ~cParser() override
    {
        for (auto& [block, command] : mCommands)
            command->Release();
    }
    void AddCommand(const char*, LineScript::Command* command, bool block) override
    {
        command->AddRef();
        mCommands[block] = command;
    }
    void AddInlineComponent(LineScript::Line&, uint32_t, Plexa::IEffectComponentDescription*, uint32_t) override {}
    float EvaluateNumber(const char* text) override { return std::strtof(text, nullptr); }
    std::map<bool, LineScript::Command*> mCommands;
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
        uint8_t written[12] = {};
        Zo::IO::MemoryStream out(written, 12, true, false);
        if (!Sound::WriteMixEventDescription(*description, out) || std::memcmp(written, data, version * 4 + 4) != 0)
            std::abort();
        description->Release();
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    text = "mixevent " + text.substr(0, text.find('\0'));
    cParser parser;
    Sound::MixEventFamily().mRegisterParser(parser);
    try
    {
        LineScript::Line line(text.c_str());
        line.SkipArgument();
        parser.mCommands[false]->ParseLine(line);
    }
    catch (const Zo::LineScript::cError&)
    {
    }
    return 0;
}
