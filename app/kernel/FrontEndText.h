#pragma once
// The localized texts of the front end: a text by (string table, string id), with named
// tokens ("~playerName~") filled in. Tests may put a text source in place of the tables.

#include "app/kernel/StringDetokenizer.h"

#include <cstdint>
#include <string>
#include <vector>

// (table, string id) -> text; false when missing.
using FrontEndTextSource = bool (*)(uint32_t tableId, uint32_t stringId, std::u16string& text);

// The text as stored, tokens unfilled; false when the table or the id is missing.
bool LoadFrontEndText(uint32_t tableId, uint32_t stringId, std::u16string& text);
// Fills the text's tokens with the overrides (then the program's translators) into out.
void DetokenizeFrontEndText(const std::u16string& text, const std::vector<cStringDetokenizer::Override>& overrides,
                            std::u16string& out);
// The text with the token "playerName" (when playerName is not null) filled. A missing text
// shows the string tables' placeholder "***" (nothing when a test's source gives none).
std::u16string FrontEndText(uint32_t tableId, uint32_t stringId, const char* playerName = nullptr);
// null: the localized string tables.
void SetFrontEndTextSource(FrontEndTextSource source);

// A named token and its value.
struct cFrontEndToken
{
    const char* mName;
    std::u16string mValue;
};
// The text with the named tokens filled; a missing text as FrontEndText shows it.
std::u16string FrontEndTextWithTokens(uint32_t tableId, uint32_t stringId, const std::vector<cFrontEndToken>& tokens);
