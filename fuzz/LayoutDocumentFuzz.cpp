// Fuzz target: window layout documents (XML text, or the token form when the first two bytes
// are zero) read into a graph with every framework class registered so far, the grid, combo
// box and scroll bar classes with their string lists and style structures, the dialogs,
// message boxes, frame drawables, spinners, sliders, tree views with their node children
// lists and watch windows, the test classes
// and three scripted providers (keys and a prologue handler). The loaded windows then join a
// window manager's tree for one frame of input, Update and Draw.
#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "ui/controls/framework/CascadeEffect.h"
#include "ui/controls/framework/EffectBase.h"
#include "ui/controls/framework/ImageCursorProvider.h"
#include "ui/controls/framework/Layouts.h"
#include "ui/controls/framework/Navigators.h"
#include "ui/controls/framework/TransformEffects.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/XmlLayoutReader.h"
#include "ui/controls/framework/testing/DrawFakes.h"
#include "ui/controls/framework/testing/LayoutFakes.h"
#include "ui/controls/button/ButtonDrawables.h"
#include "ui/controls/combobox/ComboBoxDrawable.h"
#include "ui/controls/combobox/WinComboBox.h"
#include "ui/controls/dialog/DialogDrawable.h"
#include "ui/controls/dialog/FrameDrawable.h"
#include "ui/controls/dialog/WinDialog.h"
#include "ui/controls/dialog/WinMessageBox.h"
#include "ui/controls/grid/WinGrid.h"
#include "ui/controls/scrollbar/WinScrollbar.h"
#include "ui/controls/slider/SliderDrawable.h"
#include "ui/controls/slider/WinSlider.h"
#include "ui/controls/spinner/SpinnerDrawable.h"
#include "ui/controls/spinner/WinSpinner.h"
#include "ui/controls/tree/TreeExpanderDrawable.h"
#include "ui/controls/tree/TreeNode.h"
#include "ui/controls/tree/WinTreeView.h"
#include "ui/controls/watch/WatchGraph.h"
#include "ui/controls/watch/WatchWindow.h"

#include <cstdint>
#include <vector>

using namespace Zo::AxlWin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    static Zo::ClassFactoryRegistry* registry = [] {
        auto* made = new Zo::ClassFactoryRegistry;
        Zo::SetClassFactoryRegistry(made);
        RegisterCoreClasses();
        // The procedures (effects, layouts, navigators) and the cursor provider.
        RegisterFadeEffect();
        RegisterInflateEffect();
        RegisterRotateEffect();
        RegisterSimpleLayout();
        RegisterProportionalLayout();
        RegisterExplicitNavigator();
        RegisterRelativeNavigator();
        RegisterPerspectiveEffect();
        RegisterCascadeEffect();
        RegisterModulateEffect();
        RegisterGlideEffect();
        RegisterImageCursorProvider();
        // The grid, the combo box and the scroll bars their lists make.
        RegisterWinGrid();
        RegisterWinScrollbar();
        RegisterScrollbarDrawable();
        RegisterWinComboBox();
        RegisterComboBoxDrawable();
        // Dialogs, message boxes and their button drawables, frames, value controls, trees
        // and watch windows.
        RegisterButtonDrawableStandard();
        RegisterButtonDrawableRadio();
        RegisterFrameDrawable();
        RegisterWinDialog();
        RegisterDialogDrawable();
        RegisterWinMessageBox();
        RegisterWinSpinner();
        RegisterSpinnerDrawable();
        RegisterWinSlider();
        RegisterSliderDrawable();
        RegisterWinTreeView();
        RegisterTreeNode();
        RegisterTreeExpanderDrawable();
        RegisterWatchGraph();
        RegisterWatchWindow();
        Testing::RegisterTestClasses();
        return made;
    }();
    (void)registry;

    Testing::cFakeGraph graph;
    graph.mFlags = kGraphPublishIds;
    Testing::cScriptedProvider providers[3];
    providers[2].mAcceptInstance = 3;
    providers[2].mpObject = &providers[0];
    auto* handler = static_cast<Testing::cTestWidget*>(Testing::cTestWidget::Create(nullptr));
    handler->AddRef();
    ClassValueRef target;
    handler->GetClassDescriptor(target);
    providers[1].mHandlerId = 0x77;
    providers[1].mHandler = target;
    std::vector<ISerializationProvider*> list = {&providers[0], &providers[1], &providers[2]};

    auto* stream = new Zo::IO::MemoryStream(nullptr, 0, false);
    stream->AddRef();
    stream->SetOption(Zo::IO::MemoryStream::kOptionResizable, 1.0f);
    if (size)
        stream->Write(data, uint32_t(size));
    stream->SetPosition(0);
    ReadXmlLayout(stream, u"fuzz layout", &graph, list, nullptr, 0);
    stream->Release();

    {
        Testing::cRecordingDrawContext draw;
        Testing::cRecordingRenderState services;
        SetRenderServices(&services);
        WindowManager manager;
        manager.SetDrawContext(&draw);
        manager.PostScreenSize(640.0f, 480.0f);
        manager.ProcessMessages();
        Window* root = Window::Create(nullptr);
        root->AddRef();
        manager.SetMainWindow(root, false);
        for (Zo::IClassObject* object : graph.mObjects)
            if (auto* view = static_cast<IWindow*>(object->AsInterface(kIID_IWindow)))
                root->AddChild(view);
        const float points[][2] = {{5.0f, 5.0f}, {320.0f, 240.0f}, {50.0f, 30.0f}};
        for (const auto& point : points)
        {
            WinMessage move = MakeMessage(kMsgMouseMove);
            move.SetFloat(0, point[0]).SetFloat(1, point[1]);
            manager.PostInput(move);
            WinMessage down = move;
            down.mType = kMsgMouseDown;
            manager.PostInput(down);
        }
        WinMessage key = MakeMessage(kMsgKeyDown);
        manager.PostInput(key);
        manager.ProcessMessages();
        manager.Update();
        manager.Draw({0.0f, 0.0f, 640.0f, 480.0f});
        manager.Shutdown();
        root->Release();
        SetRenderServices(nullptr);
    }
    graph.Clear();
    for (auto& [id, object] : graph.mPublished)
        object->Release();
    graph.mPublished.clear();
    handler->Release();
    return 0;
}
