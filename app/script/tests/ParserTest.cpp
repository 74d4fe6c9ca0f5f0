/*
 * Runs the script parser from end to end: scripts written to a scratch folder, or single lines, go
 * in, and the tests compare the error text, the variables and the collected output. The fixture
 * creates the parser, registers the built-in commands, attaches the output stream and resets
 * before each test. Parser state such as variables, open blocks and definitions lasts from one
 * call to the next, so a test may open a block in one call and close it in another, and uses Reset
 * or EndParse to drop what is left open.
 */
#include "app/script/linescript/Parser.h"

#include <gtest/gtest.h>

#include <string>

#include "Core/AxlKernel/script/LineScriptError.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "Core/AxlKernel/tests/CollectingStream.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "app/script/linescript/CommandBlock.h"
#include "app/script/linescript/Line.h"

namespace {

using Zo::LineScript::cError;

// Builds the start of a help line: the name filled with blanks to 20 columns, then a colon. A name
// longer than 20 characters would be cut.
std::string Padded(const char* name)
{
    std::string text = name;
    text.resize(20, ' ');
    return text + ": ";
}

class ParserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mpParser = LineScript::CreateParser();
        ASSERT_NE(mpParser, nullptr);
        // The fixture takes its own reference here and gives it back in TearDown.
        mpParser->AddRef();
        ASSERT_TRUE(mpParser->RegisterCommands());
        // A second registration is refused and reported by false, not by an exception.
        EXPECT_FALSE(mpParser->RegisterCommands());
        mpParser->SetOutputStream(&mOutput);
        mpParser->Reset();
    }
    void TearDown() override
    {
        // Shutdown comes before the last Release. The count after it shows that the parser has let
        // go of the stream, which is a fixture member and is destroyed with the fixture.
        mpParser->Shutdown();
        mpParser->Release();
        EXPECT_EQ(mOutput.mRefs, 0);
    }

    // Writes the script into the scratch folder and runs it; returns the error text or "".
    std::string RunFile(const std::string& script, const std::string& name = "script.txt")
    {
        mDirectory.WriteFile(name, script);
        try
        {
            // ParseFile reports errors by throwing; the text is copied into a string before the
            // exception object goes away.
            mpParser->ParseFile((mDirectory / name).c_str());
        }
        catch (const cError& error)
        {
            return error.GetMessage();
        }
        return "";
    }
    // Same convention as RunFile for one line: "" means success. Nothing is reset in between, so
    // successive calls continue the same script.
    std::string RunLine(const char* text)
    {
        try
        {
            mpParser->ParseLine(text);
        }
        catch (const cError& error)
        {
            return error.GetMessage();
        }
        return "";
    }
    // Turns a null result into visible text, which tells an undefined variable from an empty one
    // and avoids building a string from null.
    std::string Var(const char* name)
    {
        const char* value = mpParser->GetVariable(name);
        return value ? value : "<null>";
    }

    LineScript::Parser* mpParser = nullptr;
    Zo::Test::CollectingStream mOutput;
    Zo::Test::ScratchDirectory mDirectory;
};

TEST_F(ParserTest, VariablesExpandAsOneTokenOrAsText)
{
    // $x is one token even though its value has a blank, so y receives "a b". ${w} is pasted in as
    // text, so ${w}px becomes widepx. A plain name ends at the dot, which leaves .px as a token of
    // its own.
    EXPECT_EQ(RunFile("set x \"a b\"\n"
                      "set y $x\n"
                      "set w wide\n"
                      "set suffix ${w}px\n"
                      "showArguments $x.px\n"),
              "");
    EXPECT_EQ(Var("y"), "a b");
    EXPECT_EQ(Var("suffix"), "widepx");
    EXPECT_EQ(mOutput.mText, "Arguments:\n0: showArguments\n1: a b\n2: .px\n");
    EXPECT_EQ(Var("platform"), "Windows");
    EXPECT_EQ(Var("build"), "Release");

    // The braces paste the text before the line is split: "set y a b" has three arguments where
    // set takes two. The error quotes the line after expansion.
    EXPECT_EQ(RunLine("set y ${x}"), "Expecting at most 2 arguments\n      in command 'set y a b'");
    EXPECT_EQ(RunLine("set y $1"), "bad variable name\n      in command 'set y $1'");
    EXPECT_EQ(RunLine("set y $"), "missing variable name\n      in command 'set y $'");
    EXPECT_EQ(RunLine("set y ${x"), "missing '}'\n      in command 'set y ${x'");
    EXPECT_EQ(RunLine("set y $nope"), "Unknown variable: 'nope'\n      in command 'set y $nope'");
    EXPECT_EQ(RunLine("bogus 1"), "Unknown command\n      in command 'bogus 1'");
    // The message stays available after the exception has been handled.
    EXPECT_STREQ(mpParser->GetLastError(), "Unknown command\n      in command 'bogus 1'");
    // Expansion never makes a line longer than a script line can be: doubling stops.
    mpParser->SetVariable("big", std::string(700, 'x').c_str());
    // 700 characters double to 1400, which fits. The next doubling would need 2800 and fails
    // during expansion, so set never runs and the value stays at 1400.
    EXPECT_EQ(RunLine("set big ${big}${big}"), "");
    EXPECT_EQ(RunLine("set big ${big}${big}").find("buffer overflow"), 0u);
    EXPECT_EQ(Var("big").size(), 1400u);
}

TEST_F(ParserTest, NamespacesScopeVariables)
{
    // Lookup goes from the innermost scope outward: b has no x of its own and finds the one in a.
    // A leading colon, as in $:x, goes straight to the root.
    EXPECT_EQ(RunFile("set x root\n"
                      "namespace a\n"
                      "  set x inner\n"
                      "  output $x\n"
                      "  output $:x\n"
                      "  namespace b\n"
                      "    output $x\n"
                      "  end\n"
                      "end\n"
                      "output $x\n"),
              "");
    EXPECT_EQ(mOutput.mText, "inner\nroot\ninner\nroot\n");
    EXPECT_EQ(Var("a:x"), "inner");
    EXPECT_STREQ(mpParser->GetScope(), "");
    // A scope to purge must be written with its trailing colon; the root x survives the purge of
    // a:.
    EXPECT_EQ(RunLine("purge a"), "Bad scope 'a' specified\n      in command 'purge a'");
    EXPECT_EQ(RunLine("purge a:"), "");
    EXPECT_EQ(Var("a:x"), "<null>");
    EXPECT_EQ(Var("x"), "root");
    // A namespace line without its name leaves no scope behind at its end.
    EXPECT_NE(RunLine("namespace"), "");
    // The failed namespace line still opened a block, so this end has something to close; the
    // second end does not.
    EXPECT_EQ(RunLine("end"), "");
    EXPECT_STREQ(mpParser->GetScope(), "");
    EXPECT_EQ(RunLine("end"), "Not inside a block\n      in command 'end'");
}

TEST_F(ParserTest, PersistentVariablesAndProviderAreAskedLast)
{
    mpParser->SetPersistentVariable("keep", "1");
    // Reset drops ordinary variables but keeps persistent ones.
    mpParser->Reset();
    EXPECT_EQ(Var("keep"), "1");
    EXPECT_EQ(Var(":keep"), "1");
    // An ordinary variable hides the persistent one of the same name.
    mpParser->SetVariable("keep", "2");
    EXPECT_EQ(Var("keep"), "2");
    // Null removes the persistent value. The Reset after it is needed to drop the ordinary "2" as
    // well.
    mpParser->SetPersistentVariable("keep", nullptr);
    mpParser->Reset();
    EXPECT_EQ(Var("keep"), "<null>");
}

TEST_F(ParserTest, Conditionals)
{
    struct Case
    {
        const char* mpScript;
        const char* mpOutput;
    };
    // In the second row $undefined raises no error, because a condition after a taken branch is
    // not expanded. In the fourth the inner else belongs to the skipped if and must not switch
    // output on. In the IF row the first endif closes only the nested level, so hidden stays
    // hidden. match ignores case and takes wildcards, while eq is case-sensitive and treats quotes
    // and parentheses alike.
    const Case cases[] = {
        {"if 0\noutput one\nelse\noutput two\nendif\n", "two\n"},
        {"if 1\noutput one\nelseif $undefined\noutput two\nelse\noutput three\nendif\n", "one\n"},
        {"if 0\noutput one\nelseif (2 > 1)\noutput two\nelse\noutput three\nendif\n", "two\n"},
        {"if 0\nif 1\noutput a\nelse\noutput b\nendif\nendif\noutput c\n", "c\n"},
        // Only the command "if" itself opens a nested level inside a false branch.
        {"if 0\niffy\nendif\noutput done\n", "done\n"},
        {"if 0\nIF 1\nendif\noutput hidden\nendif\noutput shown\n", "shown\n"},
        {"set v 3\nif ($v == 3 and varExists(v) and not defExists(v))\noutput yes\nendif\n", "yes\n"},
        {"if (commandExists(output) and eq(abc, abc) and match(config.txt, *.TXT))\noutput yes\nendif\n",
         "yes\n"},
        {"if (eq(\"a b\", (a b)) and not eq(a, A))\noutput yes\nendif\n", "yes\n"},
    };
    for (const Case& c : cases)
    {
        // The output accumulates and variables persist, so both are cleared to keep the rows
        // independent.
        mOutput.mText.clear();
        mpParser->Reset();
        EXPECT_EQ(RunFile(c.mpScript), "") << c.mpScript;
        EXPECT_EQ(mOutput.mText, c.mpOutput) << c.mpScript;
    }
}

TEST_F(ParserTest, UnbalancedBlocksAndMetaCommands)
{
    const std::string path = mDirectory / "script.txt";
    EXPECT_EQ(RunFile("if 1\noutput x\n"),
              "Unbalanced meta command in '" + path + "': look for missing close tag (e.g. endif/enddef)\n");
    // Drops the if that is still open; otherwise it would count against the next script.
    mpParser->Reset();
    // A comment after the terminator keeps the blank before it: not the terminator.
    EXPECT_EQ(RunFile("if 1\nendif # done\n"), path + "(2): error: Unknown command\n      in command 'endif '");
    mpParser->Reset();
    EXPECT_EQ(RunFile("namespace a\n"),
              "Unbalanced block command in '" + path + "': too many or two few 'end's.\n");
}

// A command that opens a block and records how each one ends, so a test can tell a normal end from
// an abandoned one.
class EchoBlock final : public LineScript::CommandBlock
{
public:
    void ParseLine(LineScript::Line& line) override
    {
        // Asking for zero arguments raises an error when the line has some.
        line.GetArguments(0);
        // While the block is on the stack its own commands are found before the global ones, until
        // end takes it off.
        mpParser->PushBlock(this);
    }
    void EndBlock(bool abandoned) override { mEnded += abandoned ? "abandoned;" : "ended;"; }
    std::string mEnded;
};

class Say final : public LineScript::Command
{
public:
    // Only the pointer is kept, so the text must outlive the command; the string literals used
    // here do.
    explicit Say(const char* text) : mpText(text) {}
    void ParseLine(LineScript::Line&) override { LineScript::PrintToConsoleOutput(mpParser, "%s\n", mpText); }
    const char* mpText;
};

TEST_F(ParserTest, BlockSubCommandsShadowGlobalOnes)
{
    // The raw pointer is used to read mEnded only while the command is still registered.
    EchoBlock* block = new EchoBlock;
    mpParser->AddCommand("Group", block);
    block->AddCommand("Hello", new Say("inner"));
    mpParser->AddCommand("hello", new Say("outer"));
    // The same name prints outer, then inner inside the group, then outer again after end. Names
    // are matched without regard to case.
    EXPECT_EQ(RunFile("hello\ngroup\nHELLO\nend\nhello\n"), "");
    EXPECT_EQ(mOutput.mText, "outer\ninner\nouter\n");
    EXPECT_EQ(block->mEnded, "ended;");
    EXPECT_TRUE(mpParser->CommandExists("GROUP"));
    EXPECT_FALSE(mpParser->CommandExists("Hello2"));

    EXPECT_EQ(RunLine("group"), "");
    // The group is still open here, and ending the parse with true closes it as abandoned.
    mpParser->EndParse(true);
    EXPECT_EQ(block->mEnded, "ended;abandoned;");
    EXPECT_TRUE(mpParser->RemoveCommand("group"));
    EXPECT_FALSE(mpParser->RemoveCommand("group"));
}

TEST_F(ParserTest, Definitions)
{
    // Parameters written with & are filled in from the create line, while ${area} expands when the
    // body runs, after its set line. arrayCreate runs the body once per element with the index and
    // the count, so 3 gives 0/3, 1/3 and 2/3.
    EXPECT_EQ(RunFile("define box (w h)\n"
                      "  set area &w\n"
                      "  output ${area}:&{h}\n"
                      "enddef\n"
                      "create box (3 4)\n"
                      "define item (i n)\n"
                      "  output &{i}/&{n}\n"
                      "enddef\n"
                      "arrayCreate item 3\n"),
              "");
    EXPECT_EQ(mOutput.mText, "3:4\n0/3\n1/3\n2/3\n");
    EXPECT_TRUE(mpParser->DefinitionExists("BOX"));
    EXPECT_NE(RunLine("create box (1 2 3)").find("Wrong number of arguments"), std::string::npos);
    EXPECT_NE(RunLine("create nope ()").find("Unknown definition: 'nope'"), std::string::npos);
    // The s form stays silent about an unknown definition, where create raises an error.
    EXPECT_EQ(RunLine("screate nope ()"), "");
    EXPECT_EQ(RunLine("define box (a)"), "Already defined\n      in command 'define box (a)'");
    mOutput.mText.clear();
    // redefine replaces the body and the parameter list, so box now takes one argument instead of
    // two.
    EXPECT_EQ(RunFile("redefine box (a)\noutput &{a}-new\nenddef\ncreate box (x)\n", "re.txt"), "");
    EXPECT_EQ(mOutput.mText, "x-new\n");
}

TEST_F(ParserTest, ErrorInsideADefinitionNamesItsLineAndTheFileLine)
{
    const std::string script = std::string(9, '\n') +   // the define line is line 10
                               "define bad ()\n"
                               "  output one\n"
                               "  output two\n"
                               "  bogus\n"               // line 13, the third body line
                               "enddef\n"
                               "create bad ()\n";
    const std::string error = RunFile(script);
    const std::string path = mDirectory / "script.txt";
    EXPECT_NE(error.find(path + "(13): Unknown command"), std::string::npos) << error;
    EXPECT_NE(error.find("in definition 'bad', line 3"), std::string::npos) << error;
}

TEST_F(ParserTest, DefinitionBodyIsRecordedUnexpandedAndOnlyStoredAtEnddef)
{
    EXPECT_EQ(RunLine("define later ()"), "");
    // Recorded, not run: expanding the still undefined variable at this point would be an error.
    EXPECT_EQ(RunLine("output $notYet"), "");
    EXPECT_FALSE(mpParser->DefinitionExists("later"));
    EXPECT_EQ(RunLine("enddef"), "");
    // The variable only has to exist when create runs the body.
    EXPECT_EQ(RunLine("set notYet now"), "");
    EXPECT_EQ(RunLine("create later ()"), "");
    EXPECT_EQ(mOutput.mText, "now\n");
    // Definition names ignore case, so this removes later; the second undefine finds nothing and
    // fails, while sundefine accepts that.
    EXPECT_EQ(RunLine("undefine LATER"), "");
    EXPECT_EQ(RunLine("undefine later"), "Unknown definition later\n      in command 'undefine later'");
    EXPECT_EQ(RunLine("sundefine later"), "");
    // An abandoned definition is dropped.
    EXPECT_EQ(RunLine("define dropped ()"), "");
    mpParser->EndParse(true);
    EXPECT_FALSE(mpParser->DefinitionExists("dropped"));
}

TEST_F(ParserTest, SelfReferenceIsAnErrorNotAStackOverflow)
{
    const std::string path = mDirectory / "self.txt";
    // The file includes itself, so only the nesting limit ends the recursion. The message starts
    // with the file and line of the include.
    const std::string error = RunFile("include self.txt\n", "self.txt");
    EXPECT_NE(error.find("Nesting too deep"), std::string::npos) << error.substr(0, 200);
    EXPECT_EQ(error.find(path + "(1): error: "), 0u);

    mpParser->Reset();
    EXPECT_EQ(RunLine("define loop ()"), "");
    // Recorded while loop does not exist yet; the recursion begins only with the create after
    // enddef.
    EXPECT_EQ(RunLine("create loop ()"), "");
    EXPECT_EQ(RunLine("enddef"), "");
    EXPECT_NE(RunLine("create loop ()").find("Nesting too deep"), std::string::npos);
}

TEST_F(ParserTest, IncludesAreRelativeToTheIncludingFile)
{
    mDirectory.WriteFile("Config/sub/inner.txt", "output inner\r\noutput crlf\r\n");
    // The backslash works as a folder separator, and sinclude passes over a missing file without
    // an error.
    mDirectory.WriteFile("Config/main.txt", "include sub\\inner.txt\nsinclude missing.txt\n");
    EXPECT_TRUE(mpParser->TryParseFile((mDirectory / "Config/main.txt").c_str()));
    // The carriage returns of inner.txt do not reach the output.
    EXPECT_EQ(mOutput.mText, "inner\ncrlf\n");
    const std::string missing = mDirectory / "nothing.txt";
    // Unlike ParseFile, this returns false and leaves the message in GetLastError.
    EXPECT_FALSE(mpParser->TryParseFile(missing.c_str()));
    EXPECT_EQ(std::string(mpParser->GetLastError()), "File not found: '" + missing + "'");
    // gone.txt is looked for in Config, the folder of the including file, not in the scratch root.
    const std::string error = RunFile("output a\ninclude gone.txt\n", "Config/outer.txt");
    EXPECT_NE(error.find("File not found: '" + (mDirectory / "Config/gone.txt") + "'"), std::string::npos) << error;
    EXPECT_EQ(error.find(mDirectory / "Config/outer.txt(2): error: "), 0u) << error;
}

TEST_F(ParserTest, StopAndContinueModes)
{
    const std::string path = mDirectory / "script.txt";
    // By default the first error stops the file, so b is not printed.
    EXPECT_EQ(RunFile("output a\nbogus\noutput b\n"),
              path + "(2): error: Unknown command\n      in command 'bogus'");
    EXPECT_EQ(mOutput.mText, "a\n");

    mpParser->Reset();
    mOutput.mText.clear();
    // With this option errors go to the output stream, each after a newline, and the run goes on.
    // Nothing is thrown, so RunFile returns "".
    mpParser->SetOption(LineScript::Parser::kOptionContinueOnError, true);
    EXPECT_EQ(RunFile("bad1\noutput a\nerror \"it broke\"\n"), "");
    EXPECT_EQ(mOutput.mText, "\n" + path + "(1): error: Unknown command\n      in command 'bad1'\n" + "a\n" +
                                 "\n" + path + "(3): error: it broke\n      in command 'error \"it broke\"'\n");
}

TEST_F(ParserTest, OverlongLineIsReportedNotSplit)
{
    // Neither part of the long line nor the line after it may produce output.
    const std::string error = RunFile("output " + std::string(3000, 'x') + "\noutput after\n");
    EXPECT_NE(error.find("(1): error: Line too long"), std::string::npos) << error.substr(0, 100);
    EXPECT_EQ(mOutput.mText, "");
}

TEST_F(ParserTest, QueuedLinesRunThroughUpdate)
{
    mpParser->QueueLine("output 1");
    // An empty line takes no turn: three updates of one line each are enough to print 1, 2 and 3.
    mpParser->QueueLine("");
    mpParser->QueueLine("output 2");
    mpParser->QueueLine("output 3");
    EXPECT_TRUE(mpParser->Update(0.0f, 1));
    EXPECT_EQ(mOutput.mText, "1\n");
    EXPECT_TRUE(mpParser->Update(0.0f, 1));
    EXPECT_TRUE(mpParser->Update(0.0f, 1));
    EXPECT_EQ(mOutput.mText, "1\n2\n3\n");

    // Lines queued by a running line run before the rest of the batch.
    mOutput.mText.clear();
    // Simple appending would print outer first; the line queued by eval goes ahead of it.
    mpParser->QueueLine("eval (output inner)");
    mpParser->QueueLine("output outer");
    EXPECT_TRUE(mpParser->Update(0.0f, 10));
    EXPECT_EQ(mOutput.mText, "inner\nouter\n");

    // wait pauses the queue; lines after it in the same batch still run.
    mOutput.mText.clear();
    mpParser->QueueLine("wait 2");
    mpParser->QueueLine("output \"same batch\"");
    EXPECT_TRUE(mpParser->Update(0.0f, 10));
    mpParser->QueueLine("output later");
    // The waiting time adds up over the calls: 1.0 + 0.5 is still below 2, and the later 0.6
    // brings it to 2.1.
    EXPECT_TRUE(mpParser->Update(1.0f, 10));
    EXPECT_TRUE(mpParser->Update(0.5f, 10));
    EXPECT_EQ(mOutput.mText, "same batch\n");
    EXPECT_TRUE(mpParser->Update(0.6f, 10));
    EXPECT_EQ(mOutput.mText, "same batch\nlater\n");

    mpParser->QueueLine("bogus");
    mpParser->QueueLine("output kept");
    // The failing line ends this update but is removed from the queue, so the next update
    // continues with the line after it.
    EXPECT_FALSE(mpParser->Update(0.0f, 10));
    EXPECT_EQ(std::string(mpParser->GetLastError()), "Unknown command\n      in command 'bogus'");
    EXPECT_TRUE(mpParser->Update(0.0f, 10));
    EXPECT_EQ(mOutput.mText, "same batch\nlater\nkept\n");
}

TEST_F(ParserTest, TypedSetCommandsAndVectors)
{
    // Values are expressions: 7/2 is cut to 3 for an integer, and 1/4 gives 0.25 for a float. A
    // color with three parts gets alpha 1, and a single number fills both parts of the vector.
    // sete accepts only a value from its list.
    EXPECT_EQ(RunFile("setb b (2 > 1)\n"
                      "seti i 7/2\n"
                      "setf f 1/4\n"
                      "setc c 1,0,0\n"
                      "setv2 v2 3\n"
                      "setv3 v3 1,2,3\n"
                      "setv4 v4 1,2,3,4\n"
                      "sete e b (a b c)\n"),
              "");
    EXPECT_EQ(Var("b"), "1");
    EXPECT_EQ(Var("i"), "3");
    EXPECT_EQ(Var("f"), "0.250000");
    EXPECT_EQ(Var("c"), "1.000000,0.000000,0.000000,1.000000");
    EXPECT_EQ(Var("v2"), "3.000000,3.000000");
    EXPECT_EQ(Var("v3"), "1.000000,2.000000,3.000000");
    EXPECT_EQ(Var("v4"), "1.000000,2.000000,3.000000,4.000000");
    EXPECT_EQ(Var("e"), "b");
    EXPECT_EQ(RunLine("sete e d (a b c)"), "Unknown enum\n      in command 'sete e d (a b c)'");
    EXPECT_EQ(RunLine("sete e d ()"), "Expecting at least 1 arguments\n      in command 'sete e d ()'");

    // Four floats, because ParseColorRGBA also writes alpha; the vector calls fill only the
    // leading ones.
    float v[4] = {};
    mpParser->ParseVector3(v, "1");
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[1], 1.0f);
    EXPECT_EQ(v[2], 1.0f);
    mpParser->ParseColorRGBA(v, "1,0,0");
    EXPECT_EQ(v[3], 1.0f);
    mpParser->ParseVector2(v, "2*2, 3");
    EXPECT_EQ(v[0], 4.0f);
    EXPECT_EQ(v[1], 3.0f);
    // Parts must be separated by commas.
    EXPECT_THROW(mpParser->ParseVector2(v, "1 2"), cError);
    // A vector takes one part or all of them; two out of three is an error.
    EXPECT_THROW(mpParser->ParseVector3(v, "1,2"), cError);
}

TEST_F(ParserTest, VersionHelpAndOutput)
{
    // Until a range is set the upper limit is -1, so even version 2 is too new.
    EXPECT_EQ(RunLine("version 2"),
              "Script version more recent than code: have 2, can only handle up to -1\n      in command 'version 2'");
    mpParser->SetVersionRange(1, 3);
    EXPECT_EQ(RunLine("version 2"), "");
    EXPECT_EQ(mpParser->GetVersion(), 2);
    EXPECT_EQ(RunLine("version 0"),
              "Script version no longer supported: have 0, need at least 1\n      in command 'version 0'");
    // The functions return the range set above: 3 - 1 = 2.
    EXPECT_EQ(mpParser->ParseInt("maxVersion() - minVersion()"), 2);
    EXPECT_TRUE(mpParser->ParseBool("minVersion()"));
    // varExists works in an if condition but is refused in an integer expression.
    EXPECT_THROW(mpParser->ParseInt("varExists(x)"), cError);

    mOutput.mText.clear();
    EXPECT_EQ(RunLine("help sundef*"), "");
    EXPECT_EQ(mOutput.mText, Padded("sundefine") + "no description\n"); // one match: the full help
    mOutput.mText.clear();
    EXPECT_EQ(RunLine("help zz*"), "");
    EXPECT_EQ(mOutput.mText, "No matches! You may want to include wildcards. (*, ?, etc.)\n");
    mOutput.mText.clear();
    EXPECT_EQ(RunLine("help help"), "");
    // The exact name gives the full help, which starts with the usage line.
    EXPECT_EQ(mOutput.mText.find(Padded("help") + "help [<nameOrPattern:string>]\n"), 0u);
    mOutput.mText.clear();
    EXPECT_EQ(RunLine("help"), "");
    EXPECT_NE(mOutput.mText.find(Padded("include") + "Includes the given file\n"), std::string::npos);
    EXPECT_NE(mOutput.mText.find(Padded("trace") + "output the given string\n"), std::string::npos);
    mOutput.mText.clear();
    EXPECT_EQ(RunLine("trace \"to the output\""), "");
    EXPECT_EQ(mOutput.mText, "to the output\n");
    EXPECT_TRUE(LineScript::PrintToConsoleOutput(mpParser, "%d", 5));
    // Nothing is added to the printed text, so the 5 has no newline after it, unlike the trace
    // output.
    EXPECT_EQ(mOutput.mText, "to the output\n5");
    // With no file being run the file name is empty and the line number is 0.
    EXPECT_STREQ(mpParser->GetPositionText(), ":0");
}

} // namespace
