/*
 * Loads one XML layout holding a dialog, a message box, a spinner, a slider, a framed window and a
 * tree, and checks that their properties arrive. The objects are first examined as loaded, without
 * a window manager. They are then put under a main window, and processing messages lets the dialog
 * and the message box build their child controls. The class registry is replaced before the
 * classes are registered and put back after the objects are cleared.
 */
#include "ui/controls/button/ButtonDrawables.h"
#include "ui/controls/button/WinButton.h"
#include "ui/controls/dialog/FrameDrawable.h"
#include "ui/controls/dialog/WinDialog.h"
#include "ui/controls/dialog/WinMessageBox.h"
#include "ui/controls/slider/WinSlider.h"
#include "ui/controls/spinner/SpinnerDrawable.h"
#include "ui/controls/spinner/WinSpinner.h"
#include "ui/controls/text/ControlClasses.h"
#include "ui/controls/tree/TreeExpanderDrawable.h"
#include "ui/controls/tree/WinTreeView.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "testing/paths/TestPaths.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/XmlLayoutReader.h"
#include "ui/controls/framework/testing/LayoutFakes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace Zo::AxlWin {
namespace {

// A file that cannot be opened gives an empty string, which the caller checks for. Binary mode
// keeps the bytes as they are on disk.
std::string ReadFixture(const std::string& name)
{
    std::ifstream in(QmTest::TestPath("QM_SOURCE_DIR") + "/ui/controls/framework/tests/data/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The cast from the returned void pointer is unchecked, so T must be the type that belongs to the
// view id. A null object gives null.
template <typename T>
T* As(IClassObject* object, uint32_t view)
{
    return object ? static_cast<T*>(object->AsInterface(view)) : nullptr;
}

TEST(ControlsLayoutTest, DialogsValueControlsAndTreesReadTheirPropertiesFromALayout)
{
    ClassFactoryRegistry registry;
    ClassFactoryRegistry* before = SetClassFactoryRegistry(&registry);
    ASSERT_TRUE(RegisterCoreClasses());
    ASSERT_TRUE(RegisterControlClasses());
    const std::string bytes = ReadFixture("dialogs_values_tree.xml");
    ASSERT_FALSE(bytes.empty());
    auto* stream = new IO::MemoryStream(nullptr, 0, false);
    stream->AddRef();
    // The stream starts without a buffer, so it is made resizable before the write.
    stream->SetOption(IO::MemoryStream::kOptionResizable, 1.0f);
    stream->Write(bytes.data(), uint32_t(bytes.size()));
    // Writing moves the position to the end; the reader has to start at the beginning.
    stream->SetPosition(0);
    Testing::cFakeGraph graph;
    ASSERT_EQ(ReadXmlLayout(stream, u"controls layout", &graph, {}, nullptr, 0), 0u);
    stream->Release();
    // The checks below pick objects by index, so both their number and their order in the fixture
    // matter.
    ASSERT_EQ(graph.mObjects.size(), 6u);

    auto* dialog = As<WinDialog>(graph.mObjects[0], kIID_IWinDialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetArea(), (WinRect{10, 10, 210, 160}));
    // All style flags except kDialogResizeFrame. The default is 0x3F, so this value shows that the
    // property was read.
    EXPECT_EQ(dialog->GetStyle(), 0x1Fu);
    EXPECT_EQ(dialog->GetTitle(), u"Settings");
    float w = 0, h = 0;
    dialog->GetMinSize(w, h);
    EXPECT_EQ(w, 120.0f);
    // Overwrites both variables, so only the width of the minimum and the height of the maximum
    // are checked.
    dialog->GetMaxSize(w, h);
    EXPECT_EQ(h, 400.0f);
    EXPECT_EQ(dialog->GetClientMargins().mRight, 6.0f);
    ASSERT_NE(dialog->GetCloseButtonDrawable(), nullptr);
    EXPECT_NE(dialog->GetCloseButtonDrawable()->AsInterface(kIID_IButtonDrawable), nullptr);

    auto* box = As<WinMessageBox>(graph.mObjects[1], kIID_IWinMessageBox);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetButtonSet(), kButtonsYesNo);
    EXPECT_EQ(box->GetText(), u"Leave the game?");
    EXPECT_EQ(box->GetButtonSpacing(), 12.0f);
    EXPECT_EQ(box->GetMargin(), 8.0f);
    // Loading ends with OnLoaded, which clears the row; the two buttons are expected only after
    // the messages are processed further down.
    EXPECT_TRUE(box->GetButtons().empty()) << "a loaded box builds its set afresh";

    auto* spinner = As<WinSpinner>(graph.mObjects[2], kIID_IWinSpinner);
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->GetMinimum(), -5);
    EXPECT_EQ(spinner->GetStep(), 2);
    EXPECT_EQ(spinner->GetValue(), 3);
    EXPECT_NE(spinner->GetSpinnerDrawable(), nullptr);

    auto* slider = As<WinSlider>(graph.mObjects[3], kIID_IWinSlider);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetOrientation(), kValueHorizontal);
    // Called directly because no window manager runs the layout at this point.
    slider->UpdateLayout();
    EXPECT_EQ(slider->GetValue(), 50) << "the stored 80 is clamped by the layout";

    auto* framed = As<IWindow>(graph.mObjects[4], kIID_IWindow);
    ASSERT_NE(framed, nullptr);
    auto* frame = As<FrameDrawable>(framed->GetDrawable(), kIID_FrameDrawable);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Thickness().mTop, 2.0f);
    EXPECT_EQ(frame->Thickness().mRight, 0.0f);
    EXPECT_EQ(frame->Entry(0).mStyle, kFrameSunken);
    EXPECT_EQ(frame->Entry(1).mColor, 0xFF00FF00u);
    EXPECT_EQ(frame->Entry(2).mStyle, 0);

    auto* tree = As<WinTreeView>(graph.mObjects[5], kIID_ITreeView);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetRowHeight(), 12u);
    EXPECT_EQ(tree->GetScrollbarPolicy(1), 1u);
    ASSERT_NE(tree->GetExpanderDrawable(), nullptr);
    TreeNode* root = tree->GetRootNode();
    ASSERT_EQ(root->CountChildren(), 2u) << "a node given twice joins once";
    TreeNode* weapons = root->FirstChild();
    EXPECT_EQ(weapons->GetText(), u"Weapons");
    ASSERT_EQ(weapons->CountChildren(), 2u);
    TreeNode* bows = weapons->FirstChild()->NextSibling();
    // Bows is collapsed yet still has a child, which is why the child is missing from the row
    // count below.
    EXPECT_FALSE(bows->IsExpanded());
    ASSERT_NE(bows->FirstChild(), nullptr);
    EXPECT_EQ(bows->FirstChild()->GetOwner(), tree);
    // Weapons, Swords, collapsed Bows and Armour, under the root's own row.
    EXPECT_EQ(root->GetRowCount(), 5u);
    // There is room for two nodes although one is expected, so a second selected node would show
    // up in the count.
    TreeNode* selected[2] = {};
    EXPECT_EQ(tree->GetSelectedNodes(selected, 2), 1u);
    EXPECT_EQ(selected[0]->GetText(), u"Swords");

    {
        // The inner scope destroys the manager before the graph lets go of its objects.
        WindowManager manager;
        manager.PostScreenSize(640.0f, 480.0f);
        // The screen size is posted as a message, so it is processed before the main window is
        // set.
        manager.ProcessMessages();
        Window* top = Window::Create(nullptr);
        top->AddRef();
        ASSERT_TRUE(manager.SetMainWindow(top, false));
        for (IClassObject* object : graph.mObjects)
            ASSERT_TRUE(top->AddChild(As<IWindow>(object, kIID_IWindow)));
        manager.ProcessMessages();
        // The Yes/No set has now been built, in that order, so index 1 is No.
        ASSERT_EQ(box->GetButtons().size(), 2u);
        EXPECT_EQ(box->GetButtons()[1]->GetCaption(), u"No");
        EXPECT_NE(dialog->GetCloseButton(), nullptr);
        // Still 210 minus 10: the layout has not changed the loaded width, which lies above the
        // minimum of 120.
        EXPECT_EQ(dialog->GetArea().Width(), 200.0f);
        manager.Shutdown();
        top->Release();
    }
    // The objects are let go while the test's registry is still the current one.
    graph.Clear();
    SetClassFactoryRegistry(before);
}

} // namespace
} // namespace Zo::AxlWin
