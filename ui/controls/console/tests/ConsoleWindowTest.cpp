#include "ui/controls/console/ConsoleScrollbarDrawable.h"
#include "ui/controls/console/ConsoleWindow.h"
#include "ui/controls/text/ControlClasses.h"

#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "text/fonts/FontServer.h"
#include "text/layout/StyleManager.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/Renderable2D.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/framework/testing/RenderableReader.h"
#include "ui/controls/framework/testing/TextTestFonts.h"
#include "ui/controls/scrollbar/WinScrollbar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Zo::AxlWin {
namespace {

class ConsoleWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Startup(nullptr));
        SetConsoleOpacity(0.0f);
        mManager.SetTextLayout(&mFonts.mTypesetter);
        mManager.PostScreenSize(400.0f, 200.0f);
        mManager.ProcessMessages();
        mpRoot->AddRef();
        ASSERT_TRUE(mManager.SetMainWindow(mpRoot, false));
        // The console style in the test font: glyphs of 10, lines of 13.
        ZoText::GetStyleManager(true)->AddStyle(kConsoleStyleId, mFonts.mStyle);
        mpConsole = NewAllocated<ConsoleWindow>("test/ConsoleWindow", nullptr, true);
        mpConsole->AddRef();
        mpConsole->SetArea({0, 0, 200, 100});
        ASSERT_TRUE(mpRoot->AddChild(mpConsole));
        mManager.ProcessMessages();
    }
    void TearDown() override
    {
        mManager.Shutdown();
        mpConsole->Release();
        mpRoot->Release();
        SetConsoleOpacity(0.0f);
        Shutdown();
    }
    std::u16string LineText(uint32_t index) const
    {
        const ConsoleLine* line = mpConsole->GetLine(index);
        return line ? std::u16string(line->Text(), line->mLength) : u"<none>";
    }
    void Wheel(int32_t delta, uint32_t modifiers)
    {
        WinMessage m = MakeMessage(kMsgMouseWheel, mpConsole);
        m.SetUInt(2, modifiers).SetInt(3, delta);
        mpConsole->DeliverMessage(m);
    }
    Testing::Recorded Painted()
    {
        DrawContext2D dc(&mManager);
        PaintContext paint(&dc);
        mpConsole->Paint(&paint);
        return Testing::TakeRecorded(dc);
    }

    Testing::cTextTestFonts mFonts;
    WindowManager mManager;
    Window* mpRoot = Window::Create(nullptr);
    ConsoleWindow* mpConsole = nullptr;
};

TEST_F(ConsoleWindowTest, TheSharedStyleStaysUntilTheLastConsoleGoes)
{
    auto* second = NewAllocated<ConsoleWindow>("test/ConsoleWindow", nullptr, false);
    second->AddRef();
    second->Release();
    EXPECT_NE(ZoText::GetStyleManager(true)->GetStyle(kConsoleStyleId, nullptr), nullptr);
}

std::u16string Numbered(int i, size_t length)
{
    std::u16string text = u"line ";
    for (char c : std::to_string(i))
        text += char16_t(c);
    text.resize(length, u'x');
    return text;
}

TEST_F(ConsoleWindowTest, AFullBufferDropsTheOldestLinesFirst)
{
    const uint32_t record = (uint32_t(sizeof(ConsoleLine)) + 2 * 100 + 7) / 8 * 8;
    // Blocks are carved downward and may not start at the buffer's start.
    const uint32_t most = (4096 - 1) / record;
    uint32_t seen = 0;
    for (int i = 0; i < 60; ++i)
    {
        mpConsole->AddLine(Numbered(i, 100), nullptr);
        ASSERT_LE(mpConsole->GetLineCount(), most) << i;
        seen = std::max(seen, mpConsole->GetLineCount());
        const uint32_t count = mpConsole->GetLineCount();
        EXPECT_EQ(LineText(0), Numbered(i + 1 - int(count), 100)) << "the oldest left is the next in order";
        EXPECT_EQ(LineText(count - 1), Numbered(i, 100));
    }
    EXPECT_EQ(seen, most);
    mpConsole->AddLine(std::u16string(5000, u'z'), nullptr);
    EXPECT_EQ(LineText(mpConsole->GetLineCount() - 1), Numbered(59, 100)) << "a line larger than the buffer is dropped";
}

TEST_F(ConsoleWindowTest, TrailingWhiteSpaceIsDroppedAndALineOfSpacesIsEmpty)
{
    mpConsole->AddLine(u"    ", nullptr);
    ASSERT_EQ(mpConsole->GetLineCount(), 1u);
    EXPECT_EQ(mpConsole->GetLine(0)->mLength, 0u);
    mpConsole->AddLine(u"ab \t\u3000", nullptr);
    EXPECT_EQ(LineText(1), u"ab");
    mpConsole->AddLineUtf8("caf\xC3\xA9  \r\n", nullptr);
    EXPECT_EQ(LineText(2), u"caf\u00E9");
    mpConsole->AddLineUtf8("ok\xFF\xFEtail", nullptr);
    EXPECT_EQ(LineText(3), u"ok") << "the text stops at a malformed sequence";
}

TEST_F(ConsoleWindowTest, CategoriesAreCopiedOncePerName)
{
    {
        std::string name = "warning";
        mpConsole->AddLine(u"one", name.c_str());
        name = "XXXXXXX";
    }
    std::string again = "warning";
    mpConsole->AddLine(u"two", again.c_str());
    mpConsole->AddLine(u"three", "error");
    ASSERT_NE(mpConsole->GetLine(0)->mpCategory, nullptr);
    EXPECT_STREQ(mpConsole->GetLine(0)->mpCategory, "warning") << "the caller's text went; the copy stays";
    EXPECT_EQ(mpConsole->GetLine(0)->mpCategory, mpConsole->GetLine(1)->mpCategory);
    EXPECT_EQ(mpConsole->CategoryCopies(), 2u);
}

TEST_F(ConsoleWindowTest, LinesAreMeasuredInTheBoxTheyAreDrawnIn)
{
    ASSERT_NE(mpConsole->GetScrollbar(), nullptr);
    // The console thumb is 20 wide: the panel ends 23 short of 200, the lines 4 inside it.
    EXPECT_EQ(mpConsole->GetScrollbar()->GetArea(), (WinRect{180, 0, 200, 100}));
    EXPECT_EQ(mpConsole->LineBoxLeft(), 4.0f);
    EXPECT_EQ(mpConsole->LineBoxRight(), 173.0f);
    // 19 characters of 10 do not fit in 169: two lines of 13.
    mpConsole->AddLine(u"aaaa bbbb cccc dddd", nullptr);
    EXPECT_EQ(mpConsole->GetLine(0)->mHeight, 26u);
    mpConsole->AddLine(u"short", nullptr);
    EXPECT_EQ(mpConsole->GetLine(1)->mHeight, 13u);
    EXPECT_EQ(mpConsole->GetTotalHeight(), 39u);
}

TEST_F(ConsoleWindowTest, OpacitySetsThePanelAlphas)
{
    struct Case
    {
        float mOpacity;
        uint32_t mFill;
        uint32_t mFrame;
    };
    for (const Case& c : {Case{1.0f, 255, 255}, Case{0.0f, 86, 110}, Case{1.5f, 86, 110}})
    {
        SetConsoleOpacity(c.mOpacity);
        const std::vector<Vertex2D> v = Painted().AllVertices();
        ASSERT_GE(v.size(), 8u);
        EXPECT_EQ(v[0].mColor, (c.mFill << 24) | 0x3D517Fu) << c.mOpacity;
        EXPECT_EQ(Testing::Bounds({v.begin(), v.begin() + 4}), (WinRect{0, 0, 177, 100}));
        EXPECT_EQ(v[4].mColor, (c.mFrame << 24) | 0x8A9DC4u) << c.mOpacity;
    }
    EXPECT_EQ(GetConsoleOpacity(), 0.0f) << "1.5 changed nothing";
}

TEST_F(ConsoleWindowTest, LinesAreDrawnNewestAtTheBottomInTheirCategoryColours)
{
    mpConsole->CategoryColors()[ConsoleWindow::CategoryKey("error")] = 0xFFFF0000u;
    mpConsole->AddLine(u"a", "error");
    mpConsole->AddLine(u"b", "unknown");
    mpConsole->AddLine(u"c", nullptr);
    const Testing::Recorded drawn = Painted();
    std::vector<std::pair<uint32_t, float>> glyphs; // colour and top of each glyph quad
    for (const auto& command : drawn.mCommands)
        if (command.mpTexture)
            for (size_t i = 0; i + 3 < command.mVertices.size(); i += 4)
                glyphs.push_back({command.mVertices[i].mColor, command.mVertices[i].mY});
    ASSERT_EQ(glyphs.size(), 3u);
    // Newest first from the bottom (100 - 4): c at 83, b at 70, a at 57; glyph tops 1 below.
    EXPECT_EQ(glyphs[0], (std::pair<uint32_t, float>{0xFFFFFFFFu, 83.0f + 1.0f}));
    EXPECT_EQ(glyphs[1], (std::pair<uint32_t, float>{0xFFA7B8FFu, 70.0f + 1.0f}));
    EXPECT_EQ(glyphs[2], (std::pair<uint32_t, float>{0xFFFF0000u, 57.0f + 1.0f}));
}

TEST_F(ConsoleWindowTest, TheWheelScrollsFourTimesAsFarWithCtrlAndShiftAndANewLineJumpsBack)
{
    for (int i = 0; i < 20; ++i)
        mpConsole->AddLine(u"x", nullptr);
    ASSERT_EQ(mpConsole->GetTotalHeight(), 20u * 13u);
    Wheel(120, 0);
    EXPECT_EQ(mpConsole->GetScrollOffset(), 15) << "int(13 * 120 * 0.01)";
    Wheel(120, 0x1 | 0x2);
    EXPECT_EQ(mpConsole->GetScrollOffset(), 15 + 62) << "int(13 * 480 * 0.01)";
    Wheel(100000, 0);
    EXPECT_EQ(mpConsole->GetScrollOffset(), 260 - 92) << "at most maximum - page";
    EXPECT_EQ(mpConsole->GetScrollbar()->GetValue(), 0);
    mpConsole->AddLine(u"new", nullptr);
    EXPECT_EQ(mpConsole->GetScrollOffset(), 0);
    EXPECT_EQ(mpConsole->GetScrollbar()->GetValue(), 273 - 92);
    mpConsole->GetScrollbar()->SetValue(100, true);
    EXPECT_EQ(mpConsole->GetScrollOffset(), 273 - 100 - 92) << "the bar's notification";
}

TEST_F(ConsoleWindowTest, ClearingAndResizingDropEveryLine)
{
    mpConsole->AddLine(u"one", nullptr);
    mpConsole->ClearLines();
    EXPECT_EQ(mpConsole->GetLineCount(), 0u);
    EXPECT_EQ(mpConsole->GetTotalHeight(), 0u);
    mpConsole->AddLine(u"two", nullptr);
    mpConsole->SetBufferSize(64);
    EXPECT_EQ(mpConsole->GetLineCount(), 0u);
    mpConsole->AddLine(u"0123456789", nullptr);
    EXPECT_EQ(mpConsole->GetLineCount(), 1u);
    // 64 bytes take one record of at most 56 (the first 8 stay unused).
    const size_t fits = (64 - 8 - sizeof(ConsoleLine)) / 2;
    mpConsole->AddLine(std::u16string(fits + 1, u'a'), nullptr);
    EXPECT_EQ(LineText(0), u"0123456789") << "a line too long for the empty buffer leaves the history";
    mpConsole->AddLine(std::u16string(fits, u'b'), nullptr);
    EXPECT_EQ(mpConsole->GetLineCount(), 1u);
    EXPECT_EQ(LineText(0), std::u16string(fits, u'b')) << "one that fits pushes the older out";
}

TEST(ConsoleScrollbarDrawableTest, OnlyTheThumbHasASizeAndColoursFollowTheState)
{
    ASSERT_TRUE(Startup(nullptr));
    ConsoleScrollbarDrawable look;
    look.AddRef();
    float size[2] = {};
    EXPECT_TRUE(look.GetDimensions(size, 0x80, kPartThumb));
    EXPECT_EQ(size[0], 20.0f);
    EXPECT_EQ(size[1], 12.0f);
    EXPECT_FALSE(look.GetDimensions(size, 0x80, kPartLineUp));
    SetConsoleOpacity(1.0f);
    DrawContext2D dc;
    look.PaintInto(dc, {0, 0, 20, 20}, DrawState{0x83, kPartThumb, 0, 0xFFFFFFFFu});
    const std::vector<Vertex2D> v = Testing::TakeRecorded(dc).AllVertices();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].mColor, 0xFFACC4F4u) << "pressed: alpha int(101 + 154)";
    EXPECT_EQ(Testing::Bounds(v), (WinRect{4, 2, 16, 18}));
    SetConsoleOpacity(0.0f);
    Shutdown();
}

TEST(ConsoleClassTest, TheFactoryMakesAConsoleThatSavesAsAWindow)
{
    ClassFactoryRegistry registry;
    ClassFactoryRegistry* before = SetClassFactoryRegistry(&registry);
    ASSERT_TRUE(RegisterControlClasses());
    auto* window = static_cast<IWindow*>(registry.CreateInterfaceByName("ConsoleWindow", kIID_IWindow, nullptr));
    ASSERT_NE(window, nullptr);
    window->AddRef();
    auto* serializable = static_cast<ISerializable*>(window->AsInterface(kIID_ISerializable));
    ASSERT_NE(serializable, nullptr);
    EXPECT_EQ(serializable->GetClassID(), kCID_Window);
    EXPECT_NE(window->GetFlags() & kWinIgnoresMouse, 0u);
    window->Release();
    SetClassFactoryRegistry(before);
}

} // namespace
} // namespace Zo::AxlWin
