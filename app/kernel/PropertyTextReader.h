#pragma once
// Reads property text into a property list, one physical line at a time:
//   property <name> <id> <type> values   declares name and id for this file, gives the type
//   prop <type> <name> values            id: the number, or FNV-1 of the lower-cased name
//   <name or number> values              a name of this file or of the property manager
//   array <name> / one value per line / end
//   table <name1> <name2> ... / rows of values / end   (each column is one property)
// Comments follow LineScript rules. An unknown name sets nothing; values that do not fit
// the type store the list's current value again, or the type's empty value.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/script/linescript/Line.h"

class IPropertyManager;
class cPropertyList;
class ZoVariant;

namespace LineScript {
class Parser;
}

class cPropertyTextReader
{
public:
    // With lenient syntax a name without values stores the type's default (a bool: true).
    // Declared names and types come from the manager (null: the App's property manager).
    explicit cPropertyTextReader(bool lenientSyntax = false, IPropertyManager* manager = nullptr)
        : mbLenientSyntax(lenientSyntax), mpManager(manager)
    {
    }
    void SetLenientSyntax(bool lenient) { mbLenientSyntax = lenient; }

    // Forgets open blocks, comment depth and the names of the file.
    void Reset();
    // Applies one line. Malformed expressions and unknown type names throw the LineScript
    // error.
    void ReadPropertyLine(const char* text, LineScript::Parser& parser, cPropertyList& list);
    // Reset, then every line of text (split at CR and LF).
    void ReadText(const std::string& text, LineScript::Parser& parser, cPropertyList& list);

    // The text of the property file oldText rewritten for the list: lines whose values did
    // not change, comments, blank lines and lines this reader does not understand stay as
    // they are; a changed value is replaced in its line (a trailing comment survives); the
    // line of a property the list no longer holds becomes empty; properties the file did not
    // have follow at the end, after one empty line, under their declared names (else the
    // file's, else as numbers). Lines end with "\r\n".
    std::string MergeText(const std::string& oldText, LineScript::Parser& parser, const cPropertyList& list);

    // The id of a name or number text; 0 when unknown.
    uint32_t FindPropertyID(const std::string& token) const;
    // The name the file gave the id, or null.
    const char* GetFileName(uint32_t id) const;
    // Every name the files read so far gave (id -> name as written).
    const std::map<uint32_t, std::string>& GetFileNames() const { return mFileNames; }
    // The name the manager declared for the id, or null.
    const char* GetDeclaredName(uint32_t id) const;

private:
    void ApplyLine(std::string text, LineScript::Parser& parser, cPropertyList& list);
    // The id, type and number of head tokens of a property line; false for an unknown name
    // or an id without a type.
    bool DecodeHead(int32_t count, const char* const* tokens, LineScript::Parser& parser, const cPropertyList& list,
                    uint32_t& id, uint32_t& type, int32_t& head, bool& typeFromList);
    void RegisterFileName(const std::string& name, uint32_t id);
    // One logical line of an old file, tokenized and decoded.
    struct Decoded
    {
        LineScript::Line mLine;
        int32_t mCount = 0;
        const char* const* mTokens = nullptr;
        uint32_t mId = 0;
        uint32_t mType = 0;
        int32_t mHead = 1;
        bool mTypeFromList = false;
    };
    bool Decode(const std::string& logical, LineScript::Parser& parser, const cPropertyList& list, Decoded& out);
    // Whether the line's values equal the current value.
    static bool Unchanged(const Decoded& line, LineScript::Parser& parser, const ZoVariant& current);
    // A table block of an old file during MergeText.
    void MergeTable(LineScript::Parser& parser, const cPropertyList& list, const std::vector<std::string>& raw,
                    std::vector<std::string>& out, std::vector<uint32_t>& pendingIds);

    IPropertyManager* Manager() const;

    bool mbLenientSyntax;
    IPropertyManager* mpManager;
    std::string mLineText;
    int32_t mCommentDepth = 0;
    std::string mArrayText;
    std::vector<std::string> mTableColumns;
    bool mbInTable = false;
    std::map<std::string, uint32_t> mFileNameIds; // lower-cased name -> id
    std::map<uint32_t, std::string> mFileNames;   // id -> name as written
};
