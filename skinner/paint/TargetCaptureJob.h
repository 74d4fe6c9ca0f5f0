#pragma once
// cTargetCaptureJob: turns a finished paint target into a creature texture. The target's
// surface is read back (by the texture manager, in the renderer's next frame), made into a
// mip chain and, by the capture code, compressed level by level to DXT1, DXT3 or DXT5; the
// texture is then created under (output instance, output group) and, when asked, written as
// a DDS resource. Each step reports back by message, and the job itself is the reply message.
// Without a job manager the chain and the compression run at once.
//
// The low byte of the output group names the output: 0 diffuse and 1 specular are stored in
// the current request; 2, the masks, is created only.

#include "Core/AxlKernel/messaging/MessageRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "skinner/paint/PaintJob.h"
#include "skinner/paint/PaintScheduler.h"

#include <cstdint>
#include <vector>

class IDatabase;
class cTexture;

namespace OV::Graphics {
class cImageLevel;
class cMipChain;
}

namespace Skinner {

inline constexpr uint32_t kMsgCaptureReadBack = 0x0522264D;
inline constexpr uint32_t kMsgCaptureChainDone = 0x052CF019;
inline constexpr uint32_t kMsgCaptureLevelDone = 0x052CF020;
inline constexpr uint32_t kPropSaveCaptures = 0x026CD3C9;
inline constexpr uint32_t kCaptureTextureType = 0x2F4E681C;

class cTargetCaptureJob final : public cPaintJob,
                                public Zo::Messaging::IHandler,
                                public Zo::Messaging::IMessageRC
{
public:
    cTargetCaptureJob(IPaintContext* context, int32_t target, int32_t outputInstance, int32_t outputGroup, bool save,
                      const PaintCaptureSettings& settings);

    int32_t AddRef() override { return cPaintJob::AddRef(); }
    int32_t Release() override { return cPaintJob::Release(); }

    // Registers for the three replies and asks for the read-back; without a source the job is
    // done at once.
    void Queue() override;
    bool Step() override { return true; }
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    // The package DDS captures are written into (none: they are not written).
    static void SetSavePackage(IDatabase* package);

    cTexture* GetSource() const { return mSource; }
    // The texture made (kept for tests until the job goes), or null.
    cTexture* GetResult() const { return mResult; }

private:
    ~cTargetCaptureJob() override;
    void StartChain(OV::Graphics::cImageLevel* level0);
    void ChainReady();
    void Finish();
    void Unregister();

    int32_t mOutputInstance;
    int32_t mOutputGroup;
    cTexture* mSource = nullptr;
    PaintCaptureSettings mSettings;
    bool mSave;
    int32_t mLevelsDone = 0;
    OV::Graphics::cMipChain* mLevels = nullptr;
    std::vector<OV::Graphics::cImageLevel*> mCompressed;
    Zo::Messaging::MessageServer* mServer = nullptr;
    cTexture* mResult = nullptr;
};

} // namespace Skinner
