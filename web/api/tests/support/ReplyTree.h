#pragma once
// Test helper: a reply document parsed into a node tree as the reply reader builds it.

#include "web/api/WebApiXmlNode.h"
#include "web/api/WebApiXmlReader.h"

#include <string>

class cReplyTree
{
public:
    explicit cReplyTree(const std::string& document) : mReader(new cWebApiXmlReader())
    {
        mReader->AddRef();
        mReader->Open();
        mReader->Write(document.data(), static_cast<uint32_t>(document.size()));
        mReader->Close();
    }
    ~cReplyTree() { mReader->Release(); }
    cReplyTree(const cReplyTree&) = delete;
    cReplyTree& operator=(const cReplyTree&) = delete;

    cWebApiXmlNode& Root() { return mReader->Root(); }
    // The node at a path of child names from the root ("response/decks").
    cWebApiXmlNode& At(const std::string& path)
    {
        cWebApiXmlNode* node = &Root();
        size_t at = 0;
        while (at <= path.size()) {
            size_t end = path.find('/', at);
            end = end == std::string::npos ? path.size() : end;
            node = &node->GetChild(path.substr(at, end - at));
            at = end + 1;
        }
        return *node;
    }

private:
    cWebApiXmlReader* mReader;
};
