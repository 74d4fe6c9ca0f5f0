#pragma once
// cCreatureBakes: the creature request path's second half, after the already-baked answer: the
// saved model of the key is loaded (its parts set up without a model world and centred as the
// editor centres them), the creature's property lists are looked up, its creature job is made
// and its queue entry inserted. The skin builder the jobs share lives here, and the bakes still
// going, which Cancel (and the destructor) stop. Main thread only.

#include "bake/stages/creature/CreatureBakeJob.h"

#include <memory>
#include <vector>

class cEditorModel;

namespace BakeStagesPath {

// The saved source model of a key, loaded with its parts (one reference for the caller); null
// when the key has no saved model or it cannot be read.
cEditorModel* LoadSourceModel(const Zo::ResourceKey& key);

class cCreatureBakes
{
public:
    // What the path asks of the bake queue: the entry holding the job (QueueJobEntry), and what
    // the job asks (EnqueueModelBake).
    using tQueueJobEntry = std::function<bool(const Zo::ResourceKey& key, const Bake::BakeParams& params, cJob* job)>;
    // Where the saved model comes from (LoadSourceModel by default).
    using tLoadSourceModel = cEditorModel* (*)(const Zo::ResourceKey& key);
    cCreatureBakes(tQueueJobEntry queueEntry, sCreatureJobQueue jobQueue, tLoadSourceModel load = &LoadSourceModel);
    ~cCreatureBakes();
    cCreatureBakes(const cCreatureBakes&) = delete;
    cCreatureBakes& operator=(const cCreatureBakes&) = delete;

    // Loads the model of key and queues its creature job; false (nothing queued) when the model
    // cannot be loaded or no job can be made.
    bool Start(const Zo::ResourceKey& key, const Bake::BakeParams& params);

    // Stops every bake still going: their side jobs not started are cancelled, a running one
    // ends at its next step, and none of their jobs asks the queue or the part world anything
    // more. For the owner's shutdown, before what the queue's functions reach goes.
    void Cancel();
    // The bakes started and not yet let go (ended or stopped ones go at the next Start).
    const std::vector<cCreatureBakeJob*>& GetBakes() const { return mLive; }

    Skinner::cSkinBuilder& GetSkinBuilder() { return *mpBuilder; }

private:
    void DropEnded();


    tQueueJobEntry mQueueEntry;
    sCreatureJobQueue mJobQueue;
    tLoadSourceModel mLoad;
    std::unique_ptr<Skinner::cSkinBuilder> mpBuilder;
    std::vector<cCreatureBakeJob*> mLive; // held
};

} // namespace BakeStagesPath
