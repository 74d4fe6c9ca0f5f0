/*
 * Parses a whole XML document with Expat up front and then replays it node by node. Start drains
 * the attached stream and runs the parser, whose callbacks append to a node list. NextNode moves a
 * cursor along that list, and the name and attribute getters read the node under the cursor.
 */
#include "text/tests/support/ExpatXmlReader.h"

#include "Core/AxlKernel/io/IStream.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <expat.h>

#include <string>
#include <utility>
#include <vector>

namespace ZoText::Testing {

namespace {

struct Node
{
    XmlNode kind;
    std::u16string name;
    std::vector<std::pair<std::u16string, std::u16string>> attributes;
};

class cExpatXmlReader final : public IXmlReader
{
public:
    // Only the pointer is kept, with no reference taken, so the stream must stay alive until Start
    // has read it.
    void Attach(Zo::IO::IStream* stream) override { mStream = stream; }

    bool Start() override
    {
        mNodes.clear();
        mCurrent = -1;
        if (mStream == nullptr)
            return false;
        std::string bytes;
        char chunk[4096];
        for (;;)
        {
            const uint32_t n = mStream->Read(chunk, sizeof chunk);
            if (n == Zo::IO::kSizeTypeError)
                return false;
            if (n == 0)
                break;
            bytes.append(chunk, n);
        }
        // The stream is no longer needed once its bytes are copied, so the caller may release it;
        // another Start needs a new Attach.
        mStream = nullptr;
        XML_Parser parser = XML_ParserCreate(nullptr);
        if (parser == nullptr)
            return false;
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &OnStart, &OnEnd);
        const bool ok = XML_Parse(parser, bytes.data(), int(bytes.size()), XML_TRUE) == XML_STATUS_OK;
        XML_ParserFree(parser);
        // This closing node has no name or attributes and gives NextNode a place to stop.
        // "<a><b></a>" becomes start a, start b, Error.
        mNodes.push_back({ok ? XmlNode::EndOfDocument : XmlNode::Error, {}, {}});
        // A parse error still counts as started; it reaches the caller later, as the Error node.
        return true;
    }

    XmlNode NextNode() override
    {
        if (mNodes.empty())
            return XmlNode::Error;
        // The cursor stays on the last node, so with three nodes the fourth call returns the third
        // kind again.
        if (mCurrent + 1 < int64_t(mNodes.size()))
            ++mCurrent;
        return mNodes[size_t(mCurrent)].kind;
    }

    const char16_t* ElementName() const override { return Current() ? Current()->name.c_str() : u""; }
    uint32_t AttributeCount() const override { return Current() ? uint32_t(Current()->attributes.size()) : 0; }
    const char16_t* AttributeName(uint32_t i) const override
    {
        // The count is 0 when there is no current node, so the bounds test also keeps Current()
        // from being dereferenced as null.
        return i < AttributeCount() ? Current()->attributes[i].first.c_str() : nullptr;
    }
    const char16_t* AttributeValue(uint32_t i) const override
    {
        return i < AttributeCount() ? Current()->attributes[i].second.c_str() : nullptr;
    }
    const char16_t* FindAttribute(const char16_t* name) const override
    {
        if (name == nullptr)
            return nullptr;
        for (uint32_t i = 0; i < AttributeCount(); ++i)
            if (Current()->attributes[i].first == name)
                return Current()->attributes[i].second.c_str();
        return nullptr;
    }
    void Release() override { delete this; }

private:
    // Private so that the object can only be ended through Release, which deletes it.
    ~cExpatXmlReader() = default;

    const Node* Current() const
    {
        // Null before the first NextNode, when the cursor is still -1.
        return mCurrent >= 0 && size_t(mCurrent) < mNodes.size() ? &mNodes[size_t(mCurrent)] : nullptr;
    }

    static void OnStart(void* user, const XML_Char* name, const XML_Char** attributes)
    {
        Node node{XmlNode::ElementStart, ConvertToString16(name), {}};
        // Expat passes names and values alternately in one array that ends with a null pointer.
        for (const XML_Char** a = attributes; a && a[0] && a[1]; a += 2)
            node.attributes.emplace_back(ConvertToString16(a[0]), ConvertToString16(a[1]));
        static_cast<cExpatXmlReader*>(user)->mNodes.push_back(std::move(node));
    }
    static void OnEnd(void* user, const XML_Char* name)
    {
        static_cast<cExpatXmlReader*>(user)->mNodes.push_back({XmlNode::ElementEnd, ConvertToString16(name), {}});
    }

    Zo::IO::IStream* mStream = nullptr;
    std::vector<Node> mNodes;
    int64_t mCurrent = -1;
};

} // namespace

IXmlReader* CreateExpatXmlReader() { return new cExpatXmlReader; }

} // namespace ZoText::Testing
