#pragma once
// The editor mode's console commands ("editor", "addDNA", "freedom", "toggleeditorbackground"
// and "colladaexport"): one command class for the five, each object with its kind and the
// owning mode (not counted). The mode registers them on every Enter and removes them by name
// at Shutdown; every body checks that the mode is active before it acts.

#include "app/script/linescript/Command.h"

#include <cstdint>

class cAppModeEditorBase;

enum class EditorCommandKind : int32_t
{
    kEditor,
    kAddDNA,
    kFreedom,
    kToggleBackground,
    kColladaExport,
};

class cEditorModeCommand final : public LineScript::Command
{
public:
    static constexpr int32_t kDnaPerUse = 150;

    cEditorModeCommand(EditorCommandKind kind, cAppModeEditorBase& mode) : mKind(kind), mMode(mode) {}

    void ParseLine(LineScript::Line& line) override;
    const char* GetDescription(int32_t mode) override;
    EditorCommandKind GetKind() const { return mKind; }

private:
    void Freedom(LineScript::Line& line);
    void Editor(LineScript::Line& line);
    void ColladaExport(LineScript::Line& line);
    void Validate(const char* filterText);
    // The geometry complexity scores of the stored parts of every model kind, saved as lists.
    void DumpGeometryScores();
    void Print(const char* text);

    EditorCommandKind mKind;
    cAppModeEditorBase& mMode;
};
