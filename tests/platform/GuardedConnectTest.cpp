// Handlers run from Qt's frames: an exception they raise is shown in the error box where it is
// raised, and the program goes on (the other handlers of the signal run, later clicks work).
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/GuardedConnect.h"
#include "platform/ToolBar.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <stdexcept>

namespace {

// The error box of an exception that left a handler: the message with a full stop, the title.
void ExpectErrorBox(const MessageBoxCall &call, const AnsiString &text)
{
    EXPECT_EQ(call.Text, text);
    EXPECT_EQ(call.Caption, Application->Title());
    EXPECT_EQ(call.Flags, unsigned(MB_OK | MB_ICONSTOP));
}

TEST(GuardedConnect, AToolButtonWhoseHandlerThrowsShowsTheErrorBoxAndTheBarGoesOn)
{
    MessageBoxRecorder boxes;
    QMainWindow window;
    auto *bar = new TToolBar(&window);
    window.addToolBar(bar);
    int saved = 0;
    TToolButton *failing = bar->AddButton("Save", "", [] { throw std::runtime_error("No space left on device"); });
    TToolButton *working = bar->AddButton("Other", "", [&saved] { ++saved; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(failing, Qt::LeftButton);
    ASSERT_EQ(boxes.Calls.size(), 1u);
    ExpectErrorBox(boxes.Calls[0], "No space left on device.");

    QTest::mouseClick(working, Qt::LeftButton);
    QTest::mouseClick(failing, Qt::LeftButton);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(boxes.Calls.size(), 2u);
}

class Handlers : public QObject
{
public:
    void TextChanged(const QString &text)
    {
        Seen.push_back(text);
        if (text == "bad") throw std::runtime_error("Invalid value: bad");
    }
    std::vector<QString> Seen;
};

// A signal emitted by the program's own code, not by an event: the exception stays in the slot (a
// member function here, given the signal's argument), the other slots of the signal still run and
// the code that changed the text goes on.
TEST(GuardedConnect, TheOtherSlotsRunAndTheEmitterGoesOn)
{
    MessageBoxRecorder boxes;
    QLineEdit edit;
    Handlers handlers;
    std::vector<QString> seen;
    GuardedConnect(&edit, &QLineEdit::textChanged, &handlers, &Handlers::TextChanged);
    GuardedConnect(&edit, &QLineEdit::textChanged, &edit, [&seen](const QString &text) { seen.push_back(text); });
    GuardedConnect(&edit, &QLineEdit::textChanged, &edit, [&seen] { seen.push_back("no arguments"); });

    edit.setText("bad");
    edit.setText("good");
    EXPECT_EQ(handlers.Seen, (std::vector<QString>{"bad", "good"}));
    EXPECT_EQ(seen, (std::vector<QString>{"bad", "no arguments", "good", "no arguments"}));
    ASSERT_EQ(boxes.Calls.size(), 1u);
    ExpectErrorBox(boxes.Calls[0], "Invalid value: bad.");
}

} // namespace
