/*
 * Builds the "About document" dialog as a scrolling column of caption and value rows, one per TRow
 * value, and fills it from an editor window. The rows from rowScriptName to rowAdditionalFiles
 * take their caption, their list flag and their tag from RowTags by offset, so RowTags must follow
 * those enum values in order. ShowDocument reads header tags as Name=Value lines when the text
 * pane is shown, or sizes from the grid otherwise. It then hides the rows that do not apply and
 * fits the height to the rows left. CopyText reads the rows back as they are shown.
 */
#include "script/InfoWin.h"

#include "platform/Shell.h"
#include "platform/TStringGrid.h"
#include "platform/ToolBar.h"
#include "script/DocumentInfo.h"
#include "script/InfoWindowParts.h"
#include "shell/DocumentCommands.h"
#include "shell/Main.h"
#include "shell/_EditorWin.h"
#include "synedit/SynMemo.h"

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Heights in pixels of a one-line row and of a list row; FitHeightToRows adds these up.
constexpr int ValueRowHeight = 21;
constexpr int MemoRowHeight = 64;
constexpr int CaptionWidth = 170;

// The single tags of rows 2 to 8 and the list tags of rows 9 to 14.
constexpr InfoTag RowTags[] = {ScriptNameInfo, AuthorInfo,     VersionInfo,    DateInfo,  KASVersionInfo,
                               LanguageInfo,   PoweredByInfo,  VariablesInfo,  FunctionsInfo, MacroNamesInfo,
                               TimersInfo,     FlagsInfo,      AdditionalFilesInfo};

} // namespace

TInfoScriptForm::TInfoScriptForm(QWidget *owner) : TDialogForm(owner)
{
    setObjectName("InfoScriptForm");
    setWindowTitle("About document");

    QVBoxLayout *rows = CreateRowScrollBox(this, ScrollBox1);
    CreateRow(rowFileName, " File name:", false, rows);
    for (int row = rowScriptName; row <= rowAdditionalFiles; ++row)
        CreateRow(row, RowTags[row - rowScriptName].Caption, RowTags[row - rowScriptName].IsList, rows);
    CreateRow(rowSymbols, " Symbols:", false, rows);
    CreateRow(rowLines, " Lines:", false, rows);
    CreateRow(rowDocumentType, " Document type:", false, rows);
    CreateRow(rowColumns, " Columns:", false, rows);
    rows->addStretch(1);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetShowCaptions(true);
    ToolButton1 = ToolBar1->AddButton("Ok", "Close window (Esc)", [this] { ToolButton1Click(); });
    ToolButton2 = ToolBar1->AddButton("Copy", "Copy information to clipboard", [this] { ToolButton2Click(); });
    ToolButton3 = ToolBar1->AddButton("Help", "Get help about this window (F1)", [this] { ToolButton3Click(); });

    StackOverToolBar(this, ScrollBox1, ToolBar1);
    FormCreate();
}

void TInfoScriptForm::CreateRow(int row, const char *caption, bool memo, QVBoxLayout *layout)
{
    TInfoRow &r = Rows[row];
    r.Panel = new QFrame;
    r.Panel->setFrameShape(QFrame::StyledPanel);
    // The fixed height is also the panel's maximum height, so the sum in FitHeightToRows is exact.
    r.Panel->setFixedHeight(memo ? MemoRowHeight : ValueRowHeight);
    auto *line = new QHBoxLayout(r.Panel);
    line->setContentsMargins(0, 0, 2, 0);
    line->setSpacing(4);
    r.Caption = new QLabel(ToQ(caption), r.Panel);
    r.Caption->setFixedWidth(CaptionWidth);
    QFont bold = r.Caption->font();
    bold.setBold(true);
    r.Caption->setFont(bold);
    // In list rows the caption sits at the top, level with the memo's first line.
    line->addWidget(r.Caption, 0, memo ? Qt::AlignTop : Qt::AlignVCenter);
    if (memo) {
        r.Memo = new QPlainTextEdit(r.Panel);
        r.Memo->setReadOnly(true);
        r.Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        line->addWidget(r.Memo, 1);
    } else {
        r.Value = new TElidedLabel(r.Panel);
        r.Value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->addWidget(r.Value, 1);
    }
    layout->addWidget(r.Panel);
}

void TInfoScriptForm::FormCreate() { resize(400, height()); }

AnsiString TInfoScriptForm::RowCaption(int row) const { return FromQ(Rows[row].Caption->text()); }

AnsiString TInfoScriptForm::RowValue(int row) const { return FromQ(RowText(row)); }

QString TInfoScriptForm::RowText(int row) const
{
    const TInfoRow &r = Rows[row];
    // CreateRow sets exactly one of Memo and Value, so this reads whichever the row has.
    return r.Memo ? r.Memo->toPlainText() : r.Value->WholeText();
}

void TInfoScriptForm::SetRowValue(int row, const AnsiString &value) { SetRowText(row, ToQ(value)); }

void TInfoScriptForm::SetRowText(int row, const QString &text)
{
    TInfoRow &r = Rows[row];
    if (r.Memo) r.Memo->setPlainText(text);
    else r.Value->SetWholeText(text);
}

bool TInfoScriptForm::RowShown(int row) const { return !Rows[row].Panel->isHidden(); }

void TInfoScriptForm::ShowRow(int row, bool on) { Rows[row].Panel->setVisible(on); }

void TInfoScriptForm::ShowDocument(TForm_Editor *window)
{
    SetRowText(rowFileName, ToQPath(window->Caption()));
    // An empty document kind is shown as "?".
    SetRowValue(rowDocumentType, window->DocumentKind.empty() ? AnsiString("?") : window->DocumentKind);
    // The visible pane decides the source: the text pane gives tags, symbols and lines, and the
    // grid gives lines and columns.
    const bool textPane = !window->Memo1->isHidden();
    if (textPane) {
        TStringList lines;
        window->Memo1->Lines.AssignTo(lines);
        for (int row = rowScriptName; row <= rowAdditionalFiles; ++row) {
            const InfoTag &tag = RowTags[row - rowScriptName];
            // The value after "Tag=" on the first matching line. A missing single tag shows "?",
            // while a missing list tag stays empty.
            const AnsiString value = lines.Values(tag.Tag);
            SetRowValue(row, value.empty() && !tag.IsList ? AnsiString("?") : value);
        }
        // Symbols is the character count of the whole text as GetTextLen reports it.
        SetRowValue(rowSymbols, IntToStr(window->Memo1->GetTextLen()));
        SetRowValue(rowLines, IntToStr(lines.Count()));
    } else {
        SetRowValue(rowLines, IntToStr(window->StringGrid1->RowCount()));
        SetRowValue(rowColumns, IntToStr(window->StringGrid1->ColCount()));
    }
    // File name, lines and document type are always shown, columns only for the grid, and every
    // other row only for the text pane.
    for (int row = 0; row < RowCount; ++row) {
        const bool everyPane = row == rowFileName || row == rowLines || row == rowDocumentType;
        const bool shown = everyPane || (row == rowColumns ? !textPane : textPane);
        ShowRow(row, shown);
        // Each one-line row, shown or hidden, gets one space appended to its current text; memo
        // rows are left as they are.
        if (!Rows[row].Memo) SetRowText(row, RowText(row) + ' ');
    }
    FitHeightToRows();
}

void TInfoScriptForm::FitHeightToRows()
{
    // Starts from the tool bar's height, adds the fixed height of each visible row, and caps the
    // total at the available screen height; the width is kept.
    int height = ToolBar1->sizeHint().height();
    for (const TInfoRow &r : Rows)
        if (!r.Panel->isHidden()) height += r.Panel->maximumHeight();
    resize(width(), std::min(height, AvailableScreenHeight()));
}

// Built as the rows show it, so that the path comes out whole whatever its characters.
QString TInfoScriptForm::CopyText() const
{
    // The copy order differs from the screen order (for example version before author). The file
    // name always comes first, hidden rows are left out, and each line is "caption value", joined
    // by "\r\n".
    static constexpr int Order[] = {rowScriptName, rowVersion,    rowDate,         rowAuthor,  rowKASVersion,
                                    rowLanguage,   rowPoweredBy,  rowVariables,    rowFunctions, rowMacroNames,
                                    rowDocumentType, rowSymbols,  rowLines,        rowColumns, rowTimers,
                                    rowFlags,      rowAdditionalFiles};
    const auto line = [this](int row) { return Rows[row].Caption->text() + ' ' + RowText(row); };
    QString text = line(rowFileName);
    for (const int row : Order)
        if (RowShown(row)) text += QLatin1String("\r\n") + line(row);
    return text;
}

void TInfoScriptForm::ToolButton1Click() { close(); }

void TInfoScriptForm::ToolButton2Click() { QGuiApplication::clipboard()->setText(CopyText()); }

void TInfoScriptForm::ToolButton3Click()
{
    ShowContextHelp(110);
}
