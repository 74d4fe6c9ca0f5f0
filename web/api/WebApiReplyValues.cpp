#include "web/api/WebApiReplyValues.h"

#include "Core/AxlKernel/text/NumberText.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "web/api/WebApiXmlNode.h"

namespace {

const cWebApiXmlNode* FindChild(const cWebApiXmlNode& node, std::string_view name)
{
    const std::u16string name16 = ConvertToString16(name.data(), static_cast<int32_t>(name.size()));
    for (size_t i = 0; i < node.ChildCount(); ++i) {
        if (node.ChildAt(i).Name() == name16) {
            return &node.ChildAt(i);
        }
    }
    return nullptr;
}

char16_t FoldAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

} // namespace

bool IsWebApiReplyOk(const cWebApiXmlNode& root)
{
    const cWebApiXmlNode* response = FindChild(root, "response");
    const cWebApiXmlNode* stat = response != nullptr ? FindChild(*response, "stat") : nullptr;
    return stat != nullptr && stat->Text() == u"ok";
}

int32_t ReadWebApiErrorCode(cWebApiXmlNode& root)
{
    return ReadWebApiSmallInteger(root.GetChild("response").GetChild("code"));
}

int64_t ReadWebApiInteger(const cWebApiXmlNode& node)
{
    return Zo::StdC::StrtoI64(node.Text().c_str(), nullptr, 10);
}

int32_t ReadWebApiSmallInteger(const cWebApiXmlNode& node)
{
    return static_cast<int32_t>(static_cast<uint64_t>(ReadWebApiInteger(node)) & 0xFFFFFFFFu);
}

float ReadWebApiReal(const cWebApiXmlNode& node)
{
    return static_cast<float>(Zo::StdC::Atof16(node.Text().c_str(), nullptr));
}

std::string ReadWebApiText(const cWebApiXmlNode& node)
{
    return ConvertToString8FromString16(node.Text());
}

bool ReadWebApiFlag(const cWebApiXmlNode& node, std::string_view literal, bool ignoreCase)
{
    const std::u16string& text = node.Text();
    if (text.size() != literal.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t a = text[i];
        char16_t b = static_cast<unsigned char>(literal[i]);
        if (ignoreCase) {
            a = FoldAscii(a);
            b = FoldAscii(b);
        }
        if (a != b) {
            return false;
        }
    }
    return true;
}

int64_t ReadWebApiInteger(cWebApiXmlNode& parent, const char* name) { return ReadWebApiInteger(parent.GetChild(name)); }

int32_t ReadWebApiSmallInteger(cWebApiXmlNode& parent, const char* name)
{
    return ReadWebApiSmallInteger(parent.GetChild(name));
}

std::string ReadWebApiText(cWebApiXmlNode& parent, const char* name) { return ReadWebApiText(parent.GetChild(name)); }
