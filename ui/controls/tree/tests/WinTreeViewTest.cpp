#include "ui/controls/scrollbar/WinScrollbar.h"
#include "ui/controls/tree/TreeExpanderDrawable.h"
#include "ui/controls/tree/TreeNode.h"
#include "ui/controls/tree/WinTreeView.h"

#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/Renderable2D.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WinMessage.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/testing/RenderableReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace Zo::AxlWin {
namespace {

class cCountingNode final : public TreeNode
{
public:
    void OnFlagsChanged(uint32_t old, uint32_t now) override { mChanges.push_back({old, now}); }
    std::vector<std::pair<uint32_t, uint32_t>> mChanges;
};

TreeNode* NewNode(const char16_t* text)
{
    TreeNode* node = NewAllocated<TreeNode>("test", nullptr);
    node->SetText(text);
    return node;
}

// A tree view of 200 x 100 with rows of 10: margins of 4 leave a client rect of
// (4, 4, 196, 96); with the default style top-level rows are indented once (24).
class WinTreeViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager.PostScreenSize(400.0f, 300.0f);
        mManager.ProcessMessages();
        mpRoot->AddRef();
        ASSERT_TRUE(mManager.SetMainWindow(mpRoot, false));
        mpTree = NewAllocated<WinTreeView>("test", nullptr);
        mpTree->AddRef();
        mpTree->SetRowHeight(10);
        mpTree->SetArea({0, 0, 200, 100});
        ASSERT_TRUE(mpRoot->AddChild(mpTree));
        mManager.ProcessMessages();
    }
    void TearDown() override
    {
        mManager.Shutdown();
        mpTree->Release();
        mpRoot->Release();
    }
    void Mouse(uint32_t type, float x, float y, uint32_t held = 0)
    {
        WinMessage m = MakeMessage(type);
        m.SetFloat(0, x).SetFloat(1, y).SetUInt(2, held).SetInt(3, kMouseButtonPrimary);
        mManager.PostInput(m);
        mManager.ProcessMessages();
    }
    void Click(float x, float y)
    {
        Mouse(kMsgMouseMove, x, y);
        Mouse(kMsgMouseDown, x, y, kHeldPrimary);
        Mouse(kMsgMouseUp, x, y);
    }
    // A (B (C1, C2, C3)), D under the root.
    void Build()
    {
        TreeNode* root = mpTree->GetRootNode();
        mpA = NewNode(u"A");
        mpB = NewNode(u"B");
        root->AppendChild(mpA);
        mpA->AppendChild(mpB);
        for (const char16_t* t : {u"C1", u"C2", u"C3"})
            mpB->AppendChild(NewNode(t));
        mpD = NewNode(u"D");
        root->AppendChild(mpD);
        mManager.ProcessMessages();
    }

    WindowManager mManager;
    Window* mpRoot = Window::Create(nullptr);
    WinTreeView* mpTree = nullptr;
    TreeNode* mpA = nullptr;
    TreeNode* mpB = nullptr;
    TreeNode* mpD = nullptr;
};

TEST_F(WinTreeViewTest, RowCountsFollowExpansionUpTheChain)
{
    Build();
    TreeNode* root = mpTree->GetRootNode();
    // The root's own row, A, B, three Cs and D.
    EXPECT_EQ(root->GetRowCount(), 7u);
    mpB->Collapse();
    EXPECT_EQ(mpB->GetRowCount(), 1u);
    EXPECT_EQ(mpA->GetRowCount(), 2u);
    EXPECT_EQ(root->GetRowCount(), 4u);
    mpB->Expand();
    EXPECT_EQ(mpB->GetRowCount(), 4u);
    EXPECT_EQ(mpA->GetRowCount(), 5u);
    EXPECT_EQ(root->GetRowCount(), 7u);
    mpA->Collapse();
    EXPECT_EQ(mpB->GetRowCount(), 4u) << "a child keeps its count";
    EXPECT_EQ(root->GetRowCount(), 3u);
    mpA->Expand();
    EXPECT_EQ(root->GetRowCount(), 7u);
    mManager.ProcessMessages();
    float w = -1, h = -1;
    mpTree->GetContentSize(w, h);
    EXPECT_EQ(w, 0.0f);
    EXPECT_EQ(h, 60.0f);
}

TEST_F(WinTreeViewTest, VisibilitySelectionAndHooks)
{
    Build();
    TreeNode* root = mpTree->GetRootNode();
    EXPECT_TRUE(mpA->IsVisible());
    root->Collapse();
    EXPECT_FALSE(mpA->IsVisible()) << "a top-level node follows the root";
    root->Expand();
    mpA->SetNodeFlags(kNodeSelected, true);
    mpB->SetNodeFlags(kNodeSelected, true);
    TreeNode* out[2] = {nullptr, nullptr};
    EXPECT_EQ(mpTree->GetSelectedNodes(out, 0), 2u);
    EXPECT_EQ(out[0], nullptr) << "capacity 0 writes nothing";
    EXPECT_EQ(root->CollectSelected(out, 2), 2u);
    EXPECT_EQ(out[0], mpA);
    EXPECT_EQ(out[1], mpB);
    root->SetNodeFlags(kNodeSelected, true);
    EXPECT_EQ(root->CollectSelected(nullptr, 0), 2u) << "the root never counts";

    cCountingNode counting;
    counting.AddRef();
    counting.SetNodeFlags(kNodeExpanded, true);
    EXPECT_TRUE(counting.mChanges.empty()) << "equal flags call no hook";
    counting.SetNodeFlags(kNodeSelected | 0x40, true);
    EXPECT_EQ(counting.mChanges, (std::vector<std::pair<uint32_t, uint32_t>>{{0x2, 0x43}}));
}

TEST_F(WinTreeViewTest, AnInsertedSubtreeTakesItsNewOwnerAndCannotLoop)
{
    TreeNode* a = NewNode(u"a");
    TreeNode* b = NewNode(u"b");
    a->AddRef();
    ASSERT_TRUE(a->AppendChild(b));
    EXPECT_EQ(b->GetOwner(), nullptr);
    ASSERT_TRUE(mpTree->GetRootNode()->AppendChild(a));
    EXPECT_EQ(a->GetOwner(), mpTree);
    EXPECT_EQ(b->GetOwner(), mpTree);
    EXPECT_FALSE(b->AppendChild(a)) << "an ancestor";
    EXPECT_FALSE(a->AppendChild(a)) << "itself";
    EXPECT_FALSE(mpTree->GetRootNode()->AppendChild(b)) << "already in a list";
    EXPECT_EQ(a->CountChildren(), 1u);
    mpTree->GetRootNode()->RemoveAllChildren();
    EXPECT_EQ(a->GetOwner(), nullptr);
    EXPECT_EQ(b->GetOwner(), nullptr);
    EXPECT_EQ(a->GetParent(), nullptr);
    a->Release();
}

TEST_F(WinTreeViewTest, AnEmptyTreeDrawsOnlyItsBackgroundAndFindsNothing)
{
    ASSERT_TRUE(Startup(nullptr));
    DrawContext2D dc;
    PaintContext paint(&dc);
    ASSERT_TRUE(mpTree->Paint(&paint));
    const std::vector<Vertex2D> v = Testing::TakeRecorded(dc).AllVertices();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].mColor, 0xFFFFFFFFu);
    EXPECT_EQ(Testing::Bounds(v), (WinRect{0, 0, 200, 100}));
    for (float y : {0.0f, 5.0f, 50.0f})
    {
        float offset = y;
        EXPECT_EQ(mpTree->NodeAtOffset(offset), nullptr);
    }
    float w = -1, h = -1;
    mpTree->GetContentSize(w, h);
    EXPECT_EQ(h, 0.0f);
    Shutdown();
}

TEST_F(WinTreeViewTest, RowsAreIndentedOnceAndLinkedToAGuideLine)
{
    ASSERT_TRUE(Startup(nullptr));
    TreeNode* a = NewNode(u"A");
    TreeNode* d = NewNode(u"D");
    mpTree->GetRootNode()->AppendChild(a);
    mpTree->GetRootNode()->AppendChild(d);
    a->SetNodeFlags(kNodeSelected, true);
    mManager.ProcessMessages();
    DrawContext2D dc;
    PaintContext paint(&dc);
    ASSERT_TRUE(mpTree->Paint(&paint));
    std::vector<WinRect> rects;
    std::vector<uint32_t> colours;
    const std::vector<Vertex2D> v = Testing::TakeRecorded(dc).AllVertices();
    for (const Testing::QuadOut& q : Testing::Quads(v))
        rects.push_back(q.mRect);
    for (size_t i = 0; i < v.size(); i += 4)
        colours.push_back(v[i].mColor);
    // The root's row ends at the client top (4); half a row is 5 and the guide sits at
    // 8 - floor(2 / 2) = 7 from the row's left (4). Each top-level row gets a bar from 13 to
    // 24 - 2 past the left, the guide runs from 6 down to the last bar's bottom, and the
    // selected row (indented to 28) is filled.
    EXPECT_EQ(rects, (std::vector<WinRect>{{0, 0, 200, 100}, {13, 8, 26, 10}, {13, 18, 26, 20}, {11, 6, 13, 20},
                                           {28, 4, 196, 14}}));
    EXPECT_EQ(colours, (std::vector<uint32_t>{0xFFFFFFFFu, 0x30000000u, 0x30000000u, 0x30000000u, 0xFFC0C0FFu}));
    Shutdown();
}

// Scrolled into long lists, only the stubs the client rect shows are drawn, each guide is cut
// at the client's edges, and rows above the window are passed over. With the bar the client
// rect is (4, 4, 176, 96); a stub sits at its row's top + 5 - 1 and is 2 high.
TEST_F(WinTreeViewTest, AScrolledLongListDrawsTheStubsInTheClientRect)
{
    mpTree->SetScrollbarPolicy(1, 1);
    struct Case
    {
        int mOpenChildren; // of the first top-level node; 0: 40 top-level leaves
        int32_t mScroll;
        std::vector<WinRect> mRects;
    };
    std::vector<Case> cases;
    {
        // 40 top-level rows, scrolled by 205: the root's stubs are at 10 k - 197, rows 20 to 29
        // show; the guide runs from -199 and is cut to the client.
        Case c{0, 205, {{0, 0, 200, 100}}};
        for (int k = 20; k <= 29; ++k)
        {
            const float top = 10.0f * float(k) - 197.0f;
            c.mRects.push_back({13, std::max(top, 4.0f), 26, top + 2.0f});
        }
        c.mRects.push_back({11, 4, 13, 96});
        cases.push_back(c);
    }
    {
        // A first node open over 60 children, scrolled by 305: the root's only visible mark is
        // its guide; the children's stubs (indented to 28) are at 10 j - 287, rows 29 to 38.
        Case c{60, 305, {{0, 0, 200, 100}, {11, 4, 13, 96}}};
        for (int j = 29; j <= 38; ++j)
        {
            const float top = 10.0f * float(j) - 287.0f;
            c.mRects.push_back({37, std::max(top, 4.0f), 50, top + 2.0f});
        }
        c.mRects.push_back({35, 4, 37, 96});
        cases.push_back(c);
    }
    ASSERT_TRUE(Startup(nullptr));
    for (const Case& c : cases)
    {
        mpTree->GetRootNode()->RemoveAllChildren();
        if (c.mOpenChildren == 0)
            for (int k = 0; k < 40; ++k)
                mpTree->GetRootNode()->AppendChild(NewNode(u"E"));
        else
        {
            TreeNode* first = NewNode(u"F");
            for (int j = 0; j < c.mOpenChildren; ++j)
                first->AppendChild(NewNode(u"G"));
            mpTree->GetRootNode()->AppendChild(first);
            mpTree->GetRootNode()->AppendChild(NewNode(u"H"));
        }
        mManager.ProcessMessages();
        ASSERT_NE(mpTree->GetScrollbar(1), nullptr);
        mpTree->GetScrollbar(1)->SetValue(c.mScroll, true);
        mManager.ProcessMessages();
        ASSERT_EQ(mpTree->GetScrollPosition()[1], float(c.mScroll));
        DrawContext2D dc;
        PaintContext paint(&dc);
        ASSERT_TRUE(mpTree->Paint(&paint));
        std::vector<WinRect> rects;
        for (const Testing::QuadOut& q : Testing::Quads(Testing::TakeRecorded(dc).AllVertices()))
            rects.push_back(q.mRect);
        EXPECT_EQ(rects, c.mRects) << "scrolled by " << c.mScroll;
    }
    Shutdown();
}

TEST_F(WinTreeViewTest, TheVerticalBarShowsOnlyWhenRowsOverflow)
{
    EXPECT_EQ(mpTree->GetScrollbar(1), nullptr) << "policy 0 makes none";
    mpTree->SetScrollbarPolicy(1, 1);
    mpTree->SetScrollbarPolicy(0, 1);
    ASSERT_NE(mpTree->GetScrollbar(1), nullptr);
    ASSERT_NE(mpTree->GetScrollbar(0), nullptr);
    Build();
    EXPECT_FALSE(mpTree->IsScrollbarVisible(1)) << "60 of content in 92";
    for (int i = 0; i < 4; ++i)
        mpTree->GetRootNode()->AppendChild(NewNode(u"E"));
    mManager.ProcessMessages();
    EXPECT_TRUE(mpTree->IsScrollbarVisible(1)) << "100 of content in 92";
    EXPECT_FALSE(mpTree->IsScrollbarVisible(0)) << "the content is never wider";
    // The bar's preferred width of 20 comes off the client rect.
    EXPECT_EQ(mpTree->GetClientRect(), (WinRect{4, 4, 176, 96}));
    EXPECT_EQ(mpTree->GetScrollbar(1)->GetArea(), (WinRect{180, 0, 200, 100}));
    EXPECT_EQ(mpTree->GetScrollbar(1)->GetMaximum(), 100);
    EXPECT_EQ(mpTree->GetScrollbar(1)->GetPageSize(), 92);
    mpTree->SetScrollbarPolicy(1, 0);
    EXPECT_EQ(mpTree->GetScrollbar(1), nullptr);
}

TEST_F(WinTreeViewTest, ClicksToggleExpandersSelectLabelsAndClearOnEmptySpace)
{
    auto* expander = NewAllocated<TreeExpanderDrawable>("test", nullptr);
    expander->AddRef();
    mpTree->SetExpanderDrawable(expander);
    expander->Release();
    Build();
    // A's row is y 4 to 14; its box sits 4.5 either side of 8 - 24 from the row's indent.
    Click(13, 8);
    EXPECT_EQ(mpTree->GetHoverPart(), kTreeExpanderPart);
    EXPECT_FALSE(mpA->IsExpanded());
    EXPECT_FALSE(mpA->IsSelected()) << "the expander does not select";
    Click(60, 8);
    EXPECT_TRUE(mpA->IsSelected());
    // D is the second row now.
    Click(60, 18);
    EXPECT_FALSE(mpA->IsSelected());
    EXPECT_TRUE(mpD->IsSelected());
    Click(60, 90);
    EXPECT_EQ(mpTree->GetHoverNode(), nullptr);
    EXPECT_FALSE(mpD->IsSelected()) << "empty space clears the selection";
}

TEST_F(WinTreeViewTest, RemovingASubtreeClearsAHoveredGrandchild)
{
    Build();
    Mouse(kMsgMouseMove, 80, 19);
    ASSERT_EQ(mpTree->GetHoverNode(), mpB);
    mpTree->GetRootNode()->RemoveAllChildren();
    EXPECT_EQ(mpTree->GetHoverNode(), nullptr);
}

// Twenty top-level nodes T0..T19 of rows of 10, T5 holding twenty children K0..K19: both
// lists are long enough to be searched through the row index. Each lookup is checked by the
// node found and the offset left inside its row, every row worked out by counting.
TEST_F(WinTreeViewTest, TheNodeUnderAnOffsetFollowsExpandCollapseInsertAndRemove)
{
    TreeNode* root = mpTree->GetRootNode();
    std::vector<TreeNode*> top, kids;
    for (int i = 0; i < 20; ++i)
    {
        top.push_back(NewNode(u"T"));
        root->AppendChild(top.back());
    }
    for (int i = 0; i < 20; ++i)
    {
        kids.push_back(NewNode(u"K"));
        top[5]->AppendChild(kids.back());
    }
    mManager.ProcessMessages();
    struct Case
    {
        float mY;
        TreeNode* mpNode;
        float mInside;
    };
    auto check = [&](const char* when, std::initializer_list<Case> cases) {
        for (const Case& c : cases)
        {
            float y = c.mY;
            TreeNode* found = mpTree->NodeAtOffset(y);
            EXPECT_EQ(found, c.mpNode) << when << ", offset " << c.mY;
            if (found && found == c.mpNode) {
                EXPECT_EQ(y, c.mInside) << when << ", offset " << c.mY;
            }
        }
    };
    // T0..T5 rows 0..5, K0..K19 rows 6..25, T6..T19 rows 26..39.
    check("all expanded", {{0.0f, top[0], 0.0f},
                           {55.0f, top[5], 5.0f},
                           {63.0f, kids[0], 3.0f},
                           {257.0f, kids[19], 7.0f},
                           {265.0f, top[6], 5.0f},
                           {399.0f, top[19], 9.0f},
                           {400.0f, nullptr, 0.0f}});
    EXPECT_EQ(mpTree->GetRowIndex().IndexedLists(), 2u);

    // T5 closed: T0..T19 are rows 0..19.
    top[5]->Collapse();
    check("T5 collapsed", {{55.0f, top[5], 5.0f},
                           {63.0f, top[6], 3.0f},
                           {195.0f, top[19], 5.0f},
                           {200.0f, nullptr, 0.0f},
                           {265.0f, nullptr, 0.0f}});
    EXPECT_EQ(mpTree->GetRowIndex().IndexedLists(), 1u) << "a closed list is not searched";

    top[5]->Expand();
    check("T5 expanded again", {{63.0f, kids[0], 3.0f}, {265.0f, top[6], 5.0f}});

    // N before T0 moves every row down one; M before K10 puts M at row 17 and K10 at 18.
    TreeNode* n = NewNode(u"N");
    ASSERT_TRUE(root->InsertChild(top[0], n));
    check("N inserted", {{5.0f, n, 5.0f}, {15.0f, top[0], 5.0f}, {73.0f, kids[0], 3.0f}, {405.0f, top[19], 5.0f}});
    TreeNode* m = NewNode(u"M");
    ASSERT_TRUE(top[5]->InsertChild(kids[10], m));
    check("M inserted", {{165.0f, kids[9], 5.0f}, {175.0f, m, 5.0f}, {185.0f, kids[10], 5.0f},
                         {415.0f, top[19], 5.0f}, {420.0f, nullptr, 0.0f}});

    // T5's children gone: N row 0, T0..T19 rows 1..20.
    top[5]->RemoveAllChildren();
    check("T5 emptied", {{65.0f, top[5], 5.0f}, {75.0f, top[6], 5.0f}, {205.0f, top[19], 5.0f},
                         {210.0f, nullptr, 0.0f}});
    mManager.ProcessMessages();
    float w = -1, h = -1;
    mpTree->GetContentSize(w, h);
    EXPECT_EQ(h, 210.0f) << "the removal resizes the content";
}

TEST_F(WinTreeViewTest, NodesGivenByALayoutAreHeldOnlyByTheirList)
{
    TreeNode* node = NewNode(u"n");
    node->AddRef();
    IClassObject* objects[] = {static_cast<ISerializable*>(node), static_cast<ISerializable*>(node)};
    mpTree->GetRootNode()->ReplaceChildren(objects, 2);
    EXPECT_EQ(mpTree->GetRootNode()->CountChildren(), 1u) << "a node given twice joins once";
    // Ours and the list's.
    EXPECT_EQ(node->AddRef(), 3);
    node->Release();
    mpTree->GetRootNode()->ReplaceChildren(objects, 1);
    EXPECT_EQ(node->AddRef(), 3) << "a current child given again survives";
    node->Release();
    mpTree->GetRootNode()->ReplaceChildren(nullptr, 0);
    EXPECT_EQ(node->Release(), 0);
}

TEST(TreeExpanderDrawableTest, APlusWhenCollapsedAndAMinusWhenExpanded)
{
    ASSERT_TRUE(Startup(nullptr));
    TreeExpanderDrawable look;
    look.AddRef();
    float size[2] = {0, 0};
    EXPECT_TRUE(look.GetDimensions(size, 0, 0));
    EXPECT_EQ(size[0], 9.0f);
    DrawContext2D dc;
    look.PaintInto(dc, {0, 0, 9, 9}, DrawState{0, 0, 0, 0xFFFFFFFFu});
    const size_t collapsed = Testing::TakeRecorded(dc).AllVertices().size();
    look.PaintInto(dc, {0, 0, 9, 9}, DrawState{0x8, 0, 0, 0xFFFFFFFFu});
    const std::vector<Vertex2D> v = Testing::TakeRecorded(dc).AllVertices();
    EXPECT_LT(v.size(), collapsed) << "no vertical bar";
    // The shadow, then the face: white at the top left, 30 % darker at the bottom right.
    ASSERT_GE(v.size(), 8u);
    EXPECT_EQ(v[0].mColor, 0x20000000u);
    EXPECT_EQ(v[4].mColor, 0xFFFFFFFFu);
    bool corner = false;
    for (size_t i = 4; i < 8; ++i)
        corner = corner || v[i].mColor == 0xFFB2B2B2u;
    EXPECT_TRUE(corner) << "255 - 255 x 0.3 = 178.5, truncated";
    Shutdown();
}

} // namespace
} // namespace Zo::AxlWin
