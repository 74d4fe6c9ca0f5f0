/*
 * Shows an overlay while a movie is being recorded and supplies the date tokens in the movie's
 * name. Initialize registers for the recording messages, loads the layout, hides its windows and
 * joins the string detokenizer as a translator; HandleMessage then shows or hides the overlay as
 * messages arrive. UpdateDateTokens has to run before GetMovieName, because Translate fills tokens
 * from the stored date and refuses them until there is one. Shutdown undoes the registrations and
 * also runs from the destructor.
 */
#include "ui/windows/devtools/MovieRecordUI.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/PropertyList.h"
#include "sharing/IMovieManager.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/Window.h"
#include "ui/windows/core/CallbackWinProc.h"
#include "ui/windows/layouts/UILayoutManager.h"
#include "ui/windows/root/MainWin.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/HandlerRegistration.h"
#include "Core/AxlKernel/time/DateTime.h"

#include <cstdio>

namespace OV::UI {

using namespace Zo::AxlWin;

namespace {

// Used both to register and to unregister. Shutdown passes the count as a literal 4, which has to
// match this array.
constexpr uint32_t kHandledIds[4] = {cOVUIMovieRecordUI::kMsgStarted, cOVUIMovieRecordUI::kMsgEnded,
                                     cOVUIMovieRecordUI::kMsgStopped, cOVUIMovieRecordUI::kMsgStopRequest};

// The overlay's windows let every notification through.
bool PassThrough(IWindow*, WinMessage&, void*)
{
    return false;
}

std::u16string Format(const char* format, uint32_t a, uint32_t b = 0, uint32_t c = 0)
{
    // Large enough for the formats used here, whose longest result looks like 09-05-07; snprintf
    // would cut anything over 31 characters. Arguments the format does not use are ignored.
    char text[32];
    std::snprintf(text, sizeof text, format, a, b, c);
    std::u16string out;
    for (const char* p = text; *p; ++p)
        out.push_back(char16_t(*p));
    return out;
}

} // namespace

cOVUIMovieRecordUI::cOVUIMovieRecordUI() = default;

cOVUIMovieRecordUI::~cOVUIMovieRecordUI()
{
    Shutdown();
}

int32_t cOVUIMovieRecordUI::Release()
{
    const int32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

void cOVUIMovieRecordUI::Initialize()
{
    mpServer = MainWin::Server();
    if (mpServer)
        for (uint32_t id : kHandledIds)
            mpServer->AddHandler(static_cast<Zo::Messaging::IHandler*>(this), id);
    UILayoutManager* layouts = GetLayoutManager();
    IWindow* parent = nullptr;
    if (layouts) {
        layouts->ShowLayer(kLayer, true);
        parent = layouts->GetLayerWindow(kLayer);
    }
    mpLayout = new UILayout;
    mpLayout->AddRef();
    if (mpLayout->Load({kLayoutInstance, 0x0510A95B, 0x40464100}, false, kGenericLayer)) {
        mpLayout->AttachToParent(parent, true, kGenericLayer);
        mpLayout->SetCallback(&OnLayoutLoaded, this);
    }
    // Called here as well as from OnLayoutLoaded, so the controls are held at once if the layout
    // is already there. A repeated call is harmless, as it first drops what the earlier one took.
    BindControls();
    for (IWindow* window : {mpRoot, mpIndicator, mpIndicator2})
        if (window)
            window->SetFlags(kWinVisible, false);
    mShowByDefault = true;
    bool value = true;
    if (cPropertyList::GetBool(gAppServiceTable.mAppPropertyList, kAppShowByDefault, value))
        mShowByDefault = value;
    if (cStringDetokenizer* detokenizer = cLocalizedAssetString::GetDetokenizer()) {
        // The detokenizer is given this object itself, so the flag makes Shutdown take it out
        // again before the object dies.
        detokenizer->AddTranslator(this);
        mTranslatorAdded = true;
    }
}

void cOVUIMovieRecordUI::OnLayoutLoaded(void* self, UILayout*, int32_t loaded)
{
    auto* overlay = static_cast<cOVUIMovieRecordUI*>(self);
    if (loaded)
        overlay->BindControls();
    else
        overlay->DropControls();
}

void cOVUIMovieRecordUI::BindControls()
{
    DropControls();
    if (!mpLayout)
        return;
    // A window that is found gets a reference, which DropControls gives back; one that is not
    // found stays null.
    auto hold = [](IWindow* window) {
        if (window)
            window->AddRef();
        return window;
    };
    mpRoot = hold(mpLayout->FindWindowByID(0xFFFFFFFFu, true));
    if (mpRoot) {
        mpProcedure = NewAllocated<cCallbackWinProc>("OV_UI", GetAllocator(), &PassThrough, 0x80u, 0, this);
        if (mpProcedure) {
            mpProcedure->AddRef();
            mpRoot->AddWinProc(mpProcedure);
        }
    }
    mpIndicator = hold(mpLayout->FindWindowByID(kIndicator, true));
    mpIndicator2 = hold(mpLayout->FindWindowByID(kIndicator2, true));
}

void cOVUIMovieRecordUI::DropControls()
{
    // The procedure comes off the window while both references are still held. The pointers are
    // nulled afterwards, so a second call does nothing.
    if (mpRoot && mpProcedure)
        mpRoot->RemoveWinProc(mpProcedure);
    if (mpProcedure) {
        mpProcedure->Release();
        mpProcedure = nullptr;
    }
    for (IWindow** window : {&mpRoot, &mpIndicator, &mpIndicator2})
        if (*window) {
            (*window)->Release();
            *window = nullptr;
        }
}

void cOVUIMovieRecordUI::UpdateDateTokens()
{
    DateTime now;
    now.SetToNow(DateTime::kTimeKindLocal);
    UpdateDateTokens(now);
}

void cOVUIMovieRecordUI::UpdateDateTokens(const DateTime& when)
{
    mYear = Format("%04u", when.GetField(DateTime::kFieldYear));
    mMonth = Format("%02u", when.GetField(DateTime::kFieldMonth));
    mDay = Format("%02u", when.GetField(DateTime::kFieldDayOfMonth));
    // A time of 9:05:07 becomes 09-05-07. The strings stay as they are until the next update, so a
    // name built later still carries this moment.
    mTime = Format("%02u-%02u-%02u", when.GetField(DateTime::kFieldHour), when.GetField(DateTime::kFieldMinute),
                   when.GetField(DateTime::kFieldSecond));
    mHasTokens = true;
}

void cOVUIMovieRecordUI::SetMovieName(cLocalizedAssetString& name)
{
    // The table's text, else the default (the string tables leave a placeholder otherwise).
    if (!name.Set(kNameTable, kNameString, u"Movie Name (PLACEHOLDER)"))
        name.SetText(u"Movie Name (PLACEHOLDER)", false);
}

std::u16string cOVUIMovieRecordUI::GetMovieName()
{
    cLocalizedAssetString name;
    SetMovieName(name);
    const char16_t* text = name.GetText();
    std::u16string out = text ? text : u"";
    if (cStringDetokenizer* detokenizer = cLocalizedAssetString::GetDetokenizer(); detokenizer && text &&
                                                                                 detokenizer->HasTokens(text)) {
        // The detokenizer can call back into Translate here, since this object is registered with
        // it. If filling fails, the name keeps its tokens as written.
        std::u16string filled;
        if (detokenizer->DetokenizeToString(text, filled))
            out = filled;
    }
    return out;
}

bool cOVUIMovieRecordUI::Translate(const std::u16string& token, std::u16string& out)
{
    // The token is hashed in lower case, so its own case does not matter.
    return TranslateHash(
        Zo::StdC::FNV1HashString16(token.c_str(), Zo::StdC::kFNV1OffsetBasis, Zo::StdC::kFNV1CaseLower), out);
}

bool cOVUIMovieRecordUI::TranslateHash(uint32_t hash, std::u16string& out) const
{
    if (!mHasTokens)
        return false;
    const std::u16string* value = hash == kTokenYear    ? &mYear
                                  : hash == kTokenMonth ? &mMonth
                                  : hash == kTokenDay   ? &mDay
                                  : hash == kTokenTime  ? &mTime
                                                        : nullptr;
    if (!value)
        return false;
    out = *value;
    return true;
}

void cOVUIMovieRecordUI::ShowOverlay(bool show)
{
    if (show) {
        bool showOverlay = true;
        if (const cPropertyList* app = gAppServiceTable.mAppPropertyList) {
            bool value = false;
            if (cPropertyList::GetBool(app, kAppShowByDefault, value))
                mShowByDefault = value;
            if (cPropertyList::GetBool(app, kAppShowOverlay, value))
                showOverlay = value;
        }
        // Either flag is enough: the overlay is held back only when kAppShowOverlay reads false
        // and mShowByDefault is false too. A missing kAppShowOverlay counts as true. Hiding skips
        // this test, so an overlay already on screen can still be taken away.
        if (!showOverlay && !mShowByDefault)
            return;
    }
    if (mpRoot) {
        mpRoot->SetFlags(kWinVisible, show);
        if (mpIndicator)
            mpIndicator->SetFlags(kWinVisible, show);
    }
    if (mpIndicator2)
        mpIndicator2->SetFlags(kWinVisible, show);
}

bool cOVUIMovieRecordUI::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC*)
{
    switch (messageId) {
    case kMsgStopRequest:
        // This only asks for the stop; the overlay goes when kMsgStopped or kMsgEnded arrives.
        if (auto* movies = static_cast<IMovieManager*>(GetMovieManager()); movies && movies->IsRecording())
            movies->StopRecording();
        break;
    case kMsgStarted:
        ShowOverlay(true);
        break;
    case kMsgStopped:
    case kMsgEnded:
        ShowOverlay(false);
        break;
    default:
        break;
    }
    return true;
}

void cOVUIMovieRecordUI::Shutdown()
{
    // The parts are guarded and then cleared, so the destructor can run this again after an
    // explicit Shutdown.
    if (mTranslatorAdded) {
        if (cStringDetokenizer* detokenizer = cLocalizedAssetString::GetDetokenizer())
            detokenizer->RemoveTranslator(this);
        mTranslatorAdded = false;
    }
    if (mpLayout) {
        // The controls are dropped before the unload, while RemoveWinProc still has the layout's
        // window to work on.
        DropControls();
        mpLayout->Unload(true);
        mpLayout->Release();
        mpLayout = nullptr;
    }
    if (mpServer) {
        // mpServer is the server Initialize registered with, so the removal reaches the right one
        // without asking MainWin again.
        Zo::Messaging::RemoveHandlerFromMessages(mpServer, this, kHandledIds, 4);
        mpServer = nullptr;
    }
}

} // namespace OV::UI
