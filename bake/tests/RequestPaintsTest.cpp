// A bake request's paint ids by the model's kind letter.
#include "bake/RequestPaints.h"

#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/PropertyList.h"

#include <gtest/gtest.h>

namespace {

using namespace Bake;

TEST(RequestPaintsTest, RequestPaintIdsByKind)
{
    const uint32_t words[] = {0x10u, 0u, 0u, 0x99u};
    auto* typeList = new cPropertyList;
    typeList->AddRef();
    const uint32_t typeIds[] = {0x21u, 0x22u, 0x23u, 0x24u};
    ZoVariant array;
    array.Assign(kVariantTypeUInt32, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, typeIds, 4, 4);
    typeList->SetProperty(kTypePaintIds, array);

    // A palette always paints with its own id and copies nothing.
    const sRequestPaints palette = MakeRequestPaints('k', words, 4, typeList);
    EXPECT_EQ(palette.mIds[0], kPaletteBakePaint);
    EXPECT_EQ(palette.mIds[1], 0u);
    EXPECT_EQ(palette.mFurther, 0u);
    // A building: its own first id, the zero ones from the type's list in order.
    const sRequestPaints building = MakeRequestPaints('c', words, 4, typeList);
    EXPECT_EQ(building.mIds[0], 0x10u);
    EXPECT_EQ(building.mIds[1], 0x21u);
    EXPECT_EQ(building.mIds[2], 0x22u);
    EXPECT_EQ(building.mFurther, 0x99u);
    // The same building filled by index: each zero id takes the list's value at its own index.
    const sRequestPaints byIndex = MakeRequestPaints('c', words, 4, typeList, ePaintFill::kSameIndex);
    EXPECT_EQ(byIndex.mIds[0], 0x10u);
    EXPECT_EQ(byIndex.mIds[1], 0x22u);
    EXPECT_EQ(byIndex.mIds[2], 0x23u);
    EXPECT_EQ(byIndex.mFurther, 0x99u);
    EXPECT_EQ(MakeRequestPaints('b', words, 4, typeList).mFurther, kCreatureBakeWord);
    const sRequestPaints cell = MakeRequestPaints('a', words, 4, typeList);
    EXPECT_EQ(cell.mIds[0], 0x10u);
    EXPECT_EQ(cell.mIds[1], 0u);
    EXPECT_EQ(cell.mIds[2], 0u);
    EXPECT_EQ(cell.mFurther, 0u);
    typeList->Release();
}

} // namespace
