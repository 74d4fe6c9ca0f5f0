#pragma once
// The HUD's plain widgets: the base frame, which only sits behind the others, and the
// letterbox bars of cinematics. Neither has callbacks nor work in its update.

#include "ui/flash/hud/HUDElement.h"

class cHUDBase final : public cHUDElement
{
public:
    static constexpr const char* kAllocationTag = "OV_UI/cHUDBase";
    static constexpr const char* kMovieName = "HarloHUDBase";
    static constexpr const char* kMovieFile = "HUD_Base.swf";
    using cHUDElement::cHUDElement;
    ~cHUDBase() override = default;
    const char* GetMovieName() override { return kMovieName; }
    void Load(int32_t depth) override { LoadMovie(kMovieFile, depth, &OnMovieLoaded); }
    void Unload() override { UnloadCommon(); }
    void Update() override {}
};

class cLetterbox final : public cHUDElement
{
public:
    static constexpr const char* kAllocationTag = "OV_UI/cLetterbox";
    static constexpr const char* kMovieName = "HarloLetterbox";
    static constexpr const char* kMovieFile = "letterbox.swf";
    static constexpr int32_t kDepth = 150;
    using cHUDElement::cHUDElement;
    ~cLetterbox() override = default;
    const char* GetMovieName() override { return kMovieName; }
    void Load(int32_t depth) override { LoadMovie(kMovieFile, depth, &OnMovieLoaded); }
    void Unload() override { UnloadCommon(); }
    void Update() override {}

    // Made and loaded at its depth; null without the Flash UI.
    static cLetterbox* Create(cFlashUI* ui);
    // Unloaded and deleted; nothing for null.
    static void Destroy(cLetterbox* letterbox);
};
