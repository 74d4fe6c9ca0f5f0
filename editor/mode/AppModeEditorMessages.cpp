// The mode's messages: usage flags, the deferral of screen requests during a save, the finish
// effect, parts going away, the tools' editor events, price texts and dropped creation files.

#include "editor/mode/AppModeEditorBase.h"
#include "editor/mode/IEditorSaveServices.h"
#include "editor/mode/PaletteActivationMessage.h"
#include "editor/ui/PaletteItemRecord.h"
#include "editor/ui/PalettePanel.h"
#include "ui/windows/IEditorPaletteWidgets.h"
#include "editor/ui/PaletteTabs.h"

#include "editor/model/EditorModel.h"
#include "editor/model/EditorModelMessages.h"
#include "editor/model/ModelDataConversion.h"
#include "editor/model/files/BinaryModelFile.h"
#include "editor/model/files/EditorModelData.h"
#include "editor/model/placement/PlacementMessages.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/ModelValidation.h"
#include "editor/tools/EditorEventMessage.h"
#include "editor/tools/PartDragTool.h"
#include "editor/tools/EditorSounds.h"
#include "editor/tools/PartBudget.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/FileDropTarget.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/effects/EffectsManager.h"
#include "app/script/modes/AppModeManager.h"
#include "editor/model/EditorEffectPlayer.h"
#include "editor/model/EditorSingletons.h"
#include "effects/IEffectsWorld.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/world/GeometryHelpers.h"
#include "graphics/world/IViewer.h"
#include "Core/AxlKernel/text/NumberFormat.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

constexpr uint32_t kMsgScreenRequestA = 0x01EE1009u;
constexpr uint32_t kMsgScreenRequestB = 0x0657ABE5u;
constexpr uint32_t kMsgScreenRequestDeferred = 0x0153C326u;
constexpr uint32_t kMsgFinishEffectEnded = 0x0462C656u;
// Switches the editor to the creature configuration in word 0 (the "editor" command sends it).
constexpr uint32_t kMsgSwitchConfiguration = 0x022D308Bu;
// Shows the load-failure callout.
constexpr uint32_t kMsgShowLoadFailure = 0x060B3D03u;
// Loads the creature information's model again, from the build sub-mode.
constexpr uint32_t kMsgReloadCreature = 0x051CC0B8u;
// The App switch that lets creation files dropped on the window into the editor.
constexpr uint32_t kAppAcceptDroppedFiles = 0x0594A0FBu;
// A colour swatch picked (kMsgColourPicked in the swatch row's basic form): 0 the colour
// 0xFFRRGGBB, 3 a palette item's colour, 4 the colour slot (-1: none).
constexpr uint32_t kSoundColourPicked = 0x717E837Au;
constexpr uint32_t kAudioColourPicked = 0x2570AE6Du;
constexpr uint32_t kEditorVoice = 0x1D6253C0u;
constexpr int32_t kColourSlots = 3;
// The after-save action that repeats a screen request once the save is done.
constexpr int32_t kAfterSaveScreenRequest = 3;
constexpr int32_t kSaveDone = 6;
// A dropped file larger than this is no creation.
constexpr size_t kMaxDroppedFile = 4u << 20;
// The validity (and mask) of a creation that cannot be read or loaded.
constexpr uint32_t kLoadFailure[4] = {0x04000000u, 0, 0, 0};
// A part was added: its price leaves counter 0 (word 0: the part).
constexpr uint32_t kMsgPartAdded = 0x685309BEu;
// The budget of the edit (word 0: counter 0's new count).
constexpr uint32_t kMsgSetBudget = 0x90A03FDFu;
// The creature information of the next edit (the message is the record).
constexpr uint32_t kMsgCreatureInformation = 0xB03BC30Cu;

// The price text over removed parts: the configuration's marker key turns it on, its float
// scales the text; a sound effect goes with it.
constexpr uint32_t kCfgPriceTextMarker = 0xD3A86351u;
constexpr uint32_t kCfgPriceTextScale = 0xB3A88B0Bu;
constexpr uint32_t kEffectPriceSound = 0x03F1BF52u;
constexpr uint32_t kEffectPriceText = 0xA0B518B8u;
// The pointer parameter a text effect reads its 16-bit text from. The effects system has no
// text effect yet: it answers false and the effect runs without the text.
constexpr int32_t kEffectTextParameter = 32;
constexpr size_t kPriceTextLength = 40;

// The red, green and blue bytes of an 0xAARRGGBB colour as unit values.
void RgbOfArgb(uint32_t argb, float out[3])
{
    out[0] = float((argb >> 16) & 0xFF) / 255.0f;
    out[1] = float((argb >> 8) & 0xFF) / 255.0f;
    out[2] = float(argb & 0xFF) / 255.0f;
}

} // namespace

bool PriceTextAnchor(const float eye[3], const float forward[3], const float position[3], float out[3])
{
    const float facing[3] = {-forward[0], -forward[1], -forward[2]};
    return RayPlaneIntersect(eye, forward, position, facing, out);
}

void cAppModeEditorBase::ShowPriceText(int32_t price, const float position[3])
{
    Zo::ResourceKey marker;
    if (!mpConfiguration || !cPropertyList::GetKey(mpConfiguration, kCfgPriceTextMarker, marker))
        return;
    float scale = 0.5f;
    cPropertyList::GetFloat(mpConfiguration, kCfgPriceTextScale, scale);
    if (cEditorEffectPlayer* player = GetEditorEffectPlayer())
        if (IEffectInstance* sound = player->PlayEffectDefault(kEffectPriceSound, false))
            sound->Release();
    // The text stands where the camera's view meets the plane through the parts that faces it;
    // parts behind the camera (or no camera) get no text.
    IViewer* viewer = mpModeManager ? mpModeManager->GetViewer() : nullptr;
    float eye[3] = {0, 0, 0}, forward[3] = {0, 0, 0}, anchor[3];
    if (!viewer)
        return;
    viewer->GetAxes(eye, forward, nullptr, nullptr);
    if (!PriceTextAnchor(eye, forward, position, anchor))
        return;
    EffectsManager* effects = GetEffectsManager();
    IEffectInstance* text = nullptr;
    if (!effects || !effects->CreateEffect(kEffectPriceText, text) || !text)
        return;
    Transform transform;
    transform.SetPosition(position);
    transform.SetScale(scale);
    text->SetTransform(transform);
    char16_t amount[kPriceTextLength] = {};
    const std::u16string digits = ConvertToString16FromString8(std::to_string(price));
    Zo::StdC::FormatCurrency16(digits.c_str(), nullptr, amount, kPriceTextLength);
    mPriceText = u"+";
    mPriceText += amount;
    if (mPriceText.size() > kPriceTextLength)
        mPriceText.resize(kPriceTextLength);
    text->SetPointerParameter(kEffectTextParameter, mPriceText.c_str(), 1);
    text->StartEffect(0);
    text->Release();
}

void cAppModeEditorBase::PostSoundCommand(uint32_t eventId, float value)
{
    PostSoundValue(kEditorVoice, eventId, value);
}

void cAppModeEditorBase::OnColourPicked(const OV::MessageBasicRC& message)
{
    const uint32_t packed = message.GetUInt32(0);
    float colour[3];
    RgbOfArgb(packed, colour);
    const int32_t slot = message.GetInt32(4);
    const bool fromPalette = message.GetUInt32(3) != 0;
    if (mpModel && HasLiveMainSkin())
    {
        // -1 names the first slot.
        const int32_t index = slot == -1 ? 0 : slot;
        if (index >= 0 && index < kColourSlots)
        {
            SetSkinColourUndoable(index, colour);
            BakePickedColour(index);
        }
    }
    else if (mpModel && slot >= 0 && slot < kColourSlots)
    {
        // Only the three colour slots of the template, as on the skin path.
        PickTemplateColour(slot, colour, fromPalette);
    }
    PlayColourPicked(colour);
}

bool cAppModeEditorBase::PickTemplateColour(int32_t slot, const float colour[3], bool fromPalette)
{
    if (!ApplyPaintTemplateColour(slot, colour, fromPalette))
        return false;
    mbSavedOnce = 1;
    PushUndo(true, nullptr);
    return true;
}

void cAppModeEditorBase::SetSkinColourUndoable(int32_t slot, const float colour[3])
{
    mpModel->SetSkinColor(slot, colour[0], colour[1], colour[2]);
    mbSavedOnce = 1;
    PushUndo(false, nullptr);
}

void cAppModeEditorBase::BakePickedColour(int32_t slot)
{
    if (!BakeLivePaint())
    {
        AppLog("editor: colour %d picked on the built skin, its paint not baked now", slot + 1);
        return;
    }
    AppLog("editor: colour %d picked on the built skin, its paint baking", slot + 1);
}

void cAppModeEditorBase::PlayColourPicked(const float colour[3])
{
    PostSoundCommand(kSoundColourPicked, colour[0] + 2.0f * colour[1] + 4.0f * colour[2]);
    PlaySound(kAudioColourPicked);
}

void cAppModeEditorBase::OnPaintPickerColour(const cColourPickedMessage& message)
{
    // Only the paint palette's own pickers.
    if (!mpPaintPaletteView || !message.GetSender())
        return;
    const bool defaultChoice = message.GetDefaultChoice() != 0;
    if (message.GetSender() == mpPaintPaletteView->GetPicker(1))
        PickPaintColour(1, message.GetColour(), defaultChoice);
    else if (message.GetSender() == mpPaintPaletteView->GetPicker(2))
        PickPaintColour(2, message.GetColour(), defaultChoice);
}

const cPaletteItemRecord* cAppModeEditorBase::GetPickedPaintItem() const
{
    return mpPaintPaletteView ? mpPaintPaletteView->GetPickedItem() : nullptr;
}

bool cAppModeEditorBase::PickPaintColour(int32_t picker, uint32_t argb, bool defaultChoice)
{
    if (!IsPaintMode(mSubMode) || !mpModel || (picker != 1 && picker != 2))
        return false;
    float colour[3];
    RgbOfArgb(argb, colour);
    const int32_t slot = picker - 1;
    if (defaultChoice && !HasLiveMainSkin() && PickTemplateColour(slot, colour, true))
    {
        PlayColourPicked(colour);
        return true;
    }
    if (!PaintSkinColourFromPicker(picker, argb))
        return false;
    if (HasLiveMainSkin())
        BakePickedColour(slot);
    else if (cPaintTemplate* current = CurrentPaintTemplate())
        current->SetColour(slot, colour);
    return true;
}

bool cAppModeEditorBase::PaintSkinColourFromPicker(int32_t picker, uint32_t argb)
{
    if (!IsPaintMode(mSubMode) || !mpModel || (picker != 1 && picker != 2))
        return false;
    float colour[3];
    RgbOfArgb(argb, colour);
    SetSkinColourUndoable(picker - 1, colour);
    AppLog("editor: the creature painted: skin colour %d %06x", picker, argb & 0xFFFFFFu);
    PlayColourPicked(colour);
    return true;
}

bool cAppModeEditorBase::ReadDroppedFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 0 || size_t(size) > kMaxDroppedFile)
        return false;
    file.seekg(0, std::ios::beg);
    bytes.resize(size_t(size));
    return bool(file.read(reinterpret_cast<char*>(bytes.data()), size));
}

bool cAppModeEditorBase::ImportModelFile(const std::string& path)
{
    if (!mbActive)
        return false;
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.size() - dot - 1 != 3)
        return false;
    const std::string extension = path.substr(dot + 1);
    if (extension.find('/') != std::string::npos || !mKindMap.count(Zo::StdC::FNV1HashString8NoCase(extension.c_str())))
        return false;

    std::vector<uint8_t> bytes;
    if (!ReadDroppedFile(path, bytes) || bytes.size() > kMaxDroppedFile)
    {
        ShowModelCallout(kLoadFailure, kLoadFailure);
        return false;
    }
    auto* stream = new Zo::IO::MemoryStream(bytes.data(), uint32_t(bytes.size()), true, false);
    stream->AddRef();
    auto* data = new cEditorModelData;
    data->AddRef();
    const bool read = ReadBinaryModel(stream, data);
    stream->Release();
    if (!read)
    {
        data->Release();
        ShowModelCallout(kLoadFailure, kLoadFailure);
        return false;
    }
    ValidationMask loadable;
    LoadMasks(loadable.mWords);
    const ValidationResult result = ValidateModel(*data, loadable, false);
    if (!ValidationPasses(result, loadable))
    {
        ShowModelCallout(result.mWords, loadable.mWords);
        data->Release();
        return false;
    }
    auto* model = new cEditorModel;
    model->AddRef();
    const bool loaded = LoadModelFromData(model, data);
    data->Release();
    if (!loaded)
    {
        model->Release();
        ShowModelCallout(kLoadFailure, kLoadFailure);
        return false;
    }
    // The creation becomes a new one of this editor, under a key of its own.
    const uint32_t type = mSettings.mEditorModelType;
    Zo::ResourceKey fresh;
    if (mpSaveServices && mpSaveServices->NewModelKey(type, GroupForModelType(type), fresh))
        model->mKey = fresh;
    PlaceInMainWorld(model);
    ReplaceModel(model);
    model->Release();
    mbLoadedShared = 1;
    mbOrigin = 0;
    ClearUndo();
    mbModified = 0;
    mbKeepName = 0;
    return true;
}

bool cAppModeEditorBase::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    switch (messageId)
    {
    case kMsgThumbnail256Done:
        mbThumbnail256Ready = 1;
        return false;
    case kMsgThumbnail128Done:
        mbThumbnail128Ready = 1;
        return false;
    case kMsgGifFrameDone:
        mGifCapture.SetPending(false);
        return false;
    case kMsgBakeTexturesToFolder:
        BakeTexturesToFolder();
        return true;
    case cPartDragTool::kMsgPartReparented:
        if (const auto* value = dynamic_cast<const cPartDragValueMessage*>(message))
            SetUsageFlag(value->mValue, 1);
        return true;
    case kMsgScreenRequestA:
    case kMsgScreenRequestB:
        if (mSaveState != 0 && mSaveState != kSaveDone)
            mAfterSaveAction = kAfterSaveScreenRequest;
        else
            SendMessage(kMsgScreenRequestDeferred, nullptr);
        return false;
    case kMsgColourPicked:
        if (const auto* picked = dynamic_cast<const OV::MessageBasicRC*>(message))
            OnColourPicked(*picked);
        else if (const auto* pick = dynamic_cast<const cColourPickedMessage*>(message))
            OnPaintPickerColour(*pick);
        return false;
    case kMsgPaletteItemActivated:
        if (const auto* activation = dynamic_cast<const cPaletteActivationMessage*>(message))
        {
            // Item procedures send no key: the item record names what was dropped. A swatch
            // dragged out sends the value 0: the kind is then its item record's (a part item's
            // 0xA2E50993 adds the part); a paint item dropped on the model sends 0xECCC3657.
            const auto* item = dynamic_cast<const cPaletteItemRecord*>(activation->GetObject());
            Zo::ResourceKey key = activation->GetKey();
            if (key.mInstance == 0 && item)
                key = item->GetItemKey();
            uint32_t kind = uint32_t(activation->GetValue());
            if (kind == 0 && item)
                kind = item->GetKind();
            return OnPaletteDrop(key, kind, item ? item->GetKind() : 0);
        }
        return false;
    case kMsgFinishEffectEnded:
        mFinishWords[kFinishEffect] = 0;
        return true;
    case kMsgPaletteTabSelected:
        if (IsPaintMode(mSubMode))
        {
            PlaySubModeAmbience(mSubMode);
            if (mbPaintPaletteShown)
                SetHoverPart(nullptr, -1);
        }
        return false;
    case kMsgCounterChanged:
        // Only the part budget's own notices: the palette budget's copy sends its own.
        if (const auto* changed = dynamic_cast<const cCounterChangedMessage*>(message);
            changed && mpBudget && changed->GetSource() == mpBudget)
            SyncPaletteCounter(changed->GetCounterId());
        return false;
    case kMsgPartAdded:
        if (const auto* basic = dynamic_cast<const OV::MessageBasicRC*>(message); basic && mpBudget)
            if (const auto* part = static_cast<const cEditorRigblock*>(basic->GetPointer(0)))
                mpBudget->Add(0, -part->GetPrice());
        return false;
    case kMsgSetBudget:
        if (const auto* basic = dynamic_cast<const OV::MessageBasicRC*>(message))
        {
            if (mpBudget)
                mpBudget->SetCount(0, basic->GetInt32(0));
            if (mpCreatureInfo && mpCreatureInfo->mbDeductCosts)
                DeductPartCosts();
            ClearUndo();
        }
        return false;
    case kMsgCreatureInformation:
        // Other senders use the id for records of their own; only a creature information is kept.
        if (auto* info = dynamic_cast<cEditorCreatureInfo*>(message))
        {
            SetCreatureInfo(info);
            mLastSavedKey = info->mModelKey;
            mModelStartTime = ReadClock();
        }
        return false;
    case kMsgSwitchConfiguration:
        if (const auto* basic = dynamic_cast<const OV::MessageBasicRC*>(message))
            SwitchCreature(basic->GetInt32(0), 0, 0, 0);
        return true;
    case kMsgFilesDropped:
        if (const auto* dropped = dynamic_cast<const FilesDroppedMessage*>(message);
            dropped && !dropped->GetPaths().empty() && AppPropertyList().GetBool(kAppAcceptDroppedFiles))
            ImportModelFile(ConvertToString8FromString16(dropped->GetPaths().front()));
        return false;
    case kMsgShowLoadFailure:
        ShowModelCallout(kLoadFailure, kLoadFailure);
        return false;
    case kMsgReloadCreature:
        SetSubMode(0, true);
        if (mpCreatureInfo)
        {
            const Zo::ResourceKey key = mpCreatureInfo->mModelKey;
            uint32_t masks[4];
            LoadMasks(masks);
            LoadModel(key, masks, true);
        }
        return false;
    case kMsgModelNameChanged:
        // The edited model's own name change: the name test of the validity follows it.
        if (const auto* renamed = dynamic_cast<const cEditorModelTextMessage*>(message);
            renamed && mpModel && renamed->GetModel() == mpModel)
        {
            IsValidModelName(renamed->GetText() ? renamed->GetText() : u"", &mValidity[0]);
            return true;
        }
        return false;
    case kMsgEditorPartRemoved:
        if (const auto* removed = dynamic_cast<const cEditorPartRemovedMessage*>(message))
        {
            cEditorRigblock* part = removed->mpPart;
            if (part && part == mpHoverPart)
                SetHoverPart(nullptr, -1);
            if (part && part == mpPreviousSelectedPart)
            {
                mpPreviousSelectedPart->Release();
                mpPreviousSelectedPart = nullptr;
            }
            if (part && part == mpSelectedPart)
                SetSelectedPart(nullptr, true);
        }
        return false;
    case kMsgEditorEvent: {
        const auto* event = dynamic_cast<const cEditorEventMessage*>(message);
        if (!event || mFinishWords[kFinishRequested] == 1 || !mbActive)
            return false;
        const cEditorModel* model = event->GetModel();
        if (model && model != mpModel)
            return false;
        message->AddRef();
        if (mpPendingPartEvent)
            mpPendingPartEvent->Release();
        mpPendingPartEvent = message;
        return true;
    }
    case kMsgEditorPartsRemoved:
        // The price comes back to the budget whether or not its text could be shown.
        if (const auto* removed = dynamic_cast<const cEditorPartsRemovedMessage*>(message))
        {
            const float total = removed->mTotalPrice;
            const int32_t price = std::isfinite(total) && std::fabs(total) < 2.0e9f ? int32_t(std::lround(total)) : 0;
            ShowPriceText(price, removed->mCentre);
            if (mpBudget)
                mpBudget->Add(0, price);
        }
        return false;
    default:
        return false;
    }
}
