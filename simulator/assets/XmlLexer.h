#pragma once
// The tokenizer of XML asset data files. The dialect: blocks of an open tag "<name>", an
// optional value text, child blocks and a close tag "</name>"; no declaration, comment,
// processing instruction, attribute or character reference. Tokens are views into the
// buffer, which holds the whole file.
//
// Kinds: 0 start, 1 open-tag name, 2 a further word inside an open tag, 3 value text,
// 4 close tag, 5 end of input. White space is space, tab, carriage return and line feed.
// Words run to the end, a space, a tab, '"', '<', '=' or '>' (line ends stay in the word);
// an '&' in a word must begin "amp;", "lt;", "gt;" or "quot;" (any case). A close-tag name
// closes the innermost open block when it is a non-empty beginning of that block's name,
// letter case aside. A text holding a zero byte is refused.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace OV {

class cXmlLexer
{
public:
    enum eKind : int32_t
    {
        kStart = 0,
        kOpenTag = 1,
        kTagWord = 2,
        kValue = 3,
        kCloseTag = 4,
        kEnd = 5,
    };

    // Reads the whole file and the first token; false when the file cannot be read or the
    // first token cannot.
    bool OpenFile(const std::string& path);
    // The same over a copy of text; name stands for the path in messages.
    bool OpenText(std::string_view text, const std::string& name);

    // Reads the next token; false (the kind left) when the input is malformed.
    bool Advance();

    eKind Kind() const { return mKind; }
    std::string_view Token() const { return std::string_view(mText.data() + mTokenStart, mTokenLength); }
    uint32_t Line() const { return mLine; }
    const std::string& Path() const { return mPath; }
    size_t OpenDepth() const { return mOpen.size(); }

    // Whether a close-tag name closes a block of that (open) name.
    static bool ClosesName(std::string_view closeName, std::string_view openName);

private:
    bool Start();
    void SkipWhite();
    // A word at the position; false for a bad ampersand. The word may be empty.
    bool ReadWord(size_t& start, size_t& length);
    bool ReadTag();
    bool AtEnd() const { return mPos >= mText.size(); }

    std::string mText;
    size_t mPos = 0;
    uint32_t mLine = 1;
    std::string mPath;
    eKind mKind = kStart;
    size_t mTokenStart = 0;
    size_t mTokenLength = 0;
    std::vector<std::string_view> mOpen; // names of the open blocks, innermost last
};

} // namespace OV
