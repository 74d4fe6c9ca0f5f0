/*
 * Feeds XML layouts, as text or in token form, to ReadXmlLayout and checks the objects, reference
 * counts, return code and reports that come out. Load puts an XML declaration before a body and
 * hands it to LoadBytes, which wraps the bytes in a memory stream and reads them into the
 * fixture's graph with three scripted providers. Reports arrive through the callback Record and
 * collect in the global gReports, so a test that loads several documents clears that list between
 * them. SetUp puts the fixture's own class registry in place and TearDown restores the former one
 * after the objects are released.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "app/script/xml/TokenIOContext.h"
#include "app/script/xml/TokenStream.h"
#include "ui/controls/framework/XmlLayoutReader.h"
#include "ui/controls/framework/testing/LayoutFakes.h"
#include "testing/paths/TestPaths.h"

namespace Zo::AxlWin {
namespace {

using namespace Testing;

// A file that cannot be opened gives an empty string, not an error, so callers that must tell a
// missing fixture from a failed load check for emptiness themselves.
std::string ReadFixture(const std::string& name)
{
    // CTest names the data folder; a run by hand finds it through the build's paths file.
    const char* folder = std::getenv("QM_TEST_DATA");
    // The environment variable wins when it is set, even if it is empty; the build's path is asked
    // for only without it.
    const std::string data = folder ? std::string(folder)
                                    : QmTest::TestPath("QM_SOURCE_DIR") + "/ui/controls/framework/tests/data";
    // Binary mode keeps the bytes unchanged, which the token fixture needs as it is not text.
    std::ifstream in(data + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Global because the reader is given a plain function pointer, which cannot carry the fixture. The
// codes stay in the order in which they were reported, and the tests compare the whole list, so an
// extra or repeated report fails them too.
std::vector<uint32_t> gReports;
void Record(uint32_t code, const char16_t*, int32_t line, int32_t column, uint32_t userData)
{
    // These checks run on every report of every test: the reader passes zero for line and column,
    // and hands back unchanged the user value that LoadBytes gave it.
    EXPECT_EQ(line, 0);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(userData, 0x5EEDu);
    gReports.push_back(code);
}

class XmlLayoutReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The former registry is kept so that TearDown can put it back; the swap comes before the
        // test classes are registered.
        mpBefore = SetClassFactoryRegistry(&mRegistry);
        RegisterTestClasses();
        gReports.clear();
        // The list is static and outlives a single test, so entries from the test before would
        // otherwise be counted here.
        cTestWidget::sDestroyed.clear();
        // The third provider takes the key whose last part is 3, as in 2f7d0004:00000000:00000003,
        // and answers with mImage. A key ending in 9 is refused by it.
        mProviders[2].mAcceptInstance = 3;
        mProviders[2].mpObject = &mImage;
        // mImage is a member of the fixture, not a heap object. This reference is not given back,
        // so balanced use by the widgets cannot bring its count to zero.
        mImage.AddRef();
        mHandlerTarget = static_cast<cTestWidget*>(cTestWidget::Create(nullptr));
        // The fixture's own reference, released in TearDown; it keeps the target readable after a
        // load, when tests look at what the prologue wrote into it.
        mHandlerTarget->AddRef();
        mProviders[1].mHandlerId = 0x77;
        ClassValueRef handler;
        // The descriptor of the target goes to the second provider under the id 0x77, which is how
        // a document's prologue reaches an object that is not in the graph.
        mHandlerTarget->GetClassDescriptor(handler);
        mProviders[1].mHandler = handler;
    }
    void TearDown() override
    {
        // The graph lets go of its objects first. Published objects carry a reference of their
        // own, which the loop below gives back, and the map is then emptied so that no released
        // pointer stays in it.
        mGraph.Clear();
        for (auto& [id, object] : mGraph.mPublished)
            object->Release();
        mGraph.mPublished.clear();
        mHandlerTarget->Release();
        // Comes last: mRegistry dies with the fixture, so the global pointer must not go on
        // referring to it once the test is over.
        SetClassFactoryRegistry(mpBefore);
    }

    // Runs one load on raw bytes and returns the reader's code. Tests for empty input and the
    // token form call it directly, since Load would put a declaration in front.
    uint32_t LoadBytes(const std::string& bytes)
    {
        auto* stream = new IO::MemoryStream(nullptr, 0, false);
        stream->AddRef();
        // The stream starts with no buffer and size 0, so it must be allowed to grow before the
        // write.
        stream->SetOption(IO::MemoryStream::kOptionResizable, 1.0f);
        if (!bytes.empty())
            stream->Write(bytes.data(), uint32_t(bytes.size()));
        // The write leaves the position behind the last byte; without going back the reader would
        // find nothing to read.
        stream->SetPosition(0);
        // The order of this list is the order in which a key is offered.
        std::vector<ISerializationProvider*> providers = {&mProviders[0], &mProviders[1], &mProviders[2]};
        const uint32_t result = ReadXmlLayout(stream, u"test layout", &mGraph, providers, &Record, 0x5EED);
        stream->Release();
        return result;
    }
    uint32_t Load(const std::string& body)
    {
        return LoadBytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body);
    }
    // The cast is unchecked, so the index must belong to a cTestWidget and not to a cTestPlain. An
    // index past the end throws, which is why tests check the size of mObjects first. The way down
    // goes through ISerializable, and comparisons with the stored pointers go back up the same
    // way.
    cTestWidget* Widget(size_t index) { return static_cast<cTestWidget*>(static_cast<ISerializable*>(mGraph.mObjects.at(index))); }

    // Declared before mGraph, so it is destroyed after it.
    ClassFactoryRegistry mRegistry;
    ClassFactoryRegistry* mpBefore = nullptr;
    cFakeGraph mGraph;
    cScriptedProvider mProviders[3];
    cScriptedProvider mImage; // a counted stand-in for an image object
    cTestWidget* mHandlerTarget = nullptr;
};

TEST_F(XmlLayoutReaderTest, FullDocument)
{
    mGraph.mFlags = kGraphPublishIds;
    ASSERT_EQ(LoadBytes(ReadFixture("full.xml")), 0u);
    EXPECT_EQ(gReports, (std::vector<uint32_t>{kLayoutIncompatibleType})); // int16 on int32 only

    // Only the objects directly under the root element are counted; the one nested in the list
    // property is reached through mpList[1] below.
    ASSERT_EQ(mGraph.mObjects.size(), 3u);
    cTestWidget* w = Widget(0);
    IClassObject* plain = mGraph.mObjects[1];
    cTestWidget* hidden = Widget(2);
    const WidgetFields& f = w->mFields;
    EXPECT_EQ(f.mBase.mBaseValue, -12);
    EXPECT_EQ(f.mInt, 16); // "int16" later: skipped, the value stays
    EXPECT_EQ(f.mBool, 1);
    EXPECT_EQ(f.mShort, 8);
    EXPECT_EQ(f.mColour, 0xFF804020u);
    EXPECT_EQ(f.mFloat, 2.5f);
    EXPECT_EQ(f.mDouble, -0.125);
    EXPECT_EQ(std::vector<int32_t>(f.mRect, f.mRect + 4), (std::vector<int32_t>{1, -2, 30, 40}));
    EXPECT_EQ(f.mPointF[0], 0.5f);
    EXPECT_EQ(f.mPointF[1], 1.25f);
    EXPECT_EQ(f.mName.View(), u"Hello");
    EXPECT_EQ(f.mpChild, plain); // forward reference
    EXPECT_EQ(f.mpList[0], static_cast<IClassObject*>(static_cast<ISerializable*>(hidden)));
    ASSERT_NE(f.mpList[1], nullptr);
    EXPECT_EQ(f.mpList[2], nullptr);
    auto* automatic = static_cast<cTestWidget*>(static_cast<ISerializable*>(f.mpList[1]));
    EXPECT_EQ(automatic->mFields.mInt, 3);
    EXPECT_EQ(automatic->mPostLoads, 1);
    EXPECT_EQ(std::vector<int32_t>(f.mValues, f.mValues + 3), (std::vector<int32_t>{4, 5, 6}));
    EXPECT_EQ(f.mPoints[0].mX, 1);
    EXPECT_EQ(f.mPoints[0].mY, 2);
    EXPECT_EQ(f.mPoints[0].mpRef, plain);
    EXPECT_EQ(f.mPoints[1].mX, 3);
    EXPECT_EQ(f.mPoints[1].mY, 0);
    EXPECT_EQ(f.mPoints[1].mpRef, f.mpList[0]);
    EXPECT_EQ(std::vector<int32_t>(f.mTransform, f.mTransform + 4), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(f.mpImage, &mImage); // the third provider took the key
    // Offered once to the first provider, which did not take it; the key then went on until the
    // third did.
    EXPECT_EQ(mProviders[0].mOffered.size(), 1u);
    // The provider is also told the type written in the document, here the image type.
    EXPECT_EQ(mProviders[0].mWrittenTypes[0], uint32_t(kTypeImage));
    EXPECT_EQ(w->mVariable, (std::vector<int32_t>{8, 9}));
    EXPECT_EQ(f.mNames[0].View(), u"a");
    EXPECT_EQ(f.mNames[1].View(), u"bc");
    EXPECT_EQ(w->mPostLoads, 1);
    EXPECT_EQ(hidden->mPostLoads, 1);
    EXPECT_EQ(mHandlerTarget->mFields.mInt, 99); // the prologue

    // 5 and 7 are published; the private id and the automatic one are not.
    ASSERT_EQ(mGraph.mPublished.size(), 2u);
    EXPECT_EQ(mGraph.mPublished.at(5), static_cast<IClassObject*>(static_cast<ISerializable*>(w)));
    EXPECT_EQ(mGraph.mPublished.at(7), plain);
    // The end of a load is announced once to each provider, including those that supplied nothing.
    for (const cScriptedProvider& provider : mProviders)
        EXPECT_EQ(provider.mEndLoads, 1);

    // References: graph, table, the child field and a structure's field hold the plain one;
    // the automatic object lives through the list field alone.
    EXPECT_EQ(static_cast<cTestPlain*>(plain)->Count(), 4);
    // A count of 1 shows that the reader keeps no reference to a nested object after the load.
    EXPECT_EQ(automatic->Count(), 1);
    // The three are the graph, mpList[0] and the second structure's mpRef. Its id is private, so
    // there is no reference from the published table, unlike for the plain object.
    EXPECT_EQ(hidden->Count(), 3);
    EXPECT_TRUE(cTestWidget::sDestroyed.empty());
}

TEST_F(XmlLayoutReaderTest, SingleRootObjectAndRefusedSecondRoot)
{
    // The root's reference to an object further down is resolved; a second root-level element
    // makes the document unsound and refuses it whole.
    const std::string root = R"(<object clsid="0x4E7E0001"><prop propid="0x2E00000A" type="object" value="0x21"/>
        <prop propid="0x2E00000B" type="object" count="3"><object clsid="0x4E7E0002" id="0x21"/>
          <value type="object">0</value><value type="object">0</value></prop></object>)";
    // The first root is complete and valid by itself, yet nothing of it stays in the graph. The
    // same text without the second root loads below.
    EXPECT_NE(Load(root + R"(<object clsid="0x4E7E0001"/>)"), 0u);
    EXPECT_TRUE(mGraph.mObjects.empty());
    ASSERT_EQ(Load(root), 0u);
    // The nested object has an id but does not count as an object of the graph; the two fields
    // compared below lead to it.
    ASSERT_EQ(mGraph.mObjects.size(), 1u);
    EXPECT_NE(Widget(0)->mFields.mpChild, nullptr);
    EXPECT_EQ(Widget(0)->mFields.mpChild, Widget(0)->mFields.mpList[0]);
    EXPECT_EQ(Widget(0)->mPostLoads, 1);
    EXPECT_EQ(Load("<root/>"), kLayoutUnexpectedElement);
    // The object of the successful load before is gone as well, so a refused document does not
    // leave the earlier contents standing.
    EXPECT_TRUE(mGraph.mObjects.empty());
}

// Each case puts its property after one that sets the integer to 41. An end value of 41 therefore
// means that the property under test left it alone, while 7 means that it was stored.
TEST_F(XmlLayoutReaderTest, PropertyCases)
{
    struct Case
    {
        const char* mProp;
        uint32_t mResult;
        std::vector<uint32_t> mReports;
        int32_t mInt;
        uint8_t mBool;
    };
    // Three outcomes appear here. A uint32 goes into the int32 field, so 41 becomes 7; an int16 is
    // reported and skipped; an unknown property id and a transform are skipped without a report. A
    // rect with three numbers instead of four ends the load, with a return code but no report.
    const Case cases[] = {
        {R"(<prop propid="0x2E000001" type="uint32" value="7"/>)", 0, {}, 7, 0},
        {R"(<prop propid="0x2E000001" type="int16" value="7"/>)", 0, {kLayoutIncompatibleType}, 41, 0},
        {R"(<prop propid="0x2E0000FF" type="int32" value="7"/>)", 0, {}, 41, 0},
        {R"(<prop propid="0x2E000002" type="bool" value="TRUE"/>)", 0, {}, 41, 1},
        {R"(<prop propid="0x2E000002" type="bool" value="yes"/>)", 0, {}, 41, 0},
        {R"(<prop propid="0x2E000007" type="rect" value="1,2,3"/>)", kLayoutBadValue, {}, 41, 0},
        {R"(<prop propid="0x2E00000E" type="transform" value="1,2,3"/>)", 0, {}, 41, 0},
    };
    for (const Case& c : cases)
    {
        gReports.clear();
        const std::string doc = std::string("<object clsid=\"0x4E7E0001\">") +
                                "<prop propid=\"0x2E000001\" type=\"int32\" value=\"41\"/>" + c.mProp + "</object>";
        EXPECT_EQ(Load(doc), c.mResult) << c.mProp;
        EXPECT_EQ(gReports, c.mReports) << c.mProp;
        // A fatal error fails the root object: it is not added.
        ASSERT_EQ(mGraph.mObjects.size(), c.mResult == 0 ? 1u : 0u) << c.mProp;
        // The graph is empty after a failed load, so Widget(0) would throw.
        if (c.mResult != 0)
            continue;
        EXPECT_EQ(Widget(0)->mFields.mInt, c.mInt) << c.mProp;
        EXPECT_EQ(Widget(0)->mFields.mBool, c.mBool) << c.mProp;
        EXPECT_EQ(std::vector<int32_t>(Widget(0)->mFields.mTransform, Widget(0)->mFields.mTransform + 4),
                  (std::vector<int32_t>{0, 0, 0, 0}));
    }
}

TEST_F(XmlLayoutReaderTest, IdsAndReferences)
{
    // Without the publish flag nothing is published; unknown ids stay empty without a report;
    // the graph's Lookup answers ids from outside the document.
    cTestPlain outside;
    // A local object, not a heap one: the test's own reference keeps the count above zero when the
    // widget's field releases it.
    outside.AddRef();
    mGraph.mKnown[0x99] = &outside;
    ASSERT_EQ(Load(R"(<graph><object clsid="0x4E7E0001" id="5">
        <prop propid="0x2E00000B" type="object" count="3">
          <value type="object" value="0x1234"/><value type="object" value="0x99"/><value type="object" key="x"/>
        </prop></object></graph>)"),
              0u);
    // Covers the third value too: an object value that has a key and no value attribute gives a
    // null entry and no report.
    EXPECT_TRUE(gReports.empty());
    EXPECT_TRUE(mGraph.mPublished.empty());
    EXPECT_EQ(Widget(0)->mFields.mpList[0], nullptr);
    EXPECT_EQ(Widget(0)->mFields.mpList[1], &outside);
    EXPECT_EQ(Widget(0)->mFields.mpList[2], nullptr);
    // Must happen before the test body ends, because the widget's field still points to the local
    // object and TearDown runs only after that object is gone. The count then falls from 2 to 1.
    mGraph.Clear();
    EXPECT_EQ(outside.Count(), 1);
}

TEST_F(XmlLayoutReaderTest, AutomaticIdsCountFromTheirFirstValue)
{
    mGraph.mFlags = kGraphPublishIds;
    // The two objects without an id get 0xEF54054C and 0xEF54054D in document order. The list of
    // the third object refers to them by these numbers, and 0xEF54054E finds nothing.
    ASSERT_EQ(Load(R"(<graph><object clsid="0x4E7E0002"/><object clsid="0x4E7E0002"/>
        <object clsid="0x4E7E0001" id="0"><prop propid="0x2E00000B" type="object" count="3">
          <value type="object" value="0xEF54054C"/><value type="object" value="0xEF54054D"/>
          <value type="object" value="0xEF54054E"/></prop></object></graph>)"),
              0u);
    ASSERT_EQ(mGraph.mObjects.size(), 3u);
    EXPECT_EQ(Widget(2)->mFields.mpList[0], mGraph.mObjects[0]);
    EXPECT_EQ(Widget(2)->mFields.mpList[1], mGraph.mObjects[1]);
    EXPECT_EQ(Widget(2)->mFields.mpList[2], nullptr); // id 0 takes no automatic id
    // Publishing is switched on, yet neither automatic ids nor the id 0 reach the table.
    EXPECT_TRUE(mGraph.mPublished.empty());
}

TEST_F(XmlLayoutReaderTest, KeysAreOfferedInOrderAndReportedOnce)
{
    // Of three keys one is taken, one is well formed but refused by all three providers, and one
    // cannot be read as a key.
    ASSERT_EQ(Load(R"(<object clsid="0x4E7E0001">
        <prop propid="0x2E00000F" type="image" key="2f7d0004:00000000:00000003"/>
        <prop propid="0x2E000004" type="uint32" key="2f7d0004:00000000:00000009"/>
        <prop propid="0x2E000004" type="uint32" key="not a key"/></object>)"),
              0u);
    EXPECT_EQ(gReports, (std::vector<uint32_t>{kLayoutKeyNotResolved}));
    // Two offers for three keys: the unreadable one does not get as far as the providers. The
    // third provider's count includes the key it accepted.
    EXPECT_EQ(mProviders[0].mOffered.size(), 2u);
    EXPECT_EQ(mProviders[1].mOffered.size(), 2u);
    EXPECT_EQ(mProviders[2].mOffered.size(), 2u);
    EXPECT_EQ(Widget(0)->mFields.mpImage, &mImage);
    // An unresolved key leaves the field at its initial value and does not fail the load.
    EXPECT_EQ(Widget(0)->mFields.mColour, 0u);
}

TEST_F(XmlLayoutReaderTest, ErrorFixtures)
{
    // A result of 0 with a report means that the reader noted the problem and went on. A result
    // other than 0 means that the document was refused; bad-rect.xml is refused without a report.
    struct Case
    {
        const char* mFile;
        uint32_t mResult;
        std::vector<uint32_t> mReports;
    };
    const Case cases[] = {
        {"errors/unexpected-element.xml", kLayoutUnexpectedElement, {kLayoutUnexpectedElement}},
        {"errors/object-without-clsid.xml", kLayoutNoObject, {kLayoutNoObject}},
        {"errors/unknown-class.xml", kLayoutNoObject, {kLayoutNoObject}},
        {"errors/prop-without-propid.xml", kLayoutNoPropId, {kLayoutNoPropId}},
        {"errors/unknown-type.xml", kLayoutUnknownType, {kLayoutUnknownType}},
        {"errors/incompatible-type.xml", 0, {kLayoutIncompatibleType}},
        {"errors/bad-rect.xml", kLayoutBadValue, {}},
        {"errors/short-value-list.xml", kLayoutBadCount, {kLayoutBadCount}},
        {"errors/wrong-count.xml", 0, {kLayoutBadCount}},
        {"errors/prologue-without-handler.xml", kLayoutNoHandler, {kLayoutNoHandler}},
        {"errors/unknown-handler.xml", kLayoutNoHandler, {kLayoutNoHandler}},
        {"errors/key-nobody-takes.xml", 0, {kLayoutKeyNotResolved}},
        {"errors/store-fails.xml", 0, {kLayoutStoreFailed}},
        {"errors/storage-overflow.xml", kLayoutNoStorage, {kLayoutNoStorage}},
        {"errors/count-beyond-document.xml", kLayoutNoStorage, {kLayoutNoStorage}},
        {"errors/too-deep.xml", kLayoutUnexpectedElement, {kLayoutUnexpectedElement}},
    };
    for (const Case& c : cases)
    {
        gReports.clear();
        const std::string bytes = ReadFixture(c.mFile);
        // Without this a missing fixture would be read as empty input and show up as a misleading
        // kLayoutCannotOpen.
        ASSERT_FALSE(bytes.empty()) << c.mFile;
        EXPECT_EQ(LoadBytes(bytes), c.mResult) << c.mFile;
        EXPECT_EQ(gReports, c.mReports) << c.mFile;
        // The four names picked out here are those of the cases with result 0. After the others
        // the graph holds no widget to look at.
        if (std::string(c.mFile).find("incompatible") != std::string::npos ||
            std::string(c.mFile).find("wrong-count") != std::string::npos ||
            std::string(c.mFile).find("store-fails") != std::string::npos ||
            std::string(c.mFile).find("nobody") != std::string::npos) {
            EXPECT_EQ(Widget(0)->mFields.mColour, 2u) << c.mFile << ": reading goes on";
        }
    }
    // Malformed XML: the reader's own code, reported once.
    gReports.clear();
    // The code comes from the XML layer and is not named here; the test asks only that the
    // returned and the reported code are the same.
    const uint32_t result = LoadBytes(ReadFixture("malformed/unfinished.xml"));
    EXPECT_NE(result, 0u);
    EXPECT_EQ(gReports, (std::vector<uint32_t>{result}));
    // Nothing to read: the load fails instead of reporting success.
    gReports.clear();
    EXPECT_EQ(LoadBytes(""), kLayoutCannotOpen);
    EXPECT_EQ(gReports, (std::vector<uint32_t>{kLayoutCannotOpen}));
    // The length 9 is given because the text starts with zero bytes, at which a plain C string
    // would end and leave nothing. Two leading zero bytes mark the token form, so this input takes
    // that path and fails there.
    EXPECT_EQ(LoadBytes(std::string("\0\0garbage", 9)), kLayoutCannotOpen); // token form that does not open
}

TEST_F(XmlLayoutReaderTest, ValueListCountsAndEarlyEnds)
{
    struct Case
    {
        const char* mList;
        uint32_t mResult;
        std::vector<uint32_t> mReports;
        std::vector<int32_t> mValues;
    };
    // The property announces three values. Two or four are both refused with kLayoutBadCount,
    // while a value of an unsuitable type is reported and the load still succeeds. A foreign
    // element or an unknown type name refuses the document.
    const Case cases[] = {
        {R"(<value value="1"/><value value="2"/><value value="3"/>)", 0, {}, {1, 2, 3}},
        {R"(<value value="1"/><value value="2"/>)", kLayoutBadCount, {kLayoutBadCount}, {1, 2, 0}},
        {R"(<value value="1"/><value value="2"/><value value="3"/><value value="4"/>)", kLayoutBadCount, {kLayoutBadCount}, {1, 2, 3}},
        {R"(<value value="1"/><value type="float" value="2"/><value value="3"/>)", 0, {kLayoutIncompatibleType}, {1, 0, 0}},
        {R"(<value value="1"/><other/>)", kLayoutUnexpectedElement, {kLayoutUnexpectedElement}, {1, 0, 0}},
        {R"(<value value="1"/><value type="bogus"/>)", kLayoutUnknownType, {kLayoutUnknownType}, {1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        gReports.clear();
        const std::string doc = std::string("<object clsid=\"0x4E7E0001\"><prop propid=\"0x2E00000C\" type=\"int32\" count=\"3\">") +
                                c.mList + "</prop></object>";
        EXPECT_EQ(Load(doc), c.mResult) << c.mList;
        EXPECT_EQ(gReports, c.mReports) << c.mList;
        // A bad list inside a property costs the whole root object, not just that property.
        ASSERT_EQ(mGraph.mObjects.size(), c.mResult == 0 ? 1u : 0u) << c.mList;
    }
}

TEST_F(XmlLayoutReaderTest, DocumentsThatAreNotWellFormedAreRefused)
{
    // What xmllint refuses: a second root, text after the root; trailing blanks and comments
    // are part of a sound document.
    struct Case
    {
        const char* mBody;
        bool mRefused;
    };
    // In the first three cases the object is complete before the fault comes, so they show that
    // the reader looks at what follows the root before it accepts the document.
    const Case cases[] = {
        {R"(<object clsid="0x4E7E0001"/><object clsid="0x4E7E0002"/>)", true},
        {R"(<graph><object clsid="0x4E7E0001"/></graph><graph/>)", true},
        {R"(<object clsid="0x4E7E0001"/>tail)", true},
        {"<object clsid=\"0x4E7E0001\"/>\n  <!-- done -->\n", false},
    };
    for (const Case& c : cases)
    {
        const uint32_t result = Load(c.mBody);
        // Only success or refusal is compared; the exact code is left open.
        EXPECT_EQ(result != 0, c.mRefused) << c.mBody;
        EXPECT_EQ(mGraph.mObjects.size(), c.mRefused ? 0u : 1u) << c.mBody;
    }
}

TEST_F(XmlLayoutReaderTest, ARefusedReadLeavesNothingInTheGraph)
{
    // The first object is read and published before the second fails.
    mGraph.mFlags = kGraphPublishIds;
    // Object 5 is sound; object 6 has three numbers where a rect needs four. The failure has to
    // undo work already done for object 5.
    EXPECT_EQ(Load(R"(<graph><object clsid="0x4E7E0001" id="5"/><object clsid="0x4E7E0001" id="6">
        <prop propid="0x2E000007" type="rect" value="1,2,3"/></object></graph>)"),
              kLayoutBadValue);
    EXPECT_TRUE(mGraph.mObjects.empty());
    // The published table must give up its entry too, or it would go on naming an object of a
    // refused document.
    EXPECT_TRUE(mGraph.mPublished.empty());
}

TEST_F(XmlLayoutReaderTest, WholeNumberAreasAndPointsFillTheirFloatForms)
{
    // A point written as "point" into a float point is read, not dropped; a float area into
    // a whole-number one is still reported.
    ASSERT_EQ(Load(R"(<object clsid="0x4E7E0001"><prop propid="0x2E000008" type="point" value="3,-4"/>
        <prop propid="0x2E000007" type="rectf" value="1,2,3,4"/></object>)"),
              0u);
    // Exactly one report, and it belongs to the rectf; the point made none.
    EXPECT_EQ(gReports, (std::vector<uint32_t>{kLayoutIncompatibleType}));
    EXPECT_EQ(Widget(0)->mFields.mPointF[0], 3.0f);
    EXPECT_EQ(Widget(0)->mFields.mPointF[1], -4.0f);
    // The refused area leaves the field untouched: the first number would have been 1.
    EXPECT_EQ(Widget(0)->mFields.mRect[0], 0);
}

TEST_F(XmlLayoutReaderTest, LoadClearsTheGraphFirst)
{
    ASSERT_EQ(Load(R"(<object clsid="0x4E7E0001"/>)"), 0u);
    ASSERT_EQ(mGraph.mObjects.size(), 1u);
    // Kept as an address only. The next load destroys the widget, so the pointer is compared but
    // not followed.
    const void* first = Widget(0);
    ASSERT_EQ(Load(R"(<object clsid="0x4E7E0002"/>)"), 0u);
    // One clear for each of the two loads.
    EXPECT_EQ(mGraph.mClears, 2);
    EXPECT_EQ(cTestWidget::sDestroyed, (std::vector<const void*>{first}));
}

TEST_F(XmlLayoutReaderTest, PlainObjectFieldKeepsItsReference)
{
    // Only the widget's field refers to the plain object: after the load it still lives.
    ASSERT_EQ(Load(R"(<object clsid="0x4E7E0001"><prop propid="0x2E00000A" type="object" count="1">
        <object clsid="0x4E7E0001"><prop propid="0x2E000001" type="int32" value="6"/></object></prop></object>)"),
              0u);
    auto* child = static_cast<cTestWidget*>(static_cast<ISerializable*>(Widget(0)->mFields.mpChild));
    ASSERT_NE(child, nullptr);
    // The nested object is not in the graph's list, so the field holds the single reference. If
    // the reader took none for the field, the object would be destroyed at the end of the load.
    EXPECT_EQ(child->Count(), 1);
    EXPECT_EQ(child->mFields.mInt, 6);
    EXPECT_TRUE(cTestWidget::sDestroyed.empty());
    mGraph.Clear();
    // Clearing the graph releases the outer widget, and the outer widget releases the inner one:
    // two in all. From here on child must not be used.
    EXPECT_EQ(cTestWidget::sDestroyed.size(), 2u);
}

TEST_F(XmlLayoutReaderTest, StructureThroughASetterLeavesNoReferenceBehind)
{
    // The temporary structure's reference goes back once the setter has taken its own; after a
    // fatal error nothing holds the object, the graph included.
    const std::string structure = R"(<prop propid="0x2E000012" type="struct" count="1"><struct>
        <prop propid="0x3E000001" type="int32" value="5"/><prop propid="0x3E000003" type="object" value="7"/>
        </struct></prop>)";
    // No publish flag is set, so the published table adds nothing to the counts checked below.
    ASSERT_EQ(Load("<graph><object clsid=\"0x4E7E0002\" id=\"7\"/><object clsid=\"0x4E7E0001\">" + structure +
                   "</object></graph>"),
              0u);
    auto* plain = static_cast<cTestPlain*>(mGraph.mObjects[0]);
    EXPECT_EQ(Widget(1)->mSetPointX, 5);
    EXPECT_EQ(Widget(1)->mpSetPointRef, plain);
    // A count of 3 would mean that the temporary structure still held its reference.
    EXPECT_EQ(plain->Count(), 2); // the graph and the widget

    // The faulty element stands after the structure, so the setter has already run and the widget
    // already holds its reference when the load fails. The pointer plain is no longer valid after
    // this call.
    EXPECT_EQ(Load("<graph><object clsid=\"0x4E7E0002\" id=\"7\"/><object clsid=\"0x4E7E0001\">" + structure +
                   "<bad/></object></graph>"),
              kLayoutUnexpectedElement);
    EXPECT_TRUE(mGraph.mObjects.empty());
}

TEST_F(XmlLayoutReaderTest, TokenFormReadsLikeText)
{
    // The token form of the document, written by the script library's token writer.
    const std::string text = ReadFixture("full.xml");
    // The text is parsed into a token list here and written out again below, so the test needs no
    // stored binary file.
    auto* in = new IO::MemoryStream(nullptr, 0, false);
    in->AddRef();
    in->SetOption(IO::MemoryStream::kOptionResizable, 1.0f);
    in->Write(text.data(), uint32_t(text.size()));
    in->SetPosition(0);
    Xml::cTokenIOContext context;
    Xml::cXmlToken* list = nullptr;
    ASSERT_TRUE(Xml::ReadTokenStream(in, list, 0, context));
    auto* out = new IO::MemoryStream(nullptr, 0, false);
    out->AddRef();
    out->SetOption(IO::MemoryStream::kOptionResizable, 1.0f);
    Xml::cTokenIOContext writing; // a fresh string table for the written form
    ASSERT_TRUE(Xml::WriteTokenStream(out, list, 0, writing));
    // The size is taken after writing, and the position is set back to the start before the bytes
    // are copied out.
    std::string bytes(out->GetSize(), '\0');
    out->SetPosition(0);
    out->Read(bytes.data(), uint32_t(bytes.size()));
    in->Release();
    out->Release();
    // The length is checked before the two bytes are looked at. Both are zero, which no XML text
    // starts with, and that tells the two forms apart.
    ASSERT_GE(bytes.size(), 2u);
    ASSERT_EQ(bytes[0], 0);
    ASSERT_EQ(bytes[1], 0);

    mGraph.mFlags = kGraphPublishIds;
    ASSERT_EQ(LoadBytes(bytes), 0u);
    ASSERT_EQ(mGraph.mObjects.size(), 3u);
    EXPECT_EQ(Widget(0)->mFields.mName.View(), u"Hello");
    EXPECT_EQ(Widget(0)->mFields.mValues[2], 6);
    EXPECT_EQ(Widget(0)->mFields.mpChild, mGraph.mObjects[1]);
    // The same two ids as for the text form, so publishing does not depend on the form.
    EXPECT_EQ(mGraph.mPublished.size(), 2u);
}

TEST_F(XmlLayoutReaderTest, TokenFormWrittenByAnotherProgram)
{
    // full.tokens: the token form of full.xml made by a few lines of Python over its own Expat
    // (8-bit strings, blank text left out).
    const std::string bytes = ReadFixture("full.tokens");
    // Also stops the test when the fixture is missing, since ReadFixture then returns an empty
    // string.
    ASSERT_GE(bytes.size(), 6u);
    mGraph.mFlags = kGraphPublishIds;
    ASSERT_EQ(LoadBytes(bytes), 0u);
    ASSERT_EQ(mGraph.mObjects.size(), 3u);
    EXPECT_EQ(Widget(0)->mFields.mInt, 16);
    EXPECT_EQ(Widget(0)->mFields.mNames[1].View(), u"bc"); // element text
    EXPECT_EQ(Widget(0)->mFields.mValues[1], 5);
    EXPECT_EQ(Widget(0)->mFields.mPoints[1].mpRef, Widget(0)->mFields.mpList[0]);
    // The prologue runs for the token form too and reaches the handler through the second
    // provider.
    EXPECT_EQ(mHandlerTarget->mFields.mInt, 99);
    // The same single report as for the text form: type checks do not depend on how the document
    // was stored.
    EXPECT_EQ(gReports, (std::vector<uint32_t>{kLayoutIncompatibleType}));
}

} // namespace
} // namespace Zo::AxlWin
