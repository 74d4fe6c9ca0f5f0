/*
 * Locks a noun asset on construction and releases it on destruction, so the pointer from Get must
 * not outlive the reader.
 */
#pragma once
// Read access to an object's noun record for one scope.

#include "data/descriptors/tables/DifficultyTuning.h"
#include "simulator/assets/Asset.h"

class cNounReader
{
public:
    explicit cNounReader(OV::cAsset* asset)
        : mNoun(asset ? static_cast<const OV::Noun*>(asset->LockForRead(mLock)) : nullptr)
    {
    }
    ~cNounReader() { mLock.Release(); }
    cNounReader(const cNounReader&) = delete;
    cNounReader& operator=(const cNounReader&) = delete;
    const OV::Noun* Get() const { return mNoun; }

private:
    // Must stay declared before mNoun, whose initialiser already locks through it.
    OV::cAssetLock mLock;
    const OV::Noun* mNoun;
};
