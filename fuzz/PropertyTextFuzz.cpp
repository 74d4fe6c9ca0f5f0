// Fuzz target: property text read into a property list. Bad lines may throw the LineScript
// error; anything else (a crash, a hang, a leak) is a fault. Every value read must print.
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyTextReader.h"
#include "app/kernel/ValueText.h"
#include "app/script/linescript/Parser.h"

#include "Core/AxlKernel/script/LineScriptError.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 14)
        return 0;
    static LineScript::Parser* parser = [] {
        LineScript::Parser* made = LineScript::CreateParser();
        made->AddRef();
        return made;
    }();
    auto* list = new cPropertyList();
    list->AddRef();
    cPropertyTextReader reader(size % 2 == 1);
    try
    {
        reader.ReadText(std::string(reinterpret_cast<const char*>(data), size), *parser, *list);
    }
    catch (const Zo::LineScript::cError&)
    {
    }
    try
    {
        // Saving the list back over the same text.
        (void)reader.MergeText(std::string(reinterpret_cast<const char*>(data), size), *parser, *list);
    }
    catch (const Zo::LineScript::cError&)
    {
    }
    std::vector<uint32_t> ids;
    list->GetPropertyIds(ids);
    std::string text;
    for (uint32_t id : ids)
        ValueToText(list->GetPropertyValue(id), text);
    list->Release();
    return 0;
}
