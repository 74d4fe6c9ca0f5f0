#pragma once
// Small hand-made part trees for the part tests: parts made and held by the fixture (one
// reference each, released at its end), an owning model, links set by the test.

#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"

#include <initializer_list>
#include <vector>

class PartTestTree
{
public:
    PartTestTree()
    {
        mModel = new cEditorModel;
        mModel->AddRef();
    }
    ~PartTestTree()
    {
        // Tear the links down first, as the model does, so that every part can go.
        for (cEditorRigblock* part : mParts)
            part->Shutdown();
        for (cEditorRigblock* part : mParts)
            part->Release();
        mModel->Release();
    }
    PartTestTree(const PartTestTree&) = delete;
    PartTestTree& operator=(const PartTestTree&) = delete;

    // A new part owned by the model (not in its list), with the flag bits set.
    cEditorRigblock* Make(std::initializer_list<int> bits = {})
    {
        auto* part = new cEditorRigblock;
        part->AddRef();
        part->SetModel(mModel);
        for (int bit : bits)
            part->SetFlag(bit, true);
        mParts.push_back(part);
        return part;
    }
    // Twins linked both ways.
    static void Twin(cEditorRigblock* a, cEditorRigblock* b) { a->SetTwin(b); }
    void Mirror(bool on) { mModel->SetMirrorEdits(on ? 1 : 0); }

    cEditorModel* mModel = nullptr;
    std::vector<cEditorRigblock*> mParts;
};
