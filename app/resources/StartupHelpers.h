#pragma once
// Small helpers the application uses at start-up and in text fields: the settings of the
// crash-report handler, conversion of 16-bit text to UTF-8, plain punctuation in command-line
// arguments, lower-casing for the current locale, and the report of files dropped on an edit
// field.

#include <cstddef>
#include <cstdint>
#include <string>

class CommandLine;
class ICrashReporter;
struct DropData;

// The settings of the installed crash-report handler.
struct CrashHandlerSettings
{
    std::string mProgramName;     // the build info of the reports
    std::u16string mReportFolder; // $XDG_STATE_HOME/quillmoor/crashes/ (the program's folder is not writable for a player)
    int32_t mAction = 2;          // after a report: pass the signal on to the action installed before
    int32_t mExitCode = -1;       // used only by the exit action
    bool mWithReportWriters = false;
    bool mInstalled = false;      // false when another handler was installed first
    ICrashReporter* mReporter = nullptr; // the program's crash reporter (null when not installed)
};

// The exception-policy adjustment of the desktop platform does not exist here: nothing happens.
void RelaxExceptionPolicy();
// Makes the crash reporter (once per process) with the program name as build info, the
// default report folder and action 2, and returns its settings. Called by main before the App
// object is made.
CrashHandlerSettings CreateCrashHandler(const CommandLine& commandLine, const char* programName,
                                        bool withReportWriters);

// With capacity 0 returns 0. Otherwise writes the UTF-8 form of text, at most capacity - 1
// bytes (never a partial sequence) and a zero byte, stores the length in capacity and returns it.
size_t WideToUtf8(const char16_t* text, char* buffer, size_t& capacity);

// Replaces typographic quotes, dashes and spaces by plain ones, in place; returns the last
// character after replacement (0 for an empty text).
char16_t NormalisePunctuation(char16_t* text, size_t count);
char16_t NormalisePunctuation(std::u16string& text);
// Applies NormalisePunctuation to every argument after the first.
void NormaliseCommandLinePunctuation(CommandLine& commandLine);

// Lower-cases the text for the current locale (Latin, Greek and Cyrillic letters).
void LowerCaseForLocale(std::u16string& text);

// Sends the drop's paths (each at most 259 characters, in drop order) as one files-dropped
// message. False when the drop offers no files or there is no message manager.
bool SendDroppedFiles(const DropData& drop);
