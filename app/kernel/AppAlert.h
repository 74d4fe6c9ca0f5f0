#pragma once
// User-facing alert boxes. The text is the localized text of the string id in the alert table
// (the message itself when the id is negative or the table has no text for it), followed by
// " [id]"; the caption is the table's text for "Alert", else "Alert". The box is the trace
// library's pluggable alert handler (Zo::Trace::SetAlertHandler), which receives caption and
// text in UTF-8; the severity names the icon a desktop box would show and is not passed on.

#include <cstdint>

constexpr uint32_t kAlertStringTable = 0xFB5E0D8Cu;

enum AlertSeverity : int32_t
{
    kAlertInformation = 0,
    kAlertWarning = 1,
    kAlertError = 2,
};

// Each shows one box and returns when it is closed.
void ShowAlert(const char* message, int32_t stringId, int32_t severity);
void ShowAlertW(const char16_t* message, int32_t stringId, int32_t severity);
