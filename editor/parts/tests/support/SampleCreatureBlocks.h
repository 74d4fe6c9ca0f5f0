#pragma once
// The editor's sample creature as the default data folder describes its parts: the text files
// read as the program reads them, the block lists and boxes of its five blocks, and the animal
// creature's configuration. data is the default data folder, ending in '/'.

#include "editor/parts/tests/support/FakeBlockData.h"

#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyTextReader.h"
#include "app/script/linescript/Parser.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>

// The whole file (empty when it cannot be read).
inline std::string ReadSampleDataText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A property list's text file read into list.
inline void ReadSampleDataList(const std::string& path, cPropertyList& list)
{
    LineScript::Parser* parser = LineScript::CreateParser();
    parser->AddRef();
    cPropertyTextReader reader;
    reader.ReadText(ReadSampleDataText(path), *parser, list);
    parser->Release();
}

// The lists of Editor/Blocks under the blocks' keys, and the boxes of
// Editor/BlockData/SampleBlockData.txt with every handle at 0.
inline void LoadSampleCreatureBlocks(const std::string& data, FakeBlockData& blocks)
{
    const std::tuple<const char*, uint32_t, uint32_t> lists[] = {{"SampleBody", 0x7B1C0001u, 0x40606000u},
                                                                 {"SampleHead", 0x7B1C0002u, 0x40616000u},
                                                                 {"SampleTail", 0x7B1C0003u, 0x40626000u},
                                                                 {"SampleLeg", 0x7B1C0004u, 0x40636000u},
                                                                 {"SampleFoot", 0x7B1C0005u, 0x40646000u}};
    for (const auto& [name, instance, group] : lists)
        ReadSampleDataList(data + "Editor/Blocks/" + name + ".txt", blocks.Block(instance, group));
    blocks.SetBounds(0x7B1C0002u, 0x40616000u, {-0.2f, -0.15f, -0.2f, 0.2f, 0.3f, 0.2f});
    blocks.SetBounds(0x7B1C0003u, 0x40626000u, {-0.08f, -0.6f, -0.08f, 0.08f, 0.0f, 0.08f});
    blocks.SetBounds(0x7B1C0005u, 0x40646000u, {-0.07f, -0.07f, -0.04f, 0.07f, 0.13f, 0.04f});
}

inline constexpr uint32_t kAnimalCreatureConfigurationInstance = 0x465C50BAu;
inline constexpr uint32_t kAnimalCreatureConfigurationGroup = 0x40600100u;

// The animal creature's configuration under its key, with one reference for the caller.
inline cPropertyList* LoadAnimalCreatureConfiguration(const std::string& data)
{
    auto* configuration = new cPropertyList;
    configuration->AddRef();
    configuration->SetResourceKey({kAnimalCreatureConfigurationInstance, 0, kAnimalCreatureConfigurationGroup});
    ReadSampleDataList(data + "Properties/Editor/AnimalCreature.txt", *configuration);
    return configuration;
}
