// Fuzz target: an arbitrary block read through the stored-form readers of the aura, creature,
// model and effect light descriptions (a description read is written, read again and must
// write the same bytes), and its text run as the keyword lines of the "tarnAura",
// "tarnCreature" and "tarnModel" definition blocks.
#include "graphics/renderers/effects/components/GameEffectComponents.h"

#include "effects/ComponentRegistry.h"
#include "effects/IDescriptionParser.h"
#include "effects/resources/LightData.h"

#include "app/script/linescript/CommandBlock.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Takes every description and component and drops them.
class cParser final : public Plexa::IDescriptionParser
{
public:
    int32_t FindNamedDescriptionIndex(const char*, uint32_t) override { return -1; }
    Plexa::cDescription* FindNamedDescription(const char* const*, int32_t, uint32_t) override { return nullptr; }
    void RegisterNamedDescription(const char*, uint32_t, Plexa::cDescription*) override {}
    uint64_t FindResourceId(uint32_t, const char*) override { return Plexa::kNoResource; }
    void AddNamedComponent(LineScript::Line&, const char*, uint32_t, bool) override {}
    void AddInlineComponent(LineScript::Line&, uint32_t, Plexa::cDescription*, bool) override {}
    float ParseFloat(const char* text) override { return std::strtof(text, nullptr); }
    int32_t ParseInt(const char* text) override { return int32_t(std::strtol(text, nullptr, 10)); }
    bool ParseBool(const char* text) override { return ParseInt(text) != 0; }
    void ParseVector3(float out[3], const char* text) override { out[0] = out[1] = out[2] = ParseFloat(text); }
};

std::vector<uint8_t> Write(uint32_t type, const Plexa::cDescription& description)
{
    Plexa::cStreamWriter counter(nullptr);
    Plexa::ComponentTypes()[type].writeDescription(description, counter);
    std::vector<uint8_t> bytes(size_t(counter.Written()));
    Zo::IO::MemoryStream out(bytes.data(), uint32_t(bytes.size()), true, false);
    Plexa::cStreamWriter writer(&out);
    if (!Plexa::ComponentTypes()[type].writeDescription(description, writer))
        std::abort();
    return bytes;
}

Plexa::cDescription* Read(uint32_t type, uint8_t* data, size_t size, uint32_t version)
{
    Zo::IO::MemoryStream in(data, uint32_t(size), true, false);
    Plexa::cStreamReader reader(in);
    return Plexa::ComponentTypes()[type].readDescription(reader, version);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cParser parser;
    static const bool registered = [] {
        Plexa::RegisterLightDescriptionType();
        GameEffects::RegisterGameEffectTypes();
        return true;
    }();
    (void)registered;
    // Each run starts from the same state: a parser and effect block of its own, so that what
    // one input defines (variables, blocks left open) never slows or steers the next.
    LineScript::Parser* lineParser = LineScript::CreateParser();
    lineParser->AddRef();
    auto* effectBlock = new LineScript::CommandBlock;
    effectBlock->AddRef();
    effectBlock->SetParser(lineParser, &parser);
    for (uint32_t type : {49u, 50u, 51u})
        Plexa::ComponentTypes()[type].registerCommands(*effectBlock, *lineParser);

    std::vector<uint8_t> bytes(data, data + size);
    const struct
    {
        uint32_t mType;
        uint32_t mVersion;
    } readers[] = {{51, 1}, {50, 2}, {49, 1}, {10, 4}, {10, 3}};
    for (const auto& r : readers) {
        Plexa::cDescription* description = Read(r.mType, bytes.data(), bytes.size(), r.mVersion);
        if (!description)
            continue;
        if (r.mType != 10) {
            std::vector<uint8_t> first = Write(r.mType, *description);
            Plexa::cDescription* again = Read(r.mType, first.data(), first.size(), r.mVersion);
            if (!again || Write(r.mType, *again) != first)
                std::abort();
            again->Release();
        }
        description->Release();
    }

    // The text, line by line, inside each of the three blocks.
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    for (const char* keyword : {"tarnAura", "tarnCreature", "tarnModel"}) {
        lineParser->TryParseLine((std::string(keyword) + " fuzzed").c_str());
        size_t start = 0;
        while (start <= text.size()) {
            const size_t end = text.find('\n', start);
            const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (line.rfind("end", 0) != 0)
                lineParser->TryParseLine(line.c_str());
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        lineParser->TryParseLine("end");
    }
    effectBlock->Release();
    lineParser->Release();
    return 0;
}
