// The paint template: made for a creature from another creature it takes that creature's three
// skin slots (colour, paint, seed word) and the FNV-1 hash of its name as its id; applied to a
// model it gives it all three slots (-1) or one. The id of "Ember Newt", FNV-1 over its 16-bit
// characters from the offset basis 0x811C9DC5 with the prime 0x01000193, worked out by a small
// script: 0x8247708C.

#include "editor/mode/PaintTemplate.h"
#include "editor/model/EditorModel.h"
#include "editor/model/files/ModelKinds.h"

#include <gtest/gtest.h>

namespace {

struct Held
{
    Held() : model(new cEditorModel) { model->AddRef(); }
    ~Held() { model->Release(); }
    cEditorModel* model;
};

void PaintSlots(cEditorModel* model, float base, uint32_t paint)
{
    for (int i = 0; i < 3; ++i)
    {
        model->SetSkinColor(i, base + 0.1f * float(i), base + 0.2f, base + 0.3f);
        model->SetSkinEffect(i, paint + uint32_t(i));
        model->SetSkinEffectSeed(i, 100 + uint32_t(i));
    }
}

struct Template
{
    explicit Template(uint32_t type) : p(new cPaintTemplate(type)) { p->AddRef(); }
    ~Template() { p->Release(); }
    cPaintTemplate* operator->() const { return p; }
    cPaintTemplate* p;
};

// A creature named "Ember Newt" to make a template from, and the edited creature.
struct PaintTemplateTest : testing::Test
{
    void SetUp() override
    {
        source.model->mModelType = ModelType::kAnimalCreature;
        source.model->SetName(u"Ember Newt");
        PaintSlots(source.model, 0.2f, 0x50u);
        edited.model->mModelType = ModelType::kTribeCreature;
        PaintSlots(edited.model, 0.5f, 0x90u);
    }
    Held source, edited;
};

TEST_F(PaintTemplateTest, MadeFromACreatureItCarriesItsThreeSkinSlotsAndItsNamesHash)
{

    Template made(edited.model->mModelType);
    EXPECT_EQ(made->GetModelType(), ModelType::kTribeCreature);
    ASSERT_TRUE(made->TakeFrom(source.model));
    EXPECT_EQ(made->GetId(), 0x8247708Cu);
    EXPECT_EQ(cPaintTemplate::IdOfName(u"Ember Newt"), 0x8247708Cu);

    // Slot 1 alone: the others keep the edited creature's own.
    ASSERT_TRUE(made->ApplyToModel(edited.model, 1));
    EXPECT_EQ(edited.model->GetSkinColor(1), (ModelColor{0.3f, 0.4f, 0.5f}));
    EXPECT_EQ(edited.model->GetSkinEffect(1), 0x51u);
    EXPECT_EQ(edited.model->GetSkinEffectSeed(1), 101u);
    EXPECT_EQ(edited.model->GetSkinColor(0), (ModelColor{0.5f, 0.7f, 0.8f}));
    EXPECT_EQ(edited.model->GetSkinEffect(2), 0x92u);

    // All three.
    ASSERT_TRUE(made->ApplyToModel(edited.model, cPaintTemplate::kAllSlots));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(edited.model->GetSkinColor(i), source.model->GetSkinColor(i)) << i;
        EXPECT_EQ(edited.model->GetSkinEffect(i), 0x50u + uint32_t(i)) << i;
        EXPECT_EQ(edited.model->GetSkinEffectSeed(i), 100u + uint32_t(i)) << i;
    }

    // A colour set into a slot is what the slot then gives.
    const float blue[3] = {0, 0, 1};
    ASSERT_TRUE(made->SetColour(2, blue));
    ASSERT_TRUE(made->ApplyToModel(edited.model, 2));
    EXPECT_EQ(edited.model->GetSkinColor(2), (ModelColor{0, 0, 1}));
    EXPECT_EQ(edited.model->GetSkinEffect(2), 0x52u) << "the slot keeps its paint";
}

TEST_F(PaintTemplateTest, SlotsOutsideTheThreeAndModelsWithoutSlotsAreRefused)
{
    Template made(edited.model->mModelType);
    ASSERT_TRUE(made->TakeFrom(source.model));

    const float red[3] = {1, 0, 0};
    for (int32_t slot : {-2, 3})
    {
        EXPECT_FALSE(made->ApplyToModel(edited.model, slot)) << slot;
        EXPECT_FALSE(made->SetColour(slot, red)) << slot;
    }
    EXPECT_FALSE(made->SetColour(-1, red)) << "a colour goes into one slot";
    EXPECT_FALSE(made->ApplyToModel(nullptr, 0));
    EXPECT_EQ(edited.model->GetSkinColor(0), (ModelColor{0.5f, 0.7f, 0.8f}));

    // A building is painted part by part: it keeps no skin slots to take, and the template
    // keeps what it carried.
    Held building;
    building.model->mModelType = ModelType::kBuildingHouse;
    building.model->SetName(u"House");
    EXPECT_FALSE(made->TakeFrom(building.model));
    EXPECT_FALSE(made->TakeFrom(nullptr));
    EXPECT_EQ(made->GetId(), 0x8247708Cu);
    EXPECT_EQ(made->GetSlot(0).mPaintId, 0x50u);
}

TEST_F(PaintTemplateTest, TheTemplateKeepsTheModelItPaintsUntilItLetsItGo)
{
    Template made(ModelType::kTribeCreature);
    EXPECT_EQ(made->GetModel(), nullptr);
    made->Attach(edited.model);
    EXPECT_EQ(made->GetModel(), edited.model);
    EXPECT_EQ(edited.model->AddRef(), 3) << "the holder's, the template's and this one";
    edited.model->Release();
    made->Attach(nullptr);
    EXPECT_EQ(made->GetModel(), nullptr);
    EXPECT_EQ(edited.model->AddRef(), 2);
    edited.model->Release();
}

} // namespace
