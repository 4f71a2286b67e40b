// The script converter: the conversion of one script's bytes, the operator scan, and the dialog
// converting a folder of fixture scripts.
#include "shell/DocumentTestSupport.h"

#include "common/Utils.h"
#include "platform/ToolBar.h"
#include "script/KASFileConverter.h"
#include "script/ScriptConverter.h"
#include "shell/Main.h"
#include "textres/TextScanner.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <cerrno>
#include <cstring>

namespace {

// Builds the path by appending the name to the convert subfolder of the QUILLET_FIXTURES root and
// returns the raw file bytes, so fixture and written copies can be compared byte for byte.
AnsiString FixtureBytes(const AnsiString &name)
{
    return ReadFileBytes(AnsiString(QUILLET_FIXTURES) + "/scriptinfo/convert/" + name);
}

// The powered-by and date values are the single letters "P" and "D", so expected outputs stay
// fixed; the dialog tests later swap these letters for the real version text and date in Expected.
// WritePoweredBy is left at its default, which TagRefresh overrides per row.
ConvertOptions Options(bool optimize, bool onePerLine, bool deleteTags)
{
    ConvertOptions o;
    o.Optimize = optimize;
    o.OneOperatorPerLine = onePerLine;
    o.DeleteTags = deleteTags;
    o.PoweredByValue = "P";
    o.DateValue = "D";
    return o;
}

// ops.kas after the tag refresh, with optimisation off.
const char OpsPlain[] = "// header comment\n// JOTE converter fixture\nQUIL_PoweredBy=P\nQUIL_ScriptName=Ops\n"
                        "QUIL_ScriptDate=D\nQUIL_AdditionalFiles=ops.kat\n"
                        "// a comment with ! mark and !x not an operator\n!$ SET v1 = 1;  // trailing comment\n \n"
                        "!# IF v1 = 1\n   THEN !? x;\n!!done;\n\r";

// The ops.kas rows trace the switches. With optimisation off, comments and blank lines stay and
// only the tag lines change. With it on, the output starts at JOTE and comments, blank lines and
// trailing comments drop. Turning off one-per-line joins operators with no separator. Deleting
// tags also removes every QUIL_ line.
TEST(ConvertScript, FixtureScriptsByOption)
{
    // One row holds the fixture name, the three switches in the order Options takes them, and the
    // whole expected output, always ending in "\n\r".
    struct Case
    {
        const char *File;
        bool Optimize, OnePerLine, DeleteTags;
        AnsiString Expected;
    };
    // The nojote.kas rows show that a script without JOTE keeps only the closing "\n\r" when
    // optimised. Unoptimised, it keeps its text with a PoweredBy line added at the top.
    const Case cases[] = {
        {"ops.kas", false, true, false, OpsPlain},
        {"ops.kas", true, true, false,
         "JOTE\nQUIL_PoweredBy=P\nQUIL_ScriptName=Ops\nQUIL_ScriptDate=D\n!$ SET v1 = 1;\n!# IF v1 = 1\n   THEN !? x;\n"
         "!!done;\n\r"},
        {"ops.kas", true, false, false,
         "JOTE\nQUIL_PoweredBy=P\nQUIL_ScriptName=Ops\nQUIL_ScriptDate=D\n!$ SET v1 = 1;!# IF v1 = 1\n   THEN !? x;"
         "!!done;\n\r"},
        {"ops.kas", true, true, true, "JOTE\n!$ SET v1 = 1;\n!# IF v1 = 1\n   THEN !? x;\n!!done;\n\r"},
        {"ops.kas", true, false, true, "JOTE!$ SET v1 = 1;!# IF v1 = 1\n   THEN !? x;!!done;\n\r"},
        {"nojote.kas", false, true, false, "QUIL_PoweredBy=P\njust text\n!$ a;\n\r"},
        {"nojote.kas", true, true, false, "\n\r"},
        // An operator without a closing ";" takes the rest of the text; characters from 128 on stay at the end.
        {"open_op.kas", true, true, false, "JOTE\nQUIL_PoweredBy=P\n!$ first;\n!? never closed\n  tail \xE9\n\r"},
        {"open_op.kas", false, true, false, "JOTE\nQUIL_PoweredBy=P\n!$ first;\n// c\n!? never closed\n  tail \xE9\n\r"},
    };
    // A failure names the file and prints the switches as digits, e.g. "ops.kas 110" for optimise
    // on, one-per-line on and delete-tags off.
    for (const Case &c : cases)
        EXPECT_EQ(ConvertScriptBytes(FixtureBytes(c.File), Options(c.Optimize, c.OnePerLine, c.DeleteTags)), c.Expected)
            << c.File << " " << c.Optimize << c.OnePerLine << c.DeleteTags;
}

// Optimisation stays off in every row, so only the tag refresh and line endings act. CRLF becomes
// LF, and PoweredBy goes right after the JOTE line, or at the top when there is none. An existing
// PoweredBy line in any letter case is replaced, AUTO_ScriptDate becomes QUIL_ScriptDate with the
// new date, and other AUTO_ lines stay. Trailing blanks, control characters and empty lines are
// trimmed.
TEST(ConvertScript, TagRefresh)
{
    struct Case
    {
        const char *Text;
        bool PoweredBy;
        const char *Expected;
    };
    // Example: "a\r\nJOTE\r\nb\r\n" with PoweredBy on gives "a\nJOTE\nQUIL_PoweredBy=P\nb\n\r":
    // the new line lands after JOTE, not before "a". Even empty input still ends in "\n\r".
    const Case cases[] = {
        {"a\r\nJOTE\r\nb\r\n", true, "a\nJOTE\nQUIL_PoweredBy=P\nb\n\r"},
        {"JOTE\r\nquil_poweredby=old\r\n", true, "JOTE\nQUIL_PoweredBy=P\n\r"},
        {"JOTE\r\nQUIL_ScriptDate=\r\n", true, "JOTE\nQUIL_PoweredBy=P\nQUIL_ScriptDate=\n\r"},   // an empty date stays
        {"JOTE\r\nAUTO_ScriptDate=1.1.2000\r\n", false, "JOTE\nQUIL_ScriptDate=D\n\r"},
        {"JOTE\r\nAUTO_Other=x\r\n", false, "JOTE\nAUTO_Other=x\n\r"},
        {"", true, "QUIL_PoweredBy=P\n\r"},
        {"", false, "\n\r"},
        {"JOTE \t\x01\x1F\r\n\r\n \t", false, "JOTE\n\r"},
    };
    for (const Case &c : cases) {
        // WritePoweredBy is set after Options, so each row decides it on top of otherwise
        // identical options.
        ConvertOptions o = Options(false, true, false);
        o.WritePoweredBy = c.PoweredBy;
        EXPECT_EQ(ConvertScriptBytes(c.Text, o), c.Expected) << c.Text;
    }
}

// Operators at the very end of the text, with or without their ";", end the scan.
TEST(ConvertScript, OperatorScanEndsAtTheEndOfTheText)
{
    // Each pair is input text and the CompactScript result with optimise and one-per-line on. Text
    // before the first JOTE is dropped, and a later JOTE is skipped rather than repeated. A lone
    // "!" or "!x" is no operator start. In "!# no end ; !$ x" the first ";" closes the first
    // operator and the second takes the rest.
    const std::pair<const char *, const char *> cases[] = {
        {"JOTE", "JOTE"},
        {"JOTE !", "JOTE"},
        {"JOTE !$", "JOTE\n!$\r\n"},   // the rest of the text, line break included
        {"JOTE !!", "JOTE\n!!\r\n"},
        {"JOTE !?;", "JOTE\n!?;"},
        {"JOTE !x!$a;!", "JOTE\n!$a;"},
        {"JOTE !$a;!#b", "JOTE\n!$a;\n!#b\r\n"},
        {"JOTE !# no end ; !$ x", "JOTE\n!# no end ;\n!$ x\r\n"},
        {"x JOTE !$a; JOTE !$b;", "JOTE\n!$a;\n!$b;"},
    };
    for (const auto &[text, expected] : cases) {
        // CompactScript works on a line list, so the text goes through TStringList first. None of
        // these inputs has a line break, so the "\r\n" ending an open operator is added on the way
        // through the list.
        TStringList lines;
        lines.SetText(text);
        EXPECT_EQ(CompactScript(lines, true, true), expected) << text;
    }
}

// Keeps only the Text of each FoundText, in scan order, so two scans compare as plain vectors with
// readable failure output.
static std::vector<AnsiString> ScannedTexts(const AnsiString &text)
{
    std::vector<AnsiString> texts;
    for (const FoundText &found : ScanTexts(text).Texts) texts.push_back(found.Text);
    return texts;
}

// A ";" between the carets of a text is part of the text: the operator ends at the first ";"
// outside one. A caret outside an operator is an ordinary character; one that never closes takes
// the rest of the text into the operator.
TEST(ConvertScript, AnOperatorEndsAtTheFirstSemicolonOutsideItsTexts)
{
    // Rows give script text, the one-per-line switch and the compact form with optimisation on.
    // Text between operators is dropped, including "^b;", whose caret stands outside an operator.
    // A "!!" inside an open operator starts nothing new. "^x^^y;z^" is two texts back to back, so
    // its ";" sits inside the second. An unclosed caret keeps the rest, comment and all.
    const struct
    {
        const char *Text;
        bool OnePerLine;
        const char *Expected;
    } cases[] = {
        {"JOTE\r\n!!IF:M^hi; there^;\r\n", true, "JOTE\n!!IF:M^hi; there^;"},
        {"JOTE\r\n!!IF:M^hi; there^;\r\n", false, "JOTE!!IF:M^hi; there^;"},
        {"JOTE !!VR:S^a;b^; ; !!IF:M^;^;", true, "JOTE\n!!VR:S^a;b^;\n!!IF:M^;^;"},
        {"JOTE !!VR:S^a;b^; ; !!IF:M^;^;", false, "JOTE!!VR:S^a;b^;!!IF:M^;^;"},
        {"JOTE !!IF:M^a^; dropped ^b; !$ x;", true, "JOTE\n!!IF:M^a^;\n!$ x;"},
        {"JOTE ^x; !!VR:S^y^;", true, "JOTE\n!!VR:S^y^;"},
        {"JOTE !!IF:M^two;\r\nlines^; // c\r\n!?x;", true, "JOTE\n!!IF:M^two;\r\nlines^;\n!?x;"},
        {"JOTE !!IF:M^a!!b; c^;", true, "JOTE\n!!IF:M^a!!b; c^;"},
        {"JOTE !!VR:S!!IF:M^a;^;!$b;", true, "JOTE\n!!VR:S!!IF:M^a;^;\n!$b;"},
        {"JOTE !!IF:M^x^^y;z^; !$b;", true, "JOTE\n!!IF:M^x^^y;z^;\n!$b;"},
        {"JOTE !!IF:M^open; !$b;\r\n// c", true, "JOTE\n!!IF:M^open; !$b;\r\n// c\r\n"},
    };
    for (const auto &c : cases) {
        TStringList lines;
        lines.SetText(c.Text);
        // Both join modes are checked on the same input; only the separator between kept operators
        // differs.
        const AnsiString compact = CompactScript(lines, true, c.OnePerLine);
        EXPECT_EQ(compact, c.Expected) << c.Text << " " << c.OnePerLine;
        // The text scanner finds the same texts in the kept operators as in the script.
        const AnsiString text = lines.Text();
        // Cuts everything up to and including the first JOTE, four characters, from both sides.
        // The texts the scanner finds must then match, showing these rows kept every caret-quoted
        // text whole. Each expected output starts with JOTE, so substr(4) drops just that word.
        EXPECT_EQ(ScannedTexts(text.substr(text.find("JOTE") + 4)), ScannedTexts(compact.substr(4))) << c.Text;
    }
    // The whole conversion, tags kept.
    EXPECT_EQ(ConvertScriptBytes("JOTE\r\n!!IF:M^hi; there^;\r\n", Options(true, true, false)),
              "JOTE\nQUIL_PoweredBy=P\n!!IF:M^hi; there^;\n\r");
}

// The dialog over a copy of the fixture folder.
class Converter : public DocumentTest
{
protected:
    // Copies the three scripts and a readme.txt into src under the test root. The out folder is
    // not made here: the dialog creates it itself, while tests that need it to exist beforehand
    // make it with mkpath.
    void SetUp() override
    {
        DocumentTest::SetUp();
        Source = Root + "/src";
        Target = Root + "/out";
        QDir().mkpath(ToQPath(Source));
        for (const char *name : {"nojote.kas", "ops.kas", "open_op.kas", "readme.txt"})
            WriteBytes(Source + "/" + name, FixtureBytes(name));
    }

    // The destination field is set after SetDirectory, because changing the source folder also
    // rewrites that field, as FoldersAreRememberedAndTheDestinationFollowsTheSource shows.
    std::unique_ptr<TForm_ReConvertKAS> Dialog()
    {
        auto dialog = std::make_unique<TForm_ReConvertKAS>(Form);
        dialog->SetDirectory(Source);
        dialog->Edit4->setText(ToQPath(Target));
        return dialog;
    }

    // Returns the listed names in display order; the first test shows only .kas files are listed,
    // sorted by name.
    static std::vector<AnsiString> Entries(const QListWidget *list)
    {
        std::vector<AnsiString> names;
        for (int i = 0; i < list->count(); ++i) names.push_back(FromQ(list->item(i)->text()));
        return names;
    }

    // Only the first "=P\n" and the first "=D\n" are replaced, each keeping its "=" and line
    // break; a text holding neither comes back unchanged.
    static AnsiString Expected(const AnsiString &fixtureOutput)
    {
        // The dialog writes the program's version and today's short date.
        AnsiString text = fixtureOutput;
        // The version text is taken from the running application's own executable file, prefixed
        // as the dialog writes it.
        const AnsiString powered =
            "Quillet v. " + GetFileVersionText(FromQPath(QCoreApplication::applicationFilePath()));
        for (const auto &[from, to] : {std::pair<AnsiString, AnsiString>{"=P\n", "=" + powered + "\n"},
                                       std::pair<AnsiString, AnsiString>{"=D\n", "=" + ShortDateText() + "\n"}})
            if (const size_t at = text.find(from); at != AnsiString::npos) text.replace(at, from.size(), to);
        return text;
    }

    // Both are full byte paths under the test root; the accent test reassigns them before opening
    // its dialog.
    AnsiString Source, Target;
};

// At first nothing is selected, so the convert button is off and the info label shows "- - -". The
// optimise box is off and the option list disabled with it. Select-all enables the button, and
// converting writes the three scripts unoptimised.
TEST_F(Converter, ConvertsTheSelectedScriptsIntoAnotherFolder)
{
    auto dialog = Dialog();
    EXPECT_EQ(dialog->windowTitle(), "KAS file converter");
    // readme.txt is absent: only .kas files are listed, in name order, which fixes the row indexes
    // other tests use.
    EXPECT_EQ(Entries(dialog->FileListBox1), (std::vector<AnsiString>{"nojote.kas", "open_op.kas", "ops.kas"}));
    EXPECT_FALSE(dialog->ToolButton2->Enabled());
    EXPECT_EQ(FromQ(dialog->Label10->text()), "- - -");
    EXPECT_FALSE(dialog->CheckBox1->isChecked());
    EXPECT_FALSE(dialog->CheckListBox1->isEnabled());

    dialog->SelectAll1Click();
    EXPECT_TRUE(dialog->ToolButton2->Enabled());
    dialog->ToolButton2Click();

    // A run without failures ends in exactly one information box, titled like the dialog and
    // counting the scripts converted.
    ASSERT_EQ(Boxes->Calls.size(), 1u);
    EXPECT_EQ(Boxes->Calls[0].Text, "Done! 3 files were converted.");
    EXPECT_EQ(Boxes->Calls[0].Caption, "KAS file converter");
    EXPECT_EQ(Boxes->Calls[0].Flags, unsigned(MB_OK | MB_ICONINFORMATION));
    EXPECT_EQ(ReadFileBytes(Target + "/ops.kas"), Expected(OpsPlain));
    EXPECT_EQ(ReadFileBytes(Target + "/nojote.kas"), Expected("QUIL_PoweredBy=P\njust text\n!$ a;\n\r"));
    // readme.txt was never listed, so nothing named after it is written to out, and every source
    // keeps its fixture bytes.
    EXPECT_FALSE(QFile::exists(ToQPath(Target + "/readme.txt")));
    for (const char *name : {"nojote.kas", "ops.kas", "open_op.kas", "readme.txt"})
        EXPECT_EQ(ReadFileBytes(Source + "/" + name), FixtureBytes(name)) << name;
    // Everything is deselected afterwards.
    EXPECT_TRUE(dialog->FileListBox1->selectedItems().isEmpty());
    EXPECT_FALSE(dialog->ToolButton2->Enabled());
    EXPECT_TRUE(dialog->Panel2->isHidden());
}

// Ticking optimise enables the option list, whose first entry starts ticked. Item 0 drives
// OnePerLine and item 1 drives DeleteTags, as the two expected outputs show.
TEST_F(Converter, OptimisationOptions)
{
    struct Case
    {
        bool OnePerLine, DeleteTags;
        AnsiString Expected;
    };
    const Case cases[] = {
        {true, false,
         "JOTE\nQUIL_PoweredBy=P\nQUIL_ScriptName=Ops\nQUIL_ScriptDate=D\n!$ SET v1 = 1;\n!# IF v1 = 1\n   THEN !? x;\n!!done;\n\r"},
        {false, true, "JOTE!$ SET v1 = 1;!# IF v1 = 1\n   THEN !? x;!!done;\n\r"},
    };
    for (const Case &c : cases) {
        auto dialog = Dialog();
        dialog->CheckBox1->setChecked(true);
        EXPECT_TRUE(dialog->CheckListBox1->isEnabled());
        EXPECT_EQ(dialog->CheckListBox1->item(0)->checkState(), Qt::Checked);
        dialog->CheckListBox1->item(0)->setCheckState(c.OnePerLine ? Qt::Checked : Qt::Unchecked);
        dialog->CheckListBox1->item(1)->setCheckState(c.DeleteTags ? Qt::Checked : Qt::Unchecked);
        // Index 2 is ops.kas because the list is sorted: nojote.kas, open_op.kas, ops.kas.
        dialog->FileListBox1->item(2)->setSelected(true);   // ops.kas
        dialog->ToolButton2Click();
        EXPECT_EQ(ReadFileBytes(Target + "/ops.kas"), Expected(c.Expected));
        // Only ops.kas was selected, so no other script reaches out.
        EXPECT_FALSE(QFile::exists(ToQPath(Target + "/nojote.kas")));
    }
    // Each loop run opens a fresh dialog and converts once, so the shared boxes add up to one per
    // run.
    ASSERT_EQ(Boxes->Calls.size(), 2u);
    EXPECT_EQ(Boxes->Calls[1].Text, "Done! 1 files were converted.");
}

TEST_F(Converter, WithoutPoweredByTheScriptGetsNoSuchLine)
{
    // WritePoweredBy=false is written under ProductKey before the dialog opens. nojote.kas then
    // comes out without the PoweredBy line it otherwise gets at the top.
    WithKey(ProductKey, [](TRegistry &reg) { reg.WriteBool("WritePoweredBy", false); });
    auto dialog = Dialog();
    dialog->FileListBox1->item(0)->setSelected(true);   // nojote.kas
    dialog->ToolButton2Click();
    EXPECT_EQ(ReadFileBytes(Target + "/nojote.kas"), "just text\n!$ a;\n\r");
}

// With the destination set to the source folder, each script is rewritten with its converted text.
// The list still shows the same three scripts.
TEST_F(Converter, ConvertingInPlaceReplacesEachFileWhole)
{
    auto dialog = Dialog();
    dialog->Edit4->setText(ToQPath(Source));
    dialog->SelectAll1Click();
    dialog->ToolButton2Click();
    EXPECT_EQ(ReadFileBytes(Source + "/ops.kas"), Expected(OpsPlain));
    EXPECT_EQ(Entries(dialog->FileListBox1).size(), 3u);
    EXPECT_EQ(QDir(ToQPath(Source)).entryList(QDir::Files).size(), 4);   // no temporary file left
}

TEST_F(Converter, UnreadableAndReadOnlyFilesAreReportedAndTheBatchGoesOn)
{
    // Two failures are set up for an unprivileged run. The ops.kas target already exists
    // read-only, and the nojote.kas source is write-only, so it cannot be read. The root, src, out
    // and settings file are opened up so only those two files fail.
    QDir().mkpath(ToQPath(Target));
    WriteBytes(Target + "/ops.kas", "old");
    QFile::setPermissions(ToQPath(Target + "/ops.kas"), QFileDevice::ReadOwner | QFileDevice::ReadOther);
    QFile::setPermissions(ToQPath(Source + "/nojote.kas"), QFileDevice::WriteOwner);
    OpenToEveryone(Root);
    OpenToEveryone(Source);
    QFile::setPermissions(ToQPath(Target), QFileDevice::Permissions(0x7777));   // writable by the other user
    QFile::setPermissions(ToQPath(SettingsFile), QFileDevice::Permissions(0x6644));
    auto dialog = Dialog();
    dialog->SelectAll1Click();
    {
        // File permissions do not stop a privileged user, so the conversion runs inside this
        // scope; the test stops if the scope could not take effect.
        UnprivilegedScope user;
        ASSERT_TRUE(user.Active());
        dialog->ToolButton2Click();
    }
    // Only the read-only target gets an error box of its own. The unreadable source appears only
    // in the closing warning, which counts open_op.kas as the one converted script and lists each
    // failure with its reason.
    ASSERT_EQ(Boxes->Calls.size(), 2u);
    EXPECT_EQ(Boxes->Calls[0].Text, "Error at opening the file \"" + Target + "/ops.kas\"!\r\nThe file is read-only.");
    EXPECT_EQ(Boxes->Calls[0].Flags, unsigned(MB_OK | MB_ICONERROR));
    EXPECT_EQ(Boxes->Calls[1].Text, "Done! 1 files were converted.\r\n\r\nThese files were not converted:\r\n" + Source +
                                        "/nojote.kas (cannot be read): Permission denied\r\n" + Target +
                                        "/ops.kas (cannot be written): The file is read-only.");
    EXPECT_EQ(Boxes->Calls[1].Flags, unsigned(MB_OK | MB_ICONWARNING));
    // The failed target keeps its old bytes while the batch goes on to write open_op.kas.
    EXPECT_EQ(ReadFileBytes(Target + "/ops.kas"), "old");
    EXPECT_EQ(ReadFileBytes(Target + "/open_op.kas"),
              Expected("JOTE\nQUIL_PoweredBy=P\n!$ first;\n// c\n!? never closed\n  tail \xE9\n\r"));
}

// A destination folder the user may not write in: each target is reported with the system's
// reason, and the sources stay as they were.
TEST_F(Converter, ADestinationThatRefusesNewFilesIsReportedWithTheReason)
{
    // The destination exists but refuses new files, and only ops.kas is selected. The error box
    // and the summary both carry the system's text for EACCES, the summary counts 0, no target is
    // created and the source is untouched.
    QDir().mkpath(ToQPath(Target));
    QFile::setPermissions(ToQPath(Target), QFileDevice::Permissions(0x5555));
    OpenToEveryone(Root);
    OpenToEveryone(Source);
    QFile::setPermissions(ToQPath(SettingsFile), QFileDevice::Permissions(0x6644));
    auto dialog = Dialog();
    dialog->FileListBox1->item(2)->setSelected(true);   // ops.kas
    // The button is pressed with a real mouse click, so the dialog is shown and waited for first.
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    {
        UnprivilegedScope user;
        ASSERT_TRUE(user.Active());
        QTest::mouseClick(dialog->ToolButton2, Qt::LeftButton);
    }
    ASSERT_EQ(Boxes->Calls.size(), 2u);
    EXPECT_EQ(Boxes->Calls[0].Text, "Error at opening the file \"" + Target + "/ops.kas\"!\r\n" + std::strerror(EACCES));
    EXPECT_EQ(Boxes->Calls[1].Text, "Done! 0 files were converted.\r\n\r\nThese files were not converted:\r\n" + Target +
                                        "/ops.kas (cannot be written): " + std::strerror(EACCES));
    EXPECT_FALSE(QFile::exists(ToQPath(Target + "/ops.kas")));
    EXPECT_EQ(ReadFileBytes(Source + "/ops.kas"), FixtureBytes("ops.kas"));
}

// FileSizeLimit keeps files at 10 bytes while converting, so writing the full text fails with
// EFBIG. The target already holds "old", and it must still hold exactly that after the failed
// write.
TEST_F(Converter, AShortWriteLeavesTheTargetAsItWas)
{
    QDir().mkpath(ToQPath(Target));
    WriteBytes(Target + "/ops.kas", "old");
    auto dialog = Dialog();
    dialog->FileListBox1->item(2)->setSelected(true);
    {
        FileSizeLimit limit(10);
        dialog->ToolButton2Click();
    }
    ASSERT_EQ(Boxes->Calls.size(), 2u);
    // The length in the message is that of the converted output with the real version and date, so
    // it is computed here rather than written out.
    const AnsiString length = IntToStr((long long)Expected(OpsPlain).size());
    EXPECT_EQ(Boxes->Calls[0].Text,
              "Error writing to the file (" + length + "/0); file: \"KA_F_C\", line: 262.\r\n" + std::strerror(EFBIG));
    EXPECT_EQ(Boxes->Calls[0].Flags, unsigned(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(ReadFileBytes(Target + "/ops.kas"), "old");
}

// The folder is named as it shows: "dé" as the file system spells it is "d" and "é" in the box.
TEST_F(Converter, ADestinationThatCannotBeMadeStopsTheRun)
{
    // Both destinations have a missing parent, so the dialog cannot make them and stops with
    // ENOENT. One information box names the folder, nothing is converted, and all three selections
    // stay so the run can be retried.
    const struct
    {
        AnsiString Folder, Shown;
    } cases[] = {{Root + "/no/such", Root + "/no/such"}, {Root + "/d\xC3\xA9/such", Root + "/d\xE9/such"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Folder);
        // The boxes belong to the fixture, so each row clears them before counting its own.
        Boxes->Calls.clear();
        auto dialog = Dialog();
        dialog->Edit4->setText(ToQPath(c.Folder));
        dialog->SelectAll1Click();
        dialog->ToolButton2Click();
        ASSERT_EQ(Boxes->Calls.size(), 1u);
        EXPECT_EQ(Boxes->Calls[0].Text, "Cannot create \"" + c.Shown + "\" directory.\r\n" + std::strerror(ENOENT));
        EXPECT_EQ(Boxes->Calls[0].Flags, unsigned(MB_OK | MB_ICONINFORMATION));
        EXPECT_EQ(dialog->FileListBox1->selectedItems().size(), 3);
    }
}

// The first dialog is closed with reject, yet a new dialog without SetDirectory comes up on the
// same source and destination, so both folders are remembered across dialogs. Changing the source
// then moves the destination to it.
TEST_F(Converter, FoldersAreRememberedAndTheDestinationFollowsTheSource)
{
    QDir().mkpath(ToQPath(Target));
    {
        auto dialog = Dialog();
        dialog->reject();
    }
    auto dialog = std::make_unique<TForm_ReConvertKAS>(Form);
    EXPECT_EQ(dialog->Directory(), Source);
    EXPECT_EQ(FromQ(dialog->Edit4->text()), Target);
    dialog->SetDirectory(Root);
    EXPECT_EQ(FromQ(dialog->Edit4->text()), Root);

    // Browsing takes the chosen folder; Cancel keeps the field.
    SetSelectDirectoryResponder([&](const SelectDirectoryCall &call, AnsiString &dir) {
        EXPECT_EQ(call.Caption, "Select destination directory:");
        dir = Target;
        return true;
    });
    dialog->ToolButton16Click();
    SetSelectDirectoryResponder(nullptr);
    EXPECT_EQ(FromQ(dialog->Edit4->text()), Target);
}

// Folders whose names have a letter beyond ASCII: shown by their own names, converted into,
// and remembered.
TEST_F(Converter, FoldersNamedWithAnAccentAreShownConvertedIntoAndRemembered)
{
    // Source and Target sit under a folder named with a byte beyond ASCII, given here in UTF-8.
    // The field must show it as fromUtf8 decodes it. Listing, converting and remembering must all
    // work as for plain names.
    Source = Root + "/d\xC3\xA9/src";
    Target = Root + "/d\xC3\xA9/out";
    QDir().mkpath(ToQPath(Source));
    WriteBytes(Source + "/ops.kas", FixtureBytes("ops.kas"));
    {
        auto dialog = Dialog();
        EXPECT_EQ(dialog->Directory(), Source);
        EXPECT_EQ(dialog->Edit4->text(), QString::fromUtf8("%1/dé/out").arg(ToQPath(Root)));
        EXPECT_EQ(Entries(dialog->FileListBox1), (std::vector<AnsiString>{"ops.kas"}));
        dialog->SelectAll1Click();
        dialog->ToolButton2Click();
        ASSERT_EQ(Boxes->Calls.size(), 1u);
        EXPECT_EQ(Boxes->Calls[0].Text, "Done! 1 files were converted.");
        EXPECT_EQ(ReadFileBytes(Target + "/ops.kas"), Expected(OpsPlain));
        // After reject a dialog built from scratch must restore the same two folders; the
        // destination is compared as bytes through FromQPath.
        dialog->reject();
    }
    auto dialog = std::make_unique<TForm_ReConvertKAS>(Form);
    EXPECT_EQ(dialog->Directory(), Source);
    EXPECT_EQ(FromQPath(dialog->Edit4->text()), Target);
}

// Return with no selection runs nothing. Making row 2 current selects ops.kas and fills the label
// with its date, time and size. Invert selection then picks the other two, so Return converts two
// scripts and ops.kas is never written.
TEST_F(Converter, KeysAndSelection)
{
    auto dialog = Dialog();
    dialog->FormKeyDown(Qt::Key_Return);   // nothing selected: nothing runs
    EXPECT_TRUE(Boxes->Calls.empty());
    dialog->FileListBox1->setCurrentRow(2);
    EXPECT_TRUE(dialog->ToolButton2->Enabled());
    EXPECT_EQ(FromQ(dialog->Label10->text()).rfind("Date, time: ", 0), 0u);
    EXPECT_NE(FromQ(dialog->Label10->text()).find("; size: 261 byte."), AnsiString::npos);
    dialog->Invertselection1Click();
    EXPECT_EQ(dialog->FileListBox1->selectedItems().size(), 2);
    dialog->FormKeyDown(Qt::Key_Return);
    ASSERT_EQ(Boxes->Calls.size(), 1u);
    EXPECT_EQ(Boxes->Calls[0].Text, "Done! 2 files were converted.");
    EXPECT_FALSE(QFile::exists(ToQPath(Target + "/ops.kas")));
}

// Converting over the sources asks once, before anything is written, with No as the default;
// No writes nothing. Converting into another folder asks nothing.
TEST_F(Converter, ReplacingTheSourcesAsksFirst)
{
    // The link points at src, and the row using it adds a trailing slash. The question still
    // comes, so the source test goes by the folder the path leads to, not by the typed text.
    const AnsiString link = Root + "/link";
    ASSERT_TRUE(QFile::link(ToQPath(Source), ToQPath(link)));
    const AnsiString question = "The source scripts will be replaced by their converted copies. Go on?";
    const AnsiString done = "Done! 3 files were converted.";
    const struct
    {
        const char *Name;
        AnsiString Destination;
        std::vector<int> Answers;
        std::vector<AnsiString> Boxes;
        bool Converted;
    } cases[] = {
        {"the source folder, No", Source, {IDNO}, {question}, false},
        {"the source folder, Yes", Source, {IDYES}, {question, done}, true},
        {"a link to the source folder, No", link + "/", {IDNO}, {question}, false},
        {"another folder", Target, {}, {done}, true},
    };
    // Each row restores the sources and removes out, so rows do not see earlier output. Answers
    // are queued for the question box, Ctrl+A selects all, and a real click converts.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        for (const char *name : {"nojote.kas", "ops.kas", "open_op.kas"})
            WriteBytes(Source + "/" + name, FixtureBytes(name));
        QDir(ToQPath(Target)).removeRecursively();
        Boxes->Calls.clear();
        Boxes->Answers = c.Answers;
        auto dialog = Dialog();
        dialog->Edit4->setText(ToQPath(c.Destination));
        dialog->show();
        QTest::keyClick(dialog->FileListBox1, Qt::Key_A, Qt::ControlModifier);
        ASSERT_TRUE(dialog->ToolButton2->isEnabled());
        QTest::mouseClick(dialog->ToolButton2, Qt::LeftButton);

        std::vector<AnsiString> texts;
        for (const MessageBoxCall &call : Boxes->Calls) texts.push_back(call.Text);
        EXPECT_EQ(texts, c.Boxes);
        if (texts.size() > 1) {
            EXPECT_EQ(Boxes->Calls[0].Caption, "KAS file converter");
            // When a box follows the question, the question is checked to be titled like the
            // dialog and to offer Yes and No with the second button, No, as the default.
            EXPECT_EQ(Boxes->Calls[0].Flags, unsigned(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
        }
        // The link row writes through the link into src, so only the Target row reads from out. A
        // file still equal to its fixture means nothing was converted.
        const AnsiString written = c.Destination == Target ? Target : Source;
        EXPECT_EQ(ReadFileBytes(written + "/ops.kas") == FixtureBytes("ops.kas"), !c.Converted);
        // src holds exactly four files after every row, whether the answer was Yes or No.
        EXPECT_EQ(QDir(ToQPath(Source)).entryList(QDir::Files).size(), 4);
        // After No the choice stays, to convert elsewhere.
        EXPECT_EQ(dialog->ToolButton2->isEnabled(), !c.Converted);
    }
}

TEST_F(Converter, TheActionShowsTheDialog)
{
    // The recorder closes each modal dialog at once with Cancel and keeps its class name. Running
    // the main form's action must open exactly one converter dialog, and Execute must report true.
    ModalRecorder modal([](QDialog *) { return int(mrCancel); });
    EXPECT_TRUE(Form->KASFCAction1->Execute());
    EXPECT_EQ(modal.ClassNames, std::vector<AnsiString>{"TForm_ReConvertKAS"});
}

} // namespace
