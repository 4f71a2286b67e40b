/*
 * Checks that an action list calls its own update handler before each action's update handler,
 * both on demand and when the event loop goes idle after an event. It also checks that Execute and
 * trigger refresh an action's state before running its handler, and that an exception from a
 * handler ends up in a message box rather than escaping. The fixture shows a window and lets its
 * first idle passes finish. It then clears the recorded calls, so each test starts from an empty
 * call log.
 */
#include "platform/ActionList.h"
#include "platform/Dialogs.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace {

// Runs the event loop for a while, as the application does between the user's actions.
void RunEventLoop(int ms)
{
    // The quit timer is parented to the loop, so exec returns after roughly ms milliseconds and
    // any pending idle work runs meanwhile.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class ActionListTest : public ::testing::Test
{
protected:
    QWidget window;
    // Members initialize in declaration order, so the window exists before the list and the list
    // exists before the two actions are added to it.
    TActionList list{&window};
    std::vector<std::string> calls;
    bool documentOpen = false;
    TAction *close = list.Add("Close");
    TAction *save = list.Add("Save");

    ActionListTest()
    {
        list.OnUpdate = [this] { calls.push_back("list"); };
        close->OnUpdate = [this] {
            calls.push_back("close");
            // Close is enabled only while a document is open, and the tests below flip
            // documentOpen to change this.
            close->SetEnabled(documentOpen);
        };
        save->OnUpdate = [this] { calls.push_back("save"); };
        window.show();
        // Lets the idle updates caused by showing the window run now, so clearing calls afterwards
        // leaves each test with an empty log.
        RunEventLoop(20);
        calls.clear();
    }
};

TEST_F(ActionListTest, UpdateOnDemandRunsTheListFirstThenEveryAction)
{
    list.UpdateActions();
    // The list's handler runs first, then the actions in the order they were added.
    EXPECT_EQ(calls, (std::vector<std::string>{"list", "close", "save"}));
    EXPECT_FALSE(close->Enabled());
    documentOpen = true;
    list.UpdateActions();
    EXPECT_TRUE(close->Enabled());
}

TEST_F(ActionListTest, IdleRunsTheUpdatesAfterEventsButNotWhileNothingHappens)
{
    EXPECT_FALSE(close->Enabled());
    documentOpen = true;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    // sendEvent delivers the key press synchronously, but the update pass only runs once the loop
    // goes idle afterwards.
    QApplication::sendEvent(&window, &press);
    RunEventLoop(50);
    EXPECT_TRUE(close->Enabled()) << "no update after a key press";
    EXPECT_EQ(calls.front(), "list");

    // Nothing happens: at most the pass caused by the loop's own end timer, never a spinning loop.
    calls.clear();
    RunEventLoop(300);
    // Three handlers run per pass, so six allows at most two passes in 300 ms, where an idle loop
    // that kept firing would record far more.
    EXPECT_LE(calls.size(), 3u * 2);
}

TEST_F(ActionListTest, ExecuteRefreshesTheStateFirst)
{
    int runs = 0;
    close->OnExecute = [&] { ++runs; };
    close->SetEnabled(true);   // stale: no document is open
    // trigger refreshes first, and close's OnUpdate disables it again, so the handler is not run.
    close->trigger();
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(close->Enabled());
    documentOpen = true;
    // Execute returns true only when it ran the handler.
    EXPECT_TRUE(close->Execute());
    EXPECT_EQ(runs, 1);
}

TEST_F(ActionListTest, CheckMarkIsTheHandlersUnlessAutoCheck)
{
    save->SetChecked(false);
    save->trigger();
    // Without AutoCheck, triggering leaves the check mark alone, so only a handler changes it.
    EXPECT_FALSE(save->Checked());
    save->OnExecute = [this] { save->SetChecked(!save->Checked()); };
    save->trigger();
    EXPECT_TRUE(save->Checked());
    close->SetChecked(false);
    close->AutoCheck = true;
    documentOpen = true;
    // Enables close before triggering it, so AutoCheck has an enabled action to toggle.
    list.UpdateActions();
    close->trigger();
    EXPECT_TRUE(close->Checked());
}

TEST_F(ActionListTest, HintIsToolTipAndStatusTipAndShortcutWorksInTheOwner)
{
    save->SetHint("Save document (Ctrl+S)");
    EXPECT_EQ(save->toolTip(), "Save document (Ctrl+S)");
    EXPECT_EQ(save->statusTip(), "Save document (Ctrl+S)");
    EXPECT_TRUE(window.actions().contains(save));
}

TEST_F(ActionListTest, ExceptionInAHandlerIsReportedNotThrownThroughTheLoop)
{
    MessageBoxRecorder boxes;
    save->OnExecute = [] { throw std::runtime_error("disk full"); };
    save->trigger();
    ASSERT_EQ(boxes.Calls.size(), 1u);
    // The recorder catches the box, and the exception's message is shown with a period added.
    EXPECT_EQ(boxes.Calls[0].Text, "disk full.");
    EXPECT_EQ(boxes.Calls[0].Flags, unsigned(MB_OK | MB_ICONSTOP));
}

TEST_F(ActionListTest, DeletedActionLeavesTheList)
{
    delete close;
    // Deleting an action removes it from the list, so later passes skip it.
    EXPECT_EQ(list.Count(), 1);
    list.UpdateActions();
    EXPECT_EQ(calls, (std::vector<std::string>{"list", "save"}));
}

} // namespace
