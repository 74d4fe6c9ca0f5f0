/*
 * Carries out the editor's console commands. ParseLine branches on the command object's kind, and
 * for the editor command Editor branches again on the first argument and the argument count. The
 * work itself is done by the mode, its model and its save services; results and refusals go to the
 * console, or to the log for the geometry scores. Keys typed for loading and validating pass
 * through ParseKey and FixUpKey before the mode reads them, while saves and exports build their
 * type and group from the editor's own model type.
 */
#include "editor/mode/EditorModeCommands.h"

#include "editor/mode/AppModeEditorBase.h"
#include "editor/mode/IEditorSaveServices.h"
#include "editor/parts/ModelTypePalettes.h"
#include "editor/mode/PathSafeName.h"
#include "editor/model/EditorModel.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/parts/ModelValidation.h"
#include "editor/tools/PartBudget.h"
#include "editor/ui/EditorSubModeName.h"
#include "editor/ui/HintManager.h"
#include "editor/ui/HintRecord.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/LocaleManager.h"
#include "app/kernel/assets/AssetLookups.h"
#include "app/resources/ResourceManager.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"
#include "app/script/modes/AppModeManager.h"
#include "app/shell/FrameCapture.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "Core/AxlKernel/text/CString.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <strings.h>

namespace {

// The most frames "editor capture" waits before the frame it writes (a minute at 60 frames a
// second).
constexpr unsigned kMostCaptureFrames = 3600;

// The text of the hint that explains a validation reason (the hint of the reason's text id);
// false without the hint manager, the hint or its text.
bool ValidationHintText(uint32_t reason, std::u16string& out)
{
    // The reason number indexes kValidationReasons, so it is checked against the count before the
    // lookup. On false, out is left as it was.
    HintManager* hints = GetHintManager();
    HintRecord* hint = hints && reason < kValidationReasonCount ? hints->FindHint(kValidationReasons[reason].mTextId)
                                                                : nullptr;
    const char16_t* text = hint && hint->mbHasText ? hint->mText.GetText() : nullptr;
    if (!text)
        return false;
    out = text;
    return true;
}

// Serves both as the long description of the editor command and as the text printed after
// dumpGeomInfo.
constexpr const char* kEditorSyntax =
    "editor cheat syntax:\n"
    "  editor load <filename>        -- load model\n"
    "  editor save [<instance>]      -- save model with specific instance ID, or current name if none given\n"
    "  editor rename <name>          -- rename model (use quotes if name contains spaces)\n"
    "  editor zcorp                  -- print zcorp score for current model\n"
    "  editor validate [<keyFilter>] -- print the validation information for the given "
    "buildings/vehicles/creatures/etc.\n"
    "  editor dumpPalettes           -- dump palette manifest list in UserData\\Debug\n"
    "  editor dumpGeomInfo           -- dump geometry complexity scores in UserData\\Debug\n"
    "  editor skinPaintValues        -- displays skinpaint values to cheat console.  Formatted for copy & paste "
    "to propfile.\n";

// The console's reading of a bool argument, also without a parser.
bool ReadBool(LineScript::Parser* parser, const char* text)
{
    if (parser)
        return parser->ParseBool(text);
    // Words are matched without regard to case. Text other than on, true or 1 reads as false, so
    // "yes" means off here.
    return strcasecmp(text, "on") == 0 || strcasecmp(text, "true") == 0 || std::strcmp(text, "1") == 0;
}

constexpr uint32_t kMsgSwitchConfiguration = 0x022D308Bu;
// While this App property is false, the Collada export goes through its dialog instead of
// exporting directly.
constexpr uint32_t kAppColladaDialog = 0x087C4363u;

// The defaults stand in for what the text leaves out. Callers pass 0xFFFFFFFF for a group that was
// not given, which FixUpKey can recognise afterwards.
bool ParseKey(Zo::ResourceKey& key, const char* text, uint32_t defaultType, uint32_t defaultGroup)
{
    // The text's own type wins over the default (the manager's parser keeps a default type).
    const std::u16string wide = ConvertToString16(text);
    return ResourceKeyFromString(key, wide.c_str(), defaultType, defaultGroup);
}

std::string KeyText(const Zo::ResourceKey& key)
{
    std::u16string text;
    if (ResourceManager* resources = ResourceManager::Get())
        resources->GetKeyName(key, text);
    // Without a resource manager, or when it has no name for the key, the key's own printed form
    // is used. The result is for messages.
    if (text.empty())
        DefaultPrintKeyText(key, text, nullptr, nullptr, nullptr);
    return ConvertToString8FromString16(text);
}

// A kind type without a group takes the kind's group; a "bem" key of a model group takes the
// kind its group names.
void FixUpKey(Zo::ResourceKey& key)
{
    if (key.mGroup == 0xFFFFFFFFu && IsModelKind(key.mType))
        key.mGroup = cAppModeEditorBase::GroupForModelType(key.mType);
    // The kind letter sits in bits 16 to 23 of the group: 0x40636000 gives 0x63, the letter c. The
    // test on the top two bits wants exactly 01, so a group still at 0xFFFFFFFF, whose top bits
    // are 11, is not taken for a model group.
    if (key.mType == 0x1A99B06Bu && (key.mGroup & 0xC0000000u) == 0x40000000u)
        key.mType = GetModelKindFromLetter(int32_t((key.mGroup >> 16) & 0xFFu));
}

void SendConfigurationSwitch(uint32_t configuration)
{
    Zo::Messaging::MessageServer* server = GetMessageManager();
    if (!server)
        return;
    // The message has one parameter slot, the configuration. The reference taken here keeps the
    // message alive across Send and is given back afterwards.
    auto* message = new OV::MessageBasicRC(kMsgSwitchConfiguration, 1);
    message->AddRef();
    message->SetUInt32(0, configuration);
    server->Send(kMsgSwitchConfiguration, message);
    message->Release();
}

} // namespace

// The command objects share this class, and mKind alone decides what a line does. For the DNA and
// background commands the arguments are fetched but not used.
void cEditorModeCommand::ParseLine(LineScript::Line& line)
{
    switch (mKind)
    {
    case EditorCommandKind::kAddDNA:
        line.GetArgumentsRange(nullptr, 0, std::numeric_limits<int32_t>::max());
        // Points are added only while the editor is the active mode and has a budget; otherwise
        // the command does nothing and prints nothing.
        if (mMode.IsActive())
            if (cPartBudget* budget = mMode.GetBudget())
                budget->Add(0, kDnaPerUse);
        return;
    case EditorCommandKind::kToggleBackground:
        line.GetArgumentsRange(nullptr, 0, std::numeric_limits<int32_t>::max());
        mMode.ToggleBackground();
        return;
    case EditorCommandKind::kFreedom:
        Freedom(line);
        return;
    case EditorCommandKind::kEditor:
        Editor(line);
        return;
    case EditorCommandKind::kColladaExport:
        ColladaExport(line);
        return;
    }
}

void cEditorModeCommand::Print(const char* text)
{
    // The text is passed as an argument and not as the format, so a percent sign in a model name
    // or hint is printed as it is.
    LineScript::PrintToConsoleOutput(mpParser, "%s", text);
}

// Each branch tests the word and the exact number of arguments, the word itself included. A known
// word with the wrong count, such as "load" without a file name, therefore falls through all
// branches and prints nothing.
void cEditorModeCommand::Editor(LineScript::Line& line)
{
    int32_t count = 0;
    const char* const* arguments = line.GetArgumentsRange(&count, 0, std::numeric_limits<int32_t>::max());
    // arguments[0] is read next, so at least one argument must be there.
    if (count < 1 || !mMode.IsActive())
        return;
    const char* sub = arguments[0];
    auto is = [sub](const char* name) { return strcasecmp(sub, name) == 0; };
    cEditorModel* model = mMode.GetModel();
    const uint32_t editorType = mMode.GetSettings().mEditorModelType;
    // snprintf cuts longer text to 511 characters and the terminator, so a very long name shortens
    // the message but cannot overrun the buffer.
    char buffer[512];

    if (is("load") && count == 2)
    {
        Zo::ResourceKey key;
        // The editor's own type is the default, so a bare name means a model of the kind being
        // edited.
        if (!ParseKey(key, arguments[1], editorType, 0xFFFFFFFFu))
        {
            Print("unable to get resource key from filename\n");
            return;
        }
        FixUpKey(key);
        uint32_t modelType = 0;
        // This first read only finds the model type and proves that the resource can be read; with
        // null masks no validation is asked for. A failure ends the command before the
        // configuration is touched.
        if (!mMode.ReadModelResource(key, modelType, nullptr, nullptr))
        {
            Print("unable to load model resource\n");
            return;
        }
        // A model type of 0 maps to configuration 0, which means no switch. Otherwise the switch
        // is requested only when the model belongs to another configuration than the current one,
        // and before the load is started.
        const int32_t configuration = modelType ? MapModelTypeId(modelType) : 0;
        if (configuration != 0 && uint32_t(configuration) != mMode.GetModelTypeId())
        {
            Print("switching editor config...\n");
            SendConfigurationSwitch(uint32_t(configuration));
        }
        std::snprintf(buffer, sizeof buffer, "loading model '%s'\n", KeyText(key).c_str());
        Print(buffer);
        uint32_t masks[4];
        mMode.ValidationMasks(masks);
        mMode.LoadModel(key, masks, false);
    }
    else if (is("preview") && count == 1)
    {
        if (!mMode.EnterPreview())
            Print("no skin to preview\n");
    }
    else if (is("capture") && (count == 2 || count == 3))
    {
        // The frame presented after that many frames (none: the next one) as a PNG file.
        char* end = nullptr;
        const unsigned long frames = count == 3 ? std::strtoul(arguments[2], &end, 10) : 0;
        // The three tests refuse text without digits, text with a tail such as "12x", and counts
        // above 3600. "-1" is refused too, because strtoul wraps it to a huge unsigned value.
        if (count == 3 && (end == arguments[2] || *end != 0 || frames > kMostCaptureFrames))
        {
            std::snprintf(buffer, sizeof buffer, "editor capture: <file> [frames from 0 to %u]\n", kMostCaptureFrames);
            Print(buffer);
            return;
        }
        CaptureFrameAfter(arguments[1], uint32_t(frames));
    }
    else if (is("mode") && count == 2)
    {
        // The editor's sub-mode by name or number, as the screen's mode buttons switch it; the
        // preview sub-mode answers to "preview" too.
        int32_t subMode = strcasecmp(arguments[1], "preview") == 0 ? 2 : -1;
        // A number must be a single character: "1" picks sub-mode 1, while "12" fails the test for
        // the end of the text. The index stays -1 when nothing matches.
        for (int32_t i = 0; i < kEditorSubModeNameCount; ++i)
            if (strcasecmp(arguments[1], EditorSubModeName(i)) == 0 ||
                (arguments[1][0] == char('0' + i) && !arguments[1][1]))
                subMode = i;
        // A name can be known and still lie beyond the sub-modes this editor has, so the index is
        // also checked against the mode's own count.
        if (subMode < 0 || subMode >= mMode.GetSubModeCount())
        {
            Print("editor mode: build, paint or play (0, 1 or 2)\n");
            return;
        }
        // The mode may refuse the change; the message then reports the sub-mode it is still in.
        if (!mMode.SetSubMode(subMode, false))
        {
            std::snprintf(buffer, sizeof buffer, "the editor stays in mode %d\n", mMode.GetSubMode());
            Print(buffer);
            return;
        }
    }
    else if (is("zcorp") && count == 1)
    {
        std::snprintf(buffer, sizeof buffer, "ZCorp Score: %d\n", mMode.GetZCorpScore());
        Print(buffer);
    }
    else if (is("rename") && count == 2)
    {
        mMode.SetModelName(ConvertToString16(arguments[1]).c_str());
        std::snprintf(buffer, sizeof buffer, "model renamed to '%s'\n", arguments[1]);
        Print(buffer);
    }
    else if ((is("save") || is("savebinary")) && (count == 1 || count == 2))
    {
        Zo::ResourceKey key;
        if (count == 1)
        {
            // The instance is the hash of the lower-cased name, so "Bob" and "bob" save under the
            // same key.
            key.mInstance = Zo::StdC::FNV1HashString16(model ? model->GetName() : u"", Zo::StdC::kFNV1OffsetBasis,
                                                       Zo::StdC::kFNV1CaseLower);
        }
        else
        {
            Zo::ResourceKey parsed;
            ParseKey(parsed, arguments[1], 0, 0);
            // Only the instance is taken from the text. Type and group come from the editor below,
            // so a type typed with the name has no effect on where the model is saved.
            key.mInstance = parsed.mInstance;
        }
        key.mType = editorType;
        key.mGroup = cAppModeEditorBase::GroupForModelType(editorType);
        if (is("save"))
            mMode.Save(key, 0);
        else
            mMode.SaveBinary(key);
    }
    else if (is("export") && count == 1)
    {
        // The save sequence's export: the XML model files in the save database's folder.
        Zo::ResourceKey key;
        // The same key as a save without an argument, so an export and a plain save of one model
        // agree on the instance.
        key.mInstance = Zo::StdC::FNV1HashString16(model ? model->GetName() : u"", Zo::StdC::kFNV1OffsetBasis,
                                                   Zo::StdC::kFNV1CaseLower);
        key.mType = editorType;
        key.mGroup = cAppModeEditorBase::GroupForModelType(editorType);
        IEditorSaveServices* services = mMode.GetSaveServices();
        if (!services || !model)
            return;
        // The save sequence is used only when the live bake set and its skin result both exist;
        // the 1 passed to Save, in place of the 0 of a plain save, selects the export.
        if (services->HasBakeSet(EditorBakeSet::kLive) && services->HasSkinResult(EditorBakeSet::kLive))
        {
            mMode.Save(key, 1);
            return;
        }
        // No skin to export yet (the sequence would only ask for a bake): the parts as they
        // stand, into the save database's folder.
        const std::u16string folder =
            services->GetFolder(services->DatabaseForGroup(mMode.GetSettings().mSaveDatabaseGroup));
        // The file is named after the model, so a name that leaves no usable text is refused
        // before the export is tried.
        const std::u16string file = PathSafeFileName(model->GetName());
        if (file.empty())
            Print("the model has no name: rename it before exporting\n");
        else if (!services->ExportXsf(model, false, folder, file))
            Print("unable to export the model\n");
    }
    else if (is("validate") && count == 2)
    {
        Validate(arguments[1]);
    }
    else if (is("dumpPalettes") && count == 1)
    {
        InitValidationConfig();
        DumpPalettes();
    }
    else if (is("dumpGeomInfo") && count == 1)
    {
        DumpGeometryScores();
        Print(kEditorSyntax);
    }
    else if (is("skinPaintValues") && count == 1 && model)
    {
        // Read for the console's copy, which prints nothing.
        for (int i = 0; i < 3; ++i)
        {
            (void)model->GetSkinEffect(i);
            (void)model->GetSkinColor(i);
        }
    }
}

// Works in two rounds: all six kinds are gathered and scored first, and only then written. Writing
// inside the first loop would store the early kinds before it is known whether any part could be
// scored.
void cEditorModeCommand::DumpGeometryScores()
{
    // One list a model kind: the keys of the kind's stored part lists and the complexity
    // score of each one's geometry, written into the database of the scores' group.
    constexpr uint32_t kScoreListInstance = 0x6CC3C0C9u; // "geominfo"
    constexpr uint32_t kPropertyListType = 0x00B1B104u;
    constexpr uint32_t kModelKeyProperty = 0x00F9EFBBu;
    constexpr uint32_t kKeysProperty = 0x066F235Bu;
    constexpr uint32_t kScoresProperty = 0x066F235Cu;
    constexpr uint32_t kScoresDatabaseGroup = 0x011AC19Eu;
    IEditorSaveServices* services = mMode.GetSaveServices();
    if (!services)
    {
        AppLog("editor: dumpGeomInfo: no save services; nothing scored");
        return;
    }
    // What is gathered for one kind. mKeys and mScores run in parallel, so mScores[i] belongs to
    // mKeys[i]; mUnscored counts the entries that stayed 0 for want of geometry.
    struct sPass
    {
        Zo::ResourceKey mList;
        uint32_t mGroup = 0;
        std::vector<Zo::ResourceKey> mKeys;
        std::vector<float> mScores;
        size_t mUnscored = 0;
    };
    std::vector<sPass> passes;
    size_t listed = 0;
    size_t scored = 0;
    // The kinds are the letters a to f, placed in bits 16 to 23 of the group. For c, 0x63, the
    // part lists are searched in group 0x40636000 and the score list gets group 0x40630100.
    for (uint32_t kind = 0x61; kind <= 0x66; ++kind)
    {
        // The reference is good for this turn of the loop only, as the next emplace_back may move
        // the vector's elements.
        sPass& pass = passes.emplace_back();
        pass.mList = {kScoreListInstance, kPropertyListType, (kind << 16) | 0x40000100u};
        EditorKeyFilter filter;
        filter.mType = kPropertyListType;
        filter.mGroup = (kind << 16) | 0x40006000u;
        pass.mGroup = filter.mGroup;
        services->FindKeys(filter, pass.mKeys);
        // Every key gets a slot before any geometry is read, so a part that fails keeps its 0 and
        // the two lists stay aligned.
        pass.mScores.assign(pass.mKeys.size(), 0.0f);
        for (size_t i = 0; i < pass.mKeys.size(); ++i)
        {
            Zo::ResourceKey model;
            std::vector<std::vector<EditorFaceGroupCounts>> meshes;
            // The part list names its model in a property; the geometry is read only once that key
            // was found.
            if (services->ReadKeyProperty(pass.mKeys[i], kModelKeyProperty, model) &&
                services->ReadGeometryFaceGroups(model, meshes))
                pass.mScores[i] = cAppModeEditorBase::GeometryComplexityScore(meshes);
            else
                ++pass.mUnscored;
        }
        listed += pass.mKeys.size();
        scored += pass.mKeys.size() - pass.mUnscored;
    }
    // Lists of zeros would pass for scores: when no part's geometry could be read, nothing is
    // written.
    if (listed > 0 && scored == 0)
    {
        AppLog("editor: the geometry complexity scores are not available");
        return;
    }
    // This round is also reached when no part lists were found at all: the test above needs listed
    // to be above 0, so empty lists are then written. A failed write is logged and the next group
    // still gets its turn.
    for (const sPass& pass : passes)
    {
        if (pass.mUnscored > 0)
            AppLog("editor: dumpGeomInfo: %zu of the %zu part lists of group 0x%08x have no geometry to score; "
                   "they score 0",
                   pass.mUnscored, pass.mKeys.size(), pass.mGroup);
        if (!services->WriteKeyValueList(pass.mList, kKeysProperty, pass.mKeys, kScoresProperty, pass.mScores,
                                         services->DatabaseForGroup(kScoresDatabaseGroup)))
            AppLog("editor: dumpGeomInfo: the scores of group 0x%08x were not written", pass.mGroup);
    }
}

// Tests each model the text matches against the four masks of the validation configuration, then
// against the mode's own masks for the final verdict.
void cEditorModeCommand::Validate(const char* filterText)
{
    Zo::ResourceKey parsed;
    ParseKey(parsed, filterText, 0xFFFFFFFFu, 0xFFFFFFFFu);
    std::vector<Zo::ResourceKey> keys;
    IEditorSaveServices* services = mMode.GetSaveServices();
    if (services)
    {
        EditorKeyFilter filter;
        filter.mInstance = parsed.mInstance;
        filter.mType = parsed.mType;
        filter.mGroup = parsed.mGroup;
        services->FindKeys(filter, keys);
    }
    // Without services or matches the typed key itself is tried, so the loop below runs at least
    // once and can report that the model does not load.
    if (keys.empty())
        keys.push_back(parsed);
    uint32_t masks[4];
    mMode.ValidationMasks(masks);
    static const char* const kHeadings[4] = {
        "  Model failed the Loadable test for the following reasons:\n",
        "  Model failed the Editable test for the following reasons:\n",
        "  Model failed the Playable test for the following reasons:\n",
        "  Model failed the Warning test for the following reasons:\n"};
    const ValidationConfig& config = GetValidationConfig();
    // The order must match kHeadings, since one index picks both the test and its heading.
    const ValidationMask* tests[4] = {&config.mLoadable, &config.mEditable, &config.mPlayable, &config.mWarning};
    // Each key is copied because FixUpKey changes it; its text is taken before that, so the name
    // printed is that of the key as it was found.
    for (Zo::ResourceKey key : keys)
    {
        const std::string text = KeyText(key);
        FixUpKey(key);
        uint32_t modelType = 0;
        uint32_t words[4] = {};
        // Fills words with the model's validation result for the given masks. A model that cannot
        // be read ends the whole command, so the keys after it are not tested.
        if (!mMode.ReadModelResource(key, modelType, masks, words))
        {
            Print("unable to load model resource\n");
            return;
        }
        EditorCreationMetadata metadata;
        // The metadata has the model's instance and group under a type of its own. It supplies
        // only the display name; without it the model is still validated.
        const bool named = services && services->ReadMetadata({key.mInstance, 0x030BDEE3u, key.mGroup}, metadata);
        Print(("Validating filename: '" + text + "', resource name: ").c_str());
        // The temporary strings live until the end of the full statement, so the pointers from
        // c_str are still good inside Print.
        Print(named ? ("'" + ConvertToString8FromString16(metadata.mName) + "'\n").c_str() : "<No Name>\n");
        ValidationResult result;
        std::copy(words, words + 4, result.mWords);
        for (int t = 0; t < 4; ++t)
        {
            if (ValidationPasses(result, *tests[t]))
                continue;
            Print(kHeadings[t]);
            // A reason is explained when its bit is set both in the test's mask and in the model's
            // result: 5 and 6 share only bit 2, so only reason 2 is printed. Just bits 0 to 27 of
            // the first word are looked up, and a reason without a hint text is passed over.
            for (uint32_t bit = 0; bit < 28; ++bit)
                if ((tests[t]->mWords[0] & result.mWords[0] & (1u << bit)) != 0)
                {
                    std::u16string hint;
                    if (ValidationHintText(bit, hint))
                        Print(("   * " + ConvertToString8FromString16(hint) + "\n").c_str());
                }
        }
        // The verdict uses the masks fetched from the mode and not the four tests above, so a
        // model can fail one of those and still be reported as valid.
        ValidationMask loadable;
        std::copy(masks, masks + 4, loadable.mWords);
        if (ValidationPasses(result, loadable))
            Print("  Model is valid.\n");
    }
}

// Checks run from the general to the particular: language, active editor, name, then what the
// model's kind needs. Most refusals print their own reason, and nothing is exported until all have
// passed.
void cEditorModeCommand::ColladaExport(LineScript::Line& line)
{
    line.GetArgumentsRange(nullptr, 0, std::numeric_limits<int32_t>::max());
    const auto* locales = static_cast<cLocaleManager*>(GetLocaleManager());
    const std::u16string locale = locales && locales->GetLocale() ? locales->GetLocale() : u"";
    // Case is ignored in the comparison. A missing locale manager or locale counts as an
    // unsupported language.
    if (Zo::StdC::Stricmp16(locale.c_str(), u"en-us") != 0 && Zo::StdC::Stricmp16(locale.c_str(), u"en-gb") != 0)
    {
        Print("This cheat is not supported in the current language.\nLaunch the game with the command line "
              "parameter '-locale:en-us' to use this cheat.\n");
        return;
    }
    if (!mMode.IsActive())
    {
        Print("switch to an editor before running this cheat\n");
        return;
    }
    cEditorModel* model = mMode.GetModel();
    // The name is required because the exported file is named after it.
    if (!model || !model->GetName() || !*model->GetName())
    {
        Print("creation must have a name before running this cheat\n");
        return;
    }
    IEditorSaveServices* services = mMode.GetSaveServices();
    const uint32_t type = mMode.GetSettings().mEditorModelType;
    // Buildings, vehicles and UFOs need at least one part. Creatures and cells need paint mode and
    // a live bake that has finished.
    switch (type)
    {
    case ModelKind::kBuilding:
    case ModelKind::kVehicle:
    case ModelKind::kUfo:
        if (model->GetRigblockCount() == 0)
        {
            Print("creation must have at least one part before running this cheat\n");
            return;
        }
        break;
    case ModelKind::kCreature:
    case ModelKind::kCell:
        if (!mMode.IsPaintMode(mMode.GetSubMode()))
        {
            Print("switch to paint mode before running this cheat\n");
            return;
        }
        if (!services || !services->HasBakeSet(EditorBakeSet::kLive))
            return;
        if (services->IsBaking(EditorBakeSet::kLive))
        {
            Print("creature must be finished painting before running this cheat\n");
            return;
        }
        break;
    default:
        Print("this cheat is unsupported in this editor\n");
        return;
    }
    // Without services the folder stays empty, and the test below turns both cases into the same
    // failure message.
    const std::u16string folder = services ? services->GetUserFolderForType(type) : std::u16string();
    if (!services || !services->HasThumbnailService() || folder.empty())
    {
        Print("export failed\n");
        return;
    }
    // This path is only for the success message; ExportColladaFile is given no path.
    const std::u16string path = folder + PathSafeFileName(model->GetName()) + u".dae";
    if (!AppPropertyList().GetBool(kAppColladaDialog))
    {
        // Not agreed to yet: the export dialog asks and exports, so nothing is exported here;
        // without a screen to ask on there is no export at all.
        if (!mMode.ExportColladaFile(true))
            Print("export failed\n");
        return;
    }
    if (mMode.ExportColladaFile(false))
        Print(("exported to " + ConvertToString8FromString16(path) + "\n").c_str());
    else
        Print("export failed\n");
}

void cEditorModeCommand::Freedom(LineScript::Line& line)
{
    int32_t count = 0;
    const char* const* arguments = line.GetArgumentsRange(&count, 0, 1);
    AppModeManager* manager = mMode.GetModeManager();
    IAppMode* self = &mMode;
    // The mode must be the manager's current one, compared as IAppMode pointers, and must not be
    // editing for a running game. The limits are left unchanged otherwise.
    if (!manager || manager->GetCurrentMode() != self || mMode.IsGameEdit())
    {
        LineScript::PrintToConsoleOutput(mpParser,
                                         "The freedom cheat can only be run from within the non-game editors.\n");
        return;
    }
    cDirectPropertyList& app = AppPropertyList();
    // The value is about the limits being off, so "on" stores true and disables them, while "off"
    // stores false and restores them. Without an argument the stored value is flipped.
    const bool off = count == 0 ? !app.GetBool(cAppModeEditorBase::kAppLimitsOff) : ReadBool(mpParser, arguments[0]);
    app.SetBool(cAppModeEditorBase::kAppLimitsOff, off);
    LineScript::PrintToConsoleOutput(mpParser, off ? "Editor limits are disabled. Freedom!\n"
                                                   : "Editor limits are enabled. Creations will be seedvaulted\n");
}

// Mode 0 asks for the short text. Only the editor and freedom commands tell the modes apart, and
// freedom has no long text, so callers must expect null.
const char* cEditorModeCommand::GetDescription(int32_t mode)
{
    switch (mKind)
    {
    case EditorCommandKind::kEditor:
        return mode == 0 ? "editor controls\n" : kEditorSyntax;
    case EditorCommandKind::kAddDNA:
        return "increases your DNA points\n";
    case EditorCommandKind::kFreedom:
        return mode == 0 ? "[on | off], toggles, disables (on) or re-enables (off) editor complexity limits. "
                           "Creations that break the limits will not be seedvaulted!"
                         : nullptr;
    case EditorCommandKind::kToggleBackground:
        return "toggle the background on/off in the editors (use with Ctrl-H for taking screen shots)\n";
    case EditorCommandKind::kColladaExport:
        return "Export the current creature as a collada file (.dae)\n";
    }
    return nullptr;
}
