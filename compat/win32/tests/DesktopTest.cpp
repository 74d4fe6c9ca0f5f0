// The desktop back end on SDL's off-screen video driver (no display needed): desktop events
// pushed into SDL's queue come out of PeekMessageW as the window messages Windows sends,
// with the codes worked out from Windows' numbering (virtual keys, set-1 scan codes, the
// lParam bit layout of key messages, 120 a wheel notch).

#include "compat/win32/Desktop.h"
#include "compat/win32/DesktopPresent.h"
#include "compat/win32/Win32Layer.h"
#include "compat/win32/imm.h"
#include "compat/win32/windows.h"

#include "Core/AxlKernel/input/InputSource.h"
#include "Core/AxlKernel/input/Keyboard.h"
#include "Core/AxlKernel/input/Mouse.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// One message as the window procedure got it, with the key state of that moment, which cannot be
// asked for afterwards.
struct Seen
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool ctrlHeld; // GetKeyState's left Ctrl as the procedure got the message
};

std::vector<Seen> gSeen;

// Records before calling the default procedure, because that may send further messages: WM_CLOSE
// leads to WM_DESTROY from inside DefWindowProcW, and this order keeps the list in order of
// arrival. Messages sent straight to the procedure are recorded as well as queued ones.
LRESULT Recording(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // GetKeyState is negative while a key is down. Both the general Ctrl code and the left one
    // must agree.
    gSeen.push_back({message, wParam, lParam, GetKeyState(0x11) < 0 && GetKeyState(0xA2) < 0});
    return DefWindowProcW(window, message, wParam, lParam);
}

// The messages seen of these kinds, in order.
std::vector<Seen> SeenOf(std::initializer_list<UINT> kinds)
{
    std::vector<Seen> out;
    for (const Seen& seen : gSeen) {
        for (UINT kind : kinds) {
            if (seen.message == kind)
                out.push_back(seen);
        }
    }
    return out;
}

// Runs the message loop until the queue is empty. TranslateMessage comes before the dispatch
// because it makes the WM_CHAR of keys such as Return, and the same loop then picks those up.
void Drain()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

class DesktopTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // SDL reads the driver hint when its video part starts, so it has to be set before
        // StartDesktop.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        std::string error;
        ASSERT_TRUE(Win32Layer::StartDesktop(&error)) << error;
    }
    static void TearDownTestSuite() { Win32Layer::StopDesktop(); }

    void SetUp() override
    {
        Win32Layer::Reset();
        // SDL's queue belongs to the whole suite; events left from the test before would otherwise
        // turn up in this one.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        // Without this style Windows sends a plain second WM_LBUTTONDOWN instead of
        // WM_LBUTTONDBLCLK.
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = &Recording;
        windowClass.lpszClassName = u"Canvas";
        ASSERT_NE(RegisterClassExW(&windowClass), 0);
        // The outer rectangle starts at (100, 50). With a frame of 4 and a caption of 20 the
        // client area starts at (104, 74), the numbers the pointer tests use.
        mWindow = CreateWindowExW(0, u"Canvas", u"Quill \u00e9", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 100, 50,
                                  648, 508, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(mWindow, nullptr);
        mDesktop = Win32Layer::GetDesktopWindow(mWindow);
        ASSERT_NE(mDesktop, nullptr);
        // Creating the window brings messages of its own. They are handled and forgotten here, so
        // a test sees only what it causes.
        Drain();
        gSeen.clear();
    }

    void Push(SDL_Event event)
    {
        // SDL_PushEvent returns 1 when the event is queued, 0 when a filter drops it and a
        // negative value on error, so a plain truth test would let errors pass.
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    // Fills in the scan code but leaves SDL's key symbol at 0, so the virtual keys the tests
    // expect must follow from the scan code alone. A repeat stands for a key that is being held.
    void PushKey(SDL_Scancode code, bool pressed, bool repeat = false)
    {
        SDL_Event event{};
        event.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = SDL_GetWindowID(mDesktop);
        event.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.scancode = code;
        Push(event);
    }

    // The two data values are the new width and height for a size event and the new x and y for a
    // move; other kinds leave them at 0.
    void PushWindowEvent(uint8_t kind, int32_t data1 = 0, int32_t data2 = 0)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(mDesktop);
        event.window.event = kind;
        event.window.data1 = data1;
        event.window.data2 = data2;
        Push(event);
    }

    void PushText(const char* text)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = SDL_GetWindowID(mDesktop);
        // Copies at most one byte less than the array, and the event was zeroed, so the text stays
        // terminated; a longer one would be cut.
        std::strncpy(event.text.text, text, sizeof event.text.text - 1);
        Push(event);
    }

    HWND mWindow = nullptr;
    SDL_Window* mDesktop = nullptr;
};

TEST_F(DesktopTest, TheMainWindowOpensADesktopWindowOfItsClientSizeTitleAndFrame)
{
    // 648 x 508 less the thick frame (4 a side) and the caption (20 more on top): 640 x 480.
    int width = 0, height = 0;
    SDL_GetWindowSize(mDesktop, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_STREQ(SDL_GetWindowTitle(mDesktop), "Quill \xc3\xa9");
    const uint32_t flags = SDL_GetWindowFlags(mDesktop);
    EXPECT_TRUE(flags & SDL_WINDOW_HIDDEN);
    EXPECT_TRUE(flags & SDL_WINDOW_RESIZABLE);

    ShowWindow(mWindow, SW_SHOWNORMAL);
    EXPECT_TRUE(SDL_GetWindowFlags(mDesktop) & SDL_WINDOW_SHOWN);
    SetWindowTextW(mWindow, u"Other");
    EXPECT_STREQ(SDL_GetWindowTitle(mDesktop), "Other");
    // MoveWindow takes the outer size: 808 - 8 = 800 and 628 - 28 = 600 are left for the client
    // area.
    MoveWindow(mWindow, 10, 20, 808, 628, 1);
    SDL_GetWindowSize(mDesktop, &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    ShowWindow(mWindow, SW_HIDE);
    EXPECT_TRUE(SDL_GetWindowFlags(mDesktop) & SDL_WINDOW_HIDDEN);

    // A child window and a window made straight from a procedure stay records only.
    HWND headless = CreateWindowHeadless(u"Helper", &Recording, 0);
    EXPECT_EQ(Win32Layer::GetDesktopWindow(headless), nullptr);
    DestroyWindow(mWindow);
    EXPECT_EQ(Win32Layer::GetDesktopWindow(mWindow), nullptr);
}

// Vulkan surfaces are made only for a desktop window, with an instance, on the back end's
// thread; each refusal below comes before SDL is asked (the instance is no real one).
TEST_F(DesktopTest, VulkanSurfacesAreRefusedWithoutADesktopWindowInstanceOrTheRightThread)
{
    // Serves only as an address that is not null. It must never reach SDL, which would take it for
    // a real instance.
    int notAnInstance = 0;
    // An arbitrary mark: finding it again at the end shows that no refused call wrote to the
    // output.
    uint64_t surface = 7;
    HWND child = CreateWindowExW(0, u"Canvas", u"", WS_CHILD, 0, 0, 10, 10, mWindow, nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(Win32Layer::MakeVulkanSurface(&notAnInstance, child, &surface));
    EXPECT_FALSE(Win32Layer::MakeVulkanSurface(nullptr, mWindow, &surface));
    EXPECT_FALSE(Win32Layer::MakeVulkanSurface(&notAnInstance, mWindow, nullptr));
    std::thread other([&] {
        EXPECT_FALSE(Win32Layer::MakeVulkanSurface(&notAnInstance, mWindow, &surface));
        EXPECT_TRUE(Win32Layer::VulkanSurfaceExtensions().empty());
    });
    // The lambda holds references to this test's locals, so the thread has to end before they go.
    other.join();
    EXPECT_EQ(surface, 7u);
}

// What was made on a desktop window (a Vulkan surface) is told to go while the window is still there.
std::vector<std::pair<void*, bool>> gGoing; // the window, whether its desktop window was still there
// Asks for the desktop window during the call, since only then can the order be seen: once
// DestroyWindow has returned, the answer is null either way.
void Going(void* window)
{
    gGoing.emplace_back(window, Win32Layer::GetDesktopWindow(static_cast<HWND>(window)) != nullptr);
}

TEST_F(DesktopTest, TheGoingHookHearsOfADesktopWindowBeforeItGoes)
{
    gGoing.clear();
    Win32Layer::SetDesktopWindowGoing(&Going);
    HWND child = CreateWindowExW(0, u"Canvas", u"", WS_CHILD, 0, 0, 10, 10, mWindow, nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(DestroyWindow(child));
    EXPECT_TRUE(gGoing.empty()); // a child has no desktop window of its own
    EXPECT_TRUE(DestroyWindow(mWindow));
    // Taken off before the ASSERT below, which may leave the test early; the hook would otherwise
    // still be set when later windows are destroyed.
    Win32Layer::SetDesktopWindowGoing(nullptr);
    ASSERT_EQ(gGoing.size(), 1u);
    EXPECT_EQ(gGoing[0].first, mWindow);
    EXPECT_TRUE(gGoing[0].second);
    EXPECT_EQ(Win32Layer::GetDesktopWindow(mWindow), nullptr);
}

// Sends one key event per case and compares the whole message. The right arrow is scan code 0x4D
// with the extended bit, hence 0x014D0001. A release sets the previous and released bits even
// without an earlier press, so 0 gives 0xC00B0001. F10 is a system key without Alt, and the
// keypad's Enter shares the code 0x0D, with the extended bit marking it.
TEST_F(DesktopTest, KeysArriveWithWindowsCodesScanCodesAndFlags)
{
    struct Case
    {
        SDL_Scancode code;
        bool pressed;
        bool repeat;
        UINT message;
        WPARAM virtualKey;
        uint32_t lParam;
    };
    // lParam: repeat count 1, scan code << 16, extended << 24, Alt << 29, previous << 30,
    // released << 31.
    const Case cases[] = {
        {SDL_SCANCODE_A, true, false, WM_KEYDOWN, 'A', 0x001E0001u},
        {SDL_SCANCODE_A, true, true, WM_KEYDOWN, 'A', 0x401E0001u},
        {SDL_SCANCODE_A, false, false, WM_KEYUP, 'A', 0xC01E0001u},
        {SDL_SCANCODE_7, true, false, WM_KEYDOWN, '7', 0x00080001u},
        {SDL_SCANCODE_0, false, false, WM_KEYUP, '0', 0xC00B0001u},
        {SDL_SCANCODE_RIGHT, true, false, WM_KEYDOWN, 0x27, 0x014D0001u},
        {SDL_SCANCODE_KP_ENTER, false, false, WM_KEYUP, 0x0D, 0xC11C0001u},
        {SDL_SCANCODE_F1, true, false, WM_KEYDOWN, 0x70, 0x003B0001u},
        {SDL_SCANCODE_F10, true, false, WM_SYSKEYDOWN, 0x79, 0x00440001u},
        {SDL_SCANCODE_F12, false, false, WM_KEYUP, 0x7B, 0xC0580001u},
        {SDL_SCANCODE_GRAVE, true, false, WM_KEYDOWN, 0xC0, 0x00290001u},
        {SDL_SCANCODE_KP_4, true, false, WM_KEYDOWN, 0x64, 0x004B0001u},
        {SDL_SCANCODE_RCTRL, true, false, WM_KEYDOWN, 0x11, 0x011D0001u},
        {SDL_SCANCODE_RCTRL, false, false, WM_KEYUP, 0x11, 0xC11D0001u},
        {SDL_SCANCODE_DELETE, true, false, WM_KEYDOWN, 0x2E, 0x01530001u},
    };
    for (const Case& c : cases) {
        // Cleared for every case, so the count of one below also proves that an event does not
        // make a second key message.
        gSeen.clear();
        PushKey(c.code, c.pressed, c.repeat);
        Drain();
        const std::vector<Seen> keys = SeenOf({WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP});
        ASSERT_EQ(keys.size(), 1u) << SDL_GetScancodeName(c.code);
        EXPECT_EQ(keys[0].message, c.message) << SDL_GetScancodeName(c.code);
        EXPECT_EQ(keys[0].wParam, c.virtualKey) << SDL_GetScancodeName(c.code);
        EXPECT_EQ(uint32_t(keys[0].lParam), c.lParam) << SDL_GetScancodeName(c.code);
    }
}

// While Alt is held, other keys arrive as system keys too, and the state is kept under both the
// general code and the one for the left side.
TEST_F(DesktopTest, AltMakesSystemKeysAndTheKeyStateFollows)
{
    PushKey(SDL_SCANCODE_LALT, true);
    PushKey(SDL_SCANCODE_X, true);
    Drain();
    EXPECT_LT(GetKeyState(0x12), 0);   // VK_MENU
    EXPECT_LT(GetKeyState(0xA4), 0);   // VK_LMENU
    EXPECT_LT(GetKeyState('X'), 0);
    EXPECT_GE(GetKeyState(0xA5), 0);   // not the right Alt
    PushKey(SDL_SCANCODE_X, false);
    PushKey(SDL_SCANCODE_LALT, false);
    Drain();
    const std::vector<Seen> keys = SeenOf({WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP});
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].message, WM_SYSKEYDOWN);
    EXPECT_EQ(uint32_t(keys[0].lParam), 0x20380001u); // Alt's own press carries the Alt bit
    EXPECT_EQ(keys[1].message, WM_SYSKEYDOWN);
    // X is scan code 0x2D: pressed under Alt it has bit 29 alone (0x20), released it has bits 29,
    // 30 and 31 (0xE0).
    EXPECT_EQ(uint32_t(keys[1].lParam), 0x202D0001u);
    EXPECT_EQ(keys[2].message, WM_SYSKEYUP);
    EXPECT_EQ(uint32_t(keys[2].lParam), 0xE02D0001u);
    EXPECT_EQ(keys[3].message, WM_SYSKEYUP);
    EXPECT_EQ(uint32_t(keys[3].lParam), 0xE0380001u);
    EXPECT_GE(GetKeyState(0x12), 0);
    EXPECT_GE(GetKeyState('X'), 0);
}

// Ctrl+Z pressed and let go faster than the messages are taken off the queue: GetKeyState
// answers as each message is handled (Ctrl down with the Z's press), GetAsyncKeyState at once.
TEST_F(DesktopTest, TheKeyStateFollowsTheMessagesHandled)
{
    PushKey(SDL_SCANCODE_LCTRL, true);
    PushKey(SDL_SCANCODE_Z, true);
    PushKey(SDL_SCANCODE_LCTRL, false);
    PushKey(SDL_SCANCODE_Z, false);
    MSG first;
    // Looking without removing brings all four SDL events into the message queue. The asynchronous
    // state has then already seen Ctrl go up again, while GetKeyState has not yet seen it go down,
    // because no message was taken off.
    ASSERT_TRUE(PeekMessageW(&first, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_GE(GetAsyncKeyState(0x11), 0);
    EXPECT_GE(GetKeyState(0x11), 0);
    Drain();
    const std::vector<Seen> keys = SeenOf({WM_KEYDOWN, WM_KEYUP});
    ASSERT_EQ(keys.size(), 4u);
    // Ctrl counts as down from its own press through Z's press, and as up from its own release
    // onwards. A shortcut checked while handling Z therefore still finds it held.
    const std::pair<WPARAM, bool> expected[4] = {{0x11, true}, {'Z', true}, {0x11, false}, {'Z', false}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(keys[i].wParam, expected[i].first) << i;
        EXPECT_EQ(keys[i].ctrlHeld, expected[i].second) << i;
    }
    EXPECT_GE(GetKeyState(0x11), 0);
    EXPECT_GE(GetKeyState('Z'), 0);
}

TEST_F(DesktopTest, TextArrivesAsUtf16CharactersAndEditingKeysMakeTheirOwn)
{
    PushText("h\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e"); // h, e acute, euro, G clef (a surrogate pair)
    PushKey(SDL_SCANCODE_RETURN, true);
    PushKey(SDL_SCANCODE_BACKSPACE, true);
    PushKey(SDL_SCANCODE_LCTRL, true);
    PushKey(SDL_SCANCODE_C, true);
    Drain();
    const std::vector<Seen> chars = SeenOf({WM_CHAR});
    // Five units come from the text and three from the keys. U+1D11E less 0x10000 is 0xD11E; its
    // upper ten bits 0x34 give 0xD834 and its lower ten 0x11E give 0xDD1E, each sent as its own
    // WM_CHAR. Ctrl+C gives 3, the letter's place in the alphabet.
    const std::vector<WPARAM> expected = {u'h', 0xE9, 0x20AC, 0xD834, 0xDD1E, u'\r', u'\b', 3};
    ASSERT_EQ(chars.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(chars[i].wParam, expected[i]) << i;
}

// Follows one composition from its first text to the result. Text that arrives while a composition
// is open is its result and makes no WM_CHAR, unlike the plain typed text of the test above.
TEST_F(DesktopTest, ComposingTextGoesThroughTheInputContext)
{
    SDL_Event editing{};
    editing.type = SDL_TEXTEDITING;
    editing.edit.windowID = SDL_GetWindowID(mDesktop);
    std::strcpy(editing.edit.text, "\xe3\x81\x8b\xe3\x81\x8d"); // two kana
    editing.edit.start = 1;
    editing.edit.length = 0;
    Push(editing);
    Drain();
    std::vector<Seen> ime = SeenOf({WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION, WM_CHAR});
    ASSERT_EQ(ime.size(), 2u);
    EXPECT_EQ(ime[0].message, WM_IME_STARTCOMPOSITION);
    EXPECT_EQ(ime[1].message, WM_IME_COMPOSITION);
    EXPECT_TRUE(ime[1].lParam & LPARAM(GCS_COMPSTR));
    HIMC context = ImmGetContext(mWindow);
    char16_t text[8] = {};
    // The size is in bytes: two UTF-16 characters make 4, and no terminating zero is counted. The
    // cursor position below is returned as the value itself, in characters.
    EXPECT_EQ(ImmGetCompositionStringW(context, GCS_COMPSTR, text, sizeof text), 4);
    EXPECT_EQ(text[0], char16_t(0x304B));
    EXPECT_EQ(text[1], char16_t(0x304D));
    EXPECT_EQ(ImmGetCompositionStringW(context, GCS_CURSORPOS, nullptr, 0), 1);

    // Forgets the start of the composition, so the list checked next holds only what the commit
    // causes.
    gSeen.clear();
    PushText("\xe8\x8a\xb1"); // the committed result
    Drain();
    ime = SeenOf({WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION, WM_CHAR});
    ASSERT_EQ(ime.size(), 2u);
    EXPECT_EQ(ime[0].message, WM_IME_COMPOSITION);
    EXPECT_TRUE(ime[0].lParam & LPARAM(GCS_RESULTSTR));
    EXPECT_EQ(ime[1].message, WM_IME_ENDCOMPOSITION);
    EXPECT_EQ(ImmGetCompositionStringW(context, GCS_RESULTSTR, text, sizeof text), 2);
    EXPECT_EQ(text[0], char16_t(0x82B1));
    ImmReleaseContext(mWindow, context);
}

// Pushes the whole run of events first and drains once, so the button state has to follow the
// messages in their order.
TEST_F(DesktopTest, TheMouseMovesClicksAndWheelsInClientCoordinates)
{
    const uint32_t id = SDL_GetWindowID(mDesktop);
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = id;
    event.motion.x = 30;
    event.motion.y = 40;
    Push(event);
    event = SDL_Event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.windowID = id;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.clicks = 1;
    event.button.x = 31;
    event.button.y = 41;
    Push(event);
    // Only the type changes; position and button stay from the press. The next press has a click
    // count of 2, which is what makes it a double click.
    event.type = SDL_MOUSEBUTTONUP;
    Push(event);
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.clicks = 2;
    Push(event);
    event.button.button = SDL_BUTTON_RIGHT;
    event.button.clicks = 1;
    Push(event);
    // The parts of an SDL event share their memory, so the button's fields have to be cleared
    // before the wheel's are filled in.
    event = SDL_Event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = id;
    event.wheel.y = -2;
    Push(event);
    Drain();

    const std::vector<Seen> mouse = SeenOf({WM_SETCURSOR, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP,
                                            WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_MOUSEWHEEL});
    // Six events give seven messages, because the movement brings WM_SETCURSOR ahead of
    // WM_MOUSEMOVE.
    ASSERT_EQ(mouse.size(), 7u);
    EXPECT_EQ(mouse[0].message, WM_SETCURSOR);
    EXPECT_EQ(mouse[0].lParam, MAKELPARAM(1, 0x200)); // HTCLIENT, WM_MOUSEMOVE
    EXPECT_EQ(mouse[1].message, WM_MOUSEMOVE);
    EXPECT_EQ(mouse[1].lParam, MAKELPARAM(30, 40));
    EXPECT_EQ(mouse[2].message, WM_LBUTTONDOWN);
    // The key flags show the state after the event: a press includes its own button, and the
    // release below leaves 0.
    EXPECT_EQ(mouse[2].wParam, MK_LBUTTON);
    EXPECT_EQ(mouse[2].lParam, MAKELPARAM(31, 41));
    EXPECT_EQ(mouse[3].message, WM_LBUTTONUP);
    EXPECT_EQ(mouse[3].wParam, 0u);
    EXPECT_EQ(mouse[4].message, WM_LBUTTONDBLCLK);
    EXPECT_EQ(mouse[5].message, WM_RBUTTONDOWN);
    // The left button is still down from the double click, so both flags are set.
    EXPECT_EQ(mouse[5].wParam, MK_LBUTTON | MK_RBUTTON);
    EXPECT_EQ(mouse[6].message, WM_MOUSEWHEEL);
    // Two notches towards the user: -2 x 120 = -240, in the signed high word, while the low word
    // keeps the held buttons.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(mouse[6].wParam), -240);
    EXPECT_EQ(LOWORD(mouse[6].wParam), MK_LBUTTON | MK_RBUTTON);
    // The client area's top-left is (104, 74) on screen: the pointer's screen position.
    POINT point{};
    GetCursorPos(&point);
    EXPECT_EQ(point.x, 104 + 31);
    EXPECT_EQ(point.y, 74 + 41);
    // The wheel message carries screen coordinates, unlike the other mouse messages. The event was
    // given no position, so this is the last known pointer place, (31, 41) in the client area.
    EXPECT_EQ(GET_X_LPARAM(mouse[6].lParam), 104 + 31);
    EXPECT_EQ(GET_Y_LPARAM(mouse[6].lParam), 74 + 41);
}

// Goes past the window messages and asks the core input library, which must report the same
// buttons, keys and screen position that the desktop events set.
TEST_F(DesktopTest, TheCoreInputLibraryReadsTheDesktopsKeysButtonsAndPointer)
{
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.windowID = SDL_GetWindowID(mDesktop);
    event.button.button = SDL_BUTTON_RIGHT;
    event.button.clicks = 1;
    event.button.x = 12;
    event.button.y = 34;
    Push(event);
    PushKey(SDL_SCANCODE_Q, true);
    Drain();
    EXPECT_TRUE(Zo::Input::IsMouseButtonDown(Zo::Input::kInputIdMouseRight));
    EXPECT_FALSE(Zo::Input::IsMouseButtonDown(Zo::Input::kInputIdMouseLeft));
    Zo::Input::Keyboard keyboard;
    EXPECT_TRUE(keyboard.IsKeyDown('Q'));
    int32_t x = 0, y = 0;
    ASSERT_TRUE(Zo::Input::GetInputSource().GetCursorPos(x, y));
    EXPECT_EQ(x, 104 + 12);
    EXPECT_EQ(y, 74 + 34);
    // Reuses the press event, so the same button is released at the same place.
    event.type = SDL_MOUSEBUTTONUP;
    Push(event);
    Drain();
    EXPECT_FALSE(Zo::Input::IsMouseButtonDown(Zo::Input::kInputIdMouseRight));
}

// Checks the messages and also the stored window rectangle, since a program may ask for its size
// at any time after the message.
TEST_F(DesktopTest, WindowChangesArriveAsWindowMessagesAndTheRecordFollows)
{
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600);
    PushWindowEvent(SDL_WINDOWEVENT_MOVED, 200, 150);
    PushWindowEvent(SDL_WINDOWEVENT_MOVED, 200, 150); // no change: no message
    Drain();
    std::vector<Seen> changes = SeenOf({WM_SIZE, WM_MOVE});
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].message, WM_SIZE);
    EXPECT_EQ(changes[0].wParam, SIZE_RESTORED);
    EXPECT_EQ(changes[0].lParam, MAKELPARAM(800, 600));
    EXPECT_EQ(changes[1].message, WM_MOVE);
    // The position is that of the client area, without frame or caption, and ClientToScreen has to
    // agree with it below.
    EXPECT_EQ(changes[1].lParam, MAKELPARAM(200, 150));
    RECT client{};
    GetClientRect(mWindow, &client);
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    POINT origin{0, 0};
    ClientToScreen(mWindow, &origin);
    EXPECT_EQ(origin.x, 200);
    EXPECT_EQ(origin.y, 150);

    gSeen.clear();
    // None of the three events carries a size; the state shows in the wParam of the WM_SIZE that
    // each one causes.
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    PushWindowEvent(SDL_WINDOWEVENT_MAXIMIZED);
    Drain();
    changes = SeenOf({WM_SIZE});
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].wParam, SIZE_MINIMIZED);
    EXPECT_EQ(changes[1].wParam, SIZE_RESTORED);
    EXPECT_EQ(changes[2].wParam, SIZE_MAXIMIZED);
    EXPECT_TRUE(IsZoomed(mWindow));
}

// Gaining focus must run from the application's activation to WM_SETFOCUS, and losing it must end
// with WM_KILLFOCUS. A program may rely on that order, so positions in the list are checked and
// not just presence.
TEST_F(DesktopTest, FocusActivatesAndItsLossLetsTheKeysGo)
{
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushKey(SDL_SCANCODE_W, true);
    Drain();
    std::vector<Seen> focus = SeenOf({WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS});
    ASSERT_EQ(focus.size(), 4u);
    EXPECT_EQ(focus[0].message, WM_ACTIVATEAPP);
    EXPECT_EQ(focus[0].wParam, 1u);
    EXPECT_EQ(focus[2].message, WM_ACTIVATE);
    EXPECT_EQ(focus[2].wParam, WA_ACTIVE);
    EXPECT_EQ(focus[3].message, WM_SETFOCUS);
    EXPECT_EQ(GetActiveWindow(), mWindow);
    EXPECT_EQ(GetForegroundWindow(), mWindow);
    EXPECT_LT(GetKeyState('W'), 0);

    gSeen.clear();
    // W is still held and no key-up is pushed: after the focus is lost its release would go to
    // another program, so the loss itself has to let the key go or it would stay down.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Drain();
    focus = SeenOf({WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS});
    ASSERT_EQ(focus.size(), 4u);
    EXPECT_EQ(focus[1].message, WM_ACTIVATE);
    EXPECT_EQ(focus[1].wParam, WA_INACTIVE);
    EXPECT_EQ(focus[3].message, WM_KILLFOCUS);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetForegroundWindow(), nullptr); // another program's window has the focus
    EXPECT_GE(GetKeyState('W'), 0);
}

// The recording procedure passes WM_CLOSE on to DefWindowProcW, which destroys the window; this is
// why WM_DESTROY follows without any call from the test.
TEST_F(DesktopTest, TheCloseButtonPostsWmCloseAndTheDefaultClosesTheDesktopWindow)
{
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    Drain();
    ASSERT_EQ(SeenOf({WM_CLOSE}).size(), 1u);
    EXPECT_EQ(SeenOf({WM_DESTROY}).size(), 1u);
    EXPECT_FALSE(IsWindow(mWindow));
    EXPECT_EQ(Win32Layer::GetDesktopWindow(mWindow), nullptr);
}

TEST_F(DesktopTest, TheClipboardIsTheDesktopsBothWays)
{
    // Five letters and the terminating zero; CF_UNICODETEXT data must end with one.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 6 * sizeof(char16_t));
    std::memcpy(GlobalLock(block), u"Quill", 6 * sizeof(char16_t));
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(mWindow));
    EmptyClipboard();
    // Once this succeeds the block belongs to the clipboard, so the test must not free it.
    ASSERT_NE(SetClipboardData(CF_UNICODETEXT, block), nullptr);
    CloseClipboard();
    char* desktop = SDL_GetClipboardText();
    EXPECT_STREQ(desktop, "Quill");
    // SDL hands out a copy that the caller has to release with SDL_free.
    SDL_free(desktop);

    // Another program copies: the viewer hears of it and the text is the clipboard's.
    ASSERT_EQ(SDL_SetClipboardText("na\xc3\xafve"), 0);
    SetClipboardViewer(mWindow);
    // Cleared after joining the viewer chain, so that the count below covers only what the update
    // event brings.
    gSeen.clear();
    SDL_Event update{};
    update.type = SDL_CLIPBOARDUPDATE;
    Push(update);
    Drain();
    EXPECT_EQ(SeenOf({WM_DRAWCLIPBOARD}).size(), 1u);
    EXPECT_EQ(Win32Layer::ClipboardText(), u"na\u00efve");
    // Leaves the chain before the last part, which is about finding new text without being told of
    // it.
    ChangeClipboardChain(mWindow, nullptr);

    // Without the update event, opening the clipboard still finds the desktop's new text.
    ASSERT_EQ(SDL_SetClipboardText("later"), 0);
    ASSERT_TRUE(OpenClipboard(mWindow));
    // The handle stays the clipboard's own: it is locked and read while the clipboard is open, and
    // not freed.
    HGLOBAL held = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(held))), u"later");
    CloseClipboard();
}

// (The off-screen driver has no frame, so borders and resizing are not seen here.)
TEST_F(DesktopTest, ThePopUpFrameIsTheDesktopsFullScreen)
{
    // Kept so that the exact style can be put back, which must end full screen again.
    const DWORD windowed = DWORD(GetWindowLongPtrW(mWindow, GWL_STYLE));
    SetWindowLongPtrW(mWindow, GWL_STYLE, intptr_t(WS_POPUP | WS_SYSMENU));
    // SDL's desktop full-screen flag consists of more than one bit and includes the plain
    // full-screen bit, so the masked value is compared with the whole flag; a test for non-zero
    // would accept the other mode.
    EXPECT_EQ(SDL_GetWindowFlags(mDesktop) & SDL_WINDOW_FULLSCREEN_DESKTOP, uint32_t(SDL_WINDOW_FULLSCREEN_DESKTOP));
    SetWindowLongPtrW(mWindow, GWL_STYLE, intptr_t(windowed));
    EXPECT_EQ(SDL_GetWindowFlags(mDesktop) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
}

// Two things decide whether the pointer is seen: the display count of ShowCursor and whether a
// cursor is set at all. Hiding takes the count from 0 to -1 and showing brings it back; SDL_QUERY
// only asks and changes nothing.
TEST_F(DesktopTest, TheCursorFollowsShowCursorAndSetCursor)
{
    ShowCursor(0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    ShowCursor(1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    SetCursor(nullptr); // no cursor: none shown
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    // The display count was not touched in between, so setting a cursor again is enough to bring
    // the pointer back.
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

} // namespace
