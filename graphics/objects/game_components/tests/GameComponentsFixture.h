#pragma once
// What the game component tests share: a script parser with the effects system's description
// parser over a collection and the game's types registered (their commands added), helpers
// that define a description from lines and read and write stored forms, and recording fakes of
// the renderer's text labels and light registry and of an indexed vertex sink.

#include "graphics/objects/game_components/GameComponentTypes.h"

#include "effects/ComponentRegistry.h"
#include "effects/core/EffectCollection.h"
#include "effects/core/EffectDescriptionParser.h"
#include "effects/tests/support/FakeEffectsDraw.h"

#include "app/script/linescript/CommandBlock.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace GameComponentsTest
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
        GameComponents::RegisterGameEffectComponents();
        for (uint32_t type : {37u, 40u, 41u, 47u, 48u})
            if (Plexa::ComponentTypes()[type].registerCommands)
                Plexa::ComponentTypes()[type].registerCommands(*mEffectBlock, *mLineParser);
        Plexa::ResourceDescriptionTypes()[16].registerCommands(*mEffectBlock, *mLineParser);
        // The effect block as a definition's lines reach it.
        mLineParser->AddCommand("effectLine", new EffectLine(*mEffectBlock));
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

    // The error text of the lines run as one definition (empty when they pass).
    std::string DefinitionError(const char* keyword, const char* header, std::vector<const char*> lines)
    {
        std::string text = std::string(keyword) + " " + header + "\n";
        for (const char* line : lines)
            text += std::string(line) + "\n";
        text += "end\n";
        Zo::IO::MemoryStream in(text.data(), uint32_t(text.size()), true, false);
        if (mLineParser->TryParseStream(&in, "test"))
            return "";
        const char* error = mLineParser->GetLastError();
        return error ? error : "?";
    }

    // Runs one line of an effect definition through the effect block.
    void EffectDefinitionLine(const char* text)
    {
        mLineParser->ParseLine((std::string("effectLine ") + text).c_str());
    }

    LineScript::Parser* mLineParser;
    Plexa::cEffectCollection* mCollection;
    Plexa::cEffectDescriptionParser mParser;
    LineScript::CommandBlock* mEffectBlock;

private:
    // "effectLine keyword ...": the keyword's command of the effect block runs the rest.
    class EffectLine final : public LineScript::Command
    {
    public:
        explicit EffectLine(LineScript::CommandBlock& block) : mBlock(block) {}
        void ParseLine(LineScript::Line& line) override
        {
            const char* keyword = line.PeekArgument();
            line.SkipArgument();
            std::string lowered(keyword ? keyword : "");
            for (char& c : lowered)
                c = char(std::tolower(uint8_t(c)));
            if (LineScript::Command* command = mBlock.FindCommand(lowered.c_str()))
                command->ParseLine(line);
        }

    private:
        LineScript::CommandBlock& mBlock;
    };
};

// The description read from the bytes through the type's reader (null on failure).
inline Plexa::cDescription* ReadBytes(uint32_t type, std::vector<uint8_t> bytes, uint32_t version)
{
    Zo::IO::MemoryStream in(bytes.data(), uint32_t(bytes.size()), true, false);
    Plexa::cStreamReader reader(in);
    return Plexa::ComponentTypes()[type].readDescription(reader, version);
}

inline std::vector<uint8_t> WriteBytes(uint32_t type, const Plexa::cDescription& description)
{
    std::vector<uint8_t> bytes(1 << 16);
    Zo::IO::MemoryStream out(bytes.data(), uint32_t(bytes.size()), true, false);
    Plexa::cStreamWriter writer(&out);
    EXPECT_TRUE(Plexa::ComponentTypes()[type].writeDescription(description, writer));
    bytes.resize(size_t(writer.Written()));
    return bytes;
}

// The big-endian bytes of a 32-bit word.
inline void PushBig32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t(value >> shift));
}

// A draw interface with text labels whose calls are recorded.
class LabelDraw final : public Plexa::Testing::cFakeEffectsDraw, public Plexa::IEffectsTextLabels
{
public:
    struct Label
    {
        std::u16string mText;
        uint64_t mFont = 0;
        float mSize = 0.0f;
        uint32_t mSpace = 0, mAlignment = 0;
        bool mVisible = false, mReleased = false;
        float mPosition[3] = {}, mScale = 0.0f, mColor[4] = {}, mOffset[2] = {};
        int32_t mPlacements = 0;
    };
    bool CreateTextLabel(const char16_t* text, uint64_t font, float size, uint32_t space, uint32_t alignment,
                         int32_t& handle) override
    {
        if (mRefuse)
            return false;
        mLabels.push_back({text, font, size, space, alignment});
        handle = int32_t(mLabels.size() - 1);
        return true;
    }
    void ReleaseTextLabel(int32_t handle) override { mLabels.at(size_t(handle)).mReleased = true; }
    void SetTextLabelVisible(int32_t handle, bool visible) override { mLabels.at(size_t(handle)).mVisible = visible; }
    void SetTextLabelPlacement(int32_t handle, const float position[3], float scale, float r, float g, float b,
                               float a, float x, float y) override
    {
        Label& label = mLabels.at(size_t(handle));
        std::memcpy(label.mPosition, position, sizeof(label.mPosition));
        label.mScale = scale;
        const float color[4] = {r, g, b, a};
        std::memcpy(label.mColor, color, sizeof(color));
        label.mOffset[0] = x, label.mOffset[1] = y;
        ++label.mPlacements;
    }
    bool mRefuse = false;
    std::vector<Label> mLabels;
};

// A light registry that records its light calls.
class LightLog final : public Plexa::ILightSampleRegistry
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    cLightSample* AddSample(const float*) override { return nullptr; }
    void MoveSample(cLightSample*, const float*) override {}
    void RemoveSample(cLightSample*) override {}
    void UpdateSamples(cViewer*) override {}
    int32_t AddLight(const float color[3], float strength, float size, const float position[3]) override
    {
        mCalls.push_back("add " + Text(color) + " " + Number(strength) + " " + Number(size) + " at " + Text(position));
        return 3;
    }
    void MoveLight(int32_t handle, const float position[3]) override
    {
        mCalls.push_back("move " + std::to_string(handle) + " to " + Text(position));
    }
    void RemoveLight(int32_t handle) override { mCalls.push_back("remove " + std::to_string(handle)); }

    static std::string Number(float v)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", double(v));
        return text;
    }
    static std::string Text(const float v[3]) { return Number(v[0]) + "," + Number(v[1]) + "," + Number(v[2]); }

    int32_t mRefs = 1;
    std::vector<std::string> mCalls;
};

// An indexed sink of the volume's layout (position 0, colour 12, texture coordinate 16; 28
// bytes a vertex) that grants what it is asked unless told to refuse.
class IndexedSink final : public Plexa::IParticleVertexSink
{
public:
    static constexpr uint32_t kStride = 28;
    uint32_t ReserveVertices(uint32_t, void**, uint32_t*) override { return 0; }
    bool ReserveIndexed(uint32_t vertexCount, void** vertices, uint32_t* stride, uint32_t indexCount,
                        uint16_t** indices) override
    {
        if (mRefuse)
            return false;
        mVertices.assign(size_t(vertexCount) * kStride, 0);
        mIndices.assign(indexCount, 0);
        *vertices = mVertices.data();
        *stride = kStride;
        *indices = mIndices.data();
        return true;
    }
    void Flush() override { ++mFlushes; }
    // Vertex i's float at byte offset.
    float FloatAt(size_t vertex, size_t offset) const
    {
        float f;
        std::memcpy(&f, mVertices.data() + vertex * kStride + offset, sizeof(f));
        return f;
    }
    uint32_t WordAt(size_t vertex, size_t offset) const
    {
        uint32_t w;
        std::memcpy(&w, mVertices.data() + vertex * kStride + offset, sizeof(w));
        return w;
    }
    bool mRefuse = false;
    int32_t mFlushes = 0;
    std::vector<uint8_t> mVertices;
    std::vector<uint16_t> mIndices;
};

} // namespace GameComponentsTest
