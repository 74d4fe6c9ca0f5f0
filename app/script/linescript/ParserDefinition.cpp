/*
 * Packs recorded lines into one character buffer, each ended by a zero, and keeps offsets, which
 * survive the buffer's growth.
 */
#include "app/script/linescript/ParserDefinition.h"

#include <cstring>

namespace LineScript {

void ParserDefinition::AddLine(const char* text, int32_t sourceLine)
{
    const size_t length = std::strlen(text);
    mLines.push_back({int32_t(mBody.size()), sourceLine});
    mBody.insert(mBody.end(), text, text + length);
    mBody.push_back('\0');
}

} // namespace LineScript
