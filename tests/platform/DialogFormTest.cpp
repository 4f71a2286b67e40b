// A dialog on the common base: plain Esc closes it and plain F1 asks for its help, wherever the
// focus is; with a modifier the keys go on to Qt.
#include "platform/DialogForm.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

class THelpCounter : public TDialogForm
{
public:
    THelpCounter()
    {
        auto *layout = new QVBoxLayout(this);
        Edit = new QLineEdit(this);
        layout->addWidget(Edit);
    }
    QLineEdit *Edit = nullptr;
    int Helps = 0;

protected:
    void HelpClick() override { ++Helps; }
};

struct TKeyCase {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    bool Closes;
    int Helps;
};

TEST(DialogForm, PlainEscClosesAndPlainF1AsksForHelpFromTheFocusedControl)
{
    const TKeyCase cases[] = {
        {Qt::Key_Escape, Qt::NoModifier, true, 0},
        {Qt::Key_F1, Qt::NoModifier, false, 1},
        {Qt::Key_F1, Qt::ShiftModifier, false, 0},
        {Qt::Key_A, Qt::NoModifier, false, 0},
    };
    for (const TKeyCase &c : cases) {
        SCOPED_TRACE(c.Key);
        THelpCounter dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.Edit->setFocus();
        QTest::keyClick(dialog.Edit, c.Key, c.Modifiers);
        EXPECT_EQ(dialog.isVisible(), !c.Closes);
        EXPECT_EQ(dialog.Helps, c.Helps);
    }
}

TEST(DialogForm, FormKeyDownSaysWhichKeysItUsed)
{
    THelpCounter dialog;
    EXPECT_TRUE(dialog.FormKeyDown(Qt::Key_F1));
    EXPECT_EQ(dialog.Helps, 1);
    EXPECT_FALSE(dialog.FormKeyDown(Qt::Key_Return));
    EXPECT_TRUE(dialog.FormKeyDown(Qt::Key_Escape));
}

} // namespace
