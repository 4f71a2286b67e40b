// The tag bar of a script window and the add-tag dialog.
#include "platform/Dialogs.h"
#include "platform/GuardedConnect.h"
#include "platform/Shell.h"
#include "platform/TStringList.h"
#include "platform/ToolBar.h"
#include "script/AddTagWin.h"
#include "script/TagBlock.h"
#include "shell/DocumentCommands.h"
#include "shell/HeaderTags.h"
#include "shell/Main.h"
#include "shell/_EditorWin.h"
#include "synedit/SynMemo.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

// Every outline row gets this fixed height through sizeHint, whatever its font.
constexpr int OutlineItemHeight = 15;
// Help contexts for the text pane and the table pane; ToolButton30Click picks one by which pane is
// showing.
constexpr int TextPaneHelpContext = 106;
constexpr int TablePaneHelpContext = 114;

// The outline list draws its section captions bold and navy. It reads the window's outline list
// when it paints: the delegate is made before the window creates that list.
class TOutlineItemDelegate : public QStyledItemDelegate
{
public:
    // The window is stored rather than its list, because the list is read anew at each paint.
    TOutlineItemDelegate(const TForm_Editor *window, QObject *parent) : QStyledItemDelegate(parent), Window(window) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const TStringList *entries = Window->OutlineLines;
        // A row is drawn as a caption only when its entry equals OutlineSectionHeader; a null list
        // or a row past its end draws as a plain item.
        const bool header = entries && index.row() < entries->Count() && (*entries)[index.row()] == OutlineSectionHeader;
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette &palette = option.palette;
        painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
        QFont font = option.font;
        font.setBold(header);
        painter->setFont(font);
        // The selection colours take precedence over the caption's navy.
        painter->setPen(selected ? palette.highlightedText().color()
                                 : header ? QColor(Qt::darkBlue) : palette.text().color());
        painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data(Qt::DisplayRole).toString());
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The width comes from the base delegate; only the height is fixed.
        return {QStyledItemDelegate::sizeHint(option, index).width(), OutlineItemHeight};
    }

private:
    const TForm_Editor *Window;
};

TToolButton *NewTagBarButton(const char *name, const char *caption, const char *hint)
{
    auto *button = new TToolButton;
    button->setObjectName(name);
    button->SetCaption(caption);
    button->SetHint(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

QLabel *NewTagBarLabel(const char *name, const char *caption)
{
    auto *label = new QLabel(caption);
    label->setObjectName(name);
    return label;
}

// Jumps the text pane to the line of a tag: top line and caret on it, caret at the line start.
void JumpToTag(TSynMemo *pane, const AnsiString &name)
{
    // The pane takes focus first so the caret placed below is shown.
    pane->setFocus();
    TStringList lines;
    pane->Lines.AssignTo(lines);
    const int line = OutlineEntryLine(lines, name) + 1;
    pane->SetCaretXY({1, line});
    pane->SetTopLine(line);
}

} // namespace

// The bar holds the two lists already; the buttons and captions go around them in bar order.
void TForm_Editor::ConnectTagBar()
{
    // The two lists are the bar's first two actions, and each insertWidget goes before one of
    // them. The order becomes Refresh, "All tags:", outline list, +Tag, "Declarations:",
    // declaration list, +Decl, the go-to buttons and "?". QList::value gives null for a missing
    // action, and inserting before null appends at the end.
    QAction *const outlineList = ToolBar2->actions().value(0);
    QAction *const declarationList = ToolBar2->actions().value(1);
    ToolButton25 = NewTagBarButton("ToolButton25", "Refresh", "Refresh tags and declarations lists (Shift+Ctrl+F)");
    Label1 = NewTagBarLabel("Label1", " All tags: ");
    ToolBar2->insertWidget(outlineList, ToolButton25);
    ToolBar2->insertWidget(outlineList, Label1);
    ToolButton27 = NewTagBarButton("ToolButton27", "+Tag", "Add tag (Shift+Ctrl+T)");
    Label2 = NewTagBarLabel("Label2", " Declarations: ");
    ToolBar2->insertWidget(declarationList, ToolButton27);
    ToolBar2->insertWidget(declarationList, Label2);
    ToolButton26 = NewTagBarButton("ToolButton26", "+Decl", "Add declaration (Shift+Ctrl+D)");
    ToolBar2->addWidget(ToolButton26);
    // The go-to buttons reuse the main window's actions, so without a main window they are left
    // out.
    if (Main) {
        ToolButton23 = ToolBar2->AddButton(Main->GoToAction1);
        ToolButton23->setObjectName("ToolButton23");
        ToolButton32 = ToolBar2->AddButton(Main->GoToKATIndexAction);
        ToolButton32->setObjectName("ToolButton32");
    }
    ToolButton31 = NewTagBarButton("ToolButton31", "?", "Get help about this window");
    ToolBar2->addWidget(ToolButton31);

    ComboBox1->setFocusPolicy(Qt::NoFocus);
    // The delegate is parented to ComboBox1 and is deleted with it.
    ComboBox1->setItemDelegate(new TOutlineItemDelegate(this, ComboBox1));
    ComboBox2->setFocusPolicy(Qt::NoFocus);

    ToolButton25->OnClick = [this] { ToolButton25Click(); };
    ToolButton27->OnClick = [this] { ToolButton27Click(); };
    ToolButton26->OnClick = [this] { ToolButton26Click(); };
    // The "?" button runs ToolButton30Click.
    ToolButton31->OnClick = [this] { ToolButton30Click(); };
    // activated is emitted only for a user's choice, so the setCurrentIndex(-1) calls in the
    // handlers do not trigger them again.
    GuardedConnect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    GuardedConnect(ComboBox2, &QComboBox::activated, this, [this] { ComboBox2Change(); });
}

void TForm_Editor::ToolButton25Click()
{
    if (Main) Main->RefreshScriptOutline();
}

void TForm_Editor::ComboBox1Change()
{
    const int item = ComboBox1->currentIndex();
    // Guards against no selection and against an index past the outline list's end.
    if (item < 0 || item >= OutlineLines->Count()) return;
    if ((*OutlineLines)[item] == OutlineSectionHeader) {
        // A section caption is no place to go: the list opens again for a real choice.
        ComboBox1->setCurrentIndex(-1);
        // The zero timer runs after the current event has finished, so the list reopens only after
        // the popup that made the choice has closed.
        QTimer::singleShot(0, ComboBox1, [box = ComboBox1] { box->showPopup(); });
        return;
    }
    JumpToTag(Memo1, (*OutlineLines)[item]);
}

void TForm_Editor::ComboBox2Change()
{
    const int item = ComboBox2->currentIndex();
    if (item < 0 || item >= DeclarationLines->Count()) return;
    if ((*DeclarationLines)[item] == OutlineSectionHeader) {
        // A caption in the declaration list only clears the selection; unlike the outline list, it
        // does not reopen.
        ComboBox2->setCurrentIndex(-1);
        return;
    }
    JumpToTag(Memo1, (*DeclarationLines)[item]);
}

void TForm_Editor::ToolButton30Click()
{
    if (!Main) return;
    // The table pane's help is chosen while StringGridPanel is visible, otherwise the text pane's.
    const int context = !StringGridPanel->isHidden() ? TablePaneHelpContext : TextPaneHelpContext;
    ShowContextHelp(context);
}

void TForm_Editor::ToolButton27Click()
{
    if (!Main) return;
    TAddTagForm dialog(Main);
    dialog.setWindowTitle("Add tag");
    dialog.Tag = 1;
    // The add-tag dialog starts on the warning type, with both declaration groups hidden.
    dialog.ComboBox1->setCurrentIndex(ttWarning);
    dialog.ShowDeclarationGroups(false, false);
    // FormShow is called before ShowModal so the presets above are applied before the dialog
    // appears.
    dialog.FormShow();
    ShowModal(&dialog);
}

void TForm_Editor::ToolButton26Click()
{
    if (!Main) return;
    TAddTagForm dialog(Main);
    dialog.setWindowTitle("Add declaration");
    dialog.Tag = 2;
    dialog.ComboBox1->setCurrentIndex(ttDeclaration);
    // The type is fixed to declaration and locked, with a function named Function1 as the default.
    dialog.ComboBox1->setEnabled(false);
    dialog.ComboBox2->setCurrentIndex(dtFunction);
    dialog.Edit1->setText("Function1");
    dialog.ShowDeclarationGroups(true, true);
    dialog.FormShow();
    ShowModal(&dialog);
}
