/*
 * Builds the about dialog and its text: fixed credits followed by an environment report of game
 * file versions, the completion table's version and counts of live windows and their parts. The
 * free functions gather and format that report without any window. FormCreate, run at the end of
 * the constructor, joins them into the read-only memo and then sizes the dialog so the memo's
 * longest line fits. The link label opens on a left click through an event filter. The context
 * menus and the contacts menu copy text or pass an address to ShellOpen.
 */
#include "shell/About.h"

#include "common/Utils.h"
#include "platform/Application.h"
#include "platform/Files.h"
#include "platform/GuardedConnect.h"
#include "platform/Shell.h"
#include "platform/TStringList.h"
#include "platform/ToolBar.h"
#include "shell/DocumentCommands.h"
#include "shell/Main.h"

#include <Qsci/qsciglobal.h>
#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The dialog is never narrower than FirstWidth and always exactly FirstHeight tall; only its width
// grows, to fit the memo.
constexpr int FirstWidth = 400, FirstHeight = 300;

} // namespace

// Addresses stand on lines of their own, so that the box stays narrow.
AnsiString AboutCreditsText()
{
    // Lines end in "\r\n" like the report that follows; FormCreate turns them into "\n" before the
    // memo gets them. The Qt and QScintilla version macros are joined to the literals when the
    // program is compiled.
    return " Credits\r\n"
           " -------\r\n"
           " Quillet is written by the Quillet author for the\r\n"
           " \"Velmora\" team and the KAS script writers of Tarrowmere.\r\n"
           " Thanks to everyone who tested the editor on their\r\n"
           " scripts and sent in their wishes and bug reports.\r\n"
           "\r\n"
           " Technical details\r\n"
           " -----------------\r\n"
           " Written in C++20, built with GCC, CMake and Ninja:\r\n"
           "   https://gcc.gnu.org/\r\n"
           "   https://cmake.org/\r\n"
           "   https://ninja-build.org/\r\n"
           " Windows, dialogs and printing: Qt " QT_VERSION_STR "\r\n"
           "   https://www.qt.io/\r\n"
           " Text panes: QScintilla " QSCINTILLA_VERSION_STR ", built on Scintilla\r\n"
           "   https://www.riverbankcomputing.com/software/qscintilla/\r\n"
           "   https://www.scintilla.org/\r\n"
           " Tests: GoogleTest\r\n"
           "   https://github.com/google/googletest\r\n"
           " Benchmarks: Google Benchmark\r\n"
           "   https://github.com/google/benchmark\r\n"
           " Fonts: DejaVu\r\n"
           "   https://dejavu-fonts.github.io/\r\n"
           " Packages: Debian\r\n"
           "   https://www.debian.org/\r\n";
}

// Every top-level widget counts one; a main window or dialog is a form, and each widget and action
// it holds counts one more.
static void CountForms(int &forms, int &components)
{
    // findChildren searches all descendants, so nested widgets count too. A main window holding 40
    // widgets and 10 actions, plus one other top-level widget that is neither a main window nor a
    // dialog, gives 1 form and 1 + 50 + 1 = 52 components.
    forms = components = 0;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        ++components;
        if (!qobject_cast<QMainWindow *>(top) && !qobject_cast<QDialog *>(top)) continue;
        ++forms;
        components += int(top->findChildren<QWidget *>().size() + top->findChildren<QAction *>().size());
    }
}

static AnsiString GameFileVersion(const AnsiString &gameFolder, const char *file)
{
    const AnsiString path = gameFolder + "/" + file;
    // The version is read only when the file is in the game folder; otherwise the report shows
    // "unknown".
    return FileExists(path) ? GetFileVersionText(path) : AnsiString("unknown");
}

AboutEnvironment GatherAboutEnvironment(const AnsiString &gameFolder, const TStringList *sclTable)
{
    AboutEnvironment env;
    env.GameExeVersion = GameFileVersion(gameFolder, "trqal.exe");
    // Without a completion table the version is empty, and the report prints nothing after its
    // label.
    env.SclVersion = sclTable ? sclTable->Values("KASVersion") : AnsiString();
    env.GameLibVersion = GameFileVersion(gameFolder, "jotlib1.dll");
    CountForms(env.Forms, env.Components);
    env.EditorVersion = AnsiString("QScintilla ") + QSCINTILLA_VERSION_STR;
    return env;
}

AnsiString AboutEnvironmentReport(const AboutEnvironment &env)
{
    // Labels are padded with spaces so the values line up in a column under the memo's fixed-pitch
    // font.
    return "\r\n \"Code Completion\" KAS version:   " + env.SclVersion +
           "\r\n\r\n Tarrowmere versions:\r\n    trqal.exe     " + env.GameExeVersion + "," +
           "\r\n    jotlib1.dll   " + env.GameLibVersion + "\r\n" +
           "\r\n Current forms count:         " + IntToStr(env.Forms) +
           "\r\n Current components count:    " + IntToStr(env.Components) +
           "\r\n\r\n SynEdit version:             " + env.EditorVersion;
}

TAboutBox::TAboutBox(TMainForm *owner) : QDialog(owner), Main(owner)
{
    setObjectName("AboutBox");
    setWindowTitle("About");

    ProgramIcon = new QLabel(this);
    // The application's window icon is drawn at 48×48 inside a slightly larger fixed label, so the
    // title block beside it never shifts.
    ProgramIcon->setPixmap(QApplication::windowIcon().pixmap(48, 48));
    ProgramIcon->setFixedSize(52, 52);
    Label6 = new QLabel("Quillet", this);
    QFont big = Label6->font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    Label6->setFont(big);
    Label5 = new QLabel(this);
    Label3 = new QLabel("KAS v. 2.80 compatible", this);
    Label1 = new QLabel("Details:", this);
    Label2 = new QLabel("\"Velmora\" team web site:", this);
    Label4 = new QLabel(QuilletLinks::VelmoraSite, this);
    Label4->setToolTip("Go to \"Velmora\" team web site");
    Label4->setCursor(Qt::PointingHandCursor);
    Label4->setStyleSheet("color: #1a55b0; text-decoration: underline;");
    // The filter turns a left-button release on this label into opening the address it shows.
    Label4->installEventFilter(this);
    Label4->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = new QMenu(this);
    // Each menu entry and connection runs its handler through Guarded.
    PopupMenu1->addAction("Copy link", this, Guarded([this] { Copylink1Click(); }));
    GuardedConnect(Label4, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(Label4->mapToGlobal(p)); });

    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setToolTip("Credits");
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The report's values stand in a column.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // One point smaller than the system fixed font, but never below 7 points.
    fixed.setPointSize(std::max(7, fixed.pointSize() - 1));
    Memo1->setFont(fixed);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->addAction("Copy", this, Guarded([this] { Copy1Click(); }));
    GuardedConnect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu2->popup(Memo1->mapToGlobal(p)); });

    ToolBar1 = DialogToolBar(this);
    ContactsMenu = new QMenu(this);
    MailtoVelmora1 = ContactsMenu->addAction("Mail to \"Velmora\" team", this, Guarded([this] { MailtoVelmora1Click(); }));
    MailtoQUILauthor1 = ContactsMenu->addAction("Mail to Quillet author", this, Guarded([this] { MailtoQUILauthor1Click(); }));
    NewQuilletversion1 = ContactsMenu->addAction("Load new Quillet", this, Guarded([this] { NewQuilletversion1Click(); }));
    LoadKAShelp1 = ContactsMenu->addAction("Load KAS help", this, Guarded([this] { LoadKAShelp1Click(); }));
    // The help entry is created but hidden, so the contacts menu shows three entries.
    LoadKAShelp1->setVisible(false);
    ToolButton1 = DialogButton(ToolBar1, "Contacts...", "Contacts", QStyle::SP_MessageBoxInformation);
    ToolButton1->setMenu(ContactsMenu);
    // InstantPopup opens the contacts menu on any click of the button; the button has no action of
    // its own.
    ToolButton1->setPopupMode(QToolButton::InstantPopup);
    ToolButton2 = DialogButton(ToolBar1, "Ok", "Close window (Esc)", QStyle::SP_DialogOkButton);
    ToolButton2->OnClick = [this] { ToolButton2Click(); };

    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(Label6);
    titles->addWidget(Label5);
    titles->addWidget(Label3);
    auto *top = new QHBoxLayout;
    top->addWidget(ProgramIcon, 0, Qt::AlignTop);
    top->addLayout(titles, 1);
    auto *site = new QHBoxLayout;
    site->addWidget(Label2);
    site->addWidget(Label4, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addLayout(site);
    layout->addWidget(Label1);
    layout->addWidget(Memo1, 1);
    layout->addWidget(ToolBar1);
    FormCreate();
}

void TAboutBox::FormCreate()
{
    // The version shown is read from this program's own executable file.
    Label5->setText("v. " + ToQ(GetFileVersionText(ParamStr(0))));
    // Without a main form the game folder is "none", so both game files come out as "unknown"
    // unless a folder of that name holds them.
    const AnsiString gameFolder = Main ? Main->GameFolder : AnsiString("none");
    const TStringList *scl = Main ? Main->SclTable : nullptr;
    const QString text = ToQ(AboutCreditsText() + AboutEnvironmentReport(GatherAboutEnvironment(gameFolder, scl)));
    // MemoWidthForLongestLine splits the memo's text on '\n', so lines have to end in '\n' alone.
    Memo1->setPlainText(QString(text).replace("\r\n", "\n"));
    const QMargins around = layout()->contentsMargins();
    // The width is the memo's longest line plus the layout's left and right margins, but at least
    // FirstWidth; the height is fixed, so the memo scrolls vertically.
    setFixedSize(std::max(FirstWidth, around.left() + MemoWidthForLongestLine() + around.right()), FirstHeight);
}

// The memo shows its longest line whole: its text never needs side-scrolling.
int TAboutBox::MemoWidthForLongestLine() const
{
    int widest = 0;
    // Every line is measured with the memo's own font, so the result follows the one-point-smaller
    // size set in the constructor.
    for (const QString &line : Memo1->toPlainText().split('\n'))
        widest = std::max(widest, Memo1->fontMetrics().horizontalAdvance(line));
    const int caret = 2;   // a line as wide as the view still scrolls for the caret behind it
    // The document margin is counted on both sides and rounded up, and the frame width twice; the
    // vertical scroll bar's width is added because the text is taller than the fixed height.
    const int margins = 2 * int(std::ceil(Memo1->document()->documentMargin())) + 2 * Memo1->frameWidth();
    return widest + margins + Memo1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Memo1) + caret;
}

void TAboutBox::ToolButton2Click() { accept(); }

void TAboutBox::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the dialog as Ok does, through accept. Return and Enter are swallowed so
    // QDialog does not press a default button; every other key goes on to QDialog.
    if (event->key() == Qt::Key_Escape)
        ToolButton2Click();
    else if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        QDialog::keyPressEvent(event);
}

bool TAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release on the link is taken and consumed; a right click still reaches
    // the label and opens its Copy link menu.
    if (watched == Label4 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Label4Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutBox::Copylink1Click() { QGuiApplication::clipboard()->setText(Label4->text()); }

void TAboutBox::Copy1Click() { QGuiApplication::clipboard()->setText(Memo1->toPlainText()); }

void TAboutBox::MailtoVelmora1Click() { ShellOpen(QuilletLinks::VelmoraMail); }

void TAboutBox::MailtoQUILauthor1Click() { ShellOpen(QuilletLinks::AuthorMail); }

void TAboutBox::NewQuilletversion1Click() { ShellOpen(QuilletLinks::Downloads); }

void TAboutBox::LoadKAShelp1Click() { ShellOpen(QuilletLinks::KasHelp); }

// The address opened is whatever the label shows, the same text that Copy link puts on the
// clipboard.
void TAboutBox::Label4Click() { ShellOpen(FromQ(Label4->text())); }
