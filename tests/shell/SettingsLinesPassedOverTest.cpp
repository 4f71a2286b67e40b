// A settings file with a line the program cannot read: every other setting is used, the user is
// told at start in one box which line was passed over and where the file as it was is kept, and
// nothing of it is lost when the session writes the settings back.
#include "shell/MainTestSupport.h"

#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "shell/Main.h"
#include "shell/_EditorWin.h"

#include <QFile>
#include <QMenu>

#include <cerrno>
#include <cstring>

namespace {

class SettingsLinesPassedOver : public ShellTest
{
protected:
    void TearDown() override
    {
        SetFileWriteFault({});
        ShellTest::TearDown();
    }

    // The reopen list, a tool and the font size, and a line typed by hand at the end.
    void WriteSettingsWithAHandTypedLine()
    {
        Script = MakeFile("s.kas", "JOTE\r\n");
        WithSettings([&](TRegistry &reg) {
            reg.WriteString("ReOpen0", Script);
            reg.WriteString("TC_FileNames", "/bin/true\r\n");
            reg.WriteString("TC_Titles", "True\r\n");
            reg.WriteString("TC_CommandLines", "\r\n");
            reg.WriteString("TC_Macros", "\r\n");
            reg.WriteInteger("EditorFontSize", 17);
        });
        Original = ReadFileBytes(SettingsFile) + HandTyped + "\r\n";
        QFile file(ToQPath(SettingsFile));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(Original.data(), qint64(Original.size())), qint64(Original.size()));
        HandTypedLine = SplitLines(Original).size() - 1;
    }

    std::vector<MessageBoxCall> StartAndShow()
    {
        MessageBoxRecorder boxes;
        Start();
        Show();
        return boxes.Calls;
    }

    AnsiString PassedOverText(bool copyKept) const
    {
        return "A line of the settings file \"" + SettingsFile + "\" cannot be read and was passed over; every other "
               "setting was read:\r\nline " + IntToStr((long long)HandTypedLine) +
               " (a line that is neither a key nor a value): \"" + HandTyped + "\"" +
               (copyKept ? "\r\nThe file as it was is kept in \"" + SettingsFile + ".bad\"." : AnsiString());
    }

    const AnsiString HandTyped = "FontSize = 12 (mine)";
    AnsiString Script, Original;
    size_t HandTypedLine = 0;
};

TEST_F(SettingsLinesPassedOver, EveryOtherSettingIsUsedAndTheLineAndTheCopyAreToldAtStart)
{
    ASSERT_NO_FATAL_FAILURE(WriteSettingsWithAHandTypedLine());
    const std::vector<MessageBoxCall> boxes = StartAndShow();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, PassedOverText(true));
    EXPECT_EQ(boxes[0].Caption, "Quillet");
    EXPECT_EQ(boxes[0].Flags, unsigned(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(Form->EditorSettings().EditorFontSize, 17);
    EXPECT_EQ(Form->TC_Titles->Count(), 1);
    ASSERT_EQ(Form->Reopen1->actions().size(), 1);
    EXPECT_EQ(FromQPath(Form->Reopen1->actions()[0]->data().toString()), Script);
    Close();

    // The copy holds the file as it was; the settings file keeps every value, without the line.
    EXPECT_EQ(ReadFileBytes(SettingsFile + ".bad"), Original);
    const AnsiString now = ReadFileBytes(SettingsFile);
    EXPECT_EQ(now.find(HandTyped), AnsiString::npos);
    for (const char *kept : {"\"ReOpen0\"", "\"TC_Titles\"", "\"EditorFontSize\"=dword:00000011"})
        EXPECT_NE(now.find(kept), AnsiString::npos) << kept << "\n" << now;

    // Read whole, the file is not mentioned again.
    EXPECT_TRUE(StartAndShow().empty());
    EXPECT_EQ(Form->EditorSettings().EditorFontSize, 17);
}

// With no room for the copy, no write may leave the line out: the one box says both things, and
// the file is as it was after the session.
TEST_F(SettingsLinesPassedOver, WithoutRoomForTheCopyTheFileIsLeftAsItWasAndSoTold)
{
    ASSERT_NO_FATAL_FAILURE(WriteSettingsWithAHandTypedLine());
    SetFileWriteFault([](FileWriteStep, long long, long long &) { return ENOSPC; });
    const std::vector<MessageBoxCall> boxes = StartAndShow();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, PassedOverText(false) + "\r\n\r\nSettings will not be kept: the settings file \"" +
                                 SettingsFile + "\" cannot be written.\r\n" + std::strerror(ENOSPC));
    EXPECT_EQ(Form->EditorSettings().EditorFontSize, 17);
    Form->OpenDocument(Script, "KAS_Document");
    Close();
    EXPECT_EQ(ReadFileBytes(SettingsFile), Original);
    EXPECT_FALSE(QFile::exists(ToQPath(SettingsFile + ".bad")));
}

} // namespace
