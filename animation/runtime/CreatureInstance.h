#pragma once
// cCreatureInstance: the body of one creature on its shared rig. Animation instances play on
// it and bind their animation to its rig. Reference counted: a new body has count 0; Release
// at zero deletes it (and releases its rig).

#include <cstdint>

class cCreatureRig;

class cCreatureInstance
{
public:
    // Holds a reference to the rig (null: a body without a skeleton).
    explicit cCreatureInstance(cCreatureRig* rig);
    cCreatureInstance(const cCreatureInstance&) = delete;
    cCreatureInstance& operator=(const cCreatureInstance&) = delete;

    int32_t AddRef() { return ++mRefCount; }
    int32_t Release();
    cCreatureRig* GetRig() const { return mRig; }

private:
    ~cCreatureInstance();

    cCreatureRig* mRig;
    int32_t mRefCount = 0;
};
