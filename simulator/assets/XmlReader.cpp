/*
 * Builds parse trees from the lexer's tokens by recursive descent. ReadAll reads root blocks until
 * the end token; ReadXmlBlock takes a name, an optional value and then a close tag or, through
 * ReadXmlChildren, nested blocks that call it again. On success both leave the lexer on the token
 * after the close tag, which their callers rely on. A failure returns false up the chain and each
 * level replaces the shared error text, so the outermost message remains.
 */
#include "simulator/assets/XmlReader.h"

#include "simulator/assets/ParseTree.h"
#include "simulator/assets/XmlLexer.h"

#include <cstdarg>
#include <cstdio>

namespace OV {
namespace {

std::string gLastError;

constexpr const char* kWhite = " \t\n\r";

std::string Trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(kWhite);
    if (first == std::string_view::npos)
        return std::string();
    const size_t last = text.find_last_not_of(kWhite);
    return std::string(text.substr(first, last - first + 1));
}

bool ReadAll(cXmlLexer& lexer, bool opened, std::vector<cParseTreeNode*>& list)
{
    if (!opened)
    {
        SetXmlReadError("couldn't open %s for xml read", lexer.Path().c_str());
        return false;
    }
    while (lexer.Kind() != cXmlLexer::kEnd)
    {
        cParseTreeNode* node = AllocParseTreeNode();
        // The node joins the list before it is read, so after a failure the caller still finds the
        // partly read block there.
        list.push_back(node);
        if (!ReadXmlBlock(node, lexer))
        {
            SetXmlReadError("couldn't read xml file %s", lexer.Path().c_str());
            return false;
        }
    }
    return true;
}

} // namespace

void SetXmlReadError(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // A message longer than 1023 characters is cut to fit the buffer.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    gLastError = buffer;
}

const std::string& GetXmlReadError() { return gLastError; }

bool ReadXmlFile(const std::string& path, std::vector<cParseTreeNode*>& list)
{
    cXmlLexer lexer;
    const bool opened = lexer.OpenFile(path);
    return ReadAll(lexer, opened, list);
}

bool ReadXmlText(std::string_view text, const std::string& name, std::vector<cParseTreeNode*>& list)
{
    cXmlLexer lexer;
    const bool opened = lexer.OpenText(text, name);
    return ReadAll(lexer, opened, list);
}

bool ReadXmlBlock(cParseTreeNode* node, cXmlLexer& lexer, uint32_t depth)
{
    if (lexer.Kind() != cXmlLexer::kOpenTag)
    {
        SetXmlReadError("failed to read expected open block");
        return false;
    }
    // The lexer keeps line ends inside words, so a '>' on the next line would otherwise leave one
    // in the name.
    node->mName = Trimmed(lexer.Token()).c_str();
    const char* name = node->mName.c_str();
    // Nested blocks recurse through two functions per level, and this limit bounds the stack they
    // use. A depth of exactly kMaxXmlDepth still passes.
    if (depth > kMaxXmlDepth)
    {
        SetXmlReadError("block '%s' nested deeper than %u", name, unsigned(kMaxXmlDepth));
        return false;
    }
    if (!lexer.Advance())
    {
        SetXmlReadError("failed to read expected open block");
        return false;
    }
    if (lexer.Kind() == cXmlLexer::kOpenTag)
    {
        if (!ReadXmlChildren(lexer, node, depth))
        {
            SetXmlReadError("failed to read block '%s'", name);
            return false;
        }
        // ReadXmlChildren has already consumed this block's close tag.
        return true;
    }
    if (lexer.Kind() == cXmlLexer::kValue)
    {
        node->mValue = Trimmed(lexer.Token()).c_str();
        if (!lexer.Advance())
        {
            SetXmlReadError("failed to read value '%s'", name);
            return false;
        }
        if (lexer.Kind() == cXmlLexer::kOpenTag)
        {
            if (!ReadXmlChildren(lexer, node, depth))
            {
                SetXmlReadError("failed to read children of '%s'", name);
                return false;
            }
            return true;
        }
    }
    else if (lexer.Kind() != cXmlLexer::kCloseTag)
    {
        // A further word inside the open tag ends up here, as blocks take no attributes.
        SetXmlReadError("bad block '%s'", name);
        return false;
    }
    // Advance comes last so that the lexer moves on only after the close tag has matched. After
    // the last root block it reaches kEnd, which stops ReadAll.
    if (lexer.Kind() != cXmlLexer::kCloseTag || !cXmlLexer::ClosesName(lexer.Token(), name) || !lexer.Advance())
    {
        SetXmlReadError("failed to read close tag '%s'", name);
        return false;
    }
    return true;
}

bool ReadXmlChildren(cXmlLexer& lexer, cParseTreeNode* node, uint32_t depth)
{
    const char* name = node->mName.c_str();
    for (;;)
    {
        // With block b inside block a, reading b ends on the close tag of a; it matches here and
        // is skipped, so the caller of a sees what follows it.
        if (lexer.Kind() == cXmlLexer::kCloseTag && cXmlLexer::ClosesName(lexer.Token(), name))
        {
            if (!lexer.Advance())
            {
                SetXmlReadError("failed to read block '%s'", name);
                return false;
            }
            return true;
        }
        cParseTreeNode* child = AllocParseTreeNode();
        if (!ReadXmlBlock(child, lexer, depth + 1))
        {
            // What the child read stays in the tree, as the blocks before it do.
            node->AppendChild(child);
            SetXmlReadError("failed to read block '%s'", name);
            return false;
        }
        node->AppendChild(child);
    }
}

} // namespace OV
