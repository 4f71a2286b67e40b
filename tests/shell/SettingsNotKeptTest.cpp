// A settings file that cannot be written: the user is told once, at start, why settings will not
// be kept; working on and leaving the program then shows nothing more.
#include "shell/DocumentTestSupport.h"

#include "editing/SettingsDlg.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/ToolBar.h"
#include "shell/Main.h"
#include "shell/_EditorWin.h"

#include <QDir>
#include <QFile>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// The base fixture's teardown runs last, after the write fault is cleared. SetUp creates the
// script once for each test, and each session opens it.
class SettingsNotKept : public ShellTest
{
protected:
    void TearDown() override
    {
        // The fault hook is cleared before the base teardown, so a fault that a test installs does
        // not carry into that teardown or into the next test.
        SetFileWriteFault({});
        ShellTest::TearDown();
    }

    void SetUp() override
    {
        ShellTest::SetUp();
        Script = MakeFile("s.kas", "// JOTE\r\nbody\r\n");
    }

    // Starts, opens a script, closes the program; every message box on the way is recorded.
    std::vector<MessageBoxCall> RunSession()
    {
        // The recorder exists before Start so it catches boxes from the start as well as from
        // Close, and its calls are copied out before it goes out of scope.
        MessageBoxRecorder boxes;
        Start();
        Show();
        // With a document opened before Close, the exit path has a chance to show a second box;
        // the tests expect it to show none.
        Form->OpenDocument(Script, "KAS_Document");
        Close();
        return boxes.Calls;
    }

    // Only whole log lines count: a line that merely contains the text does not match.
    bool LogHas(const AnsiString &line) const
    {
        const std::vector<AnsiString> body = LogBody();
        return std::find(body.begin(), body.end(), line) != body.end();
    }

    AnsiString Script;

    // The message is two parts joined by CR LF: a fixed first line naming the path, then the
    // reason. Tests whose reason depends on the system compare only the first line.
    static AnsiString NotKeptText(const AnsiString &path, const AnsiString &reason)
    {
        return "Settings will not be kept: the settings file \"" + path + "\" cannot be written.\r\n" + reason;
    }
};

TEST_F(SettingsNotKept, AFullDiskIsToldOnceAtStartAndNotAtExit)
{
    // This is written before the fault is installed, so this setup write is not hit by the fault.
    WithSettings([](TRegistry &reg) { reg.WriteBool("AllowOnlyOneCopy", true); });
    // Every write step fails with ENOSPC whatever its sizes, just as on a full disk.
    SetFileWriteFault([](FileWriteStep, long long, long long &) { return ENOSPC; });
    const std::vector<MessageBoxCall> boxes = RunSession();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, NotKeptText(SettingsFile, std::strerror(ENOSPC)));
    EXPECT_EQ(boxes[0].Caption, "Quillet");
    EXPECT_EQ(boxes[0].Flags, unsigned(MB_OK | MB_ICONWARNING));
    // Besides the box, the start-up log records the same failure with the system's text for
    // ENOSPC.
    EXPECT_TRUE(LogHas("Settings file \"" + SettingsFile + "\" cannot be written: " + std::strerror(ENOSPC)));
}

TEST_F(SettingsNotKept, AFolderThatTakesNoFileIsToldOnceAtStartAndNotAtExit)
{
    const AnsiString folder = Root + "/locked";
    ASSERT_TRUE(QDir().mkpath(ToQPath(folder)));
    const AnsiString settings = folder + "/registry.reg";
    // The environment variable points the program at a settings file inside the folder that will
    // take no new file.
    setenv("QUILLET_REGISTRY", settings.c_str(), 1);
    QFile::setPermissions(ToQPath(Root), QFile::Permissions(0x7755));
    QFile::setPermissions(ToQPath(ProgramFolder), QFile::Permissions(0x7777));   // the start-up log
    // In Qt's permission flags, 0x5555 gives read and execute to every class and write to none, so
    // no file can be created in the folder. Root stays at 0x7755 so it can still be traversed.
    QFile::setPermissions(ToQPath(folder), QFile::Permissions(0x5555));
    std::vector<MessageBoxCall> boxes;
    {
        // Permission bits do not stop root, so the session runs as an ordinary user; where none is
        // available the test is skipped.
        UnprivilegedScope user;
        if (!user.Active()) GTEST_SKIP() << "no ordinary user to act as, for a folder that takes no file";
        boxes = RunSession();
    }
    // Write access is restored before any ASSERT can return early, so the folder is never left
    // locked for cleanup.
    QFile::setPermissions(ToQPath(folder), QFile::Permissions(0x7755));
    ASSERT_EQ(boxes.size(), 1u);
    // The reason text is whatever the system reports, so only the fixed first line is compared
    // exactly.
    EXPECT_EQ(boxes[0].Text.substr(0, boxes[0].Text.find("\r\n")),
              "Settings will not be kept: the settings file \"" + settings + "\" cannot be written.");
    // The second line's content is not fixed, but the CR LF proves that a reason follows.
    EXPECT_NE(boxes[0].Text.find("\r\n"), AnsiString::npos) << "no reason given: " << boxes[0].Text;
    EXPECT_FALSE(QFile::exists(ToQPath(settings)));
}

TEST_F(SettingsNotKept, AWritableSettingsFileIsNotMentioned)
{
    const std::vector<MessageBoxCall> boxes = RunSession();
    // With no fault and a writable path, the session shows no box and leaves a settings file
    // behind.
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(QFile::exists(ToQPath(SettingsFile)));
}

// A folder where the settings file should be: the same message at start as for a file that
// cannot be written, with the reason, and stderr says each thing once.
TEST_F(SettingsNotKept, AFolderNamedAsTheSettingsFileIsToldOnceAtStart)
{
    // A folder at the settings path makes the open fail with EISDIR even for root, so this case
    // needs no user switch.
    const AnsiString folder = Root + "/registry.reg";
    ASSERT_TRUE(QDir().mkpath(ToQPath(folder)));
    setenv("QUILLET_REGISTRY", folder.c_str(), 1);
    StderrCapture err;
    const std::vector<MessageBoxCall> boxes = RunSession();
    const std::vector<AnsiString> lines = err.Lines("Quillet: ");
    EXPECT_TRUE(SaidOnce(lines));
    // The prefixed stderr lines are few (at most two) and each says something once, for the box
    // and for the failed write.
    EXPECT_LE(lines.size(), 2u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, NotKeptText(folder, std::strerror(EISDIR)));
    EXPECT_EQ(boxes[0].Flags, unsigned(MB_OK | MB_ICONWARNING));
}

// Told at start that settings are not kept, Save && Close in the settings dialog applies the
// choices for this run without a second box, and stderr tells the failure once.
TEST_F(SettingsNotKept, SaveAndCloseAfterTheStartMessageSaysNothingMore)
{
    // One case fails by a write fault; the other fails by a read-only file in a folder without
    // write permission, which needs an ordinary user.
    const struct
    {
        const char *Name;
        bool LockedFolder;   // else a full disk
    } cases[] = {{"a full disk", false}, {"a folder and a file that take no change", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const AnsiString folder = Root + "/" + (c.LockedFolder ? "locked" : "full");
        ASSERT_TRUE(QDir().mkpath(ToQPath(folder)));
        const AnsiString settings = folder + "/registry.reg";
        setenv("QUILLET_REGISTRY", settings.c_str(), 1);
        // The optional lets only the locked case act as another user. It is reset before the
        // permissions are restored, so that restoring them runs with the test's own rights.
        std::optional<UnprivilegedScope> user;
        if (c.LockedFolder) {
            WriteBytes(settings, "REGEDIT4\r\n");
            QFile::setPermissions(ToQPath(Root), QFile::Permissions(0x7755));
            QFile::setPermissions(ToQPath(ProgramFolder), QFile::Permissions(0x7777));   // the start-up log
            // 0x4444 leaves the existing file readable by all and writable by none.
            QFile::setPermissions(ToQPath(settings), QFile::Permissions(0x4444));
            QFile::setPermissions(ToQPath(folder), QFile::Permissions(0x5555));
            user.emplace();
            if (!user->Active()) GTEST_SKIP() << "no ordinary user to act as, for a folder that takes no file";
        } else {
            SetFileWriteFault([](FileWriteStep, long long, long long &) { return ENOSPC; });
        }
        MessageBoxRecorder boxes;
        StderrCapture err;
        Start();
        Show();
        bool accepted = false;
        // The modal hook drives the settings dialog in place of a user: it sets the font size to
        // 23, clicks ToolButton1 and hands back the dialog's result, which Execute then sees.
        ModalRecorder modal([&](QDialog *dialog) {
            auto *form = qobject_cast<TSettings_Form *>(dialog);
            EXPECT_NE(form, nullptr);
            if (!form) return int(mrCancel);
            dialog->show();
            form->UpDown1->setValue(23);
            QTest::mouseClick(form->ToolButton1, Qt::LeftButton);
            accepted = dialog->result() == QDialog::Accepted;
            return dialog->result();
        });
        Form->Settings1->Execute();
        // The font size is read before Close, because it shows what the running session applies.
        const int fontSize = Form->EditorSettings().EditorFontSize;
        Close();
        // Stderr lines are taken while the capture is still alive, before the user and the fault
        // are undone.
        const std::vector<AnsiString> lines = err.Lines("Quillet: ");
        user.reset();
        SetFileWriteFault({});
        QFile::setPermissions(ToQPath(folder), QFile::Permissions(0x7755));

        EXPECT_TRUE(SaidOnce(lines));
        // When more than one box appears, the last box's text is printed for diagnosis.
        ASSERT_EQ(boxes.Calls.size(), 1u) << boxes.Calls.back().Text;
        // rfind with position 0 returning 0 is a prefix test on the box text.
        EXPECT_EQ(boxes.Calls[0].Text.rfind("Settings will not be kept: the settings file \"" + settings, 0), 0u);
        EXPECT_NE(boxes.Calls[0].Text.find("\r\n"), AnsiString::npos) << "no reason: " << boxes.Calls[0].Text;
        EXPECT_TRUE(accepted);
        // 23 shows that the dialog's choice took effect for this run even though the settings
        // could not be written.
        EXPECT_EQ(fontSize, 23);
    }
}

} // namespace
