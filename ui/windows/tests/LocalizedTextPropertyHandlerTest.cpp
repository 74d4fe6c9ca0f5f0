// The localized-text handler: string keys become copies of the localized text that live until
// the layout read ends.

#include "ui/windows/core/LocalizedTextPropertyHandler.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "ui/controls/framework/XmlLayoutReader.h"
#include "ui/controls/framework/testing/LayoutFakes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Zo::AxlWin;
using namespace Zo::AxlWin::Testing;

// Tries the localized-text handler alone and then inside an XML layout read. ResolveKey writes
// into the caller's slot a pointer to a copy the handler owns, and EndLoad drops the copies. The
// last test shows that ReadXmlLayout ends the load itself and that the widgets' names outlast it.
TEST(LocalizedTextPropertyHandler, TwoTextsReadOneAfterTheOtherBothLiveUntilTheReadEnds)
{
    LocalizedTextPropertyHandler handler;
    const char16_t* first = nullptr;
    const char16_t* second = nullptr;
    ASSERT_TRUE(handler.ResolveKey({nullptr, &first, 1}, kTypeString, {0x22, 0, 0x11}));
    ASSERT_TRUE(handler.ResolveKey({nullptr, &second, 1}, kTypeString, {0x23, 0, 0x11}));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The two texts are equal, yet each key has a copy of its own, so the second read cannot
    // overwrite the first.
    EXPECT_NE(first, second);
    EXPECT_TRUE(handler.IsInBuffer(first));
    // Without string tables a text is the localized string's stand-in.
    EXPECT_EQ(std::u16string(first), u"***");
    EXPECT_EQ(std::u16string(second), u"***");
    EXPECT_EQ(handler.GetCopyCount(), 2u);
    // From here on neither pointer may be read, as the copies they point to are gone.
    handler.EndLoad();
    EXPECT_EQ(handler.GetCopyCount(), 0u);
}

TEST(LocalizedTextPropertyHandler, OtherTypesAreLeftToTheNextHandler)
{
    LocalizedTextPropertyHandler handler;
    uint32_t slot = 0;
    // False tells the caller that the slot was not filled; no copy may be made on the way.
    EXPECT_FALSE(handler.ResolveKey({nullptr, &slot, 1}, kTypeInt32, {1, 0, 2}));
    EXPECT_FALSE(handler.ResolveKey({nullptr, &slot, 1}, kTypeObject, {1, 0, 2}));
    EXPECT_EQ(handler.GetCopyCount(), 0u);
    EXPECT_NE(handler.AsInterface(kIID_ISerializationProvider), nullptr);
    EXPECT_EQ(handler.AsInterface(kIID_ILayoutReader), nullptr);
}

TEST(LocalizedTextPropertyHandler, TheXmlReaderStoresTheTextsOfTwoKeyedStrings)
{
    Zo::ClassFactoryRegistry registry;
    // The registry is global, so the old one has to be back before this local one goes out of
    // scope.
    Zo::ClassFactoryRegistry* before = Zo::SetClassFactoryRegistry(&registry);
    RegisterTestClasses();
    const std::string xml =
        "<graph><object clsid=\"0x4E7E0001\"><prop propid=\"0x2E000009\" type=\"string\" "
        "key=\"00000000:00000011:00000022\"/></object><object clsid=\"0x4E7E0001\"><prop propid=\"0x2E000009\" "
        "type=\"string\" key=\"00000000:00000011:00000023\"/></object></graph>";
    Zo::IO::MemoryStream stream(const_cast<char*>(xml.data()), uint32_t(xml.size()), false);
    stream.AddRef();
    LocalizedTextPropertyHandler handler;
    cFakeGraph graph;
    EXPECT_EQ(ReadXmlLayout(&stream, u"t", &graph, {&handler}, nullptr, 0), 0u);
    ASSERT_EQ(graph.mObjects.size(), 2u);
    // The load has ended by now, so the fields must hold text of their own and not point into the
    // handler's copies.
    for (Zo::IClassObject* object : graph.mObjects)
        EXPECT_EQ(static_cast<cTestWidget*>(object)->mFields.mName.View(), u"***");
    EXPECT_EQ(handler.GetCopyCount(), 0u);
    // The widgets are let go while the registry that made them is still installed.
    graph.Clear();
    Zo::SetClassFactoryRegistry(before);
}

} // namespace
