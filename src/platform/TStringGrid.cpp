/*
 * Implements a grid of text cells on a QTableView. The model keeps the cells in one row-major
 * vector, plus a map for cells written beyond the grid's bounds, which move in when the grid grows
 * over them. Fixed rows and columns are hidden in the table and painted instead by the two header
 * strips and a corner widget, all through PaintCell; PaintCell also draws the scrolled cells for
 * the delegate and emits OnDrawCell. Qt's own selection is off: the grid keeps the current cell,
 * the anchor and the selected rectangle itself and changes them through MoveCurrent. Column widths
 * live in Widths and are pushed to the top header, and ApplyingWidths tells those resizes apart
 * from the user's drags.
 */
#include "platform/TStringGrid.h"

#include "platform/FieldText.h"
#include "platform/GuardedConnect.h"
#include "platform/TextWidthModel.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <climits>

namespace {

// Returned by reference for any cell that holds no text, so At never needs a temporary.
const AnsiString NoCell;

QColor Real(TColor c, QPalette::ColorRole fallback)
{
    // An invalid colour from ColorToQColor falls back to the application palette's colour for the
    // given role.
    const QColor q = ColorToQColor(c);
    return q.isValid() ? q : QApplication::palette().color(fallback);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The cells

class TStringGridModel : public QAbstractTableModel
{
public:
    explicit TStringGridModel(TStringGrid *grid) : QAbstractTableModel(grid), Grid(grid) {}

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : Rows; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : Cols; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid()) return {};
        // The display text shows byte 0x1D as a visible character (see DisplayText), while the
        // editor gets the stored text unchanged.
        if (role == Qt::DisplayRole) return TStringGrid::DisplayText(At(index.column(), index.row()));
        if (role == Qt::EditRole) return ToQ(At(index.column(), index.row()));
        return {};
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!index.isValid() || role != Qt::EditRole) return false;
        // What was typed into the cell's own editor: refused by name when the cell cannot hold it.
        const std::optional<AnsiString> text = DocumentTextOfInput(value.toString(), "the typed text", Grid);
        // Refused text leaves the cell as it was and fires no OnSetEditText.
        if (!text) return false;
        Grid->SetCell(index.column(), index.row(), *text);
        emit Grid->OnSetEditText(index.column(), index.row(), *text);
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Fixed cells are never editable, and without goEditing no cell is.
        if ((Grid->Options() & goEditing) && index.row() >= Grid->FixedRows() && index.column() >= Grid->FixedCols())
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool Inside(int col, int row) const { return col >= 0 && row >= 0 && col < Cols && row < Rows; }
    const AnsiString &At(int col, int row) const
    {
        // A cell beyond the bounds comes from Outside when SetCell put text there; otherwise it is
        // the empty NoCell.
        if (Inside(col, row)) return Data[size_t(row) * size_t(Cols) + size_t(col)];
        const auto found = Outside.find({row, col});
        return found == Outside.end() ? NoCell : found->second;
    }
    // This access is unchecked, so callers must pass a cell inside the grid.
    AnsiString &Cell(int col, int row) { return Data[size_t(row) * size_t(Cols) + size_t(col)]; }

    void SetRows(int n)
    {
        if (n == Rows) return;
        if (n > Rows) {
            beginInsertRows({}, Rows, n - 1);
            // Appending whole rows to a row-major vector keeps every existing cell at its index.
            Data.resize(size_t(n) * size_t(Cols));
            const int old = Rows;
            // Rows is raised before PullOutside so that Inside already covers the new rows.
            Rows = n;
            PullOutside(old, 0);
            endInsertRows();
        } else {
            beginRemoveRows({}, n, Rows - 1);
            Data.resize(size_t(n) * size_t(Cols));
            Rows = n;
            // Outside is ordered by (row, col), so this drops every kept text at row n or below.
            // Shrinking forgets those texts as well as the removed cells.
            Outside.erase(Outside.lower_bound({n, INT_MIN}), Outside.end());
            endRemoveRows();
        }
    }

    void SetCols(int m)
    {
        if (m == Cols) return;
        if (m > Cols) beginInsertColumns({}, Cols, m - 1);
        else beginRemoveColumns({}, m, Cols - 1);
        // The column count is the vector's stride, so a new count needs a new vector; the first
        // min(Cols, m) columns of each row are moved across.
        std::vector<AnsiString> cells(size_t(Rows) * size_t(m));
        const int keep = std::min(Cols, m);
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < keep; ++c) cells[size_t(r) * size_t(m) + size_t(c)] = std::move(Cell(c, r));
        Data.swap(cells);
        const int old = Cols;
        Cols = m;
        if (m > old) {
            // Entries of any row at column old or beyond may fit now; those in rows past Rows stay
            // outside.
            PullOutside(0, old);
            endInsertColumns();
        } else {
            std::erase_if(Outside, [m](const auto &e) { return e.first.second >= m; });
            endRemoveColumns();
        }
    }

    // Cells written outside the grid that it now covers move in.
    void PullOutside(int fromRow, int fromCol)
    {
        // Example: in a 5 by 5 grid, SetCell(7, 2, "x") is kept in Outside as (2, 7).
        // SetColCount(8) then calls PullOutside(0, 5), which moves it into Data.
        for (auto it = Outside.lower_bound({fromRow, INT_MIN}); it != Outside.end();) {
            const auto [row, col] = it->first;
            if (Inside(col, row) && col >= fromCol) {
                Cell(col, row) = std::move(it->second);
                it = Outside.erase(it);
            } else {
                ++it;
            }
        }
    }

    void Reset(int cols, int rows, std::vector<AnsiString> &&cells)
    {
        beginResetModel();
        Data = std::move(cells);
        // The given cells are read row-major with stride cols; surplus cells are cut off and
        // missing ones are empty.
        Data.resize(size_t(rows) * size_t(cols));
        Rows = rows;
        Cols = cols;
        Outside.clear();
        endResetModel();
    }

    void InsertRowAt(int at)
    {
        beginInsertRows({}, at, at);
        // Outside entries keep their coordinates. Those in row Rows are dropped because that row
        // becomes part of the grid once Rows grows.
        Outside.erase(Outside.lower_bound({Rows, INT_MIN}), Outside.lower_bound({Rows + 1, INT_MIN}));
        // The new row is empty, and the rows from at down move one place.
        Data.insert(Data.begin() + ptrdiff_t(at) * Cols, size_t(Cols), AnsiString());
        ++Rows;
        endInsertRows();
    }

    void DeleteRowAt(int at)
    {
        beginRemoveRows({}, at, at);
        // Outside is left alone here: text kept beyond the bounds keeps its coordinates.
        const auto first = Data.begin() + ptrdiff_t(at) * Cols;
        Data.erase(first, first + Cols);
        --Rows;
        endRemoveRows();
    }

    void InsertColumnAt(int at)
    {
        beginInsertColumns({}, at, at);
        // Outside entries in column Cols are dropped because that column becomes part of the grid.
        std::erase_if(Outside, [this](const auto &e) { return e.first.second == Cols; });
        std::vector<AnsiString> cells(size_t(Rows) * size_t(Cols + 1));
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c)
                cells[size_t(r) * size_t(Cols + 1) + size_t(c < at ? c : c + 1)] = std::move(Cell(c, r));
        Data.swap(cells);
        ++Cols;
        endInsertColumns();
    }

    void DeleteColumnAt(int at)
    {
        beginRemoveColumns({}, at, at);
        std::vector<AnsiString> cells(size_t(Rows) * size_t(Cols - 1));
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c)
                if (c != at) cells[size_t(r) * size_t(Cols - 1) + size_t(c < at ? c : c - 1)] = std::move(Cell(c, r));
        Data.swap(cells);
        --Cols;
        endRemoveColumns();
    }

    TStringGrid *Grid;
    int Rows = 0, Cols = 0;
    std::vector<AnsiString> Data;
    // Holds only non-empty texts, since SetCell erases an entry when given an empty one. The
    // row-first key lets lower_bound({row, INT_MIN}) find a row's first entry.
    std::map<std::pair<int, int>, AnsiString> Outside;   // (row, col) -> text
};

// ---------------------------------------------------------------------------------------------
// Painting helpers: the cells of the scrolled part, the fixed strips and their corner

class TGridDelegate : public QStyledItemDelegate
{
public:
    explicit TGridDelegate(TStringGrid *grid) : QStyledItemDelegate(grid), Grid(grid) {}
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Every scrolled cell is drawn by PaintCell with the grid's own state, not by the style.
        Grid->PaintCell(p, option.rect, index.column(), index.row());
    }

private:
    TStringGrid *Grid;
};

// A header that paints the fixed cells of its column (top strip) or row (left strip), and lets
// a fixed cell be dragged to move its column or row.
class TGridHeader : public QHeaderView
{
public:
    TGridHeader(Qt::Orientation orientation, TStringGrid *grid) : QHeaderView(orientation, grid), Grid(grid)
    {
        // Qt does not handle clicks here; mousePressEvent below uses them to start a move drag.
        setSectionsClickable(false);
        setHighlightSections(false);
        setMouseTracking(true);
        // A minimum of 0 lets a column be sized down to nothing.
        setMinimumSectionSize(0);
        setMinimumSize(0, 0);
    }

    QSize sizeHint() const override
    {
        // The top strip is as tall as all the fixed rows together, and the left strip as wide as
        // all the fixed columns.
        if (orientation() == Qt::Horizontal) return QSize(0, Grid->FixedRows() * Grid->DefaultRowHeight());
        return QSize(Grid->FixedWidth(), 0);
    }

protected:
    void paintSection(QPainter *p, const QRect &rect, int logical) const override
    {
        if (orientation() == Qt::Horizontal) {
            const int h = Grid->DefaultRowHeight();
            // A section of the top strip is one scrolled column, with its fixed rows stacked from
            // y 0. A section of the left strip is one scrolled row, with its fixed columns side by
            // side from x 0.
            for (int r = 0; r < Grid->FixedRows(); ++r)
                Grid->PaintCell(p, QRect(rect.x(), r * h, rect.width(), h), logical, r);
        } else {
            int x = 0;
            for (int c = 0; c < Grid->FixedCols(); ++c) {
                const int w = Grid->ColWidths(c);
                Grid->PaintCell(p, QRect(x, rect.y(), w, rect.height()), c, logical);
                x += w;
            }
        }
    }

    void paintEvent(QPaintEvent *e) override
    {
        QHeaderView::paintEvent(e);
        if (DragFrom < 0 || DragTo < 0) return;
        // Where the dragged column or row would go.
        QPainter p(viewport());
        const int start = sectionViewportPosition(DragTo);
        // The mark sits where the moved item will land: at the far edge of the target when moving
        // forward and at its near edge when moving back, matching the rotation in MoveColumn and
        // MoveRow.
        const int at = DragTo > DragFrom ? start + sectionSize(DragTo) - 2 : start;
        const QColor mark = QApplication::palette().color(QPalette::Highlight);
        if (orientation() == Qt::Horizontal) p.fillRect(QRect(at, 0, 2, height()), mark);
        else p.fillRect(QRect(0, at, width(), 2), mark);
    }

    void mousePressEvent(QMouseEvent *e) override
    {
        const int pos = Along(e);
        const int index = logicalIndexAt(pos);
        const TGridOptions moving = orientation() == Qt::Horizontal ? goColMoving : goRowMoving;
        // A press near a column edge, off any section, or with moving turned off goes to
        // QHeaderView, which handles resizing.
        if (e->button() == Qt::LeftButton && index >= 0 && (Grid->Options() & moving) && !NearEdge(pos, index)) {
            DragFrom = DragTo = index;
            setCursor(Qt::ClosedHandCursor);
            return e->accept();
        }
        QHeaderView::mousePressEvent(e);
    }

    void mouseMoveEvent(QMouseEvent *e) override
    {
        // The grid hears every move over a strip, dragging or not.
        Grid->HeaderMouseMove(viewport(), e);
        if (DragFrom < 0) return QHeaderView::mouseMoveEvent(e);
        DragTo = TargetAt(Along(e));
        viewport()->update();
    }

    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (DragFrom < 0) return QHeaderView::mouseReleaseEvent(e);
        const int from = DragFrom, to = TargetAt(Along(e));
        // The drag state is cleared before the move so the repaint shows no mark; a release back
        // on the start section moves nothing.
        DragFrom = DragTo = -1;
        unsetCursor();
        viewport()->update();
        if (to < 0 || to == from) return;
        if (orientation() == Qt::Horizontal) Grid->MoveColumn(from, to);
        else Grid->MoveRow(from, to);
    }

private:
    int Along(const QMouseEvent *e) const
    {
        const QPoint p = e->position().toPoint();
        return orientation() == Qt::Horizontal ? p.x() : p.y();
    }

    // Near a column's edge the drag sizes the column instead of moving it.
    bool NearEdge(int pos, int index) const
    {
        // Only columns can be resized from their header, and only with goColSizing; the edge zone
        // is 4 pixels wide on each side.
        if (orientation() != Qt::Horizontal || !(Grid->Options() & goColSizing)) return false;
        const int start = sectionViewportPosition(index);
        return pos - start < 4 || start + sectionSize(index) - pos < 4;
    }

    int TargetAt(int pos) const
    {
        const int index = logicalIndexAt(pos);
        if (index >= 0) return index;
        const int first = orientation() == Qt::Horizontal ? Grid->FixedCols() : Grid->FixedRows();
        const int last = (orientation() == Qt::Horizontal ? Grid->ColCount() : Grid->RowCount()) - 1;
        // Off any section, a point before the start targets the first scrolled item in view, never
        // a fixed one, and a point past the end targets the last item.
        return pos < 0 ? std::max(first, orientation() == Qt::Horizontal ? Grid->LeftCol() : Grid->TopRow()) : last;
    }

    TStringGrid *Grid;
    int DragFrom = -1;
    int DragTo = -1;
};

class TGridCorner : public QWidget
{
public:
    explicit TGridCorner(TStringGrid *grid) : QWidget(grid), Grid(grid) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const int h = Grid->DefaultRowHeight();
        // Paints the cells that lie in both a fixed row and a fixed column, which neither strip
        // shows.
        for (int r = 0; r < Grid->FixedRows(); ++r) {
            int x = 0;
            for (int c = 0; c < Grid->FixedCols(); ++c) {
                const int w = Grid->ColWidths(c);
                Grid->PaintCell(&p, QRect(x, r * h, w, h), c, r);
                x += w;
            }
        }
    }

private:
    TStringGrid *Grid;
};

// ---------------------------------------------------------------------------------------------
// TStringGrid

TStringGrid::TStringGrid(QWidget *parent) : QTableView(parent)
{
    Model = new TStringGridModel(this);
    TopStrip = new TGridHeader(Qt::Horizontal, this);
    LeftStrip = new TGridHeader(Qt::Vertical, this);
    setHorizontalHeader(TopStrip);
    setVerticalHeader(LeftStrip);
    setModel(Model);
    setItemDelegate(new TGridDelegate(this));
    // Corner is made last, and updateGeometries checks it for null because the view can lay itself
    // out before this line.
    Corner = new TGridCorner(this);

    // Qt's selection is off; Sel, the anchor and the current cell are painted by PaintCell
    // instead.
    setSelectionMode(NoSelection);
    setCornerButtonEnabled(false);
    // Per-item scrolling makes a scroll value count rows and columns, which SetTopRow and
    // SetLeftCol rely on.
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerItem);
    setWordWrap(false);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    LeftStrip->setSectionResizeMode(QHeaderView::Fixed);
    LeftStrip->setDefaultSectionSize(RowHeight);
    TopStrip->setDefaultSectionSize(DefColWidth);

    GuardedConnect(TopStrip, &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        // Only the user's drags are stored: resizes made by the grid itself set ApplyingWidths,
        // and hidden fixed columns report a size of 0.
        if (ApplyingWidths || col >= int(Widths.size()) || isColumnHidden(col)) return;
        Widths[size_t(col)] = size;   // sized by the user's drag
    });
    GuardedConnect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit OnTopLeftChanged(); });
    GuardedConnect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit OnTopLeftChanged(); });

    // The grid starts at 5 by 5 with default widths, then applies the options, the hidden fixed
    // rows and columns, the widths and the strips, in that order.
    Model->Reset(5, 5, {});
    Widths.assign(5, DefColWidth);
    SetOptions(GridOptions);
    RefreshFixed(FixedRowCount + 1);
    ApplyColumnWidths();
    ApplyHeaders();
}

TStringGrid::~TStringGrid() = default;

const AnsiString &TStringGrid::Cells(int col, int row) const { return Model->At(col, row); }

void TStringGrid::SetCell(int col, int row, const AnsiString &s)
{
    // Negative coordinates are ignored. Other cells beyond the bounds are kept in Outside until
    // the grid grows over them, and empty text removes such an entry.
    if (col < 0 || row < 0) return;
    if (Model->Inside(col, row)) {
        Model->Cell(col, row) = s;
        InvalidateCell(col, row);
    } else if (s.empty()) {
        Model->Outside.erase({row, col});
    } else {
        Model->Outside[{row, col}] = s;
    }
}

int TStringGrid::RowCount() const { return Model->Rows; }
int TStringGrid::ColCount() const { return Model->Cols; }

void TStringGrid::SetRowCount(int count)
{
    // The grid always keeps at least one row, and at least one row that is not fixed.
    count = std::max(1, count);
    if (count == Model->Rows) return;
    Model->SetRows(count);
    if (FixedRowCount > count - 1) FixedRowCount = count - 1;
    // RefreshFixed leaves rows past its limit as they are.
    RefreshFixed(FixedRowCount + 1);
    ClampCurrent();
    ApplyHeaders();
}

void TStringGrid::SetColCount(int count)
{
    count = std::max(1, count);
    if (count == Model->Cols) return;
    Model->SetCols(count);
    Widths.resize(size_t(count), DefColWidth);
    if (FixedColCount > count - 1) FixedColCount = count - 1;
    RefreshFixed(FixedRowCount + 1);
    ApplyColumnWidths();
    ClampCurrent();
    ApplyHeaders();
}

void TStringGrid::SetFixedRows(int count)
{
    // Example: with 5 rows, SetFixedRows(9) gives 4 fixed rows and one scrolled row.
    count = std::clamp(count, 0, RowCount() - 1);
    const int old = FixedRowCount;
    FixedRowCount = count;
    // The limit covers the old fixed rows too, so rows that stop being fixed are shown again.
    RefreshFixed(std::max(old, count) + 1);
    ClampCurrent();
    ApplyHeaders();
}

void TStringGrid::SetFixedCols(int count)
{
    count = std::clamp(count, 0, ColCount() - 1);
    FixedColCount = count;
    RefreshFixed(FixedRowCount + 1);
    ApplyColumnWidths();
    ClampCurrent();
    ApplyHeaders();
}

// Fixed rows and columns are hidden in the scrolled part; the strips show them instead.
void TStringGrid::RefreshFixed(int rowLimit)
{
    ApplyingWidths = true;   // hiding a column reports it sized 0
    // Rows past rowLimit keep their hidden state, while every column is refreshed.
    for (int r = 0; r < std::min(rowLimit, RowCount()); ++r) setRowHidden(r, r < FixedRowCount);
    for (int c = 0; c < ColCount(); ++c) setColumnHidden(c, c < FixedColCount);
    ApplyingWidths = false;
}

void TStringGrid::ApplyColumnWidths()
{
    ApplyingWidths = true;
    // Fixed columns are hidden in the view; their widths are used only when the strips paint them.
    for (int c = FixedColCount; c < ColCount(); ++c) TopStrip->resizeSection(c, Widths[size_t(c)]);
    ApplyingWidths = false;
}

void TStringGrid::ApplyHeaders()
{
    // A strip is shown only when there is something fixed for it to paint.
    TopStrip->setVisible(FixedRowCount > 0);
    LeftStrip->setVisible(FixedColCount > 0);
    updateGeometries();
    RepaintAll();
}

void TStringGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // Corner is null while the constructor is still running.
    if (!Corner) return;
    const bool both = FixedRowCount > 0 && FixedColCount > 0;
    Corner->setVisible(both);
    if (!both) return;
    // The corner covers the place where the two strips meet, drawn above both.
    Corner->setGeometry(QRect(LeftStrip->x(), TopStrip->y(), LeftStrip->width(), TopStrip->height()));
    Corner->raise();
}

int TStringGrid::FixedWidth() const
{
    int w = 0;
    for (int c = 0; c < FixedColCount; ++c) w += ColWidths(c);
    return w;
}

void TStringGrid::ClampCurrent()
{
    const int lastCol = ColCount() - 1, lastRow = RowCount() - 1;
    // The current cell and the anchor stay in the scrolled part, while Sel is clamped to the whole
    // grid, fixed cells included.
    CurCol = std::clamp(CurCol, FixedColCount, lastCol);
    CurRow = std::clamp(CurRow, FixedRowCount, lastRow);
    AnchorCol = std::clamp(AnchorCol, FixedColCount, lastCol);
    AnchorRow = std::clamp(AnchorRow, FixedRowCount, lastRow);
    Sel = {std::clamp(Sel.Left, 0, lastCol), std::clamp(Sel.Top, 0, lastRow), std::clamp(Sel.Right, 0, lastCol),
           std::clamp(Sel.Bottom, 0, lastRow)};
    // A selection that no longer holds the current cell collapses to that cell.
    if (CurCol < Sel.Left || CurCol > Sel.Right || CurRow < Sel.Top || CurRow > Sel.Bottom) {
        AnchorCol = CurCol;
        AnchorRow = CurRow;
        Sel = {CurCol, CurRow, CurCol, CurRow};
    }
    // Only Qt's current index moves; NoUpdate keeps Qt's selection out of it.
    selectionModel()->setCurrentIndex(Model->index(CurRow, CurCol), QItemSelectionModel::NoUpdate);
}

bool TStringGrid::MoveCurrent(int col, int row, bool extend)
{
    col = std::clamp(col, FixedColCount, ColCount() - 1);
    row = std::clamp(row, FixedRowCount, RowCount() - 1);
    if (col != CurCol || row != CurRow) {
        bool canSelect = true;
        // OnSelectCell can veto the move only when the cell actually changes. A veto leaves the
        // cell, the anchor and the selection as they were and returns false.
        emit OnSelectCell(col, row, canSelect);
        if (!canSelect) return false;
        CurCol = col;
        CurRow = row;
    }
    if (!extend || !(GridOptions & goRangeSelect)) {
        AnchorCol = col;
        AnchorRow = row;
    }
    // Example: with the anchor at (2, 3), extending to (5, 1) makes Sel left 2, top 1, right 5,
    // bottom 3.
    Sel = {std::min(AnchorCol, col), std::min(AnchorRow, row), std::max(AnchorCol, col), std::max(AnchorRow, row)};
    const QModelIndex index = Model->index(row, col);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    scrollTo(index);
    RepaintAll();
    return true;
}

void TStringGrid::SetCol(int col)
{
    if (col != CurCol) MoveCurrent(col, CurRow, false);
}

void TStringGrid::SetRow(int row)
{
    if (row != CurRow) MoveCurrent(CurCol, row, false);
}

void TStringGrid::SetSelection(const TGridRect &r)
{
    const int lastCol = ColCount() - 1, lastRow = RowCount() - 1;
    // The corners may come in any order; the rectangle is normalised and clamped, and the current
    // cell and the anchor stay as they are.
    Sel = {std::clamp(std::min(r.Left, r.Right), 0, lastCol), std::clamp(std::min(r.Top, r.Bottom), 0, lastRow),
           std::clamp(std::max(r.Left, r.Right), 0, lastCol), std::clamp(std::max(r.Top, r.Bottom), 0, lastRow)};
    RepaintAll();
}

int TStringGrid::ColWidths(int col) const
{
    // Columns outside the grid report the default width.
    return col >= 0 && col < int(Widths.size()) ? Widths[size_t(col)] : DefColWidth;
}

void TStringGrid::SetColWidth(int col, int width)
{
    if (col < 0 || col >= ColCount()) return;
    Widths[size_t(col)] = std::max(0, width);
    if (col < FixedColCount) {
        ApplyHeaders();   // the left strip's width
        return;
    }
    ApplyingWidths = true;
    TopStrip->resizeSection(col, Widths[size_t(col)]);
    ApplyingWidths = false;
}

void TStringGrid::SetDefaultColWidth(int width)
{
    DefColWidth = std::max(0, width);
    TopStrip->setDefaultSectionSize(DefColWidth);
    // Every column, including one the user sized, goes back to the new default.
    std::fill(Widths.begin(), Widths.end(), DefColWidth);
    ApplyColumnWidths();
    ApplyHeaders();
}

void TStringGrid::SetDefaultRowHeight(int height)
{
    // The height is at least 1 because it is a divisor in VisibleRowCount and MouseToCell.
    RowHeight = std::max(1, height);
    LeftStrip->setMinimumSectionSize(0);
    LeftStrip->setDefaultSectionSize(RowHeight);
    ApplyHeaders();
}

void TStringGrid::SetOptions(TGridOptions options)
{
    GridOptions = options;
    TopStrip->setSectionResizeMode((options & goColSizing) ? QHeaderView::Interactive : QHeaderView::Fixed);
    // Grid lines show when either line option is set.
    setShowGrid(options & (goVertLine | goHorzLine));
    setTabKeyNavigation(options & goTabs);
    setEditTriggers((options & goEditing) ? (DoubleClicked | EditKeyPressed | AnyKeyPressed) : NoEditTriggers);
    // Without range selection, any wider selection collapses to the current cell.
    if (!(options & goRangeSelect)) {
        AnchorCol = CurCol;
        AnchorRow = CurRow;
        Sel = {CurCol, CurRow, CurCol, CurRow};
    }
    RepaintAll();
}

void TStringGrid::SetColor(TColor c)
{
    GridColor = c;
    QPalette pal = viewport()->palette();
    // GridColor is also the fill PaintCell uses for plain cells; an invalid colour means the
    // palette's base colour.
    pal.setColor(QPalette::Base, Real(c, QPalette::Base));
    viewport()->setPalette(pal);
    RepaintAll();
}

// Per-item scrolling: a scroll value counts the scrolled rows (columns) above the first one in
// view. At the end of the range the last one is aligned with the far edge instead, so the first
// one in view is read from the layout.
int TStringGrid::TopRow() const
{
    const int row = rowAt(0);
    if (row < 0) return FixedRowCount;
    // A row partly scrolled off the top does not count when another row follows it.
    return rowViewportPosition(row) < 0 && row + 1 < RowCount() ? row + 1 : row;
}

int TStringGrid::LeftCol() const
{
    const int col = columnAt(0);
    if (col < 0) return FixedColCount;
    return columnViewportPosition(col) < 0 && col + 1 < ColCount() ? col + 1 : col;
}

void TStringGrid::SetTopRow(int row)
{
    // Example: with one fixed row, SetTopRow(4) sets the scroll value to 3, since hidden fixed
    // rows take no scroll steps.
    verticalScrollBar()->setValue(std::clamp(row, FixedRowCount, RowCount() - 1) - FixedRowCount);
}

void TStringGrid::SetLeftCol(int col)
{
    horizontalScrollBar()->setValue(std::clamp(col, FixedColCount, ColCount() - 1) - FixedColCount);
}

int TStringGrid::VisibleRowCount() const
{
    // Only whole rows count: a 100-pixel viewport with 24-pixel rows gives 4, and fewer near the
    // end of the grid.
    return std::clamp(viewport()->height() / RowHeight, 0, RowCount() - TopRow());
}

int TStringGrid::VisibleColCount() const
{
    int n = 0, x = 0;
    for (int c = LeftCol(); c < ColCount(); ++c) {
        x += ColWidths(c);
        // Only columns that fit wholly count, starting from LeftCol.
        if (x > viewport()->width()) break;
        ++n;
    }
    return n;
}

void TStringGrid::MouseToCell(int x, int y, int &col, int &row) const
{
    col = row = -1;
    const QRect vp = viewport()->geometry();
    const int fixedHeight = FixedRowCount * RowHeight;
    int r = -1, c = -1;
    // Coordinates are the grid widget's, and the fixed rows fill the band of fixedHeight just
    // above the viewport, found by division. Example: with row height 24, one fixed row and
    // viewport top 24, y 10 gives row 0.
    if (y >= vp.top() - fixedHeight && y < vp.top()) r = (y - (vp.top() - fixedHeight)) / RowHeight;
    else if (y >= vp.top() && y <= vp.bottom()) r = rowAt(y - vp.top());
    if (x >= vp.left() - FixedWidth() && x < vp.left()) {
        int left = vp.left() - FixedWidth();
        for (int i = 0; i < FixedColCount; ++i) {
            if (x < left + ColWidths(i)) {
                c = i;
                break;
            }
            left += ColWidths(i);
        }
    } else if (x >= vp.left() && x <= vp.right()) {
        c = columnAt(x - vp.left());
    }
    // A point hits a cell only when both its row and its column are found; otherwise both stay -1.
    if (c >= 0 && r >= 0) {
        col = c;
        row = r;
    }
}

QRect TStringGrid::CellRect(int col, int row) const
{
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) return {};
    const QRect vp = viewport()->geometry();
    int x = 0, y = 0;
    if (col < FixedColCount) {
        x = vp.left() - FixedWidth();
        for (int i = 0; i < col; ++i) x += ColWidths(i);
    } else {
        x = columnViewportPosition(col);
        // A scrolled cell out of view gives an empty rectangle. Fixed cells always get one, placed
        // against the viewport's left or top edge.
        if (x + ColWidths(col) <= 0 || x >= vp.width()) return {};
        x += vp.left();
    }
    if (row < FixedRowCount) {
        y = vp.top() - (FixedRowCount - row) * RowHeight;
    } else {
        y = rowViewportPosition(row);
        if (y + RowHeight <= 0 || y >= vp.height()) return {};
        y += vp.top();
    }
    return QRect(x, y, ColWidths(col), RowHeight);
}

void TStringGrid::MoveRow(int from, int to)
{
    const int n = RowCount();
    if (from < 0 || to < 0 || from >= n || to >= n || from == to) return;
    auto &d = Model->Data;
    const ptrdiff_t w = ColCount();
    // std::rotate moves the row to its new place and shifts the rows between by one: rows A B C D
    // with from 1 and to 3 become A C D B.
    if (from < to) std::rotate(d.begin() + from * w, d.begin() + (from + 1) * w, d.begin() + (to + 1) * w);
    else std::rotate(d.begin() + to * w, d.begin() + from * w, d.begin() + (from + 1) * w);
    // Widths, hidden states, the current cell and Outside are not changed.
    RepaintAll();
    emit OnRowMoved(from, to);
}

void TStringGrid::MoveColumn(int from, int to)
{
    const int n = ColCount();
    if (from < 0 || to < 0 || from >= n || to >= n || from == to) return;
    auto move = [from, to](auto first) {
        if (from < to) std::rotate(first + from, first + from + 1, first + to + 1);
        else std::rotate(first + to, first + from, first + from + 1);
    };
    // The same rotation is applied inside each row and to Widths, so each column keeps its width.
    for (int r = 0; r < RowCount(); ++r) move(Model->Data.begin() + ptrdiff_t(r) * n);
    move(Widths.begin());
    ApplyColumnWidths();
    ApplyHeaders();
    emit OnColumnMoved(from, to);
}

void TStringGrid::InsertRow(int at)
{
    // at may equal RowCount, which appends the row.
    Model->InsertRowAt(std::clamp(at, 0, RowCount()));
    RefreshFixed(FixedRowCount + 2);
    ClampCurrent();
    ApplyHeaders();
}

void TStringGrid::DeleteRow(int at)
{
    if (at < 0 || at >= RowCount()) return;
    // The last remaining row is cleared, not removed, so the grid never has zero rows.
    if (RowCount() == 1) {
        for (int c = 0; c < ColCount(); ++c) Model->Cell(c, 0).clear();
    } else {
        Model->DeleteRowAt(at);
        if (FixedRowCount > RowCount() - 1) FixedRowCount = RowCount() - 1;
    }
    RefreshFixed(FixedRowCount + 2);
    ClampCurrent();
    ApplyHeaders();
}

void TStringGrid::InsertColumn(int at)
{
    at = std::clamp(at, 0, ColCount());
    Model->InsertColumnAt(at);
    Widths.insert(Widths.begin() + at, DefColWidth);
    RefreshFixed(FixedRowCount + 1);
    ApplyColumnWidths();
    ClampCurrent();
    ApplyHeaders();
}

void TStringGrid::DeleteColumn(int at)
{
    if (at < 0 || at >= ColCount()) return;
    // The last remaining column is cleared, not removed, just as in DeleteRow.
    if (ColCount() == 1) {
        for (int r = 0; r < RowCount(); ++r) Model->Cell(0, r).clear();
    } else {
        Model->DeleteColumnAt(at);
        Widths.erase(Widths.begin() + at);
        if (FixedColCount > ColCount() - 1) FixedColCount = ColCount() - 1;
    }
    RefreshFixed(FixedRowCount + 1);
    ApplyColumnWidths();
    ClampCurrent();
    ApplyHeaders();
}

void TStringGrid::Assign(int colCount, int rowCount, std::vector<AnsiString> &&cells)
{
    colCount = std::max(1, colCount);
    rowCount = std::max(1, rowCount);
    // cells is read row-major with stride colCount, the layout CellsRowMajor gives back, and
    // Outside is emptied.
    Model->Reset(colCount, rowCount, std::move(cells));
    Widths.resize(size_t(colCount), DefColWidth);
    FixedRowCount = std::min(FixedRowCount, rowCount - 1);
    FixedColCount = std::min(FixedColCount, colCount - 1);
    LeftStrip->setDefaultSectionSize(RowHeight);
    RefreshFixed(FixedRowCount + 1);
    ApplyColumnWidths();
    ClampCurrent();
    ApplyHeaders();
}

// Only cells inside the grid are included; texts kept in Outside are not.
const std::vector<AnsiString> &TStringGrid::CellsRowMajor() const { return Model->Data; }

void TStringGrid::EndUpdate()
{
    // Extra EndUpdate calls are ignored, and the repaints skipped during the update are made up by
    // one full repaint.
    if (UpdateCount > 0 && --UpdateCount == 0) RepaintAll();
}

int TStringGrid::TextWidth(const AnsiString &s) const { return fontMetrics().horizontalAdvance(DisplayText(s)); }

int TStringGrid::ReckonedTextWidth(const AnsiString &s) const
{
    // The width model is built on first use with the current font and DisplayText. changeEvent
    // drops it when the font changes, so the next call builds it again.
    if (!WidthModel) WidthModel = std::make_unique<TTextWidthModel>(font(), &TStringGrid::DisplayText);
    return WidthModel->Width(s);
}

void TStringGrid::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::FontChange) WidthModel.reset();
    QTableView::changeEvent(e);
}

QString TStringGrid::DisplayText(const AnsiString &s)
{
    QString q = ToQ(s);
    // The string is searched first so the common case skips the replace; each 0x1D byte becomes
    // the visible character U+21B5.
    if (s.find('\x1D') != AnsiString::npos) q.replace(QChar(0x1D), QChar(0x21B5));
    return q;
}

void TStringGrid::RepaintAll()
{
    // Nothing repaints while an update is open; EndUpdate repaints everything at its end.
    if (UpdateCount > 0) return;
    viewport()->update();
    TopStrip->viewport()->update();
    LeftStrip->viewport()->update();
    Corner->update();
}

void TStringGrid::InvalidateCell(int col, int row)
{
    if (UpdateCount > 0) return;
    // Each cell is repainted by the widget that paints it: the corner, the top strip, the left
    // strip or the viewport.
    if (row < FixedRowCount && col < FixedColCount) return Corner->update();
    if (row < FixedRowCount) return TopStrip->viewport()->update();
    if (col < FixedColCount) {
        if (row >= TopRow() && row <= TopRow() + VisibleRowCount()) LeftStrip->viewport()->update();
        return;
    }
    // One row beyond the count of whole rows is allowed, for a row that is only partly in view.
    if (row < TopRow() || row > TopRow() + VisibleRowCount() + 1) return;   // out of view
    viewport()->update(visualRect(Model->index(row, col)));
}

void TStringGrid::PaintCell(QPainter *p, const QRect &rect, int col, int row) const
{
    TGridDrawState state = 0;
    if (row < FixedRowCount || col < FixedColCount) {
        state |= gdFixed;
    } else {
        if (col >= Sel.Left && col <= Sel.Right && row >= Sel.Top && row <= Sel.Bottom) state |= gdSelected;
        // Fixed cells are never drawn selected or focused, and the focus frame shows only while
        // the grid has focus.
        if (col == CurCol && row == CurRow && hasFocus()) state |= gdFocused;
    }
    if (DefaultDrawing) {
        QColor back, text;
        if (state & gdFixed) {
            back = Real(clBtnFace, QPalette::Button);
            text = Real(clBtnText, QPalette::ButtonText);
        } else if ((state & gdSelected) && (!(state & gdFocused) || (GridOptions & goDrawFocusSelected))) {
            back = Real(clHighlight, QPalette::Highlight);
            text = Real(clHighlightText, QPalette::HighlightedText);
        } else {
            back = Real(GridColor, QPalette::Base);
            text = Real(clWindowText, QPalette::Text);
        }
        p->fillRect(rect, back);
        if (state & gdFixed) {
            // A raised button face with a dark line towards the next cell.
            p->setPen(Real(clBtnHighlight, QPalette::Light));
            p->drawLine(rect.topLeft(), rect.topRight());
            p->drawLine(rect.topLeft(), rect.bottomLeft());
            p->setPen(Real(clBtnShadow, QPalette::Dark));
            p->drawLine(rect.bottomLeft(), rect.bottomRight());
            p->drawLine(rect.topRight(), rect.bottomRight());
        }
        p->setPen(text);
        p->setFont(font());
        p->drawText(rect.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    DisplayText(Cells(col, row)));
        if (state & gdFocused) {
            p->setPen(QPen(text, 1, Qt::DotLine));
            p->drawRect(rect.adjusted(0, 0, -1, -1));
        }
    }
    // OnDrawCell is emitted after the default drawing, or alone when DefaultDrawing is off. Saving
    // and restoring keeps a handler's pen and font changes from reaching the next cell.
    p->save();
    // PaintCell is const, but emitting a signal needs a non-const object.
    emit const_cast<TStringGrid *>(this)->OnDrawCell(p, col, row, rect, state);
    p->restore();
}

// ---------------------------------------------------------------------------------------------
// Keyboard and mouse

void TStringGrid::keyPressEvent(QKeyEvent *e)
{
    int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    emit OnKeyDown(key, mods);
    // A key that is 0 after OnKeyDown is taken as handled.
    if (key == 0) return e->accept();
    // Arrows with Ctrl or Alt belong to the table tools, not to the cell cursor.
    const bool plain = !(mods & (Qt::ControlModifier | Qt::AltModifier));
    const bool ctrl = (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier);
    // Shift extends the selection only with goRangeSelect.
    const bool extend = (mods & Qt::ShiftModifier) && (GridOptions & goRangeSelect);
    int c = CurCol, r = CurRow;
    bool moves = true;
    switch (key) {
    case Qt::Key_Up: moves = plain; --r; break;
    case Qt::Key_Down: moves = plain; ++r; break;
    case Qt::Key_Left: moves = plain; --c; break;
    case Qt::Key_Right: moves = plain; ++c; break;
    case Qt::Key_PageUp: moves = plain; r -= std::max(1, VisibleRowCount()); break;
    // A page moves by the whole rows in view, at least one, and MoveCurrent clamps the result to
    // the grid.
    case Qt::Key_PageDown: moves = plain; r += std::max(1, VisibleRowCount()); break;
    case Qt::Key_Home:
        moves = plain || ctrl;
        // Home goes to the first scrolled column, and with Ctrl also to the first scrolled row;
        // End goes to the last column and row in the same way.
        c = FixedColCount;
        if (ctrl) r = FixedRowCount;
        break;
    case Qt::Key_End:
        moves = plain || ctrl;
        c = ColCount() - 1;
        if (ctrl) r = RowCount() - 1;
        break;
    case Qt::Key_Tab:
        moves = (GridOptions & goTabs) && plain;
        // Tab past the last column wraps to the first scrolled column of the next row. On the last
        // row MoveCurrent clamps the row, so the cursor lands at the start of that row.
        if (++c >= ColCount()) c = FixedColCount, ++r;
        break;
    default: moves = false; break;
    }
    if (moves) {
        MoveCurrent(c, r, extend);
        return e->accept();
    }
    const QString typed = e->text();
    // Typed text is used only without Ctrl, and only when it has somewhere to go.
    if (!typed.isEmpty() && !(mods & Qt::ControlModifier) && TakesTypedText()) {
        // What is typed on the grid goes into a cell: a character the cell cannot hold is refused
        // by name, as in the cell editor.
        const std::optional<AnsiString> bytes = DocumentTextOfInput(typed, "the typed text", this);
        if (!bytes) return e->accept();
        // OnKeyPress hears single-byte characters only; a handler that sets the character to 0
        // swallows the key.
        if (bytes->size() == 1) {
            char ch = (*bytes)[0];
            emit OnKeyPress(ch);
            if (ch == 0) return e->accept();
        }
    }
    // With goEditing the key goes to QTableView, which may open the cell editor; otherwise the key
    // is passed on to the parent.
    if (GridOptions & goEditing) return QTableView::keyPressEvent(e);
    e->ignore();
}

// Typed text goes into a cell when the grid edits its cells or its window takes the keys.
bool TStringGrid::TakesTypedText() const
{
    // isSignalConnected tells whether any receiver is connected to OnKeyPress.
    return (GridOptions & goEditing) || isSignalConnected(QMetaMethod::fromSignal(&TStringGrid::OnKeyPress));
}

QPoint TStringGrid::ToGrid(QWidget *from, QPoint p) const { return from->mapTo(this, p); }

void TStringGrid::HeaderMouseMove(QWidget *from, QMouseEvent *e)
{
    const QPoint p = ToGrid(from, e->position().toPoint());
    // Moves over the viewport and over the strips are reported in the grid's own coordinates.
    emit OnMouseMove(e->modifiers(), p.x(), p.y());
}

void TStringGrid::mousePressEvent(QMouseEvent *e)
{
    const QPoint p = ToGrid(viewport(), e->position().toPoint());
    // OnMouseDown is emitted before the focus is taken and before the current cell moves.
    emit OnMouseDown(e->button(), e->modifiers(), p.x(), p.y());
    setFocus(Qt::MouseFocusReason);
    if (e->button() == Qt::LeftButton) {
        // indexAt takes viewport coordinates, which is what the event carries; fixed cells are
        // hidden there.
        const QModelIndex index = indexAt(e->position().toPoint());
        if (index.isValid()) {
            const bool extend = (e->modifiers() & Qt::ShiftModifier) && (GridOptions & goRangeSelect);
            // A drag selection starts only when the move was not vetoed and range selection is on.
            if (MoveCurrent(index.column(), index.row(), extend)) DragSelecting = GridOptions & goRangeSelect;
        }
    }
    e->accept();
}

void TStringGrid::mouseMoveEvent(QMouseEvent *e)
{
    HeaderMouseMove(viewport(), e);
    // Without a drag selection in progress, only OnMouseMove is emitted.
    if (!DragSelecting || !(e->buttons() & Qt::LeftButton)) return e->accept();
    // Dragging past an edge scrolls one step towards the pointer.
    QPoint p = e->position().toPoint();
    const QRect area = viewport()->rect();
    if (p.y() < 0) verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
    if (p.y() > area.bottom()) verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
    if (p.x() < 0) horizontalScrollBar()->setValue(horizontalScrollBar()->value() - 1);
    if (p.x() > area.right()) horizontalScrollBar()->setValue(horizontalScrollBar()->value() + 1);
    // The point is clamped into the viewport, so a pointer beyond an edge still selects the edge
    // cell.
    p = QPoint(std::clamp(p.x(), 0, area.right()), std::clamp(p.y(), 0, area.bottom()));
    const QModelIndex index = indexAt(p);
    if (index.isValid()) MoveCurrent(index.column(), index.row(), true);
    e->accept();
}

void TStringGrid::mouseReleaseEvent(QMouseEvent *e)
{
    DragSelecting = false;
    const QPoint p = ToGrid(viewport(), e->position().toPoint());
    emit OnMouseUp(e->button(), e->modifiers(), p.x(), p.y());
    // OnClick fires on any left-button release, inside a cell or not.
    if (e->button() == Qt::LeftButton) emit OnClick();
    e->accept();
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent *e)
{
    emit OnDblClick();
    const QModelIndex index = indexAt(e->position().toPoint());
    // The editor opens only on a cell and only with goEditing.
    if ((GridOptions & goEditing) && index.isValid()) edit(index);
    e->accept();
}

void TStringGrid::focusInEvent(QFocusEvent *e)
{
    QTableView::focusInEvent(e);
    // A repaint is needed because the focus frame and the selection colours of the current cell
    // depend on focus.
    RepaintAll();
    emit OnEnter();
}

void TStringGrid::focusOutEvent(QFocusEvent *e)
{
    QTableView::focusOutEvent(e);
    RepaintAll();
    emit OnExit();
}
