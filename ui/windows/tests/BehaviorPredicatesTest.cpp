// Behaviour predicates: their combination and the window-state kinds over a small tree.

#include "ui/windows/behaviours/BehaviorPredicates.h"

#include "ui/controls/framework/Window.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

using namespace OV::UI;

namespace {

// Checks how CombinePredicates joins up to four predicate slots into one answer, and how the
// window-state predicate finds its target and reads the tree around it. Predicates with a fixed
// value count their evaluations, which shows when one was skipped. The window tests build a chain
// of four windows and give the predicate an owner that simply returns the windows it was told, so
// no event is involved.
class cFixedPredicate final : public cOVUIBehaviorPredicateBase
{
public:
    cFixedPredicate(bool value, uint32_t combine, bool negate = false) : mValue(value)
    {
        SetCombine(combine);
        SetNegated(negate);
    }
    bool Evaluate() override
    {
        ++mEvaluations;
        return mValue;
    }
    bool mValue;
    int mEvaluations = 0;
};

TEST(BehaviorPredicatesTest, PredicatesCombineInOrderEachJoiningWhatCameBefore)
{
    struct Case
    {
        std::vector<std::pair<bool, uint32_t>> mPredicates; // value, combine
        bool mResult;
    };
    // Operator 2 means "and", 3 means "or", and 1 takes the one set by the first predicate, where
    // 1 itself stands for "and". Joining runs strictly left to right: in the first row true or
    // false is true, then true and false is false. Binding "and" first would have given true.
    const Case cases[] = {
        {{{true, 1}, {false, 3}, {false, 2}}, false}, // (true or false) and false
        {{{false, 1}, {true, 3}}, true},
        {{{true, 1}, {false, 1}}, false},             // 1 keeps the first's "and"
        {{{false, 3}, {false, 1}, {true, 1}}, true},  // the first's 3 gives "or" to the rest
        {{{true, 1}, {false, 9}}, true},              // an unknown operator leaves the result
    };
    for (const Case& c : cases) {
        std::deque<cFixedPredicate> predicates; // framework objects stay where they are made
        for (const auto& [value, combine] : c.mPredicates)
            predicates.emplace_back(value, combine);
        cOVUIBehaviorPredicateBase* list[4] = {};
        for (size_t i = 0; i < predicates.size(); ++i)
            list[i] = &predicates[i];
        // A count of -1 means not counted yet. The call counts the filled slots and stores the
        // number for later calls.
        int32_t count = -1;
        EXPECT_EQ(CombinePredicates(list, count), c.mResult);
        EXPECT_EQ(count, int32_t(predicates.size()));
    }
}

TEST(BehaviorPredicatesTest, NoPredicatesIsTrueAndANegatedTruePredicateCountsFalse)
{
    cOVUIBehaviorPredicateBase* none[4] = {};
    int32_t count = -1;
    EXPECT_TRUE(CombinePredicates(none, count));
    EXPECT_EQ(count, 0);
    // After an evaluation that counted none, a predicate added later is not seen.
    cFixedPredicate late(false, 1);
    none[0] = &late;
    // The count is still 0 from the call above, so the filled slot is not looked at. Had it been
    // evaluated, its false would have made the result false.
    EXPECT_TRUE(CombinePredicates(none, count));
    EXPECT_EQ(late.mEvaluations, 0);

    cFixedPredicate negated(true, 1, true);
    cOVUIBehaviorPredicateBase* one[4] = {&negated};
    // Back to -1 so that the slots are counted again; with the 0 left in place the predicate would
    // be skipped and the result would be true. Evaluate returns the plain value, and the negation
    // is applied by the combination.
    count = -1;
    EXPECT_FALSE(CombinePredicates(one, count));
}

class cOwner final : public IUIBehaviorOwner
{
public:
    Zo::AxlWin::IWindow* GetOwnerWindow() override { return mpWindow; }
    Zo::AxlWin::IWindow* GetSourceWindow() override { return mpSource; }
    uint32_t GetStateValue() override { return mState; }
    Zo::AxlWin::IWindow* mpWindow = nullptr;
    Zo::AxlWin::IWindow* mpSource = nullptr;
    uint32_t mState = 0;
};

// Returns the window with one reference, which the caller has to release.
Zo::AxlWin::Window* Make(uint32_t id)
{
    Zo::AxlWin::Window* window = Zo::AxlWin::Window::Create(nullptr);
    window->AddRef();
    window->SetControlID(id);
    return window;
}

TEST(BehaviorPredicatesTest, WindowStateKindsReadTheTree)
{
    // grand (0x10) > parent (0x20) > own (0x30) > child (0x40).
    Zo::AxlWin::Window* grand = Make(0x10);
    Zo::AxlWin::Window* parent = Make(0x20);
    Zo::AxlWin::Window* own = Make(0x30);
    Zo::AxlWin::Window* child = Make(0x40);
    ASSERT_TRUE(grand->AddChild(parent));
    ASSERT_TRUE(parent->AddChild(own));
    ASSERT_TRUE(own->AddChild(child));
    cOwner owner;
    owner.mpWindow = own;

    struct Case
    {
        uint32_t mKind;
        uint32_t mParameter;
        bool mResult;
    };
    // Kind 12 looks for the id among the ancestors at more than one level: 0x10 is two above the
    // owner's window. Kind 11 finds the child 0x40 but does not count the window itself, 0x30. In
    // both, kBehaviorAnyControl matches nothing and is no wildcard. Kind 0 is true and the unknown
    // kind 15 false.
    for (const Case& c : {Case{12, 0x10, true}, Case{12, 0x20, true}, Case{12, 0x99, false},
                          Case{12, kBehaviorAnyControl, false}, Case{11, 0x40, true}, Case{11, 0x30, false},
                          Case{11, kBehaviorAnyControl, false}, Case{0, 0, true}, Case{15, 0, false}}) {
        auto* predicate = new cOVUIBehaviorPredicateWinState;
        predicate->AddRef();
        predicate->SetOwner(&owner);
        predicate->SetKind(c.mKind);
        predicate->SetParameter(c.mParameter);
        EXPECT_EQ(predicate->Evaluate(), c.mResult) << c.mKind << " " << std::hex << c.mParameter;
        predicate->Release();
    }

    // Kind 12 on a target without a parent: no target, false.
    cOwner lone;
    lone.mpWindow = grand;
    auto* predicate = new cOVUIBehaviorPredicateWinState;
    predicate->AddRef();
    predicate->SetOwner(&lone);
    predicate->SetKind(12);
    // This is the window's own id, so a search that wrongly began at the window itself would
    // answer true.
    predicate->SetParameter(0x10);
    EXPECT_EQ(predicate->ResolveTarget(), nullptr);
    EXPECT_FALSE(predicate->Evaluate());
    // Found by id among the owner's ancestors (mode 1) and descendants (mode 2).
    predicate->SetOwner(&owner);
    predicate->SetTargetId(0x20);
    predicate->SetTargetMode(1);
    EXPECT_EQ(predicate->ResolveTarget(), parent);
    // The parent found above is remembered by the predicate. Its id is 0x20, so asking for 0x40
    // makes it search afresh and not hand back the old window.
    predicate->SetTargetId(0x40);
    predicate->SetTargetMode(2);
    EXPECT_EQ(predicate->ResolveTarget(), child) << "the cached window's id no longer matches";
    predicate->Release();

    // The chain is taken apart from the bottom up before any window is released, so none is
    // released while still linked to a parent or child.
    own->RemoveChild(child);
    parent->RemoveChild(own);
    grand->RemoveChild(parent);
    for (Zo::AxlWin::Window* w : {child, own, parent, grand})
        w->Release();
}

} // namespace
