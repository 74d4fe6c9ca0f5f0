/*
 * Converts between command lines and command calls, using the command manager to look up names and
 * ids. Execute parses a line into an id and a parameter set, dispatches them and drops its
 * reference to the set. The Build functions go the other way and append each value as quoted text.
 * ParseText keeps its words in mWords, which each call overwrites, so one generator should not
 * parse on two threads at once.
 */
#include "app/kernel/StringCommandGenerator.h"

#include "app/kernel/CommandManager.h"
#include "app/kernel/CommandParameterSet.h"
#include "app/kernel/ResourceObject.h"

#include "Core/AxlKernel/text/TextUtil.h"

namespace {

void AppendQuoted(std::u16string& text, const std::u16string& part)
{
    if (!part.empty() && part[0] == u'\x0001' && part.find(u'\t') == std::u16string::npos) {
        text += part;
        return;
    }
    text += u'"';
    text += part;
    text += u'"';
}

void AppendParameters(std::u16string& text, const cCommandParameterSet* set, bool leadingBlank)
{
    if (!set)
        return;
    // Starting with first false puts a blank before the first parameter too, which separates it
    // from the command name already in the text.
    bool first = !leadingBlank;
    for (uint32_t id = set->GetFirstId(); id != kCommandNoParameter; id = set->GetNextId(id)) {
        if (!first)
            text += u' ';
        first = false;
        AppendQuoted(text, CommandValueText(*set->Find(id)));
    }
}

} // namespace

void* cStringCommandGenerator::Cast(uint32_t typeId)
{
    return typeId == kTypeId || typeId == cResourceObject::kTypeIdBase ? this : nullptr;
}

uint32_t cStringCommandGenerator::SplitWords(const char16_t* text, int32_t length, std::vector<std::u16string>& words)
{
    words.clear();
    if (!text)
        return 0;
    const uint32_t count = Zo::TextUtil::Split16(text, length, u' ', words);
    // Makes size() equal the returned count, since ParseText loops up to mWords.size().
    words.resize(count);
    return count;
}

bool cStringCommandGenerator::ParseText(const char16_t* text, uint32_t& id, cCommandParameterSet*& set)
{
    cCommandManager* manager = GetCommandManager();
    if (!manager || SplitWords(text, -1, mWords) == 0)
        return false;
    const uint32_t found = manager->FindCommandByName(mWords[0].c_str());
    // Id 0 means that no command has this name; id and set are still unwritten at this point, as
    // on the other failure path.
    if (found == 0)
        return false;
    id = found;
    set = new cCommandParameterSet();
    // This reference passes to the caller, who has to release the set.
    set->AddRef();
    for (size_t i = 1; i < mWords.size(); ++i) {
        ZoVariant word;
        word.SetString16(&mWords[i]);
        // The name is word 0, so parameters are shifted down by one: "open a b" gives parameter 0
        // "a" and parameter 1 "b".
        set->Set(uint32_t(i - 1), word);
    }
    return true;
}

int32_t cStringCommandGenerator::Execute(const char16_t* text, cCommandParameterSet* output)
{
    cCommandManager* manager = GetCommandManager();
    if (!manager)
        return 2;
    uint32_t id = 0;
    cCommandParameterSet* input = nullptr;
    if (!ParseText(text, id, input))
        return 2;
    const int32_t result = manager->Dispatch(id, input, output);
    // Input is released only after Dispatch has returned, so the set stays alive throughout the
    // command.
    input->Release();
    return result;
}

bool cStringCommandGenerator::BuildCommandText(uint32_t id, const cCommandParameterSet* set, std::u16string& text)
{
    text.clear();
    cCommandManager* manager = GetCommandManager();
    std::u16string name;
    // On failure the text is left empty, because it was cleared first.
    if (!manager || !manager->GetCommandInfo(id, &name, nullptr))
        return false;
    AppendQuoted(text, name);
    AppendParameters(text, set, true);
    return true;
}

bool cStringCommandGenerator::BuildParametersText(const cCommandParameterSet* set, std::u16string& text)
{
    text.clear();
    // A null set gives an empty text and still returns true.
    AppendParameters(text, set, false);
    return true;
}
