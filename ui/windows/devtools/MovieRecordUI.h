#pragma once
// cOVUIMovieRecordUI: the overlay that shows while a movie is being captured. It stops a
// running capture on request, and gives the date and time tokens and the localized name a new
// capture's file name is made of.
//
// Life: made and initialised by the UI set-up (option bit 1), hidden until the movie object
// reports a capture, shown while it captures, shut down by the UI shutdown. Main thread only.

#include "app/kernel/StringDetokenizer.h"
#include "ui/windows/layouts/UILayout.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>
#include <string>

class cLocalizedAssetString;
class cCallbackWinProc;

class DateTime;

namespace OV::UI {

class cOVUIMovieRecordUI final : public Zo::Messaging::IHandler, public cStringTokenTranslator
{
public:
    static constexpr uint32_t kClassId = 0x062EF99E;
    static constexpr uint32_t kLayoutInstance = 0xB69F89C3;
    static constexpr uint32_t kIndicator = 0x062EF978;
    static constexpr uint32_t kIndicator2 = 0x0642D110;
    static constexpr uint32_t kLayer = 0x062EFC8C;
    static constexpr uint32_t kGenericLayer = 0x05B598FA;
    static constexpr uint32_t kMsgStopRequest = 0x0604C6E0;
    static constexpr uint32_t kMsgStarted = 0x062FF413;
    static constexpr uint32_t kMsgStopped = 0x062FF414;
    static constexpr uint32_t kMsgEnded = 0x062FF415;
    static constexpr uint32_t kAppShowByDefault = 0x0641021A;
    static constexpr uint32_t kAppShowOverlay = 0x0456F97A;
    static constexpr uint32_t kNameTable = 0xACB4E314;
    static constexpr uint32_t kNameString = 0x06329C6C;
    // Hashes of the four token names.
    static constexpr uint32_t kTokenYear = 0xB148E703;
    static constexpr uint32_t kTokenMonth = 0xCE645BEA;
    static constexpr uint32_t kTokenDay = 0x6933BB85;
    static constexpr uint32_t kTokenTime = 0xAE892933;

    cOVUIMovieRecordUI();
    ~cOVUIMovieRecordUI() override;
    cOVUIMovieRecordUI(const cOVUIMovieRecordUI&) = delete;
    cOVUIMovieRecordUI& operator=(const cOVUIMovieRecordUI&) = delete;

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;

    void Initialize();
    void Shutdown();
    // The current local date and time into the four tokens.
    void UpdateDateTokens();
    void UpdateDateTokens(const DateTime& when);
    static void SetMovieName(cLocalizedAssetString& name);
    // The localized name with its tokens filled in.
    std::u16string GetMovieName();
    void ShowOverlay(bool show);

    // IHandler
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    // cStringTokenTranslator
    void* QueryInterface(uint32_t id) override { return id == kClassId ? this : nullptr; }
    bool Translate(const std::u16string& token, std::u16string& out) override;
    // The value of the token whose name hashes to hash (the names themselves are not kept).
    bool TranslateHash(uint32_t hash, std::u16string& out) const;
    void SetLocale(const char16_t*) override {}

    Zo::AxlWin::IWindow* GetRoot() const { return mpRoot; }
    Zo::AxlWin::IWindow* GetIndicator() const { return mpIndicator; }
    Zo::AxlWin::IWindow* GetIndicator2() const { return mpIndicator2; }
    bool GetShowByDefault() const { return mShowByDefault; }

private:
    static void OnLayoutLoaded(void* self, Zo::AxlWin::UILayout* holder, int32_t loaded);
    void BindControls();
    void DropControls();

    int32_t mRefCount = 0;
    Zo::AxlWin::UILayout* mpLayout = nullptr;
    Zo::AxlWin::IWindow* mpRoot = nullptr;
    Zo::AxlWin::IWindow* mpIndicator = nullptr;
    Zo::AxlWin::IWindow* mpIndicator2 = nullptr;
    cCallbackWinProc* mpProcedure = nullptr;
    Zo::Messaging::MessageServer* mpServer = nullptr;
    bool mShowByDefault = true;
    bool mTranslatorAdded = false;
    bool mHasTokens = false;
    std::u16string mYear, mMonth, mDay, mTime;
};

} // namespace OV::UI
