#pragma once
// The private state of LineScript::Parser, shared by the files that implement it.

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/script/linescript/CommandTable.h"
#include "app/script/linescript/Evaluator.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"

namespace LineScript {

struct Parser::State
{
    using VariableMap = std::unordered_map<std::string, std::string, NameHash>;
    using DefinitionMap = std::unordered_map<std::string, ParserDefinition*, NameHash>;

    struct OpenMeta
    {
        MetaCommand* mpCommand;
        std::string mTerminator;
    };

    int32_t mRefCount = 0;
    bool mbInitialized = false;
    uint32_t mOptions = 0;
    Zo::IO::IStream* mpOutput = nullptr;
    Zo::IO::IStream* mpAux = nullptr;
    int32_t mMinimumVersion = -1;
    int32_t mMaximumVersion = -1;
    int32_t mVersion = -1;
    void* mpCommandContext = nullptr;
    CommandTable mCommands;
    Evaluator mEvaluator;
    DefinitionMap mDefinitions;
    VariableMap mVariables;
    VariableMap mPersistentVariables;
    VariableProvider* mpProvider = nullptr;
    std::string mCurrentDirectory;
    std::string mCurrentFile;
    int32_t mCurrentLine = 0;
    std::string mPositionText;
    int32_t mCommentDepth = 0;
    std::vector<CommandBlock*> mBlocks;
    std::vector<OpenMeta> mMetas;
    std::string mScopePrefix;
    std::vector<size_t> mScopeStack;
    std::string mLastError;
    bool mbErrorReported = false;
    int32_t mExecutedLines = 0;
    // One line object per nesting level of ExecuteLine, so that a command that runs lines
    // (include, eval, create) keeps its own tokens.
    std::vector<std::unique_ptr<Line>> mLines;
    int32_t mNesting = 0;
    std::string mNameScratch;
    bool mbQueueing = false;
    std::deque<std::string> mQueue;
    float mWaitTime = 0.0f;

    void ClearDefinitions();
};

} // namespace LineScript
