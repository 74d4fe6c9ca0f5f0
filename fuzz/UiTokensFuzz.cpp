// Fuzz target of the UI's token texts: any 16-bit text (two bytes a character) through a
// detokenizer that chains the plurality, ability and NPC name translators, as the program's
// detokenizer, and through the ability texts' own detokenizing: plural choices, tuning tokens,
// qualified ability tokens and gender markers. A script answers every ability token with a
// number made from the token, so the rounding and colouring paths run too.
#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/StringDetokenizer.h"
#include "lua/ILuaSystem.h"
#include "ui/flash/manager/texts/AbilityTokenTranslator.h"
#include "ui/flash/manager/texts/NpcNameTranslator.h"
#include "ui/flash/manager/texts/PluralityTokenTranslator.h"
#include "ui/flash/manager/texts/UITextHelpers.h"
#include "ui/flash/manager/texts/UITextsWorld.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

class cAnyScript final : public ILuaSystem
{
public:
    ILuaThread* CreateThread(int32_t) override { return nullptr; }
    ILuaThread* FindThread(uint32_t) override { return nullptr; }
    bool CallTextNumberFunction(const char*, const char*, const char* const* texts, int32_t textCount, const int64_t*,
                                int32_t, double& result) override
    {
        if (textCount < 2 || !texts[1] || !*texts[1])
            return false;
        const size_t length = std::strlen(texts[1]);
        result = (double(static_cast<unsigned char>(texts[1][0])) - 64.0) * 1.0e8 / double(length) + 0.37;
        return length % 3 != 0;
    }
};

class cFuzzWorld final : public IUITextsWorld
{
public:
    cGameObject* FindObject(uint32_t) override { return nullptr; }
    ILuaSystem* GetScripts() override { return &mScript; }
    uint32_t GetEditorCreatureNameId() override { return 0; }
    uint32_t GetLocalCreatureNameId() override { return 7; }
    uint32_t GetLocalCreatureHandle() override { return 0; }
    uint64_t GetTimeMs() override { return 0; }
    std::u16string GetLocale() override { return u"en-us"; }
    cAnyScript mScript;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text.push_back(char16_t(data[i] | data[i + 1] << 8));
    static cFuzzWorld world;
    SetUITextsWorld(&world);
    cStringDetokenizer detokenizer;
    cStringDetokenizer* previous = cLocalizedAssetString::GetDetokenizer();
    cLocalizedAssetString::SetDetokenizer(&detokenizer);
    cPluralityTokenTranslator* plurality = cPluralityTokenTranslator::Create();
    cAbilityTokenTranslator* ability = cAbilityTokenTranslator::Create();
    cNpcNameTranslator* npc = cNpcNameTranslator::Create();
    ability->mRecord = (size & 1) != 0;
    ability->mColorize = (size & 2) != 0;
    npc->SetNpc(0x10001);
    detokenizer.AddTranslator(npc);
    detokenizer.AddTranslator(ability);
    detokenizer.AddTranslator(plurality);
    detokenizer.SetParameter(u"1", 0);
    std::u16string out;
    detokenizer.DetokenizeToString(text.c_str(), out);
    const std::u16string again = DetokenizeWith(text, ability);
    (void)again;
    detokenizer.ResetTranslators();
    plurality->Release();
    ability->Release();
    npc->Release();
    cLocalizedAssetString::SetDetokenizer(previous);
    SetUITextsWorld(nullptr);
    return 0;
}
