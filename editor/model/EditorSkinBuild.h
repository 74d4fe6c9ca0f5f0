#pragma once
// The editor's side of the skin build: the parts as the skinner reads them (one view per part,
// made as the build meets the part), what the build asks of the editor (the block data's part
// boxes and the torso lift test), and the build of a skin part from its parts.

#include "editor/model/EditorAllocation.h"
#include "editor/model/ISkinRigblock.h"

#include <map>
#include <memory>
#include <vector>

class cEditorRigblock;
class cOVEditorSkinPart;

// The skinner's view of one editor part. Its facts are read when the view is made.
class cSkinRigblockView final : public Skinner::ISkinRigblock
{
public:
    cSkinRigblockView(class cSkinRigblockViews& views, cEditorRigblock* part);

    const Skinner::SkinRigblockFacts& GetFacts() const override { return mFacts; }
    Skinner::ISkinRigblock* GetParent() const override;
    // Link 0 is the symmetric twin, link 1 the paired part.
    Skinner::ISkinRigblock* GetTwin(int32_t link) const override;
    uint32_t GetChildCount() const override;
    Skinner::ISkinRigblock* GetChild(uint32_t i) const override;
    // The instance ids of the part's handle keys (0 without one).
    uint32_t GetHandleValue(uint32_t handleId) const override;
    cPropertyList* GetPropertyList() const override;
    void SetSkinIndex(int32_t index) override { mSkinIndex = index; }

    cEditorRigblock* GetPart() const { return mPart; }
    int32_t GetSkinIndex() const { return mSkinIndex; }

private:
    cSkinRigblockViews& mViews;
    cEditorRigblock* mPart;
    Skinner::SkinRigblockFacts mFacts;
    int32_t mSkinIndex = -1;
};

// The views of one build, each made once; null for a null part.
class cSkinRigblockViews
{
public:
    cSkinRigblockView* View(cEditorRigblock* part);
    std::vector<Skinner::ISkinRigblock*> ViewsOf(const tEditorVector<cEditorRigblock*>& parts);

private:
    std::map<cEditorRigblock*, std::unique_ptr<cSkinRigblockView>> mViews;
};

// The block data manager's boxes and the part code's lift test, for the skinner.
class cEditorSkinBuildServices final : public Skinner::ISkinBuildServices
{
public:
    // The parts keep their order, all in the leading group.
    bool OrderSkinParts(const std::vector<Skinner::SkinPartOrderEntry>& parts, std::vector<int32_t>& order,
                        int32_t& leadingCount) override;
    // The part capability table's code of an id, and the id of a name (0 when unknown).
    uint32_t FindCapabilityValue(uint32_t id) override;
    uint32_t FindCapabilityId(const char* name) override;
    bool HasBlockData(uint32_t instance, uint32_t group) override;
    bool GetPartBox(uint32_t instance, uint32_t group, const float* deformValues, uint32_t deformCount,
                    float boxMin[3], float boxMax[3]) override;
    // The marked parts stand more than 0.2 above the others.
    bool TorsoClearsGround(Skinner::ISkinRigblock* const* parts, int32_t count) override;
};

// Builds the skin part's creature skin from the parts: their records, then the skin at the
// resolution the skinner chooses (the fine one when not forced and the last build is not
// overdue). The skin's three floats are the coarse, fine and current resolutions, the last
// kept as the skinner adapts it. False without parts or when no record could be built.
bool BuildEditorSkin(cOVEditorSkinPart* skin, const tEditorVector<cEditorRigblock*>& parts, bool force);
