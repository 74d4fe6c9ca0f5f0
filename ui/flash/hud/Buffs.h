#pragma once
// cBuffs: the modifiers on the local player's creature as icons with stack counts and
// cooldown sweeps. The widget mirrors the creature's modifier table into its own list: a
// change of membership sends the whole list ("SetBuffData"), a change of a stack count one
// update ("SetModifierCooldownPercent"); a modifier that only refreshes its timer sends
// nothing, the movie animates on from the last values. It answers the movie's tooltip
// requests with the modifier's four texts.

#include "Core/AxlKernel/memory/InlineVector.h"
#include "ui/flash/hud/HUDElement.h"

#include <string>

class IHudGame;

class cBuffs final : public cHUDElement
{
public:
    static constexpr const char* kAllocationTag = "OV_UI/cBuffs";
    static constexpr const char* kMovieName = "HarloHUDBuffs";
    static constexpr const char* kMovieFile = "HUD_Modifiers.swf";
    static constexpr const char* kTooltipInfo = "Buffs.GetModifierTooltipInfo";
    static constexpr size_t kInlineBuffs = 16;

    struct cBuff
    {
        uint32_t mModifierId = 0;
        int32_t mIndex = 0;
        int32_t mStackCount = 0;
        int32_t mDuration = 0;
        int32_t mStartTime = 0;
        int32_t mExtra = 0;
        std::string mIcon;
    };

    cBuffs(cFlashUI& ui, IHudGame* game) : cHUDElement(ui), mGame(game) {}
    ~cBuffs() override = default;
    const char* GetMovieName() override { return kMovieName; }
    void Load(int32_t depth) override;
    void Unload() override;
    void Update() override;
    const tInlineVector<cBuff, kInlineBuffs>& GetBuffs() const { return mBuffs; }

    // A record's time left (at least 0) and percent done at now; 0 and 0 for a permanent one.
    static double Remaining(const cBuff& buff, double nowMs);
    static double Percent(const cBuff& buff, double nowMs);

private:
    static void OnTooltipInfo(void* handler, const char* name, const FlashValue* arguments, uint32_t count);
    bool MakeBuffObject(const cBuff& buff, double nowMs, FlashValue& out);

    IHudGame* mGame;
    tInlineVector<cBuff, kInlineBuffs> mBuffs;
};
