/*
 * Serves as a tool for a gesture that must have no effect: it reports no active part and an empty
 * list of touched parts, so a caller asking what is being edited finds nothing.
 */
#pragma once
// cNullTool: swallows a gesture. Every mouse operation answers true and changes nothing.

#include "editor/tools/EditorTool.h"

class cNullTool : public cEditorTool
{
public:
    static constexpr uint32_t kKindId = 0x2D35AF62u;

    bool OnMouseUp(int32_t, float, float, uint32_t) override { return true; }
    bool OnMouseDown(int32_t, float, float, uint32_t) override { return true; }
    bool OnMouseMove(float, float, uint32_t) override { return true; }
    void Update(float) override {}
    cEditorRigblock* GetActivePart() override { return nullptr; }
    std::vector<cEditorRigblock*> GetTouchedParts() override { return {}; }
    void End() override {}

protected:
    ~cNullTool() override = default;
};
