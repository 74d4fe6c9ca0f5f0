#pragma once
// White space of the controls (word moves, trimming): the characters the text engine's
// Unicode tables give an advancing, breaking or control space class, without the no-break
// spaces (which join words).

namespace Zo::AxlWin {

bool IsWhiteSpace(char16_t c);

} // namespace Zo::AxlWin
