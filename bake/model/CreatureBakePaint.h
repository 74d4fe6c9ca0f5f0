#pragma once
// cCreatureBakePaint: the bake's paint of one built creature's skin, queued on the block-data
// manager's line of the bake's own paints. The request waits behind the paints queued before it
// and while the editor's paint or another painting keeps the painter busy, and is painted once
// the painter is free; when the queue lets go of it, its end is told (painted, or not when it
// was cancelled) and the painted maps are found under the texture keys the request named. Main
// thread only.

#include <cstdint>
#include <functional>

class IBlockDataManager;
class cOVEditorSkinPart;
class cTexture;
struct cPaintBakeJob;

class cCreatureBakePaint final
{
public:
    // Fills the request's texture key and paint settings.
    using tFill = std::function<void(cPaintBakeJob& request)>;
    // Told once when a queued paint ends: painted is the request's done state.
    using tEnded = std::function<void(bool painted)>;

    cCreatureBakePaint() = default;
    ~cCreatureBakePaint();
    cCreatureBakePaint(const cCreatureBakePaint&) = delete;
    cCreatureBakePaint& operator=(const cCreatureBakePaint&) = delete;

    // Queues the paint of the skin (held until the paint ends) on the bake queue; null when it
    // is queued, else why not. A paint under way is stopped first.
    const char* Start(IBlockDataManager* blocks, cOVEditorSkinPart& skin, const tFill& fill, tEnded ended);
    // Stops the paint under way, waiting or painted (the queue drops it or stops its painting;
    // its end is not told) and lets its maps go.
    void Cancel();
    bool IsQueued() const { return mpRequest != nullptr; }

    // The map the ended paint made of its output (0 colour, 1 specular); null when it made none
    // or has not ended painted.
    const cTexture* FindMap(uint32_t output) const { return output < 2 ? mMaps[output] : nullptr; }
    // The group the painter gives the output's texture: the request's group, its low byte the
    // output's.
    uint32_t MapGroup(uint32_t output) const { return (mKey[2] & ~0xFFu) | (output & 0xFFu); }

private:
    struct cRequest;
    // Takes the painted maps under the request's key.
    void TakeMaps();
    void DropMaps();

    cRequest* mpRequest = nullptr; // not counted: the queue holds it and tells when it goes
    uint32_t mKey[3] = {};
    cTexture* mMaps[2] = {}; // held (a use each)
};
