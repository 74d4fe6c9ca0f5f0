#pragma once
// cPaintSystemBakes: the bake queue's painter over the skin paint system. A paint request of
// the queue (cPaintBakeJob) becomes a PaintRequest of the paint system: the request's skin,
// its texture key as the output key, its four effects and seeds, three colours, texture size
// and capture code, its options as the ambient-occlusion, not-flora, partial-refresh,
// save-outputs and keep-mesh bytes, and the baker byte. When the paint system has ended the
// painting, the request takes its results (specular exponent, phong, gloss) and is marked
// done, or cancelled when the painting was cancelled. It is also the paint system the editor's
// baked texture sets and resource store cancel their bakes through (PaintSystemSlot, once the
// program hands it over). Main thread only.

#include "bake/blockdata/IPaintBakes.h"
#include "skinner/SkinnerInterface.h"

#include <cstddef>
#include <vector>

namespace Skinner {
class cCreatureSkin;
class PaintRequest;
class PaintSystem;
} // namespace Skinner

namespace BlockData {

class cPaintSystemBakes final : public IPaintBakes, public IPaintSystem
{
public:
    // The creature skin a request paints (the editor skin's creature by default); null when
    // it has none.
    using tSkinOf = Skinner::cCreatureSkin* (*)(const cPaintBakeJob& request);
    // The paint system in force (the published one by default).
    using tPaintSystem = Skinner::PaintSystem* (*)();

    cPaintSystemBakes();
    cPaintSystemBakes(tSkinOf skinOf, tPaintSystem paintSystem);
    ~cPaintSystemBakes();
    cPaintSystemBakes(const cPaintSystemBakes&) = delete;
    cPaintSystemBakes& operator=(const cPaintSystemBakes&) = delete;

    bool StartPaint(cPaintBakeJob* request) override;
    void UpdatePaint(cPaintBakeJob* request) override;
    void CancelPaint(cPaintBakeJob* request) override;
    // The paint system holds a request or still runs one's work (any requester's).
    bool IsPainterBusy() override;

    // A cancel by the job's owner: CancelPaint.
    void CancelJob(cPaintBakeJob* job) override { CancelPaint(job); }
    // Lets go of the paint system's texture result of its last painting (its ambient-occlusion
    // texture); nothing while a painting is under way (the texture is that painting's) or
    // without a paint system.
    void DropResult() override;

    // The paint system's form of a request (one reference for the caller).
    static Skinner::PaintRequest* MakePaintRequest(const cPaintBakeJob& request, Skinner::cCreatureSkin* skin);
    std::size_t GetPaintingCount() const { return mPainting.size(); }

private:
    struct sPainting
    {
        cPaintBakeJob* mpRequest;        // counted
        Skinner::PaintRequest* mpPaint;  // counted
    };
    // Lets go of the painting at index i.
    void Drop(std::size_t index);
    std::size_t Find(const cPaintBakeJob* request) const;

    tSkinOf mSkinOf;
    tPaintSystem mPaintSystem;
    std::vector<sPainting> mPainting;
};

} // namespace BlockData
