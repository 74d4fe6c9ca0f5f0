#pragma once
// White space of the controls (word moves, trimming), from the text engine's Unicode
// tables: the space, line and paragraph separators and the spacing controls (tab to carriage
// return, next line), without the no-break spaces (which join words).

namespace Zo::AxlWin {

bool IsWhiteSpace(char16_t c);

} // namespace Zo::AxlWin
