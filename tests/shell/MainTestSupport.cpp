/*
 * Shared fixture code for the shell tests. Each test gets its own temporary folder, a program path
 * inside it that is never created as a file, and a settings file selected through the
 * QUILLET_REGISTRY variable. Start builds the main window under a chosen command line, Close runs
 * the full close and destruction, and TearDown deletes any window left behind, drops the lock and
 * clears the variable. The log helpers split the start-up log on CRLF into three header lines and
 * a body. Started copies get the same settings file and an offscreen platform.
 */
#include "shell/MainTestSupport.h"

#include "platform/Application.h"
#include "platform/SingleInstance.h"
#include "shell/Main.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QThread>
#include <cstdlib>

// Splits only on CRLF, and a trailing CRLF yields a final empty line. "a\r\nb" gives "a","b";
// "a\r\n" gives "a",""; an empty text gives one empty line, because the loop runs while start is
// at most the size.
std::vector<AnsiString> SplitLines(const AnsiString &text)
{
    std::vector<AnsiString> lines;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == AnsiString::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

AnsiString ReadFileBytes(const AnsiString &path)
{
    QFile file(ToQPath(path));
    // A file that cannot be opened reads as empty, like an empty file.
    if (!file.open(QIODevice::ReadOnly)) return "";
    return file.readAll().toStdString();
}

ShellTest::ShellTest() = default;
ShellTest::~ShellTest() = default;

void ShellTest::SetUp()
{
    Dir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(Dir->isValid());
    // The canonical path is used so comparisons match paths that tests build with canonicalPath.
    Root = FromQPath(QDir(Dir->path()).canonicalPath());
    ProgramFolder = Root + "/prog";
    ASSERT_TRUE(QDir().mkpath(ToQPath(ProgramFolder)));
    ProgramFile = ProgramFolder + "/quillet";
    SettingsFile = Root + "/settings.reg";
    // The last argument 1 overwrites any value a previous test left.
    setenv("QUILLET_REGISTRY", SettingsFile.c_str(), 1);
    // Argument 0 names the program file, so the program folder derived from it is ProgramFolder.
    Application->SetCommandLine({ProgramFile});
}

void ShellTest::TearDown()
{
    // Deleting a null Form does nothing, so tests that already closed the window are unaffected.
    delete Form;
    Form = nullptr;
    Lock.reset();
    Application->SetCommandLine({});
    unsetenv("QUILLET_REGISTRY");
    InstanceSemaphore = nullptr;
}

TMainForm *ShellTest::Start(const std::vector<AnsiString> &args)
{
    std::vector<AnsiString> line{ProgramFile};
    // The program path always comes first and the test's arguments follow it in order.
    line.insert(line.end(), args.begin(), args.end());
    Application->SetCommandLine(line);
    Form = new TMainForm;
    return Form;
}

void ShellTest::Show()
{
    Form->show();
    QCoreApplication::processEvents();
}

void ShellTest::Close()
{
    // Closing runs the close handling, which stores settings; deleting then runs the destructor.
    // Form is cleared so TearDown does not delete it again.
    Form->close();
    delete Form;
    Form = nullptr;
}

AnsiString ShellTest::SettingsKeyPath() { return SettingsKey; }

void ShellTest::ChangeEditorSettings(const std::function<void(TEditorSettings &)> &change)
{
    // The window's settings are copied, changed and handed back whole.
    TEditorSettings settings = Form->EditorSettings();
    change(settings);
    Form->SetEditorSettings(settings);
}

void ShellTest::WithKey(const AnsiString &key, const std::function<void(TRegistry &)> &write)
{
    TRegistry reg;
    // The key is created if absent. On failure the ASSERT returns early and write is skipped.
    ASSERT_TRUE(reg.OpenKey(key, true));
    write(reg);
    reg.CloseKey();
}

AnsiString ShellTest::MakeFile(const AnsiString &relativePath, const AnsiString &content)
{
    const AnsiString path = Root + "/" + relativePath;
    // Parent folders are created, so relative paths may contain subfolders.
    QDir().mkpath(QFileInfo(ToQPath(path)).absolutePath());
    QFile file(ToQPath(path));
    // A failed open is recorded but the path is still returned; the QFile destructor closes the
    // file.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content.data(), qint64(content.size()));
    return path;
}

AnsiString ShellTest::LogPath() const { return ProgramFolder + "/QUIL_Loading.txt"; }

std::vector<AnsiString> ShellTest::LogHeader() const
{
    std::vector<AnsiString> lines = SplitLines(ReadFileBytes(LogPath()));
    // Keeps at most the first three lines.
    lines.resize(std::min<size_t>(lines.size(), 3));
    return lines;
}

std::vector<AnsiString> ShellTest::LogBody() const
{
    std::vector<AnsiString> lines = SplitLines(ReadFileBytes(LogPath()));
    // A log with three lines or fewer has no body.
    if (lines.size() <= 3) return {};
    return std::vector<AnsiString>(lines.begin() + 3, lines.end());
}

std::vector<AnsiString> ShellTest::Captions() const
{
    std::vector<AnsiString> captions;
    for (int i = 0; i < Form->MDIChildCount(); ++i) captions.push_back(FromQPath(Form->MDIChildren(i)->windowTitle()));
    return captions;
}

AnsiString ShellTest::CopyProgram(const AnsiString &folderName)
{
    const AnsiString folder = Root + "/" + folderName;
    QDir().mkpath(ToQPath(folder));
    const AnsiString exe = folder + "/quillet";
    // QUILLET_EXE is the built program's path given to the build. Copying it lets a copy run from
    // a folder of its own.
    EXPECT_TRUE(QFile::copy(QUILLET_EXE, ToQPath(exe)));
    return exe;
}

QProcessEnvironment ShellTest::CopyEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLET_REGISTRY", ToQPath(SettingsFile));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

bool ShellTest::WaitWhileRunning(QProcess &process, int timeoutMs)
{
    // Between checks, this process's events run for up to 20 ms and the process is waited on for
    // 10 ms, so signals from the started copy are still handled. On timeout false is returned and
    // the copy is left running.
    const QDeadlineTimer deadline(timeoutMs);
    while (process.state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        process.waitForFinished(10);
    }
    return true;
}

void ShellTest::HoldLockAsFirstCopy()
{
    // HoldLockAsFirstCopy makes this process look like the first running copy.
    Lock = std::make_unique<TNamedSemaphore>(SemaphoreName, SettingsFile);
    ASSERT_TRUE(Lock->Held());
    // HoldLockAsFirstCopy publishes the lock as the program entry would; TearDown clears it.
    InstanceSemaphore = Lock.get();
}
