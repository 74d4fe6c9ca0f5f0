#pragma once
// The input method manager calls the program makes, headless: every window has one input
// context (unless a test takes it away) whose open state, composition, result and candidate
// lists the tests set through Win32Layer.h; the calls that ask the input method to act are
// recorded.

#include "compat/win32/windows.h"

using LONG = int32_t;

inline constexpr DWORD GCS_COMPSTR = 0x0008;
inline constexpr DWORD GCS_COMPATTR = 0x0010;
inline constexpr DWORD GCS_CURSORPOS = 0x0080;
inline constexpr DWORD GCS_RESULTSTR = 0x0800;
inline constexpr DWORD SCS_SETSTR = 0x0009;

inline constexpr uint8_t ATTR_INPUT = 0x00;
inline constexpr uint8_t ATTR_TARGET_CONVERTED = 0x01;
inline constexpr uint8_t ATTR_CONVERTED = 0x02;
inline constexpr uint8_t ATTR_TARGET_NOTCONVERTED = 0x03;
inline constexpr uint8_t ATTR_INPUT_ERROR = 0x04;

inline constexpr DWORD NI_OPENCANDIDATE = 0x0010;
inline constexpr DWORD NI_CLOSECANDIDATE = 0x0011;
inline constexpr DWORD NI_SELECTCANDIDATESTR = 0x0012;
inline constexpr DWORD NI_COMPOSITIONSTR = 0x0015;
inline constexpr DWORD CPS_COMPLETE = 0x0001;
inline constexpr DWORD CPS_CANCEL = 0x0004;

inline constexpr WPARAM IMN_CLOSESTATUSWINDOW = 0x0001;
inline constexpr WPARAM IMN_OPENSTATUSWINDOW = 0x0002;
inline constexpr WPARAM IMN_CHANGECANDIDATE = 0x0003;
inline constexpr WPARAM IMN_CLOSECANDIDATE = 0x0004;
inline constexpr WPARAM IMN_OPENCANDIDATE = 0x0005;
inline constexpr WPARAM IMN_SETCONVERSIONMODE = 0x0006;
inline constexpr WPARAM IMN_SETSENTENCEMODE = 0x0007;
inline constexpr WPARAM IMN_SETOPENSTATUS = 0x0008;

inline constexpr LPARAM ISC_SHOWUICOMPOSITIONWINDOW = LPARAM(0x80000000u);

inline constexpr DWORD IME_CAND_READ = 0x0001;
inline constexpr DWORD IME_CAND_CODE = 0x0004;

// A candidate list as the input method hands it out: the offsets count from the start of the
// record to each zero-terminated text (for an IME_CAND_CODE list of one entry, the offset
// entry holds the character code itself).
struct CANDIDATELIST
{
    DWORD dwSize;
    DWORD dwStyle;
    DWORD dwCount;
    DWORD dwSelection;
    DWORD dwPageStart;
    DWORD dwPageSize;
    DWORD dwOffset[1];
};

HIMC ImmGetContext(HWND window);
BOOL ImmReleaseContext(HWND window, HIMC context);
BOOL ImmGetOpenStatus(HIMC context);
BOOL ImmSetOpenStatus(HIMC context, BOOL open);
BOOL ImmNotifyIME(HIMC context, DWORD action, DWORD index, DWORD value);
BOOL ImmSetCompositionStringW(HIMC context, DWORD index, const void* composition, DWORD compositionBytes,
                              const void* reading, DWORD readingBytes);
// GCS_COMPSTR, GCS_RESULTSTR: the text's bytes; GCS_COMPATTR: one byte per character;
// GCS_CURSORPOS: the cursor itself. With a zero buffer size the size needed; a negative
// value on error.
LONG ImmGetCompositionStringW(HIMC context, DWORD index, void* buffer, DWORD bufferBytes);
// The bytes of candidate list index (written when bufferBytes is large enough); 0 without one.
DWORD ImmGetCandidateListW(HIMC context, DWORD index, CANDIDATELIST* list, DWORD bufferBytes);
