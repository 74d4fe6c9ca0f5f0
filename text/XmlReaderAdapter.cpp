/*
 * Feeds XML to the document readers by filtering a token reader's events. Start drains the
 * attached stream into one string and opens the token reader on it; NextNode then steps over
 * tokens until an element start or end, and the name and attribute getters look through to the
 * reader's current token. mState gates the walk: it is Error until Start succeeds, and it keeps
 * the final result once the walk ends.
 */
#include "text/XmlReaderAdapter.h"

#include "Core/AxlKernel/io/ExpatTokenReader.h"
#include "Core/AxlKernel/io/IStream.h"

#include <memory>
#include <string>

namespace ZoText {

namespace {

class cTokenXmlReader final : public IXmlReader
{
public:
    void Attach(Zo::IO::IStream* stream) override { mStream = stream; }

    bool Start() override
    {
        // Each Start takes a new token reader, and the state is Error before anything can fail, so
        // NextNode after a failed Start reports Error.
        mReader = std::make_unique<Zo::IO::ExpatTokenReader>();
        mState = XmlNode::Error;
        if (mStream == nullptr)
            return false;
        std::string bytes;
        char chunk[8192];
        for (;;)
        {
            const uint32_t n = mStream->Read(chunk, sizeof chunk);
            if (n == Zo::IO::kSizeTypeError)
                return false;
            if (n == 0)
                break;
            bytes.append(chunk, n);
        }
        // Once read, the stream is forgotten: another Start needs another Attach.
        mStream = nullptr;
        if (!mReader->OpenBuffer(bytes.data(), uint32_t(bytes.size()), nullptr))
            return false;
        mState = XmlNode::ElementStart; // reading
        return true;
    }

    XmlNode NextNode() override
    {
        if (mState == XmlNode::Error || mState == XmlNode::EndOfDocument)
            return mState;
        while (mReader->Next())
        {
            const int32_t type = mReader->GetNodeType();
            if (type == Zo::IO::kTokenStartElement)
                return XmlNode::ElementStart;
            if (type == Zo::IO::kTokenEndElement)
                return XmlNode::ElementEnd;
        }
        // Next gives false both at the end and on malformed input; only the error code tells them
        // apart.
        mState = mReader->GetError() == Zo::IO::kTokenErrorEndOfInput ? XmlNode::EndOfDocument : XmlNode::Error;
        return mState;
    }

    const char16_t* ElementName() const override
    {
        const char16_t* name = mReader ? mReader->GetName() : nullptr;
        return name ? name : u"";
    }
    uint32_t AttributeCount() const override { return mReader ? uint32_t(mReader->GetAttributeCount()) : 0; }
    const char16_t* AttributeName(uint32_t i) const override
    {
        return i < AttributeCount() ? mReader->GetAttributeName(int32_t(i)) : nullptr;
    }
    const char16_t* AttributeValue(uint32_t i) const override
    {
        return i < AttributeCount() ? mReader->GetAttributeValue(int32_t(i)) : nullptr;
    }
    const char16_t* FindAttribute(const char16_t* name) const override
    {
        return mReader ? mReader->FindAttribute(name) : nullptr;
    }
    void Release() override { delete this; }

private:
    // Private, so Release is the way to destroy a reader.
    ~cTokenXmlReader() = default;

    Zo::IO::IStream* mStream = nullptr;
    std::unique_ptr<Zo::IO::ExpatTokenReader> mReader;
    XmlNode mState = XmlNode::Error;
};

} // namespace

IXmlReader* CreateTokenXmlReader() { return new cTokenXmlReader; }

} // namespace ZoText
