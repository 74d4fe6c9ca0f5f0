/*
 * Loads grids and combo boxes from XML layouts and checks that the written properties arrive in
 * the objects. The tests install a registry of their own, register the classes in it and put the
 * previous registry back at the end. The two layout tests copy the XML into a memory stream,
 * rewind it and read it into a fake object graph, whose objects are then asked for their
 * interfaces. The last test skips the XML and creates the classes by name.
 */
#include "ui/controls/combobox/ComboBoxDrawable.h"
#include "ui/controls/combobox/WinComboBox.h"
#include "ui/controls/grid/WinGrid.h"
#include "ui/controls/text/ControlClasses.h"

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

// A file that can't be opened gives an empty string, not an error, so the caller has to check for
// that. Binary mode hands the bytes on as they are stored.
std::string ReadLayoutFixture(const std::string& name)
{
    std::ifstream in(QmTest::TestPath("QM_SOURCE_DIR") + "/ui/controls/framework/tests/data/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(GridLayoutTest, TheGridAndTheComboBoxReadTheirPropertiesFromALayout)
{
    ClassFactoryRegistry registry;
    // The global registry pointer now refers to a local object, so it must be set back before the
    // test returns.
    ClassFactoryRegistry* before = SetClassFactoryRegistry(&registry);
    ASSERT_TRUE(RegisterCoreClasses());
    ASSERT_TRUE(RegisterControlClasses());
    const std::string bytes = ReadLayoutFixture("grid_combo.xml");
    ASSERT_FALSE(bytes.empty());
    auto* stream = new IO::MemoryStream(nullptr, 0, false);
    stream->AddRef();
    // The stream starts with no buffer, so it must be made resizable before the write can store
    // anything.
    stream->SetOption(IO::MemoryStream::kOptionResizable, 1.0f);
    stream->Write(bytes.data(), uint32_t(bytes.size()));
    // Writing leaves the position at the end; without this the reader would start behind the XML.
    stream->SetPosition(0);
    Testing::cFakeGraph graph;
    // A result of 0 means the layout was read.
    ASSERT_EQ(ReadXmlLayout(stream, u"grid layout", &graph, {}, nullptr, 0), 0u);
    stream->Release();
    ASSERT_EQ(graph.mObjects.size(), 2u);

    // Objects come in the order of the layout: the grid first, then the combo box.
    auto* grid = static_cast<WinGrid*>(graph.mObjects[0]->AsInterface(kIID_IWinGrid));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetGridFlags(), 0x1801Eu);
    // The area is written as a whole-number "rect": it reaches the float area, not dropped.
    EXPECT_EQ(grid->GetArea(), (WinRect{0, 0, 200, 120}));
    float l = 0, t = 0, r = 0, b = 0;
    grid->GetMargins(l, t, r, b);
    EXPECT_EQ((WinRect{l, t, r, b}), (WinRect{2, 3, 4, 5}));
    EXPECT_EQ(grid->GetDefaultColumnWidth(), 60.0f);
    int32_t columns = 0, rows = 0;
    grid->GetCounts(columns, rows);
    EXPECT_EQ(columns, 3);
    const GridCellStyle& style = grid->GetDefaultStyle();
    EXPECT_EQ(style.mFont, 7u);
    EXPECT_EQ(style.mColors[0], 0xFF101010u);
    EXPECT_EQ(style.mColors[7], 0xFF0000FFu);
    EXPECT_EQ(style.mWrap, 0);
    // Painting takes 3 as horizontally centred and 7 as the bottom edge.
    EXPECT_EQ(style.mHAlign, 3);
    EXPECT_EQ(style.mVAlign, 7);
    std::u16string text;
    grid->GetColumnHeaderText(2, text);
    EXPECT_EQ(text, u"Class");
    grid->GetRowHeaderText(1, text);
    EXPECT_EQ(text, u"second");
    EXPECT_EQ(grid->GetRowHeaderTextCount(), 2u);
    EXPECT_TRUE(grid->IsLayoutPending()) << "a load asks for a layout";

    auto* box = static_cast<WinComboBox*>(graph.mObjects[1]->AsInterface(kIID_IWinComboBox));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->GetItemCount(), 3u);
    EXPECT_EQ(std::u16string(box->GetItemText(1)), u"Mage");
    EXPECT_EQ(box->GetButtonSide(), 0u);
    EXPECT_EQ(box->GetMaxVisibleRows(), 4);
    EXPECT_EQ(box->GetColor(5), 0xFF000006u);
    EXPECT_NE(box->GetPopupScrollbarDrawable(), nullptr) << "a scroll-bar drawable is kept";
    // The objects are dropped while the registry that made them is still installed and alive.
    graph.Clear();
    SetClassFactoryRegistry(before);
}

// The list property fills column 0 downwards, one word per row. The second object has no
// properties and shows that a plain grid stays at 0.
TEST(GridLayoutTest, ALayoutGivesTheFirstColumnItsDataWords)
{
    ClassFactoryRegistry registry;
    ClassFactoryRegistry* before = SetClassFactoryRegistry(&registry);
    ASSERT_TRUE(RegisterCoreClasses());
    ASSERT_TRUE(RegisterControlClasses());
    const std::string bytes = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<graph>\n"
                              "  <object clsid=\"0x6F1F1AA6\" id=\"1\">\n"
                              "    <prop propid=\"0xAF58F7D3\" type=\"uint32\" count=\"3\">\n"
                              "      <value value=\"0x40410100\"/>\n      <value value=\"0\"/>\n"
                              "      <value value=\"0xFFFFFFFF\"/>\n    </prop>\n  </object>\n"
                              "  <object clsid=\"0x6F1F1AA6\" id=\"2\"/>\n</graph>\n";
    auto* stream = new IO::MemoryStream(nullptr, 0, false);
    stream->AddRef();
    stream->SetOption(IO::MemoryStream::kOptionResizable, 1.0f);
    stream->Write(bytes.data(), uint32_t(bytes.size()));
    stream->SetPosition(0);
    Testing::cFakeGraph graph;
    ASSERT_EQ(ReadXmlLayout(stream, u"first column", &graph, {}, nullptr, 0), 0u);
    stream->Release();
    ASSERT_EQ(graph.mObjects.size(), 2u);
    auto* listed = static_cast<WinGrid*>(graph.mObjects[0]->AsInterface(kIID_IWinGrid));
    auto* plain = static_cast<WinGrid*>(graph.mObjects[1]->AsInterface(kIID_IWinGrid));
    ASSERT_NE(listed, nullptr);
    ASSERT_NE(plain, nullptr);
    // Entry i is the data word of cell (0, i); nothing else gets one.
    const uint32_t expected[] = {0x40410100u, 0u, 0xFFFFFFFFu, 0u};
    for (int32_t row = 0; row < 4; ++row) {
        EXPECT_EQ(listed->GetCellData(0, row), expected[row]) << "row " << row;
        EXPECT_EQ(listed->GetCellData(1, row), 0u) << "row " << row;
        EXPECT_EQ(plain->GetCellData(0, row), 0u) << "row " << row;
    }
    graph.Clear();
    SetClassFactoryRegistry(before);
}

// Looks up three names, compares the class id reported by the registry, then creates an object and
// asks it for its id too. This catches a name registered with the wrong factory.
TEST(GridLayoutTest, TheControlClassesMakeTheGridTheComboBoxAndItsDrawableByName)
{
    ClassFactoryRegistry registry;
    ClassFactoryRegistry* before = SetClassFactoryRegistry(&registry);
    // The control classes are enough here, since no layout is read.
    ASSERT_TRUE(RegisterControlClasses());
    struct Case
    {
        const char* mName;
        uint32_t mClassId;
    };
    for (const Case& c : {Case{"WinGrid", kCID_WinGrid}, Case{"WinComboBox", kCID_WinComboBox},
                          Case{"ComboBoxDrawable", kCID_ComboBoxDrawable}})
    {
        uint32_t id = 0;
        ASSERT_NE(registry.FindFactoryByName(c.mName, &id), nullptr) << c.mName;
        EXPECT_EQ(id, c.mClassId);
        auto* object = static_cast<ISerializable*>(registry.CreateInterfaceByName(c.mName, kIID_ISerializable, nullptr));
        ASSERT_NE(object, nullptr) << c.mName;
        // The test takes a reference and gives it back, so the object is not left behind in the
        // loop.
        object->AddRef();
        EXPECT_EQ(object->GetClassID(), c.mClassId);
        object->Release();
    }
    SetClassFactoryRegistry(before);
}

} // namespace
} // namespace Zo::AxlWin
