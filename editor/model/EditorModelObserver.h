#pragma once
// cEditorModelObserver: the list of the editor's models (each listed once, counted), which
// the editor mode resets and ticks once a frame; a tick banks the elapsed time (at most 0.2 s)
// and, in fixed steps, consumes it 0.016 s at a time. Plain count; main thread only.

#include "editor/model/EditorAllocation.h"

#include <cstdint>
#include <vector>

class cEditorModel;

class cEditorModelObserver : public cEditorAllocated
{
public:
    static constexpr float kMaximumTick = 0.2f;
    static constexpr float kStep = 0.016f;

    cEditorModelObserver() = default;
    cEditorModelObserver(const cEditorModelObserver&) = delete;
    cEditorModelObserver& operator=(const cEditorModelObserver&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();
    int32_t GetRefCount() const { return mRefCount; }

    // Lists the model once (one reference); a listed model is left alone.
    void AddModel(cEditorModel* model);
    // Drops every entry of the model, keeping the order of the others.
    void RemoveModel(cEditorModel* model);
    void Reset();
    void Tick(uint32_t milliseconds);

    const tEditorVector<cEditorModel*>& GetModels() const { return mModels; }
    float GetTimeBank() const { return mTimeBank; }
    int32_t GetTickCount() const { return mTickCount; }

    uint8_t mbFixedStep = 1;

protected:
    virtual ~cEditorModelObserver();

private:
    int32_t mRefCount = 0;
    int32_t mTickCount = 0;
    int32_t mSpareWord = 0;
    float mSpareTime = 0;
    float mTimeBank = 0;
    tEditorVector<cEditorModel*> mModels;
};
