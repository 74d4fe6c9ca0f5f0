#pragma once
// Applying downloaded patches at start-up. The patcher restarts the program with
// "-upgrading -patch:<Patches folder>/patch.info"; that run applies the list before anything
// else starts and then starts the patched program again without the two switches.
//
// The list is outside input and this run comes from a staged program, so nothing is touched
// until all of it has been checked: patch.info must lie in a folder named "Patches" (a real
// folder, not a link) whose parent is the install folder of line 2; line 1 names a file
// "PatchLog.txt"; the staging folders (lines 3 and 5 on) lie inside that Patches folder;
// line 4 is the data folder that the folder rules give for that installation (the dataDir
// switch, else the first "Data" folder from the install folder upwards); both switches are
// present. Staging folders hold only files and folders (a link anywhere refuses the list),
// and no file goes into the Patches folder. Destination names are matched without regard
// to case, and a link on the way to a destination refuses the list too.
//
// Then a journal (PatchJournal.h) is written with a backup of every file about to change;
// each file is replaced by a rename from beside it (".package" files merged into the
// installed package); on failure everything is undone and the run fails. Once all is in
// place, the backups and the Patches folder are removed and the program started again; a
// start that fails is an error too. An application interrupted outright (a kill, a power
// cut) is undone at the next start (RecoverPatchApplication).

#include "app/resources/patch/PatchArchive.h"

#include <cstddef>
#include <functional>
#include <string>

class CommandLine;

enum class ePatchApply
{
    kRestarted, // all applied; the patched program was started (this run ends with 0)
    kFailed,    // nothing changed (or it was undone); the alert was shown; the run ends non-zero
};

struct cPatchApplyOptions
{
    // Called before each file with its index; false fails the application there (tests).
    std::function<bool(size_t index)> mBeforeFile;
    // The progress of the copies, from 0 to 1 (null: none).
    PatchProgress mProgress = nullptr;
    // Show the patching alert on failure.
    bool mAlert = true;
};

inline constexpr int32_t kAlertPatching = 3000;
inline constexpr const char* kPatchingAlertText = "The game encountered an error while applying a patch.";

ePatchApply ApplyPatches(const std::u16string& listPath, CommandLine& commandLine,
                         const cPatchApplyOptions& options = cPatchApplyOptions());

// Run at every start before anything else: finishes or undoes an application that the
// journal in the Patches folder beside the program (argument 0) describes. false when a
// journal is there and could not be handled (it is kept for the next start).
bool RecoverPatchApplication(const CommandLine& commandLine);
