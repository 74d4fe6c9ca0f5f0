#pragma once
// The save services the running program gives the game's editor mode: the resource store over
// the program's resource manager, App databases and property manager, with the thumbnails'
// render textures in the graphics system's texture manager (32-bit ARGB, in the render-texture
// group) and their pixels read back for the PNG records, and the editor screen of the game's
// editor mode (its status line, enabled state and undo and redo buttons). The record writers, bake sets,
// exports and the rest of the renderer keep the answers of absent neighbours until their
// owners bring them. One per program; main thread only.

#include "editor/mode/EditorResourceStore.h"

#include <map>

class cTexture;
class cTextureManager;

class cGameEditorSaveServices : public cEditorResourceStore
{
public:
    // The texture manager the render textures live in (null: the graphics system's).
    explicit cGameEditorSaveServices(cTextureManager* textures = nullptr) : mpTextures(textures) {}
    virtual ~cGameEditorSaveServices();

    // A square render texture of the size under the instance (the group is the render-texture
    // group whatever is asked); false without a texture manager or when none can be made.
    bool CreateRenderTexture(uint32_t instance, uint32_t group, int32_t size) override;
    void ReleaseRenderTexture(uint32_t instance) override;
    bool ReadTexturePixels(uint32_t texture, uint32_t& width, uint32_t& height, std::vector<uint8_t>& pixels) override;

    // The editor screen: the one the game editor mode shows (nothing without one).
    bool HasScreen() override;
    bool IsScreenEnabled() override;
    void SetScreenEnabled(bool on) override;
    void ShowStatus(const std::u16string& text) override;
    void OpenExportDialog() override;
    void SetUndoButton(bool enabled) override;
    void SetRedoButton(bool enabled) override;

private:
    cTextureManager* Textures() const;

    cTextureManager* mpTextures;
    std::map<uint32_t, cTexture*> mRenderTextures; // one use held each
};
