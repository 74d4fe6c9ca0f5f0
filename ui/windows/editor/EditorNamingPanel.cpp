/*
 * Joins the naming panel interface to a choice dialog and passes the end of the modal run on as a
 * single answer. Open stores the answer and starts the dialog; OnModalEnd takes the answer out and
 * calls it, and the choices can then be read. Release may be called from inside that answer, and
 * deletion then waits until the call has returned.
 */
#include "ui/windows/editor/EditorNamingPanel.h"

#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/windows/IUILayouts.h"
#include "ui/windows/editor/EditorChoiceDialog.h"

namespace OV::Editor {

namespace {

class cEditorNamingPanel final : public IEditorNamingPanel, public Zo::AxlWin::IModalCallback
{
public:
    cEditorNamingPanel()
        : mpDialog(Zo::AxlWin::NewAllocated<cEditorChoiceDialog>("OV_Editor", nullptr,
                                                                  static_cast<Zo::AxlWin::IModalCallback*>(this)))
    {
        if (mpDialog)
            mpDialog->AddRef();
    }
    ~cEditorNamingPanel() override
    {
        if (!mpDialog)
            return;
        // With no answer stored, a modal end reported during Close returns early from OnModalEnd
        // and cannot reach its delete while the panel is already being destroyed.
        if (mpDialog->IsOpen())
        {
            mpAnswer = nullptr; // going away: nobody to tell
            mpDialog->Close();
        }
        mpDialog->Release();
    }
    cEditorNamingPanel(const cEditorNamingPanel&) = delete;
    cEditorNamingPanel& operator=(const cEditorNamingPanel&) = delete;

    bool Open(int32_t first, int32_t second, IMessageBoxAnswer* answer) override
    {
        // Stored before Run, so a modal end that arrives during Run finds it. A failed Open clears
        // it and so gives no answer.
        mpAnswer = answer;
        if (mpDialog && mpDialog->Show(uint32_t(first), second != 0) && mpDialog->Run())
            return true;
        mpAnswer = nullptr;
        return false;
    }
    bool IsCancelled() override { return !mpDialog || mpDialog->IsCancelled(); }
    int32_t GetWindowResult() override { return mpDialog ? mpDialog->GetFirstChoice() : -1; }
    int32_t GetValueResult() override { return mpDialog ? mpDialog->GetSecondChoice() : -1; }
    void Release() override
    {
        // Let go from inside the answer: the dialog is still closing, so wait for it.
        if (mbAnswering)
            mbReleased = true;
        else
            delete this;
    }

    void OnModalBegin(Zo::AxlWin::Window*) override {}
    void OnModalEnd(Zo::AxlWin::Window*, int32_t) override
    {
        // Taken out before the call, so an answer that calls Open again keeps the new one it
        // stored.
        IMessageBoxAnswer* answer = mpAnswer;
        mpAnswer = nullptr;
        if (!answer)
            return;
        mbAnswering = true;
        answer->OnMessageBoxAnswer(0);
        mbAnswering = false;
        // Has to stay the last step, since no member may be touched afterwards.
        if (mbReleased)
            delete this;
    }

private:
    cEditorChoiceDialog* mpDialog;
    IMessageBoxAnswer* mpAnswer = nullptr;
    bool mbAnswering = false;
    bool mbReleased = false;
};

} // namespace

IEditorNamingPanel* CreateEditorNamingPanel()
{
    return new cEditorNamingPanel;
}

} // namespace OV::Editor
