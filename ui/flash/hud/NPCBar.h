#pragma once
// cNPCBar: the name, description, health, level and rank markers of the object the player
// points at (the gameplay UI's NPC target). Everything is sent every frame the bar shows; the
// bar's clip is hidden while there is nothing to show.

#include "ui/flash/hud/HUDElement.h"

#include <functional>

class IHudGame;
struct cHudTarget;

class cNPCBar final : public cHUDElement
{
public:
    static constexpr const char* kAllocationTag = "OV_UI/cNPCBar";
    static constexpr const char* kMovieName = "HarloNPCBar";
    static constexpr const char* kMovieFile = "HUD_NPCBar.swf";
    static constexpr float kKindResistance = 0.9f;

    // target gives the gameplay UI's NPC target (0 none).
    cNPCBar(cFlashUI& ui, IHudGame* game, std::function<uint32_t()> target)
        : cHUDElement(ui), mGame(game), mTarget(std::move(target))
    {
    }
    ~cNPCBar() override = default;
    const char* GetMovieName() override { return kMovieName; }
    void Load(int32_t depth) override { LoadMovie(kMovieFile, depth, &OnMovieLoaded); }
    void Unload() override { UnloadCommon(); }
    void Update() override;

    // The bar's size of an NPC kind: 1 for kind 1, 3 for kind 2, 2 for kind 7, else 0.
    static int32_t BarSize(int32_t kind);
    // The level of a difficulty's major and minor parts.
    static int32_t DifficultyLevel(int32_t major, int32_t minor) { return minor + 10 * (major - 1); }
    // Whether the target's type matches the creature's (type index, or none when negative).
    static bool TypeFlag(const cHudTarget& target, bool creatureHasType, int32_t creatureType);

private:
    void SetClipVisible(bool visible);

    IHudGame* mGame;
    std::function<uint32_t()> mTarget;
};
