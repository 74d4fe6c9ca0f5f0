#pragma once
// The editor screen's panel object: made by the screen when it first needs it and published in
// the editor's table (SetEditorUIHelper). Whoever takes it down unpublishes it, runs its two
// clean-up steps in order and then deletes it.

class cEditorUIHelper
{
public:
    virtual ~cEditorUIHelper() = default;
    // Lets go of the windows the panel put up.
    virtual void ReleaseWindows() = 0;
    // Empties what the panel holds.
    virtual void ClearContents() = 0;
};
