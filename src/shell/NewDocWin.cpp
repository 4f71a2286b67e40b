/*
 * Runs the dialog for starting a new document or reopening a favourite file. The first page lists
 * the fixed document kinds, then one entry for each KAO or KAT companion of the active KAS script,
 * offered only when that script is saved as a file and the companion is not already open. The
 * second page lists the favourites, read from their file when the dialog is built. Select (the
 * button, Enter or a double-click) opens a new numbered document, creates and opens a companion,
 * or opens the selected favourites, and then closes the dialog. Each entry's item carries its
 * companion kind and its description in item data roles, and the description label and the Select
 * button follow the selection.
 */
#include "shell/NewDocWin.h"

#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/GuardedConnect.h"
#include "platform/ToolBar.h"
#include "shell/DocumentCommands.h"
#include "shell/DocumentFiles.h"
#include "shell/DocumentIcons.h"
#include "shell/Main.h"
#include "shell/_EditorWin.h"

#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// One fixed document kind: its caption, the kind name handed to OpenDocument, its DocumentIcon
// index and its description.
struct StandardEntry
{
    const char *Caption;
    const char *Kind;
    int Icon;
    const char *Description;
};
// The first page starts with these rows in this order, so ToolButton1Click indexes this array
// directly with any row below StandardEntryCount; companion entries always come after them.
const StandardEntry StandardEntries[TNewDocForm::StandardEntryCount] = {
    {"KAS Document", KAS_Document, 0,
     "Keyed Action Script script (*.KAS).\r\nExternal file containing KAS scripting code for use with Qalify "
     "(script##.kas) or with a specific map (mapname.kas)."},
    {"Text Document", TXT_Document, 1, "Plane text or text table (*.TXT)."},
    {"CMD Document", CMD_Document, 2, "CMD document (*.CMD). Simple table."},
    {"KAO Document", KAO_Document, 6,
     "KAO document (*.KAO).\r\nTab-delineated setup file for including a Qalify script option in the Qalify "
     "Options Dialogue box."},
    {"KAT Document", KAT_Document, 7,
     "KAT document (*.KAT).\r\nTab-delineated file with initialization of static extra Z variables."},
};

// Each of these is appended to a companion entry's caption to make its description.
const char *const KaoDescriptionTail =
    "\r\nTab-delineated setup file for including a Qalify script option in the Qalify Options Dialogue box.";
const char *const KatDescriptionTail = "\r\nTab-delineated file with initialization of static extra Z variables.";

// The TCompanion value of an entry (cmNone for the fixed kinds) and the description that Label1
// shows for it.
constexpr int CompanionRole = Qt::UserRole;
constexpr int DescriptionRole = Qt::UserRole + 1;

// The seeds of new companion tables: one empty row of 11 (KAO) or 3 (KAT) cells.
const char *const KaoSeed = "\t\t\t\t\t\t\t\t\t\t\r\n";
const char *const KatSeed = "\t\t\r\n";

// The picture of a favourite's row, by the first kind name its kind text holds.
QIcon FavouriteIcon(const AnsiString &kindText)
{
    const struct
    {
        const char *Part;
        int Icon;
    } icons[] = {{"KAS", 0}, {"TXT", 1}, {"LOG", 1}, {"KAO", 6}, {"KAT", 7}, {"CMD", 2}};
    for (const auto &i : icons)
        if (kindText.find(i.Part) != AnsiString::npos) return DocumentIcon(i.Icon);
    return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
}

// A favourite's row: its picture in an 18 x 18 cell on the tip colour, the file name behind it.
class FavouriteRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The style draws only the row's background and selection, because the icon and text are
    // cleared from the copied options so they are not drawn twice. The icon is then painted one
    // pixel inside its tip-coloured cell, and the text is drawn 40 pixels from the left edge in
    // the selected or normal text colour.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem row = option;
        initStyleOption(&row, index);
        const QIcon icon = row.icon;
        row.icon = QIcon();
        row.text.clear();
        const QWidget *view = option.widget;
        QStyle *style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &row, painter, view);
        const QRect cell(option.rect.left() + 2, option.rect.top() + 1, 18, 18);
        painter->fillRect(cell, option.palette.color(QPalette::ToolTipBase));
        icon.paint(painter, cell.adjusted(1, 1, -1, -1));
        painter->setPen(option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                   : QPalette::Text));
        painter->drawText(option.rect.adjusted(40, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data(Qt::DisplayRole).toString());
    }
    // The 40 extra pixels match the text indent in paint, and the fixed height of 20 holds the
    // 18-pixel cell below its 1-pixel top offset.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width() + 40, 20};
    }
};

// Kinds that FillFavourites takes as stored. Any other kind falls back to the file's upper-cased
// extension.
bool IsOneOfTheKinds(const AnsiString &kind)
{
    return IsTextKind(kind) || IsTableKind(kind);
}

// The icon view of the document types. Its cells grow with the captions (a companion's caption
// holds the script's file name), and the view is large enough to show every entry, three to a
// row, without scrolling.
class TDocumentTypeView : public QListWidget
{
public:
    using QListWidget::QListWidget;

protected:
    // Refits after every insertion, so the cells also grow for companion entries added after the
    // fixed ones.
    void rowsInserted(const QModelIndex &parent, int start, int end) override
    {
        QListWidget::rowsInserted(parent, start, end);
        FitCellsToCaptions();
    }

private:
    static constexpr int Columns = 3;
    static constexpr int MinCellWidth = 112;
    // A file name longer than this is shortened in its cell; the description shows it whole.
    static constexpr int MaxCellWidth = 240;
    static constexpr int CellRoom = 12;   // between neighbouring cells

    // The width comes first, from the widest single word plus CellRoom and clamped to
    // MaxCellWidth. The grid is then set to that width with unlimited height, so the delegate
    // measures the wrapped captions at their final width. The tallest item plus CellRoom becomes
    // the grid height.
    void FitCellsToCaptions()
    {
        // As wide as the widest word, so that wrapping never cuts one.
        int width = MinCellWidth;
        for (int i = 0; i < count(); ++i)
            for (const QString &word : item(i)->text().split(' ', Qt::SkipEmptyParts))
                width = std::max(width, fontMetrics().horizontalAdvance(word) + CellRoom);
        width = std::min(width, MaxCellWidth);
        setGridSize(QSize(width, QWIDGETSIZE_MAX));
        QStyleOptionViewItem option;
        initViewItemOption(&option);   // the options the view measures its items with
        int height = 0;
        for (int i = 0; i < count(); ++i)
            height = std::max(height, itemDelegate()->sizeHint(option, indexFromItem(item(i))).height());
        setGridSize(QSize(width, height + CellRoom));
        // Rounds up; for example, five fixed entries and two companions give (7 + 2) / 3 = 3 rows.
        const int rows = (count() + Columns - 1) / Columns;
        // The icon layout starts a new row where a cell would touch the view's right edge; room
        // for a scroll bar keeps three to a row even in a view that is a little short.
        const int frames = 2 * frameWidth() + 2 * spacing() + 2;
        // The width holds three cells, the frames and a scroll bar's width. The height holds every
        // row, so no entry needs scrolling.
        setMinimumSize(Columns * gridSize().width() + frames + style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                       rows * gridSize().height() + frames);
        // Before the dialog is first shown, the layouts around the view do not hear of its new
        // minimum size by themselves.
        for (QWidget *w = this; w; w = w->parentWidget()) {
            w->updateGeometry();
            if (w->layout()) w->layout()->invalidate();
        }
    }
};

// The starting size, which FitToEntries never goes below.
constexpr int FirstWidth = 400, FirstHeight = 380;
// The description label is narrower than the dialog by the frames of the page and its group.
constexpr int DescriptionFrames = 48;

} // namespace

// NewOnly makes the open fail on an existing file, so no file is overwritten. On that failure an
// error with the reason is shown and nothing is written. A negative write result counts as 0
// bytes, and a failed flush makes the whole result count as 0. Any shortfall is reported as
// expected/reached bytes with the given sourceLine, and the file is left on disk.
void WriteCompanionSeed(const AnsiString &path, const AnsiString &seed, int sourceLine, QWidget *dialog)
{
    // Both messages use the dialog's title as their caption.
    const AnsiString caption = FromQ(dialog->windowTitle());
    QFile file(ToQPath(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        MessageBox(dialog, WithReason("Error at creating the file \"" + PathInMessage(path) + "\"!", FromQ(file.errorString())),
                   caption, MB_OK | MB_ICONERROR);
        return;
    }
    const qint64 written = std::max<qint64>(0, file.write(seed.data(), qint64(seed.size())));
    const bool flushed = file.flush();
    file.close();
    const qint64 reached = flushed ? written : 0;
    if (reached != qint64(seed.size()))
        MessageBox(dialog,
                   "Error writing to the file (" + IntToStr((long long)seed.size()) + "/" + IntToStr(reached) +
                       "); file: \"NewDocWin\", line: " + IntToStr(sourceLine) + ".",
                   caption, MB_OK | MB_ICONWARNING);
}

// The pages are built and the signals connected before FormCreate fills the entries. Entries
// therefore reflect the active document at the time the dialog is built.
TNewDocForm::TNewDocForm(TMainForm *owner) : QDialog(owner), Main(owner)
{
    setObjectName("NewDocForm");
    setWindowTitle("New document / Favourites");

    ToolBar1 = DialogToolBar(this);
    ToolButton1 = DialogButton(ToolBar1, "Select", "Select this document type  or favourite document (Enter)",
                               QStyle::SP_DialogOkButton);
    ToolButton2 = DialogButton(ToolBar1, "Close", "Close dialogue (Esc)", QStyle::SP_DialogCloseButton);
    ToolButton3 = DialogButton(ToolBar1, "Help", "Get help about this window (F1)", QStyle::SP_DialogHelpButton);
    ToolButton1->OnClick = [this] { ToolButton1Click(); };
    ToolButton2->OnClick = [this] { ToolButton2Click(); };
    ToolButton3->OnClick = [this] { ToolButton3Click(); };

    PageControl1 = new QTabWidget(this);
    auto *newPage = new QWidget;
    auto *typeGroup = new QGroupBox(" Document type ", newPage);
    // Being a TDocumentTypeView, the list refits its cells and minimum size as each entry is
    // added.
    ListView1 = new TDocumentTypeView(typeGroup);
    ListView1->setObjectName("ListView1");
    ListView1->setViewMode(QListView::IconMode);
    ListView1->setIconSize(QSize(32, 32));
    ListView1->setResizeMode(QListView::Adjust);
    ListView1->setMovement(QListView::Static);
    ListView1->setWordWrap(true);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    (new QVBoxLayout(typeGroup))->addWidget(ListView1);
    auto *descriptionGroup = new QGroupBox(" Description ", newPage);
    Label1 = new QLabel(descriptionGroup);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    (new QVBoxLayout(descriptionGroup))->addWidget(Label1);
    auto *newLayout = new QVBoxLayout(newPage);
    newLayout->addWidget(typeGroup, 1);
    newLayout->addWidget(descriptionGroup);
    PageControl1->addTab(newPage, "New document");

    auto *favouritesPage = new QWidget;
    ListBox1 = new QListWidget(favouritesPage);
    ListBox1->setObjectName("ListBox1");
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox1->setIconSize(QSize(16, 16));
    ListBox1->setUniformItemSizes(true);
    ListBox1->setItemDelegate(new FavouriteRowDelegate(ListBox1));
    auto *favouritesBar = DialogToolBar(favouritesPage);
    ToolButton5 = DialogButton(favouritesBar, "Delete", "Delete item", QStyle::SP_TrashIcon);
    ToolButton5->OnClick = [this] { ToolButton5Click(); };
    Label3 = new QLabel("Details:", favouritesPage);
    Label4 = new QLabel(favouritesPage);
    Label4->setMinimumWidth(10);
    // The ignored horizontal policy lets the details label shrink below its text. ListBox1Click
    // elides the text to the label's width instead.
    Label4->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *favouritesLayout = new QVBoxLayout(favouritesPage);
    favouritesLayout->addWidget(favouritesBar);
    favouritesLayout->addWidget(ListBox1, 1);
    favouritesLayout->addWidget(Label3);
    favouritesLayout->addWidget(Label4);
    PageControl1->addTab(favouritesPage, "Favourites");

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(ToolBar1);
    layout->addWidget(PageControl1, 1);

    // Selection changes fill the description. A double-click on either list acts as Select.
    GuardedConnect(ListView1, &QListWidget::itemSelectionChanged, this, [this] { ListView1SelectItem(); });
    GuardedConnect(ListView1, &QListWidget::itemDoubleClicked, this, [this] { ToolButton1Click(); });
    // Both a selection change and a current-row change refresh the details, so clicks and keyboard
    // moves are both followed.
    GuardedConnect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] { ListBox1Click(); });
    GuardedConnect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
    GuardedConnect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ToolButton1Click(); });
    GuardedConnect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    FormCreate();
}

TNewDocForm::~TNewDocForm() = default;

// Fixed kinds come first and companions after, which the row test in ToolButton1Click relies on.
// Select and Delete start disabled until something is selected.
void TNewDocForm::FormCreate()
{
    ListView1->clear();
    for (const StandardEntry &e : StandardEntries) {
        auto *item = new QListWidgetItem(DocumentIcon(e.Icon), e.Caption, ListView1);
        item->setData(CompanionRole, int(cmNone));
        item->setData(DescriptionRole, ToQ(e.Description));
    }
    AddCompanionEntry(cmKAO);
    AddCompanionEntry(cmKAT);

    // The favourites are read once here. ToolButton5Click writes them back after each deletion.
    Favourites.SetText(ReadFavouritesText());
    FillFavourites();
    ToolButton1->SetEnabled(false);
    ToolButton5->SetEnabled(false);
    PageControl1->setCurrentIndex(0);
    // Runs last, once every entry and its description exists.
    FitToEntries();
}

// 400 x 380, or larger where the entries or their descriptions need it.
void TNewDocForm::FitToEntries()
{
    // The width is 400 or the layout's minimum, whichever is larger. Each description is measured
    // word-wrapped at that width less the frames, with CRLF turned into LF. The tallest one sets
    // the label's minimum height before the dialog is sized.
    const int width = std::max(FirstWidth, minimumSizeHint().width());
    const QRect room(0, 0, width - DescriptionFrames, QWIDGETSIZE_MAX);
    int height = 0;
    for (int i = 0; i < ListView1->count(); ++i) {
        const QString description = ListView1->item(i)->data(DescriptionRole).toString().replace("\r\n", "\n");
        height = std::max(height, Label1->fontMetrics().boundingRect(room, Qt::TextWordWrap, description).height());
    }
    Label1->setMinimumHeight(height);
    resize(width, std::max(FirstHeight, minimumSizeHint().height()));
}

// The open script whose companions the dialog offers; nullptr when the active document is none.
static TForm_Editor *ActiveScriptWithFile(TMainForm *main)
{
    // The active document qualifies only if it is a KAS document whose caption names an existing
    // file, so an unsaved script offers no companions.
    TForm_Editor *editor = main->ActiveEditor();
    if (!editor || editor->DocumentKind != KAS_Document || !FileExists(editor->Caption())) return nullptr;
    return editor;
}

static bool DocumentIsOpen(TMainForm *main, const AnsiString &caption)
{
    return main->FindDocumentWindow(caption) != nullptr;
}

// Checked again at each use, since the active document and the open windows can change while the
// dialog stays open. A companion stays offered only while no document window has the companion's
// path as its caption.
bool TNewDocForm::CompanionStillOffered(TCompanion companion) const
{
    TForm_Editor *script = ActiveScriptWithFile(Main);
    if (!script) return false;
    return !DocumentIsOpen(Main, CompanionPath(script->Caption(), companion == cmKAO ? ".kao" : ".kat"));
}

void TNewDocForm::AddCompanionEntry(TCompanion companion)
{
    TForm_Editor *script = ActiveScriptWithFile(Main);
    if (!script || !CompanionStillOffered(companion)) return;
    // For example, a script saved as x.kas gives the caption 'KAO document for "x.kas" script.'
    const QString caption = QLatin1String(companion == cmKAO ? "KAO" : "KAT") + QLatin1String(" document for \"") +
                            ToQPath(ExtractFileName(script->Caption())) + QLatin1String("\" script.");
    // The tool tip shows the whole caption, since a cell wider than MaxCellWidth shortens it.
    auto *item = new QListWidgetItem(DocumentIcon(companion == cmKAO ? 6 : 7), caption, ListView1);
    item->setData(CompanionRole, int(companion));
    item->setToolTip(caption);
    item->setData(DescriptionRole, caption + ToQ(companion == cmKAO ? KaoDescriptionTail : KatDescriptionTail));
}

TNewDocForm::TCompanion TNewDocForm::CompanionOfEntry(int row) const
{
    const QListWidgetItem *item = ListView1->item(row);
    // A row past the end yields cmNone.
    return item ? TCompanion(item->data(CompanionRole).toInt()) : cmNone;
}

// Rows follow Favourites one to one. ListBox1Click, OpenSelectedFavourites and ToolButton5Click
// rely on that, using the row as the index. Each row shows the display name, with the full path as
// its tool tip.
void TNewDocForm::FillFavourites()
{
    ListBox1->clear();
    for (int i = 0; i < Favourites.Count(); ++i) {
        const AnsiString line = Favourites[i];
        const Favourite f = SplitFavourite(line);
        const AnsiString name = FavouriteDisplayName(f.Path);
        // For example, a favourite with no known kind and the name notes.log takes its picture
        // from the LOG part of its upper-cased extension.
        const AnsiString kindText = IsOneOfTheKinds(f.Kind) ? f.Kind : AnsiUpperCase(ExtractFileExt(name));
        auto *item = new QListWidgetItem(FavouriteIcon(kindText), ToQPath(name), ListBox1);
        item->setToolTip(ToQPath(f.Path));
    }
}

void TNewDocForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Selecting the first entry at each showing fires ListView1SelectItem, which fills the description
// and enables Select.
void TNewDocForm::FormShow()
{
    if (ListView1->count() == 0) return;
    ListView1->setCurrentRow(0);
    ListView1->item(0)->setSelected(true);
    ListView1->setFocus();
}

// When the selection empties, Select is disabled only while the first page is current; on the
// second page it follows the favourites. A companion entry no longer offered keeps Select enabled
// but shows no description.
void TNewDocForm::ListView1SelectItem()
{
    const QList<QListWidgetItem *> selected = ListView1->selectedItems();
    if (selected.isEmpty()) {
        if (PageControl1->currentIndex() == 0) ToolButton1->SetEnabled(false);
        return;
    }
    ToolButton1->SetEnabled(true);
    const int row = ListView1->row(selected.first());
    const TCompanion companion = CompanionOfEntry(row);
    if (companion == cmNone || CompanionStillOffered(companion))
        Label1->setText(selected.first()->data(DescriptionRole).toString());
    else
        Label1->clear();
}

// On a page change, Select follows the new page's selection. Delete is refreshed only when the
// favourites page becomes current.
void TNewDocForm::PageControl1Change()
{
    if (PageControl1->currentIndex() == 0) {
        ToolButton1->SetEnabled(!ListView1->selectedItems().isEmpty());
    } else {
        const bool any = !ListBox1->selectedItems().isEmpty();
        ToolButton1->SetEnabled(any);
        ToolButton5->SetEnabled(any);
    }
}

// The details show the current row's stored favourite line, elided in the middle to the label's
// width but at least 40 pixels, with the full line as the tool tip. Rows outside Favourites leave
// the details unchanged.
void TNewDocForm::ListBox1Click()
{
    const bool any = !ListBox1->selectedItems().isEmpty();
    ToolButton1->SetEnabled(any);
    ToolButton5->SetEnabled(any);
    const int row = ListBox1->currentRow();
    if (!any || row < 0 || row >= Favourites.Count()) return;
    const QString line = ToQPath(Favourites[row]);
    Label4->setText(Label4->fontMetrics().elidedText(line, Qt::ElideMiddle, std::max(40, Label4->width())));
    Label4->setToolTip(line);
}

// Select is disabled before pending events are processed, and keyPressEvent runs Select only while
// it is enabled, so an Enter arriving meanwhile does nothing. The dialog closes whatever was
// chosen.
void TNewDocForm::ToolButton1Click()
{
    ToolButton1->SetEnabled(false);
    Application->ProcessMessages();
    if (PageControl1->currentIndex() == 0) {
        const QList<QListWidgetItem *> selected = ListView1->selectedItems();
        if (!selected.isEmpty()) {
            const int row = ListView1->row(selected.first());
            if (row < StandardEntryCount)
                Main->OpenDocument("Document_" + IntToStr(Main->DocumentWindowCounter), StandardEntries[row].Kind);
            else
                CreateCompanion(CompanionOfEntry(row));
        }
    } else {
        OpenSelectedFavourites();
    }
    close();
}

// An existing companion file is opened as it is; only a missing one is first seeded with an empty
// row. The document is opened even if the seed could not be written.
void TNewDocForm::CreateCompanion(TCompanion companion)
{
    TForm_Editor *script = ActiveScriptWithFile(Main);
    if (!script || companion == cmNone) return;
    const bool kao = companion == cmKAO;
    const AnsiString name = CompanionPath(script->Caption(), kao ? ".kao" : ".kat");
    if (!FileExists(name)) WriteCompanionSeed(name, kao ? KaoSeed : KatSeed, kao ? 127 : 161, this);
    Main->OpenDocument(name, kao ? KAO_Document : KAT_Document);
}

void TNewDocForm::OpenSelectedFavourites()
{
    // Bounded by both counts. Rows are matched to favourites by index.
    for (int i = 0; i < ListBox1->count() && i < Favourites.Count(); ++i) {
        QListWidgetItem *item = ListBox1->item(i);
        if (!item->isSelected()) continue;
        const Favourite f = SplitFavourite(Favourites[i]);
        if (!FileExists(f.Path)) continue;   // a vanished favourite stays selected
        // A favourite with no opening kind is not opened, but it still sets the work folder and is
        // deselected.
        const AnsiString kind = FavouriteOpeningKind(f);
        if (!kind.empty()) Main->OpenDocument(f.Path, kind);
        Main->LastWorkDir = FolderOfFile(f.Path);
        item->setSelected(false);
    }
}

void TNewDocForm::ToolButton2Click() { close(); }

void TNewDocForm::ToolButton3Click() { ShowContextHelp(111, this); }

// Deletes only the current row, not every selected one, then rebuilds the list and saves the
// favourites file. The rebuilt list has no selection, so ListBox1Click then disables Select and
// Delete.
void TNewDocForm::ToolButton5Click()
{
    const int row = ListBox1->currentRow();
    if (row < 0 || row >= Favourites.Count()) return;
    Favourites.Delete(row);
    FillFavourites();
    WriteFavouritesText(Favourites.Text());
    Label4->clear();
    ListBox1Click();
}

void TNewDocForm::keyPressEvent(QKeyEvent *event)
{
    // Enter, Esc and F1 map to Select (only while enabled), Close and Help. Keys RunDialogKey does
    // not handle go to the standard dialog handling.
    const bool handled = RunDialogKey(
        event->key(), [this] { if (ToolButton1->isEnabled()) ToolButton1Click(); }, [this] { ToolButton2Click(); },
        [this] { ToolButton3Click(); });
    if (!handled) QDialog::keyPressEvent(event);
}
