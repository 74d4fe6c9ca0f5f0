/*
 * Checks two calls that reach beyond the part they are made on: SetDisplayModeTree, which hands a
 * mode down to attached parts, and HideHandles, which can reset a size handle further up the
 * chain. Both tests build a fresh tree for each case, so no state carries over.
 */
#include "editor/parts/EditorRigblock.h"

#include "editor/model/handles/EditorSizeHandle.h"
#include "editor/parts/tests/support/PartTestTree.h"

#include <gtest/gtest.h>

namespace {

TEST(RigblockDisplayTree, AttachedPartsTakeTheModeOfTheirTop)
{
    struct Case
    {
        uint32_t mode;
        bool hovered;
        bool body;
        uint32_t below; // the descendants' mode after (they start at 4)
    };
    const Case cases[] = {{0, false, false, 0}, {0, true, false, 2}, {5, false, false, 5},
                          {3, false, false, 4}, {1, false, true, 4}};
    // The descendants start at 4, so a 4 afterwards means they were left alone: mode 3 and a body
    // part on top hand nothing down. A hovered top in mode 0 hands down 2 and not its own 0.
    for (const Case& c : cases)
    {
        PartTestTree tree;
        cEditorRigblock* top = tree.Make();
        cEditorRigblock* child = tree.Make();
        cEditorRigblock* grandchild = tree.Make();
        top->AddChild(child);
        child->AddChild(grandchild);
        if (c.body)
            top->SetFlag(cEditorRigblock::kFlagBody, true);
        for (cEditorRigblock* p : {child, grandchild})
            p->ApplyDisplayState(4, true);
        top->mbHovered = c.hovered ? 1 : 0;
        top->SetDisplayModeTree(c.mode, true, true);
        EXPECT_EQ(top->mDisplayMode, c.mode);
        EXPECT_EQ(child->mDisplayMode, c.below) << c.mode << c.hovered << c.body;
        EXPECT_EQ(grandchild->mDisplayMode, c.below);
        // The third argument is false, so the 7 stops at the top.
        top->SetDisplayModeTree(7, true, false); // without attached parts
        EXPECT_EQ(child->mDisplayMode, c.below);
    }
}

TEST(RigblockDisplayTree, HidingAllHandlesOfAChainPartResetsTheChainsSizeHandles)
{
    for (const bool hideAll : {false, true})
    {
        PartTestTree tree;
        cEditorRigblock* top = tree.Make({8});
        cEditorRigblock* part = tree.Make({8});
        top->AddChild(part);
        auto* handle = new cEditorSizeHandle;
        handle->AddRef();
        // The qualified name calls the base class version, bypassing one that cEditorSizeHandle
        // may have.
        handle->cEditorPartHandle::Attach(top, false, 0, 0);
        handle->SetState(3, false);
        top->mpSizeHandle = handle;
        // A second reference, held by the test, keeps the handle readable after HideHandles. The
        // first goes with mpSizeHandle.
        handle->AddRef();
        part->HideHandles(nullptr, hideAll);
        // The call is made on the child but the handle sits on its parent, so the reset to state 1
        // has travelled up the chain.
        EXPECT_EQ(handle->GetState(), hideAll ? 1 : 3);
        handle->Release();
    }
}

} // namespace
