// A person's whole edit through the real mode with synthetic input: a part dragged out of the
// palette, moved by a drag onto the body, turned by its ring, painted, two undos and a redo by
// the keys, a save under a typed name, and the creation loaded back into a fresh edit, where
// every part is what was saved.

#include "editor/mode/EditorResourceStore.h"
#include "editor/mode/PaletteActivationMessage.h"
#include "editor/mode/tests/support/EditorModeTestSupport.h"
#include "editor/mode/tests/support/FakeViewer.h"
#include "editor/mode/tests/support/FolderResources.h"
#include "editor/mode/tests/support/ScriptedPickWorld.h"

#include "editor/model/EditorModel.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/model/handles/EditorAxisHandle.h"
#include "editor/model/placement/Picking.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/FakeBlockParts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace editormodetest;
namespace K = EditorToolKinds;

constexpr uint32_t kCtrl = 2;
constexpr uint32_t kKeyY = 89;
constexpr uint32_t kKeyZ = 90;
constexpr uint32_t kPartItem = 0xA2E50993u; // the palette's part items
constexpr uint32_t kCreatureGroup = 0x40626200u;
// The key a save without an instance takes: the FNV-1 hash of the lower-case name "walker"
// (worked out by hand with the FNV-1 32-bit steps).
constexpr uint32_t kWalkerInstance = 0x908F2D9Fu;

// What a loaded or saved part is made of.
struct PartFields
{
    uint32_t mBlock = 0;
    float mPosition[3] = {0, 0, 0};
    Matrix3 mOrientation;
    float mScale = 0;
    bool mbPainted = false;
    RigblockPaint mPaint;
};

PartFields Fields(const cEditorRigblock& part, int32_t slot)
{
    PartFields fields;
    fields.mBlock = part.mBlockInstanceId;
    std::copy(part.mPosition, part.mPosition + 3, fields.mPosition);
    fields.mOrientation = part.mOrientation;
    fields.mScale = part.mScale;
    fields.mbPainted = part.GetPaint(fields.mPaint, slot);
    return fields;
}

// The program's save services, owned by the test.
class cStore final : public cEditorResourceStore
{
};

struct WalkThrough : EditorModeFixture
{
    void SetUp() override
    {
        ASSERT_TRUE(files.Start());
        EditorModeFixture::SetUp();
        manager->SetViewer(&viewer);
        // The palette item: a centre part 0x101 for a drop on the symmetry plane, 0x102 beside it;
        // the body part 0x103.
        cPropertyList* item = blocks.Part(0x100);
        PartsTest::SetKey(item, 0x3A3B9D21u, {0x101, 0, PartsTest::kBlockGroup});
        PartsTest::SetKey(item, 0x0F48EB09u, {0x102, 0, PartsTest::kBlockGroup});
        blocks.Part(0x101);
        blocks.Part(0x102);
        for (uint32_t body : {0x103u, 0x104u})
            PartsTest::SetBool(blocks.Part(body), 0xAFFF3A14u, true);
        SetKey(Config(), 0x100F322Fu, 0, ModelKind::kCreature, 0); // the editor model type
        mode->mbRealSnapshots = true;
        mode->mbRecordTools = false; // the real tools
        mode->mSettings.mEnabledTools = {K::kNull, K::kMovePart, K::kRotate};
        mode->SetCreatureInfo(new cEditorCreatureInfo);
        ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
        mode->SetSaveServices(&store);
        mode->SetMainModelWorld(&scripted.world);
    }
    void TearDown() override
    {
        mode->ClearPointerState();
        mode->SetMainModelWorld(nullptr);
        if (ring)
            ring->Release();
        manager->SetModeById(kTrundleModeId);
        manager->SetViewer(nullptr);
        EditorModeFixture::TearDown();
        files.Stop();
    }
    // The pointer ray from a to b, for every screen point.
    void Ray(std::array<float, 3> from, std::array<float, 3> to)
    {
        std::copy(from.begin(), from.end(), mode->mRayOrigin);
        std::copy(to.begin(), to.end(), mode->mRayEnd);
    }
    // Only this object under the pointer, at the distance along the scripted ray; a part is
    // also in the group the dragging tools look through.
    void Under(uint32_t group, ICastRefCount* owner, float distance)
    {
        scripted.objects.clear();
        if (!owner)
            return;
        if (group == EditorPickGroups::kParts)
            scripted.Add({group, kPickCollisionGroup}, owner, distance);
        else
            scripted.Add({group}, owner, distance);
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            mode->Update(0.016f, 0.016f);
    }
    std::string Run(const char* line)
    {
        listener.mText.clear();
        cheats->ExecuteLine(line);
        return listener.mText;
    }

    // The creature's two body parts, staying where they are put, in a build volume 10 across
    // from z -2 to 2; the model as it is then is the first undo step.
    void AddBodies(cEditorModel* model)
    {
        model->SetBoundsWidth(10.0f);
        for (uint32_t block : {0x103u, 0x104u})
        {
            auto* body = new cEditorRigblock;
            body->AddRef();
            ASSERT_TRUE(body->Setup(block, PartsTest::kBlockGroup, &scripted.world, nullptr, 1.0f, true, false, false));
            body->SetFlag(cEditorRigblock::kFlagHidden, false);
            body->SetFlag(20, true);
            model->AddRigblock(body);
            body->Release();
        }
        mode->PushUndo(false, nullptr);
    }
    // The palette item dragged out with nothing under the pointer, made at (0, -1, 0), and
    // dragged on until the front body part is under the pointer at (0, 1, 0), where it is let go.
    void DragFromPalette(cEditorModel* model, cEditorRigblock* front)
    {
        Under(0, nullptr, 0);
        mode->OnMouseMove(0, 300, 0);
        mode->mbButtonDown = true;
        auto* message = new cPaletteActivationMessage(int32_t(kPartItem), {0x100, 0, PartsTest::kBlockGroup}, nullptr);
        message->AddRef();
        EXPECT_TRUE(mode->HandleMessage(kMsgPaletteItemActivated, message));
        message->Release();
        ASSERT_EQ(model->GetRigblockCount(), 3);
        cEditorRigblock* added = model->GetRigblock(2);
        EXPECT_EQ(added->mBlockInstanceId, 0x101u);
        EXPECT_FLOAT_EQ(added->mPosition[0], 0.0f);
        EXPECT_FLOAT_EQ(added->mPosition[1], -1.0f);
        EXPECT_FLOAT_EQ(added->mPosition[2], 0.0f);
        Under(EditorPickGroups::kParts, front, 11);
        mode->OnMouseMove(0, 290, 0); // on the way
        mode->OnMouseMove(0, 280, 0);
        Frames(3);
        mode->mbButtonDown = false;
        mode->OnMouseUp(kEditorButtonLeft, 0, 280, 0);
        Frames(1); // the frame takes the release's part event
        ASSERT_EQ(mode->GetCurrentTool(), nullptr);
        EXPECT_FALSE(added->HasFlag(cEditorRigblock::kFlagHidden)); // placed
        EXPECT_EQ(added->GetParent(), front);
        const float dropped[3] = {0.0f, 1.0f, 0.0f};
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(added->mPosition[i], dropped[i], 1e-5f) << i;
    }

    FolderResources files;
    cStore store;
    PartsTest::FakeBlockParts blocks;
    cFakeViewer viewer;
    ScriptedWorld scripted;
    cEditorAxisHandle* ring = nullptr;
};

// The mode mirrors edits unless its configuration says otherwise, so the release of a part
// dragged from the palette is an undo step of its own: Ctrl+Z takes the part away and leaves the
// two body parts where they were, Ctrl+Y brings it back on the front body part.
TEST_F(WalkThrough, APaletteDragIsUndoneAndRedoneOnItsOwn)
{
    cEditorModel* model = mode->GetModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetMirrorEdits(), 1);
    ASSERT_NO_FATAL_FAILURE(AddBodies(model));
    std::vector<PartFields> before;
    for (const cEditorRigblock* part : model->GetRigblocks())
        before.push_back(Fields(*part, 0));
    ASSERT_NO_FATAL_FAILURE(DragFromPalette(model, model->GetRigblock(0)));
    Under(0, nullptr, 0);

    mode->OnKeyDown(kKeyZ, kCtrl);
    mode->OnKeyUp(kKeyZ, kCtrl);
    model = mode->GetModel();
    ASSERT_EQ(model->GetRigblockCount(), 2);
    for (int p = 0; p < 2; ++p)
    {
        SCOPED_TRACE(p);
        const PartFields body = Fields(*model->GetRigblock(uint32_t(p)), 0);
        EXPECT_EQ(body.mBlock, before[size_t(p)].mBlock);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(body.mPosition[i], before[size_t(p)].mPosition[i]) << i;
        for (int i = 0; i < 9; ++i)
            EXPECT_FLOAT_EQ(body.mOrientation[i], before[size_t(p)].mOrientation[i]) << i;
    }

    mode->OnKeyDown(kKeyY, kCtrl);
    mode->OnKeyUp(kKeyY, kCtrl);
    model = mode->GetModel();
    ASSERT_EQ(model->GetRigblockCount(), 3);
    const cEditorRigblock* added = model->GetRigblock(2);
    EXPECT_EQ(added->mBlockInstanceId, 0x101u);
    EXPECT_EQ(added->GetParent(), model->GetRigblock(0));
    const float dropped[3] = {0.0f, 1.0f, 0.0f};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(added->mPosition[i], dropped[i], 1e-5f) << i;
}

TEST_F(WalkThrough, APartAddedMovedTurnedPaintedUndoneAndRedoneIsLoadedBackAsItWasSaved)
{
    cEditorModel* model = mode->GetModel();
    ASSERT_NE(model, nullptr);
    ASSERT_NO_FATAL_FAILURE(AddBodies(model));
    cEditorRigblock* front = model->GetRigblock(0);
    cEditorRigblock* back = model->GetRigblock(1);

    // 1. The palette item dragged out at the middle of the view with nothing under the pointer:
    // the part is made at the drop plane's point (0, -1, 0), on the symmetry plane, so it is the
    // centre part; dragged on until the front body part is under the pointer, 11 along the
    // scripted ray (the point (0, 1, 0)), it is attached there, and the release leaves it there.
    ASSERT_NO_FATAL_FAILURE(DragFromPalette(model, front));
    cEditorRigblock* added = model->GetRigblock(2);

    // 2. A drag of the part from where it is onto the back body part: pressed on the part,
    // dragged until the back part is under the pointer, 12 along the ray, which is the point
    // (0, 2, 0); let go there, the part sits on the back part at that point.
    Under(EditorPickGroups::kParts, added, 9);
    mode->OnMouseMove(0, 310, 0);
    Frames(1);
    ASSERT_EQ(mode->GetHoverPart(), added);
    mode->mbButtonDown = true;
    mode->OnMouseDown(kEditorButtonLeft, 0, 310, 0);
    ASSERT_NE(mode->GetCurrentTool(), nullptr);
    Under(EditorPickGroups::kParts, back, 12);
    mode->OnMouseMove(410, 290, 0);
    mode->OnMouseMove(420, 280, 0);
    Frames(3);
    mode->mbButtonDown = false;
    mode->OnMouseUp(kEditorButtonLeft, 420, 280, 0);
    Frames(1);
    ASSERT_EQ(mode->GetCurrentTool(), nullptr);
    EXPECT_EQ(added->GetParent(), back);
    const float moved[3] = {0.0f, 2.0f, 0.0f};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(added->mPosition[i], moved[i], 1e-5f) << i;

    // 3. The ring about the part's x axis, dragged a quarter of a half turn: pressed where a ray
    // along -x meets the ring's plane (the plane x = 0 through the part) one above the part, at
    // (0, 3, 0), dragged to (0, 3, 1). The sweep from (0, 1, 0) to (0, 1, 1) about +x is +45
    // degrees, away from every snapping direction (the turned z row is (0, -s, c), 0.29 from
    // each axis); the turn settles on it over the frames.
    ring = new cEditorAxisHandle;
    ring->AddRef();
    ring->mpPart = added;
    ring->mWhichAxis = cEditorAxisHandle::kAxisX;
    ring->mHandleAxis[0] = 1, ring->mHandleAxis[1] = 0, ring->mHandleAxis[2] = 0;
    Under(EditorPickGroups::kHandles, ring, 9);
    Ray({10, 3, 0}, {-10, 3, 0});
    mode->OnMouseMove(430, 270, 0);
    Frames(1);
    mode->mbButtonDown = true;
    mode->OnMouseDown(kEditorButtonLeft, 430, 270, 0);
    ASSERT_NE(mode->GetCurrentTool(), nullptr);
    Ray({10, 3, 1}, {-10, 3, 1});
    mode->OnMouseMove(430, 260, 0);
    mode->OnMouseMove(430, 250, 0);
    Frames(240);
    mode->mbButtonDown = false;
    mode->OnMouseUp(kEditorButtonLeft, 430, 250, 0);
    Frames(1);
    ASSERT_EQ(mode->GetCurrentTool(), nullptr);
    const float c = std::sqrt(0.5f);
    // Rows are the part's axes in the world: x stays, y turns towards z, z towards -y.
    const float turned[9] = {1, 0, 0, 0, c, c, 0, -c, c};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(added->mOrientation[i], turned[i], 1e-4f) << i;
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(added->mPosition[i], moved[i], 1e-5f) << i;

    // 4. Painted red with paint 91 in the paint mode, the pointer over the part.
    Ray({0, -10, 0}, {0, 90, 0});
    Under(EditorPickGroups::kParts, added, 12);
    mode->SetSubMode(1, false);
    mode->mbPaintPaletteShown = 1;
    mode->mbHasPaint = true;
    mode->mPaint.mPaintId = 91;
    mode->mPaint.mColor1[0] = 1, mode->mPaint.mColor1[1] = 0, mode->mPaint.mColor1[2] = 0;
    mode->OnMouseMove(0, 310, 0);
    Frames(1); // the frame finds the part under the pointer
    ASSERT_EQ(mode->GetHoverPart(), added);
    const int32_t slot = mode->GetPaintSlot();
    mode->OnMouseDown(kEditorButtonLeft, 0, 310, 0);
    mode->OnMouseUp(kEditorButtonLeft, 0, 310, 0);
    RigblockPaint paint;
    ASSERT_TRUE(added->GetPaint(paint, slot));
    EXPECT_EQ(paint.mPaintId, 91u);
    mode->SetSubMode(0, false);
    Under(0, nullptr, 0);

    // 5. Ctrl+Z twice takes the paint and the turn back, Ctrl+Y brings the turn again: the part
    // is moved and turned, and not painted.
    mode->OnKeyDown(kKeyZ, kCtrl);
    mode->OnKeyUp(kKeyZ, kCtrl);
    mode->OnKeyDown(kKeyZ, kCtrl);
    mode->OnKeyUp(kKeyZ, kCtrl);
    mode->OnKeyDown(kKeyY, kCtrl);
    mode->OnKeyUp(kKeyY, kCtrl);
    model = mode->GetModel();
    ASSERT_EQ(model->GetRigblockCount(), 3);
    added = model->GetRigblock(2);
    EXPECT_EQ(added->mBlockInstanceId, 0x101u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(added->mPosition[i], moved[i], 1e-5f) << i;
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(added->mOrientation[i], turned[i], 1e-4f) << i;
    RigblockPaint undone;
    EXPECT_FALSE(added->GetPaint(undone, slot) && undone.mPaintId == 91u);

    // 6. Named at the console and saved under the name's key.
    Run("editor rename Walker");
    Run("editor save");
    for (int step = 0; step < 8 && mode->GetSaveState() != 6; ++step)
        mode->UpdateSaveSequence();
    ASSERT_EQ(mode->GetSaveState(), 6);
    const Zo::ResourceKey key{kWalkerInstance, ModelKind::kCreature, kCreatureGroup};
    EXPECT_EQ(mode->GetLastSavedKey(), key);
    std::vector<PartFields> saved;
    for (const cEditorRigblock* part : model->GetRigblocks())
        saved.push_back(Fields(*part, slot));

    // 7. A fresh edit, and the creation loaded back by its key: every part as it was saved.
    mode->ClearPointerState();
    ASSERT_TRUE(manager->SetModeById(kTrundleModeId));
    mode->SetCreatureInfo(new cEditorCreatureInfo);
    ASSERT_TRUE(manager->SetModeById(kEditorsModeId));
    mode->SetSaveServices(&store);
    ASSERT_EQ(mode->GetModel()->GetRigblockCount(), 0);
    const uint32_t masks[4] = {};
    ASSERT_TRUE(mode->LoadModel(key, masks, true));
    cEditorModel* loaded = mode->GetModel();
    EXPECT_EQ(std::u16string(loaded->GetName()), u"Walker");
    ASSERT_EQ(loaded->GetRigblockCount(), int32_t(saved.size()));
    const uint32_t blocksInOrder[3] = {0x103u, 0x104u, 0x101u};
    for (size_t p = 0; p < saved.size(); ++p)
    {
        SCOPED_TRACE(p);
        const PartFields back = Fields(*loaded->GetRigblocks()[p], slot);
        EXPECT_EQ(back.mBlock, blocksInOrder[p]);
        EXPECT_EQ(back.mBlock, saved[p].mBlock);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back.mPosition[i], saved[p].mPosition[i], 1e-5f) << i;
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(back.mOrientation[i], saved[p].mOrientation[i], 1e-5f) << i;
        EXPECT_FLOAT_EQ(back.mScale, saved[p].mScale);
        EXPECT_FLOAT_EQ(back.mScale, 1.0f);
        EXPECT_EQ(back.mbPainted, saved[p].mbPainted);
        EXPECT_EQ(back.mPaint.mPaintId, saved[p].mPaint.mPaintId);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_FLOAT_EQ(back.mPaint.mColor1[i], saved[p].mPaint.mColor1[i]) << i;
            EXPECT_FLOAT_EQ(back.mPaint.mColor2[i], saved[p].mPaint.mColor2[i]) << i;
        }
    }
    // The walked part, by the hand-worked values.
    const cEditorRigblock* walked = loaded->GetRigblocks()[2];
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(walked->mPosition[i], moved[i], 1e-5f) << i;
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(walked->mOrientation[i], turned[i], 1e-4f) << i;
    EXPECT_EQ(walked->GetParent(), loaded->GetRigblocks()[1]);
}

} // namespace
