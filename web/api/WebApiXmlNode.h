#pragma once
// One element of a web API reply: its name, its text (the character data directly inside it,
// trimmed at both ends when the element ends) and its children in document order. Attributes
// are not kept. Each child lives at its own heap address, so a reference to a node stays valid
// while its parent gains more children (lookups append the names they miss).

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class cWebApiXmlNode
{
public:
    cWebApiXmlNode() = default;
    explicit cWebApiXmlNode(std::u16string name, cWebApiXmlNode* parent = nullptr);
    ~cWebApiXmlNode();
    cWebApiXmlNode(const cWebApiXmlNode&) = delete;
    cWebApiXmlNode& operator=(const cWebApiXmlNode&) = delete;

    const std::u16string& Name() const { return mName; }
    const std::u16string& Text() const { return mText; }
    std::u16string& MutableText() { return mText; }
    cWebApiXmlNode* Parent() const { return mParent; }

    size_t ChildCount() const { return mChildren.size(); }
    cWebApiXmlNode& ChildAt(size_t index) const { return *mChildren[index]; }

    // True when a direct child has exactly this name (case-sensitive).
    bool HasChild(std::string_view name) const;
    // The first direct child with this name; when there is none, an empty child with the name
    // is appended and returned, so a lookup never fails and a missing element reads as empty.
    cWebApiXmlNode& GetChild(std::string_view name);
    // Appends a new empty child and returns it.
    cWebApiXmlNode& AppendChild(std::u16string name);

    // Drops the text and every child.
    void Clear();

private:
    std::u16string mName;
    std::u16string mText;
    std::vector<std::unique_ptr<cWebApiXmlNode>> mChildren;
    cWebApiXmlNode* mParent = nullptr;
};
