// Fuzz target: random name configuration and text resources. The first bytes choose which
// lists of every category exist, the switches and the length range; the rest, split at zero
// bytes, are the texts the lists name. Every category then makes a few names: none may be
// empty, and nothing may crash.
#include "ui/windows/editor/RandomNameGenerator.h"

#include "app/kernel/PropertyList.h"
#include "app/kernel/assets/RandomHelpers.h"
#include "audio/patches/Clock.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <cstdint>
#include <string>
#include <vector>

using OV::Editor::cRandomNameGenerator;

namespace {

// Turns the input into a property list and a set of numbered texts, loads the name generator from
// them through a callback, and makes two rounds of names. Keys count from 1 and wrap at the number
// of texts, so each key set here names a text that exists, and several lists may share one.
constexpr size_t kHeader = 12;

// Each set bit of the mask's low three adds one key. Mask 5 with 4 texts gives keys 2 and 4; with
// a single text both are 1, a duplicate. Mask 0 stores an empty list.
void SetKeys(cPropertyList* list, uint32_t property, uint8_t mask, uint32_t textCount)
{
    std::vector<Zo::ResourceKey> keys;
    for (uint32_t bit = 0; bit < 3 && textCount; ++bit)
        if (mask & (1u << bit))
            keys.push_back({1 + (mask + bit) % textCount, 0, 0});
    cPropertyList::SetArrayKey(list, property, uint32_t(keys.size()), keys.data());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeader || size > 1 << 14)
        return 0;
    std::vector<std::string> texts;
    std::string current;
    for (size_t i = kHeader; i < size; ++i) {
        if (data[i] == 0) {
            texts.push_back(current);
            current.clear();
        } else {
            current += char(data[i]);
        }
    }
    // Added even when empty, so there is at least one text and the remainders by textCount never
    // divide by zero.
    texts.push_back(current);
    const uint32_t textCount = uint32_t(texts.size());

    ZoPd::SetRandomSeed(1 + data[0]);
    ProgramRandomState() = 7 + data[1];
    cPropertyList* config = new cPropertyList;
    config->AddRef();
    for (int32_t i = 0; i < cRandomNameGenerator::kCategoryCount; ++i) {
        const cRandomNameGenerator::sCategory& category = cRandomNameGenerator::kCategories[i];
        // Bytes 2 to 9 are the choices, so more than eight categories would run into the switches
        // at byte 10. Choice 0x2D sets the sample list with mask 5 and the first part list, but no
        // word list.
        const uint8_t choice = data[2 + i];
        if (choice & 0x08)
            SetKeys(config, category.mSampleList, choice & 7, textCount);
        if ((choice & 0x10) && category.mWordList) {
            ZoVariant key;
            key.SetKey(ZoVariant::Key{{1 + choice % textCount, 0, 0}});
            config->SetProperty(category.mWordList, key);
        }
        // The mask's forced low bit gives a part list at least one key.
        for (int32_t part = 0; part < 3; ++part)
            if (category.mPartLists[part] && (choice & (0x20 << part)))
                SetKeys(config, category.mPartLists[part], uint8_t((choice >> 5) | 1), textCount);
    }
    const uint8_t switches = data[10];
    config->SetProperty(cRandomNameGenerator::kPropUseGenerators, ZoVariant(bool(switches & 1)));
    if (switches & 2) {
        const std::u16string special = u"-'#";
        ZoVariant value;
        value.SetString16(&special);
        config->SetProperty(cRandomNameGenerator::kPropSpecialChars, value);
    }
    // With up to three texts, mask 7 blocks every one of them.
    if (switches & 4)
        SetKeys(config, cRandomNameGenerator::kPropBlocked, 7, textCount);
    if (switches & 8)
        SetKeys(config, cRandomNameGenerator::kPropForbiddenParts, 1, textCount);
    // The minimum runs from -2 to 5 and the maximum from 0 to 31, so they can cross: byte 7 gives
    // 5 and 0.
    config->SetProperty(cRandomNameGenerator::kPropMinLength, ZoVariant(int32_t(data[11] & 7) - 2));
    config->SetProperty(cRandomNameGenerator::kPropMaxLength, ZoVariant(int32_t(data[11] >> 3)));

    cRandomNameGenerator generator;
    generator.Load(config, [&](const Zo::ResourceKey& key, std::string& bytes) {
        if (key.mInstance < 1 || key.mInstance > textCount)
            return false;
        bytes = texts[key.mInstance - 1];
        return true;
    });
    // The second round starts from the state the first one left in the generator.
    for (int32_t round = 0; round < 2; ++round)
        for (const cRandomNameGenerator::sCategory& category : cRandomNameGenerator::kCategories)
            if (generator.Generate(category.mId).empty())
                __builtin_trap();
    generator.Clear();
    config->Release();
    return 0;
}
