#pragma once
// The application main routine: decides the run from the switches, holds the single-instance
// lock, creates the App, runs its loop and returns its exit code (-1 when another instance
// runs).

class CommandLine;

inline constexpr const char* kAppVersionText = "5.2.0.44";

int AppMain(CommandLine& commandLine);
