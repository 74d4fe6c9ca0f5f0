#pragma once
// A script parser with the effects system's description parser over a collection, the game's
// three component types registered, and helpers that define a description from lines and
// read and write stored forms.

#include "graphics/renderers/effects/components/GameEffectComponents.h"

#include "effects/ComponentRegistry.h"
#include "effects/core/EffectCollection.h"
#include "effects/core/EffectDescriptionParser.h"

#include "app/script/linescript/CommandBlock.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace GameEffectsTest
{

class EffectScript : public ::testing::Test
{
protected:
    EffectScript()
        : mLineParser(LineScript::CreateParser()), mCollection(new Plexa::cEffectCollection),
          mParser((mLineParser->AddRef(), *mLineParser), (mCollection->AddRef(), *mCollection))
    {
        mLineParser->RegisterCommands();
        mEffectBlock = new LineScript::CommandBlock;
        mEffectBlock->AddRef();
        mEffectBlock->SetParser(mLineParser, &mParser);
        GameEffects::RegisterGameEffectTypes();
        for (uint32_t type : {49u, 50u, 51u})
            if (Plexa::ComponentTypes()[type].registerCommands)
                Plexa::ComponentTypes()[type].registerCommands(*mEffectBlock, *mLineParser);
    }
    ~EffectScript() override
    {
        mEffectBlock->Release();
        mLineParser->Release();
        mCollection->Release();
    }

    // Runs the lines as a definition of the type's keyword and returns it (null when nothing
    // was registered under the name).
    template <class Data>
    Data* Define(const char* keyword, const std::string& header, std::vector<const char*> lines)
    {
        mLineParser->ParseLine((std::string(keyword) + " " + header).c_str());
        for (const char* line : lines)
            mLineParser->ParseLine(line);
        mLineParser->ParseLine("end");
        const std::string name = header.substr(0, header.find(' '));
        const int32_t index = mParser.FindNamedDescriptionIndex(name.c_str(), Data::kComponentType);
        return index < 0 ? nullptr : dynamic_cast<Data*>(mCollection->GetDescription(index, Data::kComponentType));
    }

    // The error text of one line run alone (empty when it passes).
    std::string LineError(const char* text)
    {
        if (mLineParser->TryParseLine(text))
            return "";
        const char* error = mLineParser->GetLastError();
        return error ? error : "?";
    }

    LineScript::Parser* mLineParser;
    Plexa::cEffectCollection* mCollection;
    Plexa::cEffectDescriptionParser mParser;
    LineScript::CommandBlock* mEffectBlock;
};

inline std::vector<uint8_t> ReadGolden(const char* name)
{
    std::ifstream in(std::string(QM_EFFECT_GOLDEN_DATA) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The description read from the bytes through the type's reader (null on failure).
inline Plexa::cDescription* ReadBytes(uint32_t type, std::vector<uint8_t> bytes, uint32_t version)
{
    Zo::IO::MemoryStream in(bytes.data(), uint32_t(bytes.size()), true, false);
    Plexa::cStreamReader reader(in);
    return Plexa::ComponentTypes()[type].readDescription(reader, version);
}

inline std::vector<uint8_t> WriteBytes(uint32_t type, const Plexa::cDescription& description)
{
    std::vector<uint8_t> bytes(4096);
    Zo::IO::MemoryStream out(bytes.data(), uint32_t(bytes.size()), true, false);
    Plexa::cStreamWriter writer(&out);
    EXPECT_TRUE(Plexa::ComponentTypes()[type].writeDescription(description, writer));
    bytes.resize(size_t(writer.Written()));
    return bytes;
}

} // namespace GameEffectsTest
