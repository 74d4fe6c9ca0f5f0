// Fuzz target: property text read as the paint-effects list, then the table loaded from it.
// The table is empty or has one entry per element of three equally long string arrays, and
// each entry's ids are the lower-case hashes of its texts.
#include "graphics/renderers/effects/paint/PaintEffects.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/script/LineScriptError.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyTextReader.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "app/script/linescript/Parser.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    KernelTest::FakePropertyManager manager;
    auto* list = new cPropertyList;
    list->SetResourceKey({paintEffects::kListInstance, 0, 0});
    manager.Add(list);
    LineScript::Parser* parser = LineScript::CreateParser();
    parser->AddRef();
    try
    {
        cPropertyTextReader reader(false, &manager);
        reader.ReadText(std::string(reinterpret_cast<const char*>(data), size), *parser, *list);
    }
    catch (const Zo::LineScript::cError&)
    {
    }
    parser->Release();
    paintEffects table;
    for (const paintEffects::Entry& entry : table.Entries())
    {
        if (entry.nameId != Zo::StdC::FNV1HashString8NoCase(entry.name.c_str()) ||
            entry.materialId != Zo::StdC::FNV1HashString8NoCase(entry.material.c_str()) ||
            entry.groupId != Zo::StdC::FNV1HashString8NoCase(entry.group.c_str()))
            __builtin_trap();
        if (table.FindByNameId(entry.nameId) == nullptr)
            __builtin_trap();
    }
    return 0;
}
