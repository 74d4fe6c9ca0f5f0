/*
 * Holds the element tree of a parsed reply and looks names up in it. A lookup converts the byte
 * name once, then compares it with the direct children in document order; GetChild grows the tree
 * through AppendChild on a miss.
 */
#include "web/api/WebApiXmlNode.h"

#include "Core/AxlKernel/text/TextEncoding.h"

cWebApiXmlNode::cWebApiXmlNode(std::u16string name, cWebApiXmlNode* parent)
    : mName(std::move(name))
    , mParent(parent)
{
}

cWebApiXmlNode::~cWebApiXmlNode()
{
    Clear();
}

bool cWebApiXmlNode::HasChild(std::string_view name) const
{
    const std::u16string name16 = ConvertToString16(name.data(), static_cast<int32_t>(name.size()));
    for (const auto& child : mChildren) {
        if (child->mName == name16) {
            return true;
        }
    }
    return false;
}

cWebApiXmlNode& cWebApiXmlNode::GetChild(std::string_view name)
{
    const std::u16string name16 = ConvertToString16(name.data(), static_cast<int32_t>(name.size()));
    for (const auto& child : mChildren) {
        if (child->mName == name16) {
            return *child;
        }
    }
    return AppendChild(name16);
}

cWebApiXmlNode& cWebApiXmlNode::AppendChild(std::u16string name)
{
    mChildren.push_back(std::make_unique<cWebApiXmlNode>(std::move(name), this));
    return *mChildren.back();
}

void cWebApiXmlNode::Clear()
{
    mText.clear();
    // Iterative teardown: a deep tree must not recurse once per level.
    std::vector<std::unique_ptr<cWebApiXmlNode>> pending;
    pending.swap(mChildren);
    while (!pending.empty()) {
        std::unique_ptr<cWebApiXmlNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->mChildren) {
            pending.push_back(std::move(child));
        }
        // Moving the children out leaves null pointers behind. Without this line the node's
        // destructor, which calls Clear at the end of this pass, would walk them and dereference
        // null.
        node->mChildren.clear();
    }
}
