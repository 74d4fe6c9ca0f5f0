#pragma once
// What the shell does with the program's clipboard store (Core's Clipboard): text blocks,
// storing with the oldest entry making room, and, in system mode (mode 1), mirroring text to
// the system clipboard through a SystemClipboard that also takes in text other programs copy.
// The store's flag records that Init ran; its enabled state allows the system clipboard.

#include <cstdint>

class Clipboard;
class ClipboardData;

inline constexpr uint32_t kClipboardFormatText = 3; // 16-bit text, zero-terminated
inline constexpr int32_t kClipboardModeSystem = 1;

// A text block of the length's characters plus a terminating 0, with one reference; length
// -1 measures the text up to its terminating 0 first. Null for a null text or a length below
// -1.
ClipboardData* CreateClipboardText(const char16_t* text, int32_t length);

// Once: marks the store initialised and, in system mode with the system clipboard allowed,
// links it to the system clipboard.
bool ClipboardInit(Clipboard& clipboard);
// Stores the mode; once initialised, links (mode 1) or unlinks (other modes).
void ClipboardSetMode(Clipboard& clipboard, int32_t mode);
// Unlinks from the system clipboard (before the store goes).
void ClipboardShutdown(Clipboard& clipboard);
// Stores the data (taking a reference) as the newest entry, in place of the entry of its
// format; with all 32 in use the oldest goes. Text is written to the system clipboard when
// linked. False for null data or format 0, and when the linked system clipboard refuses the
// text (the store keeps it: the program's own paste still has it).
bool ClipboardSetData(Clipboard& clipboard, ClipboardData* data, bool clearFirst);
// Stores the text as the only entry; false when its block cannot be made.
bool ClipboardSetText(Clipboard& clipboard, const char16_t* text, int32_t length);
