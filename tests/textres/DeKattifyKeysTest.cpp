// De-KATtify from the keyboard: F10 on the script, the path typed, Enter; its question answered
// with the keys of a real message box.
#include "common/Utils.h"
#include "platform/TStringGrid.h"
#include "platform/ToolBar.h"
#include "shell/KeyboardTestSupport.h"
#include "shell/LayoutTestSupport.h"
#include "shell/Main.h"
#include "shell/_EditorWin.h"
#include "synedit/SynMemo.h"
#include "textres/ReKatWin.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {

class DeKattifyKeys : public KeyboardTest
{
protected:
    // Message boxes are real while it lives: the test answers them with keys.
    struct RealBoxes
    {
        RealBoxes() : Previous(CurrentMessageBoxResponder()) { SetMessageBoxResponder(nullptr); }
        ~RealBoxes() { SetMessageBoxResponder(Previous); }
        MessageBoxResponder Previous;
    };

    // Runs answer on the next message box, as soon as it is up.
    static void WhenBoxShows(const std::function<void(QMessageBox *)> &answer)
    {
        auto *timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, answer] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                timer->stop();
                timer->deleteLater();
                answer(box);
            }
        });
        timer->start();
    }
};

// The table repeats an index: Esc on De-KATtify's question answers No, which leaves the script
// and the table as they were, and the script where F10 was pressed is in front again.
TEST_F(DeKattifyKeys, EscapeOnTheRepeatedIndexQuestionAnswersNo)
{
    const AnsiString katPath = MakeFile("Jote.kat", "100000\tone\t\t\r\n100000\tagain\t\t\r\n");
    TForm_Editor *script = OpenForKeys("Jote.kas", "JOTE\n!!VR:Sz100000;\n\r", "KAS_Document");
    const AnsiString before = script->Memo1->Text();
    QString question;
    bool escapeIgnored = false;
    {
        RealBoxes real;
        const auto shown = LookAtModal<TREKATForm>([&] { Key(Qt::Key_F10); }, [&](TREKATForm &dialog) {
            dialog.Edit2->setFocus();
            QTest::keyClicks(dialog.Edit2, ToQPath(katPath));
            ASSERT_TRUE(dialog.ToolButton1->Enabled());
            WhenBoxShows([&](QMessageBox *box) {
                question = box->text();
                QTest::keyClick(box, Qt::Key_Escape);
                if (!box->isVisible()) return;
                escapeIgnored = true;
                box->button(QMessageBox::No)->click();
            });
            QTest::keyClick(dialog.Edit2, Qt::Key_Return);
            EXPECT_TRUE(dialog.isHidden());
        });
        ASSERT_EQ(shown, std::vector<AnsiString>{"TREKATForm"});
    }
    EXPECT_TRUE(question.startsWith("Attention! More than one row of the KAT document has the same index: 100000."));
    EXPECT_FALSE(escapeIgnored);
    EXPECT_EQ(script->Memo1->Text(), before);
    EXPECT_FALSE(script->IsModified());
    EXPECT_FALSE(PathExists(Root + "/Jote_COPY0.kas"));
    EXPECT_EQ(Form->ActiveEditor(), script);
    TForm_Editor *kat = Form->FindDocumentWindow(katPath);
    ASSERT_NE(kat, nullptr);
    EXPECT_FALSE(kat->IsModified());
    EXPECT_EQ(kat->StringGrid1->Cells(0, 0), "100000");
}

} // namespace
