/*
 * Builds the Analyzer dialog: one tab per analyzer kind, each with a four-column list, and fills
 * every list while the dialog is being constructed. The analysis walks the main form's editor
 * windows and reads each text document's header tag once per kind. It passes that value through
 * three stages and adds one row per document and kind. Each kind's item column is then handed to
 * FindIntersections to fill the shared-items column. Progress goes to the main form's status bar,
 * while selections, tab changes and column clicks write to the dialog's own status bar.
 */
#include "script/VarMan.h"

#include "platform/Application.h"
#include "platform/GuardedConnect.h"
#include "platform/Shell.h"
#include "platform/StatusBar.h"
#include "platform/ToolBar.h"
#include "script/InfoWindowParts.h"
#include "shell/DocumentCommands.h"
#include "shell/DocumentFiles.h"
#include "shell/DocumentIcons.h"
#include "shell/HeaderTags.h"
#include "shell/Main.h"
#include "shell/OperationStatusScope.h"
#include "shell/_EditorWin.h"
#include "synedit/SynMemo.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Progress steps: four per kind of an analysed document, 17 for a skipped table, one per kind for
// the intersections.
constexpr int StepsPerDocument = 24;
constexpr int StepsOfSkippedTable = 17;

// Texts for the three steps that follow reading a tag, in the order AnalyzeDocument runs them;
// index 0 goes with RemoveBlanks, 1 with SortAndExpandItems and 2 with FinalItems.
const char *const StepTexts[] = {"Optimization values (step 1)...", "Optimization values (step 2)...",
                                 "Optimization values (step 3)..."};

// The same standard up-arrow marks whichever column a list is sorted by, and it also sizes the
// headers in FitColumnsToCaptions.
QIcon SortedColumnIcon() { return QApplication::style()->standardIcon(QStyle::SP_ArrowUp); }

// Used only in the selection status text, so an empty items or intersection cell reads "none"
// rather than leaving a gap before " >> ".
AnsiString NoneWhenEmpty(const AnsiString &text) { return text.empty() ? AnsiString("none") : text; }

AnsiString Text(const QTreeWidgetItem *item, int column) { return FromQ(item->text(column)); }

// Each column as wide as given, or as its caption needs with the sort image beside it (any
// column can be sorted by); the list is at least as wide as its columns.
void FitColumnsToCaptions(QTreeWidget *list)
{
    // Minimum widths of the ID, document, items and intersection columns; a caption that needs
    // more gets its own size hint instead, so a caption needing 90 pixels turns the 70 into 90.
    const int widths[] = {70, 150, 150, 150};
    // Icons are put on every header before measuring, so each size hint includes room for the sort
    // arrow; they are removed again once the widths are fixed.
    for (int c = 0; c < 4; ++c) list->headerItem()->setIcon(c, SortedColumnIcon());
    int total = 0;
    for (int c = 0; c < 4; ++c) {
        const int width = std::max(widths[c], list->header()->sectionSizeHint(c));
        list->setColumnWidth(c, width);
        total += width;
    }
    for (int c = 0; c < 4; ++c) list->headerItem()->setIcon(c, QIcon());
    // The minimum width adds both frame edges and a vertical scroll bar, so a long list that
    // scrolls does not cover the last column.
    list->setMinimumWidth(total + 2 * list->frameWidth() +
                          list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list));
}

} // namespace

// Creating the form runs the whole analysis through FormCreate, so the constructor returns only
// after every list is filled.
TVarManForm::TVarManForm(TMainForm *owner) : TDialogForm(owner), Main(owner)
{
    setObjectName("VarManForm");
    setWindowTitle("Analyzer");
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    PageControl1 = new QTabWidget(this);
    for (int k = 0; k < AnalyzerKindCount; ++k) {
        TabSheets[k] = new QWidget;
        auto *page = new QVBoxLayout(TabSheets[k]);
        page->setContentsMargins(0, 0, 0, 0);
        ListViews[k] = CreateList(k);
        page->addWidget(ListViews[k]);
        PageControl1->addTab(TabSheets[k], AnalyzerKinds[size_t(k)].PageCaption);
    }
    GuardedConnect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) { TabSheetEnter(page); });
    // Right-clicking the sixth list repeats the status text that entering its tab shows; the other
    // lists have no context menu.
    ListViews[5]->setContextMenuPolicy(Qt::CustomContextMenu);
    GuardedConnect(ListViews[5], &QWidget::customContextMenuRequested, this, [this] { TabSheet6ContextPopup(); });

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetShowCaptions(true);
    ToolButton1 = ToolBar1->AddButton("Ok", "Close window (Esc)", [this] { ToolButton1Click(); });
    ToolButton2 = ToolBar1->AddButton("Copy", "Copy information to clipboard", [this] { ToolButton2Click(); });
    ToolButton15 = ToolBar1->AddButton("Help", "Get help about this window (F1)", [this] { ToolButton15Click(); });

    StatusBar1 = new TStatusBar(this);
    // The dialog's status bar has a narrow first panel and a second one that carries all selection
    // and tab texts.
    StatusBar1->Panels.Add(4);
    StatusBar1->Panels.Add(50);

    StackOverToolBar(this, PageControl1, ToolBar1)->addWidget(StatusBar1);
    FormCreate();
}

QTreeWidget *TVarManForm::CreateList(int kind)
{
    const AnalyzerKind &k = AnalyzerKinds[size_t(kind)];
    auto *list = new QTreeWidget;
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setColumnCount(4);
    list->setHeaderLabels({"# / ID", "Document name", k.ItemCaption, k.IntersectionCaption});
    FitColumnsToCaptions(list);
    // The ID column starts marked as sorted, because rows are added in window order, which is the
    // order of their numbers.
    list->headerItem()->setIcon(colId, SortedColumnIcon());
    list->header()->setSectionsClickable(true);
    GuardedConnect(list->header(), &QHeaderView::sectionClicked, this,
            [this, list](int column) { ListView1ColumnClick(list, column); });
    GuardedConnect(list, &QTreeWidget::currentItemChanged, this,
            [this, list](QTreeWidgetItem *item) { ListView1SelectItem(list, item); });
    return list;
}

void TVarManForm::FormCreate()
{
    // The dialog takes 480×350 unless its layout needs more, then analyses before it is ever
    // shown.
    resize(QSize(480, 350).expandedTo(minimumSizeHint()));
    if (Main) Analyze(Main);
}

void TVarManForm::Analyze(TMainForm *mainForm)
{
    const int count = mainForm->MDIChildCount();
    // With no child windows it returns before touching the main status bar or starting progress,
    // so every list stays empty.
    if (count == 0) return;
    TOperationStatusScope restoreStatus(mainForm, ScreenWidth());
    mainForm->StatusBar1->Panels[0].SetWidth(150);
    mainForm->StatusBar1->Panels[1].SetText("");
    Application->ProcessMessages();
    // The progress total assumes every child is an analysed document; five steps are added on top.
    mainForm->BeginOperationProgress((long long)StepsPerDocument * count + 5);

    for (int i = 0; i < count; ++i) {
        auto *window = qobject_cast<TForm_Editor *>(mainForm->MDIChildren(i));
        // A child that is not an editor window adds no rows and no progress steps.
        if (!window) continue;
        // A hidden text pane means the window shows a table: it gets no rows, but its share of
        // progress is stepped through so the bar still advances.
        if (window->Memo1->isHidden()) {
            for (int s = 0; s < StepsOfSkippedTable; ++s) mainForm->StepOperationProgress();
            continue;
        }
        AnalyzeDocument(mainForm, window);
    }
    // Intersections run only after every document has a row, since each kind compares all rows of
    // its list.
    for (int k = 0; k < AnalyzerKindCount; ++k) FindKindIntersections(mainForm, k);

    mainForm->ShowOperationStatus("Done!");
    Application->ProcessMessages();
}

// Every step sets its text; the status bar is repainted a few times a second, as a repaint also
// paints the document windows, and 50 scripts take 1,200 steps.
void TVarManForm::ShowStatus(TMainForm *mainForm, const AnsiString &text)
{
    mainForm->StatusBar1->Panels[1].SetText(text);
    // Repaints at most once every 40 ms; the first call always repaints because the timer starts
    // out invalid. Calls at 0, 10 and 45 ms repaint at 0 and 45, and the 10 ms text shows up with
    // the next repaint.
    if (SinceStatusRepaint.isValid() && SinceStatusRepaint.elapsed() < 40) return;
    mainForm->StatusBar1->repaint();
    SinceStatusRepaint.start();
}

void TVarManForm::AnalyzeDocument(TMainForm *mainForm, TForm_Editor *window)
{
    // The editor's lines are copied once per document and shared by all kinds' tag lookups.
    TStringList lines;
    window->Memo1->Lines.AssignTo(lines);
    // Text documents get the second document icon and all others the first, but only script and
    // text documents show an icon at all.
    const QIcon icon = DocumentIcon(window->DocumentKind == TXT_Document ? 1 : 0);
    for (int k = 0; k < AnalyzerKindCount; ++k) {
        const AnalyzerKind &kind = AnalyzerKinds[size_t(k)];
        QTreeWidget *list = ListViews[k];
        ShowStatus(mainForm, kind.ReadingText);
        auto *row = new QTreeWidgetItem(list);
        // The number is the list's row count after this row is added, so the first document reads
        // "1 / " followed by its window's Tag.
        row->setText(colId, ToQ(IntToStr(list->topLevelItemCount()) + " / " + IntToStr(window->Tag)));
        if (window->DocumentKind == KAS_Document || window->DocumentKind == TXT_Document) row->setIcon(colId, icon);
        row->setText(colDocument, ToQPath(window->Caption()));
        // Each kind reads its own tag from the same lines, then the value passes through the three
        // stages with one progress step after each, four steps per kind in all.
        AnsiString value = HeaderTagValue(lines, kind.Tag);
        mainForm->StepOperationProgress();

        ShowStatus(mainForm, StepTexts[0]);
        value = RemoveBlanks(value);
        mainForm->StepOperationProgress();
        ShowStatus(mainForm, StepTexts[1]);
        value = SortAndExpandItems(value, kind);
        mainForm->StepOperationProgress();
        ShowStatus(mainForm, StepTexts[2]);
        row->setText(colItems, ToQ(FinalItems(value, kind)));
        // Left empty here, so a kind with fewer than two rows keeps an empty intersection column.
        row->setText(colIntersection, "");
        mainForm->StepOperationProgress();
    }
}

void TVarManForm::FindKindIntersections(TMainForm *mainForm, int kind)
{
    ShowStatus(mainForm, AnalyzerKinds[size_t(kind)].IntersectionText);
    // The step is taken before the row check, so every kind advances progress once even when it is
    // not compared.
    mainForm->StepOperationProgress();
    QTreeWidget *list = ListViews[kind];
    if (list->topLevelItemCount() < 2) return;
    std::vector<AnsiString> items;
    items.reserve(size_t(list->topLevelItemCount()));
    for (int i = 0; i < list->topLevelItemCount(); ++i) items.push_back(Text(list->topLevelItem(i), colItems));
    // The result is read back by row position, so it must hold one entry per row in the same order
    // as the items passed in.
    const std::vector<AnsiString> shared = FindIntersections(items);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setText(colIntersection, ToQ(shared[size_t(i)]));
}

void TVarManForm::ListView1SelectItem(QTreeWidget *list, QTreeWidgetItem *item)
{
    // Changes while the form is hidden, such as row insertions during the constructor's analysis,
    // leave the status bar untouched.
    if (!item || !isVisible()) return;
    StatusBar1->Panels[1].SetText("\"" + Text(item, colDocument) + "\": " + NoneWhenEmpty(Text(item, colItems)) +
                                  " >> " + NoneWhenEmpty(Text(item, colIntersection)));
}

void TVarManForm::TabSheetEnter(int page)
{
    if (page < 0 || page >= AnalyzerKindCount) return;
    const QTreeWidgetItem *item = ListViews[page]->currentItem();
    // A current item that is not selected counts as no selection, and the panel is cleared; unlike
    // a selection change, this text omits the intersection.
    if (!item || !item->isSelected()) {
        StatusBar1->Panels[1].SetText("");
        return;
    }
    StatusBar1->Panels[1].SetText("\"" + Text(item, colDocument) + "\": " + Text(item, colItems));
}

void TVarManForm::TabSheet6ContextPopup() { TabSheetEnter(5); }

void TVarManForm::ListView1ColumnClick(QTreeWidget *list, int column)
{
    // The clicked column is kept on the list as its "Tag" property.
    list->setProperty("Tag", column);
    std::vector<QTreeWidgetItem *> rows;
    while (list->topLevelItemCount() > 0) rows.push_back(list->takeTopLevelItem(0));
    std::stable_sort(rows.begin(), rows.end(), [column](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
        // Cells compare as text without regard to case, the ID column included, so "10 / 3" sorts
        // before "2 / 1".
        return AnsiCompareText(Text(a, column), Text(b, column)) < 0;
    });
    for (QTreeWidgetItem *row : rows) list->addTopLevelItem(row);
    // Only the clicked column keeps the arrow; every other header's icon is cleared.
    for (int c = 0; c < list->columnCount(); ++c)
        list->headerItem()->setIcon(c, c == column ? SortedColumnIcon() : QIcon());
}

QString TVarManForm::CopyText() const
{
    // Rows are gathered per kind in each list's current display order, so a column sort also
    // changes the copied report.
    std::array<std::vector<AnalyzerRow>, AnalyzerKindCount> rows;
    for (int k = 0; k < AnalyzerKindCount; ++k)
        for (int i = 0; i < ListViews[k]->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = ListViews[k]->topLevelItem(i);
            rows[size_t(k)].push_back({item->text(colDocument), Text(item, colItems), Text(item, colIntersection)});
        }
    return AnalyzerReportText(rows);
}

void TVarManForm::ToolButton1Click() { close(); }

void TVarManForm::ToolButton2Click() { QGuiApplication::clipboard()->setText(CopyText()); }

void TVarManForm::ToolButton15Click()
{
    // Passing this dialog makes any missing-help message a box of this window carrying its
    // caption.
    ShowContextHelp(117, this);
}
