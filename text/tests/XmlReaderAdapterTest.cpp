/*
 * Drives the adapter's XML readers over in-memory documents and checks the node sequence, the
 * attribute lookups and the final state. The calls go Attach, Start, then NextNode until
 * EndOfDocument or Error, both of which repeat when asked for again. One test creates its reader
 * through the factory that an installer object provides, the other creates the token reader
 * directly.
 */
#include "text/XmlReaderAdapter.h"

#include "Core/AxlKernel/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZoText;

namespace {

// Returns a stream carrying one reference that the caller must release. The stream needs its own
// copy of the bytes, because the callers pass literals whose temporary string is gone after the
// statement.
Zo::IO::MemoryStream* StreamOf(const std::string& bytes)
{
    auto* stream = new Zo::IO::MemoryStream();
    stream->AddRef();
    EXPECT_TRUE(stream->SetData(const_cast<char*>(bytes.data()), uint32_t(bytes.size()), false, true, nullptr));
    return stream;
}

} // namespace

TEST(XmlReaderAdapter, ElementsInDocumentOrder)
{
    cXmlReaderInstaller installer;
    IXmlReader* reader = CreateXmlReader();
    ASSERT_NE(reader, nullptr);
    EXPECT_FALSE(reader->Start()); // nothing attached
    // The comment and the text inside the track element yield no nodes, so only two starts and two
    // ends are expected.
    Zo::IO::MemoryStream* stream = StreamOf("<tracks><!--c--><track name=\"a\" Gain=\"-3\">text</track></tracks>");
    reader->Attach(stream);
    ASSERT_TRUE(reader->Start());
    EXPECT_EQ(stream->Release(), 0); // no reference kept after Start
    EXPECT_EQ(reader->NextNode(), XmlNode::ElementStart);
    EXPECT_EQ(std::u16string(reader->ElementName()), u"tracks");
    EXPECT_EQ(reader->NextNode(), XmlNode::ElementStart);
    EXPECT_EQ(reader->AttributeCount(), 2u);
    EXPECT_EQ(std::u16string(reader->AttributeName(1)), u"Gain");
    EXPECT_EQ(std::u16string(reader->AttributeValue(0)), u"a");
    EXPECT_EQ(reader->AttributeName(2), nullptr);
    EXPECT_EQ(std::u16string(reader->FindAttribute(u"Gain")), u"-3");
    // Attribute names are matched by exact case.
    EXPECT_EQ(reader->FindAttribute(u"gain"), nullptr);
    EXPECT_EQ(reader->NextNode(), XmlNode::ElementEnd);
    EXPECT_EQ(std::u16string(reader->ElementName()), u"track");
    EXPECT_EQ(reader->AttributeCount(), 0u);
    EXPECT_EQ(reader->NextNode(), XmlNode::ElementEnd);
    EXPECT_EQ(reader->NextNode(), XmlNode::EndOfDocument);
    EXPECT_EQ(reader->NextNode(), XmlNode::EndOfDocument);
    EXPECT_EQ(std::u16string(reader->ElementName()), u"");
    reader->Release();
}

TEST(XmlReaderAdapter, MalformedInputEndsInError)
{
    IXmlReader* reader = CreateTokenXmlReader();
    // The end tag does not match the open b element, so both starts are reported before the error.
    Zo::IO::MemoryStream* stream = StreamOf("<a><b></a>");
    reader->Attach(stream);
    ASSERT_TRUE(reader->Start());
    stream->Release();
    EXPECT_EQ(reader->NextNode(), XmlNode::ElementStart);
    EXPECT_EQ(reader->NextNode(), XmlNode::ElementStart);
    EXPECT_EQ(reader->NextNode(), XmlNode::Error);
    EXPECT_EQ(reader->NextNode(), XmlNode::Error);
    reader->Release();
    EXPECT_EQ(CreateXmlReader(), nullptr); // the installer above has gone
}
