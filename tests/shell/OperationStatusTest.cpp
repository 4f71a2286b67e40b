// The status text of an operation (opening, saving) stays in its panel when the operation ends, and
// the panel then lies beyond the status bar's end: hidden from the eye, it must be hidden from a
// screen reader too.
#include "shell/KeyboardTestSupport.h"

#include "platform/FileDialogs.h"
#include "platform/StatusBar.h"
#include "shell/DocumentFiles.h"
#include "shell/Main.h"
#include "shell/_EditorWin.h"

#include <QAccessible>

namespace {

class OperationStatus : public KeyboardTest
{
protected:
    // The texts of the main status bar that an accessibility client is offered as shown.
    std::vector<AnsiString> OfferedTexts() const
    {
        std::vector<AnsiString> texts;
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(Form->StatusBar1);
        if (!bar) return texts;
        for (int i = 0; i < bar->childCount(); ++i) {
            QAccessibleInterface *child = bar->child(i);
            if (child && !child->state().invisible) texts.push_back(FromQ(child->text(QAccessible::Name)));
        }
        return texts;
    }

    static bool Holds(const std::vector<AnsiString> &texts, const AnsiString &part)
    {
        for (const AnsiString &t : texts)
            if (t.find(part) != AnsiString::npos) return true;
        return false;
    }
};

TEST_F(OperationStatus, TheTextOfAnEndedOperationIsNotOfferedToAScreenReader)
{
    Form->StatusBar1->Panels[0].SetText("a hint");   // shown in the first panel, the whole bar wide
    ASSERT_TRUE(Holds(OfferedTexts(), "a hint"));

    OpenForKeys("a.kas", "JOTE\n\r", KAS_Document);
    Type("x");
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(Form->StatusBar1->Panels[1].Text(), "Saving data in file ...");
    EXPECT_FALSE(Holds(OfferedTexts(), "Saving")) << "read out after the save";

    const AnsiString other = Root + "/b.txt";
    WriteBytes(other, "text\r\n");
    FileDialogRecorder open([&](TFileDialog &dialog) {
        if (dialog.Kind() != TFileDialog::fdOpen) return false;
        dialog.FileName = other;
        return true;
    });
    Key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(Form->ActiveEditor()->Caption(), other);
    ASSERT_EQ(Form->StatusBar1->Panels[1].Text().rfind("Open", 0), 0u) << Form->StatusBar1->Panels[1].Text();
    EXPECT_FALSE(Holds(OfferedTexts(), "Open")) << "read out after the opening";
    EXPECT_TRUE(Holds(OfferedTexts(), "a hint"));
}

} // namespace
