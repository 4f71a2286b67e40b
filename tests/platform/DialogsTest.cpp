/*
 * Exercises a message box call that takes Windows-style MB_ flags and returns ID answers. A global
 * responder or nested recorders can answer that call instead of a real QMessageBox. Tests that
 * need a real box drive it with WhenBoxShows, which polls from inside the box's own modal loop.
 * The file also covers the text built by ShowHandlerException, the start-up window taking over
 * boxes that would go behind it, and the application window being forgotten when destroyed. The
 * ShowModal tests cover how a dialog's ending maps to modal results. The responder is global
 * state, so each test that sets it puts back nullptr.
 */
#include "platform/Dialogs.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QKeyEvent>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

void PressEscape(QWidget *w)
{
    // sendEvent delivers the key straight to the given widget, regardless of where the focus is.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Runs the action on the first message box that comes up while the box is modal.
void WhenBoxShows(std::function<void(QMessageBox *)> action)
{
    // The timer has no parent; it frees itself with deleteLater once a box is found. It polls
    // every 10 ms because MessageBox blocks in its own loop, and the timer's timeouts fire inside
    // that loop.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        // Until the box is shown modally, activeModalWidget is null or not a QMessageBox, so the
        // timer keeps polling.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            // Stopping before running the action ensures the action runs only once, even if the
            // action itself spins the event loop.
            timer->stop();
            timer->deleteLater();
            action(box);
        }
    });
    timer->start();
}

TEST(MessageBox, ResponderSeesEveryFieldAndAnswers)
{
    QWidget owner;
    MessageBoxCall seen;
    // While a responder is set, its return value is the answer and no box is shown.
    SetMessageBoxResponder([&](const MessageBoxCall &call) {
        seen = call;
        return IDNO;
    });
    const int answer = MessageBox(&owner, "Text \xE9\r\nline 2", "Quillet", MB_YESNOCANCEL | MB_ICONQUESTION);
    // Reset so that later tests reach the recorder or a real box again.
    SetMessageBoxResponder(nullptr);

    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(seen.Text, "Text \xE9\r\nline 2");
    EXPECT_EQ(seen.Caption, "Quillet");
    EXPECT_EQ(seen.Flags, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));
    EXPECT_TRUE(seen.HasOwner);
    EXPECT_EQ(seen.Owner, &owner);
}

TEST(MessageBox, RecorderAnswersFromItsQueueThenWithTheFirstButton)
{
    MessageBoxRecorder outer;
    {
        MessageBoxRecorder rec;
        // Queued answers are used first; once the queue is empty, the first button answers, which
        // is IDYES for yes/no sets and IDOK for OK sets.
        rec.Answers = {IDCANCEL};
        EXPECT_EQ(MessageBox(nullptr, "a", "c", MB_YESNOCANCEL), IDCANCEL);
        EXPECT_EQ(MessageBox(nullptr, "b", "c", MB_YESNOCANCEL), IDYES);
        EXPECT_EQ(MessageBox(nullptr, "c", "c", MB_OKCANCEL), IDOK);
        EXPECT_EQ(MessageBox(nullptr, "d", "c", MB_YESNO), IDYES);
        EXPECT_EQ(MessageBox(nullptr, "e", "c", MB_OK | MB_ICONSTOP), IDOK);
        ASSERT_EQ(rec.Calls.size(), 5u);
        // A null owner is recorded as HasOwner false.
        EXPECT_FALSE(rec.Calls[0].HasOwner);
        EXPECT_EQ(rec.Calls[4].Text, "e");
    }
    // The inner recorder gave the boxes back to the outer one.
    MessageBox(nullptr, "after", "c", MB_OK);
    ASSERT_EQ(outer.Calls.size(), 1u);
    EXPECT_EQ(outer.Calls[0].Text, "after");
}

TEST(MessageBox, RealBoxReturnsTheButtonPressed)
{
    struct Case { unsigned flags; QMessageBox::StandardButton click; int result; };
    const Case cases[] = {
        {MB_OK, QMessageBox::Ok, IDOK},
        {MB_OKCANCEL, QMessageBox::Ok, IDOK},
        {MB_OKCANCEL, QMessageBox::Cancel, IDCANCEL},
        {MB_YESNO, QMessageBox::Yes, IDYES},
        {MB_YESNO, QMessageBox::No, IDNO},
        {MB_YESNOCANCEL, QMessageBox::No, IDNO},
        {MB_YESNOCANCEL, QMessageBox::Cancel, IDCANCEL},
    };
    for (const Case &c : cases) {
        bool found = false;
        WhenBoxShows([&](QMessageBox *box) {
            if (QAbstractButton *b = box->button(c.click)) {
                found = true;
                b->click();
            } else {
                // If the wanted button is missing, done(0) still closes the box, so the loop moves
                // on and found reports the failure instead of the test hanging.
                box->done(0);
            }
        });
        EXPECT_EQ(MessageBox(nullptr, "t", "c", c.flags), c.result) << c.flags << " " << c.click;
        EXPECT_TRUE(found) << c.flags << " " << c.click;
    }
}

TEST(MessageBox, RealBoxShowsCaptionIconAndPlainTextWithOwner)
{
    QWidget owner;
    owner.show();
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget *parent = nullptr;
    int buttons = 0;
    // The fields are read while the box is up, before the Ok click ends it.
    WhenBoxShows([&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        parent = box->parentWidget();
        buttons = int(box->buttons().size());
        box->button(QMessageBox::Ok)->click();
    });
    // Tags come out as literal text, both \r\n and \n\r become a single \n, and the bytes are read
    // as Latin-1, as the expected values below show.
    MessageBox(&owner, "File \"<b>x\xE9</b>\"\r\nnext\n\rlast", "Quillet \xC4", MB_OK | MB_ICONWARNING);
    EXPECT_EQ(title, QString::fromLatin1("Quillet \xC4"));
    EXPECT_EQ(text, QString::fromLatin1("File \"<b>x\xE9</b>\"\nnext\nlast"));
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(parent, &owner);
    EXPECT_EQ(buttons, 1);
}

TEST(MessageBox, EscapePressesCancelOrTheOnlyButtonAndNothingInAYesNoBox)
{
    struct Case { unsigned flags; int result; };
    // Escape answers Cancel when the box has one, or the only button in an MB_OK box.
    const Case cases[] = {{MB_OK, IDOK}, {MB_OKCANCEL, IDCANCEL}, {MB_YESNOCANCEL, IDCANCEL}};
    for (const Case &c : cases) {
        WhenBoxShows([](QMessageBox *box) { PressEscape(box); });
        EXPECT_EQ(MessageBox(nullptr, "t", "c", c.flags), c.result) << c.flags;
    }

    bool stillOpen = false;
    WhenBoxShows([&](QMessageBox *box) {
        PressEscape(box);
        // In a yes/no box neither Escape nor close ends the box, so No is clicked to end it.
        box->close();
        stillOpen = box->isVisible();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(MessageBox(nullptr, "t", "c", MB_YESNO), IDNO);
    EXPECT_TRUE(stillOpen);
}

TEST(MessageBox, EnterPressesTheDefaultButton)
{
    const struct
    {
        unsigned Flags;
        int Result;
    } cases[] = {{MB_YESNO, IDYES}, {MB_YESNO | MB_DEFBUTTON2, IDNO}, {MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
                 {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL}};
    for (const auto &c : cases) {
        WhenBoxShows([](QMessageBox *box) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(box, &press);
        });
        EXPECT_EQ(MessageBox(nullptr, "t", "c", c.Flags), c.Result) << c.Flags;
    }
}

TEST(HandlerException, BoxIsOwnedByTheApplicationWindowWithTheExactText)
{
    QWidget mainWindow;
    SetApplicationWindow(&mainWindow);
    MessageBoxRecorder rec;
    // The message is quoted and followed by the file and function, with the three parts joined by
    // ";\r\n" and closed by a period.
    ShowHandlerException(EFOpenError("Cannot open file \"a\xE9.kas\""), "Main", "TMainForm::FormClose");
    SetApplicationWindow(nullptr);

    ASSERT_EQ(rec.Calls.size(), 1u);
    EXPECT_EQ(rec.Calls[0].Text,
              "Exception message: \"Cannot open file \"a\xE9.kas\"\";\r\nFile: Main;\r\nFunc: TMainForm::FormClose.");
    EXPECT_EQ(rec.Calls[0].Caption, "Quillet: Error!");
    EXPECT_EQ(rec.Calls[0].Flags, unsigned(MB_OK | MB_ICONERROR));
    // No owner is passed, so the box goes to the window set with SetApplicationWindow.
    EXPECT_EQ(rec.Calls[0].Owner, &mainWindow);
}

// While the start-up window is shown, a box that would go behind it is its own and it stays on top
// no longer while the box stands; a box whose owner is shown, or any box once the start-up window
// is hidden or gone, is left as it is.
TEST(StartUpWindow, TakesTheBoxesThatWouldGoBehindIt)
{
    QWidget shownOwner, hiddenOwner;
    shownOwner.show();
    // A stays-on-top splash window like this would otherwise cover any box placed behind it.
    auto start = std::make_unique<QWidget>(nullptr, Qt::SplashScreen | Qt::WindowStaysOnTopHint);
    start->show();
    SetStartUpWindow(start.get());
    const struct
    {
        const char *Name;
        QWidget *Owner;
        bool StartShown;
        QWidget *Expected;
    } cases[] = {
        {"no owner", nullptr, true, start.get()},
        {"a hidden owner", &hiddenOwner, true, start.get()},
        {"a shown owner", &shownOwner, true, &shownOwner},
        {"the start-up window hidden", nullptr, false, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        start->setVisible(c.StartShown);
        MessageBoxCall seen;
        bool onTopMeanwhile = true;
        SetMessageBoxResponder([&](const MessageBoxCall &call) {
            seen = call;
            // Read while the box stands: the hint is dropped only in the cases where the start-up
            // window takes the box.
            onTopMeanwhile = start->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            return IDOK;
        });
        MessageBox(c.Owner, "t", "c", MB_OK);
        SetMessageBoxResponder(nullptr);
        EXPECT_EQ(seen.Owner, c.Expected);
        EXPECT_EQ(onTopMeanwhile, c.Expected != start.get());
        // After the box, the stays-on-top hint is back and the start-up window's visibility is
        // unchanged.
        EXPECT_TRUE(start->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(start->isVisible(), c.StartShown);
    }
    start.reset();
    // Destroying the start-up window clears it, so later boxes keep their null owner.
    EXPECT_EQ(StartUpWindow(), nullptr);
    MessageBoxRecorder rec;
    MessageBox(nullptr, "t", "c", MB_OK);
    EXPECT_FALSE(rec.Calls.at(0).HasOwner);
}

TEST(ApplicationWindow, ForgetsAWindowThatWasDestroyed)
{
    auto window = std::make_unique<QWidget>();
    SetApplicationWindow(window.get());
    EXPECT_EQ(ApplicationWindow(), window.get());
    window.reset();
    // The stored pointer follows the widget's lifetime and becomes null once the widget is
    // destroyed.
    EXPECT_EQ(ApplicationWindow(), nullptr);
}

TEST(ShowModal, MapsTheDialogsEndingToModalResults)
{
    struct Case { std::function<void(QDialog *)> end; int result; };
    const Case cases[] = {
        {[](QDialog *d) { d->accept(); }, mrOk},
        {[](QDialog *d) { d->reject(); }, mrCancel},
        {[](QDialog *d) { PressEscape(d); }, mrCancel},
        {[](QDialog *d) { d->done(mrYes); }, mrYes},
        {[](QDialog *d) { d->done(mrNo); }, mrNo},
    };
    for (const Case &c : cases) {
        QDialog dialog;
        // A zero timeout fires inside ShowModal's loop; parenting the timer to the dialog drops
        // the call if the dialog goes away first.
        QTimer::singleShot(0, &dialog, [&] { c.end(&dialog); });
        EXPECT_EQ(ShowModal(&dialog), c.result);
    }
}

TEST(ShowModal, ADialogThatDeletesItselfOnCloseIsNotTouchedAfterwards)
{
    QPointer<QDialog> dialog = new QDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QTimer::singleShot(0, dialog.data(), [&] { dialog->done(mrNo); });
    // The result is still returned after WA_DeleteOnClose has deleted the dialog, and QPointer
    // confirms the deletion.
    EXPECT_EQ(ShowModal(dialog), mrNo);
    EXPECT_TRUE(dialog.isNull());
}

TEST(ShowModal, RecorderAnswersInsteadOfShowing)
{
    // The recorder's function gets the dialog unshown, and its return value becomes ShowModal's
    // result; each class name is recorded.
    ModalRecorder rec([](QDialog *d) {
        EXPECT_FALSE(d->isVisible());
        d->setObjectName("filled");
        return int(mrYes);
    });
    QMessageBox dialog;
    EXPECT_EQ(ShowModal(&dialog), mrYes);
    EXPECT_EQ(dialog.objectName(), "filled");
    ASSERT_EQ(rec.ClassNames.size(), 1u);
    EXPECT_EQ(rec.ClassNames[0], "QMessageBox");
}

} // namespace
