#pragma once
// User-facing alert boxes. The text is the localized text of the string id in the alert table
// (the message itself when the id is negative or the table has no text for it), followed by
// " [id]"; the caption is the table's text for "Alert", else "Alert". The box itself is a
// pluggable handler; the default one writes "caption: text" to standard error.

#include <cstdint>

constexpr uint32_t kAlertStringTable = 0xFB5E0D8Cu;

enum AlertSeverity : int32_t
{
    kAlertInformation = 0,
    kAlertWarning = 1,
    kAlertError = 2,
};

// Shows one box and returns when it is closed.
using AlertBoxHandler = void (*)(const char16_t* caption, const char16_t* text, int32_t severity, void* context);
// Installs a handler (null restores the default).
void SetAlertBoxHandler(AlertBoxHandler handler, void* context);

void ShowAlert(const char* message, int32_t stringId, int32_t severity);
void ShowAlertW(const char16_t* message, int32_t stringId, int32_t severity);
