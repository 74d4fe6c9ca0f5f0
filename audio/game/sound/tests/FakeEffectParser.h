// A description parser that records the keywords registered with it and the inline components
// added through it; numbers are read with strtof.
#pragma once

#include "effects/EffectComponents.h"

#include "app/script/linescript/Command.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace SoundTesting
{

class cFakeEffectParser final : public Plexa::IEffectDescriptionParser
{
public:
    struct Inline
    {
        uint32_t mType;
        Plexa::IEffectComponentDescription* mDescription; // with a reference
        uint32_t mFlags;
    };

    ~cFakeEffectParser() override
    {
        for (auto& [name, command] : mInlineCommands)
            command->Release();
        for (auto& [name, command] : mBlockCommands)
            command->Release();
        for (Inline& entry : mInlines)
            entry.mDescription->Release();
    }
    void AddCommand(const char* keyword, LineScript::Command* command, bool block) override
    {
        command->AddRef();
        (block ? mBlockCommands : mInlineCommands)[keyword] = command;
    }
    void AddInlineComponent(LineScript::Line&, uint32_t type, Plexa::IEffectComponentDescription* description,
                            uint32_t flags) override
    {
        description->AddRef();
        mInlines.push_back({type, description, flags});
    }
    float EvaluateNumber(const char* text) override { return std::strtof(text, nullptr); }

    std::map<std::string, LineScript::Command*> mInlineCommands, mBlockCommands;
    std::vector<Inline> mInlines;
};

} // namespace SoundTesting
