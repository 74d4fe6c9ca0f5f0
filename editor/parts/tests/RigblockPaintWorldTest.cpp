// A part's paints through the real editor model world into its model's keyed materials.
#include "editor/parts/EditorRigblock.h"

#include "editor/parts/tests/support/PartTestTree.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/world/models/EditorModelWorld.h"
#include "graphics/world/models/tests/KeyedMaterialModels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace {

using namespace ModelWorldTest;

class RigblockPaintWorld : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        mWorld = MakeWorld();
        mWorld->SetEnabled(true);
        mKeyed.emplace(Describe(KeyedMaterialModels::kModel));
        mEditor = new cEditorModelWorld(mWorld);
        mEditor->AddRef();
    }
    void TearDown() override
    {
        mEditor->Release();
        mKeyed.reset();
        Fixture::TearDown();
    }
    // A part of the tree shown as model 200 of the world.
    cEditorRigblock* Shown(PartTestTree& tree)
    {
        cEditorRigblock* part = tree.Make();
        part->mpModelWorld = mEditor;
        mEditor->AddRef();
        part->mpModelInstance = mEditor->CreateInstance(KeyedMaterialModels::kModel, kModels, 2);
        return part;
    }
    cModelInstance* Mesh(const cEditorRigblock* part, int level) const
    {
        return mWorld->GetModel(mEditor->GetModelOf(part->mpModelInstance))->meshes[level];
    }
    // The floats of the info's entry of the id; empty without one.
    static std::vector<float> Entry(const cMaterialInfo* info, uint16_t id)
    {
        std::vector<float> floats;
        if (info)
            for (const cMaterialInfoData* entry : info->GetEntries())
                if (entry->mId == id)
                {
                    floats.resize(entry->mPayloadSize / 4);
                    std::memcpy(floats.data(), entry->mPayload, floats.size() * 4);
                }
        return floats;
    }
    static RigblockPaint Paint()
    {
        RigblockPaint paint;
        paint.mPaintId = 0x1234; // no paint list: its defaults (gloss 1, detail 60, shifts 0)
        const float first[3] = {0.25f, 0.5f, 0.75f};
        const float second[3] = {0.9f, 0.1f, 0.3f};
        std::memcpy(paint.mColor1, first, sizeof first);
        std::memcpy(paint.mColor2, second, sizeof second);
        return paint;
    }

    cModelWorld* mWorld = nullptr;
    cEditorModelWorld* mEditor = nullptr;
    std::optional<KeyedMaterialModels> mKeyed;
};

// Colour 1 as given, gloss 1, colour 2 moved to 0.5 by a shift of 0, detail 60.
const std::vector<float> kColourEntry = {0.25f, 0.5f, 0.75f, 1.0f, 0.5f, 0.5f, 0.5f, 60.0f};
constexpr uint16_t kColourEntryId = 530;

TEST_F(RigblockPaintWorld, ARegionsPaintReachesTheMaterialsOfItsKeyOnEveryLevel)
{
    PartTestTree tree;
    cEditorRigblock* part = Shown(tree);
    ASSERT_NE(part->mpModelInstance, nullptr);
    std::vector<int32_t> regions;
    part->GetRenderRegions(regions);
    EXPECT_EQ(regions, (std::vector<int32_t>{4, 0x9999, int32_t(KeyedMaterialModels::kHighKey)}));

    part->SetPaint(Paint(), 4); // a colour-only kind
    for (int level = 0; level < 2; ++level)
    {
        const std::vector<cMaterialInfo*>& infos = Mesh(part, level)->materialInfos;
        ASSERT_EQ(infos.size(), 5u);
        EXPECT_EQ(Entry(infos[0], kColourEntryId), kColourEntry) << "level " << level;
        EXPECT_EQ(infos[3], infos[0]);
        EXPECT_EQ(infos[1], nullptr);
        EXPECT_EQ(infos[2], nullptr);
    }
}

TEST_F(RigblockPaintWorld, PaintingTheWholePartPaintsEachOfItsRegions)
{
    PartTestTree tree;
    cEditorRigblock* part = Shown(tree);
    ASSERT_NE(part->mpModelInstance, nullptr);
    part->SetPaint(Paint(), -1);
    const auto& paints = part->GetPaints();
    ASSERT_EQ(paints.size(), 3u);
    EXPECT_EQ(paints[0].first, int32_t(KeyedMaterialModels::kHighKey));
    EXPECT_EQ(paints[1].first, 4);
    EXPECT_EQ(paints[2].first, 0x9999);
    EXPECT_EQ(Entry(Mesh(part, 0)->materialInfos[0], kColourEntryId), kColourEntry);
    // The other two kinds want the paint's textures, which this paint lacks: no material.
    EXPECT_EQ(Mesh(part, 0)->materialInfos[2], nullptr);
    EXPECT_EQ(Mesh(part, 0)->materialInfos[4], nullptr);
    EXPECT_EQ(mWorld->GetMaterialOverride(mEditor->GetModelOf(part->mpModelInstance), -1), nullptr);

    // Without a render object the whole part is the one region -1.
    cEditorRigblock* bare = tree.Make();
    bare->SetPaint(Paint(), -1);
    ASSERT_EQ(bare->GetPaints().size(), 1u);
    EXPECT_EQ(bare->GetPaints()[0].first, -1);
}

} // namespace
