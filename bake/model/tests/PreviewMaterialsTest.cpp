// The preview's material informations: the part rectangle's payload and the hidden parts that
// get none.
#include "bake/model/PreviewMaterials.h"

#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/PartTestTree.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "skinner/CreatureSkin.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Two rigblocks, two rectangles: the entries of mParts run parallel to the rigblocks added to the
// model, with a null entry for the hidden one, so the indices still match.
TEST(PreviewMaterialsTest, PartRectanglesBecomeTheirPayloadAndHiddenPartsGetNone)
{
    PartTestTree tree;
    cEditorRigblock* shown = tree.Make();
    cEditorRigblock* hidden = tree.Make({10});
    tree.mModel->AddRigblock(shown);
    tree.mModel->AddRigblock(hidden);
    Skinner::cCreatureSkin skin;
    // The hidden part gets a valid rectangle too, so its null entry comes from its being hidden
    // and not from a missing rectangle.
    skin.mPartRects = {{0.25f, 0.5f, 0.75f, 1.0f}, {0, 0, 1, 1}};
    cTexture* const textures[3] = {nullptr, nullptr, nullptr};
    PreviewMaterials out;
    SetupPreviewMaterials(*tree.mModel, skin, 0x2B978C46u, textures, out);
    ASSERT_NE(out.mModel, nullptr);
    ASSERT_EQ(out.mParts.size(), 2u);
    EXPECT_EQ(out.mParts[1], nullptr);
    ASSERT_NE(out.mParts[0], nullptr);
    const int32_t at = out.mParts[0]->FindData(kPreviewPartRectData);
    ASSERT_GE(at, 0);
    const cMaterialInfoData* entry = out.mParts[0]->GetEntries()[size_t(at)];
    // Four floats of four bytes each; the check has to come before the memcpy, which reads that
    // many bytes.
    ASSERT_EQ(entry->mPayloadSize, 16);
    float payload[4];
    std::memcpy(payload, entry->mPayload, sizeof payload);
    // The payload is the rectangle's size, then its minimum corner: 0.75 - 0.25 = 0.5, 1.0 - 0.5 =
    // 0.5, then 0.25 and 0.5.
    const float expected[4] = {0.5f, 0.5f, 0.25f, 0.5f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(payload[i], expected[i]);
    EXPECT_LT(out.mModel->FindData(kPreviewPartRectData), 0);
    // Without an installed set-up the model's mesh draws with the bake material.
    EXPECT_EQ(out.mMaterialId, 0xD7BE35F9u);
}

} // namespace
