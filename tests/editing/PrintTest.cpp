// Printing the text pane: the print dialog's options and caption, the pages and footers of a real
// print into a PDF file, and a printer that fails.
#include "shell/DocumentTestSupport.h"

#include "editing/PrintDlg.h"
#include "platform/Dialogs.h"
#include "platform/ToolBar.h"
#include "shell/Main.h"
#include "shell/_EditorWin.h"
#include "synedit/SynEditPrint.h"
#include "synedit/SynMemo.h"

#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>

namespace {

// Page objects of a PDF file ("/Type /Page", not the "/Type /Pages" tree).
int PdfPageCount(const AnsiString &path)
{
    // Reads the whole file as Latin-1 so each byte becomes one character and the regex can scan
    // raw PDF syntax. It returns -1 when the file cannot be opened, which never equals a real page
    // count.
    QFile file(ToQPath(path));
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QString bytes = QString::fromLatin1(file.readAll());
    // The lookahead (?![s\w]) rejects "/Pages" and any longer name that starts with "/Page", so
    // only single page objects are counted.
    return int(bytes.count(QRegularExpression("/Type\\s*/Page(?![s\\w])")));
}

// The text of each page of a PDF file, read by pdftotext (poppler-utils); empty when it is missing.
std::vector<AnsiString> PdfPageTexts(const AnsiString &path)
{
    // The result is empty both when the tool is absent and when it runs past 30 seconds, so
    // callers must check for the tool themselves to tell the two cases apart.
    const QString tool = QStandardPaths::findExecutable("pdftotext");
    if (tool.isEmpty()) return {};
    QProcess p;
    // "-layout" keeps the columns of each line, and "-" sends the text to standard output, which
    // is read back below.
    p.start(tool, {"-layout", ToQPath(path), "-"});
    if (!p.waitForFinished(30000)) return {};
    std::vector<AnsiString> pages;
    // pdftotext ends each page with a form feed, so splitting on '\f' yields one chunk per page
    // plus a blank trailing chunk, which the trimmed check drops.
    for (const QByteArray &page : p.readAllStandardOutput().split('\f'))
        if (!page.trimmed().isEmpty()) pages.push_back(page.toStdString());
    return pages;
}

// Only configures the printer: PDF output into the given path on A4, so page counts do not depend
// on the printer's default paper size. It must be called before ToolButton1Click starts the print.
void PrintToPdf(QPrinter &printer, const AnsiString &path)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(ToQPath(path));
    printer.setPageSize(QPageSize(QPageSize::A4));
}

class Print : public DocumentTest
{
protected:
    TForm_Editor *OpenFixture()
    {
        // The fixture has 250 lines, the number the caption and the last-page checks below expect.
        return OpenFile("script250.kas", ReadAll(QUILLET_FIXTURES "/print/script250.kas"), "KAS_Document");
    }

    // Runs the print command; the dialog is handed to the test's function instead of the user.
    void RunPrintDialog(const std::function<void(TPrintForm &)> &user)
    {
        // Every modal dialog opened during the action comes here instead of waiting for a user.
        // The print form is handed to the test's function and then closed with mrOk.
        ModalRecorder modal([&](QDialog *dialog) {
            auto *form = qobject_cast<TPrintForm *>(dialog);
            EXPECT_NE(form, nullptr);
            if (form) user(*form);
            return int(mrOk);
        });
        // Exactly one modal dialog, the print form, must have opened; a second dialog would show
        // up in ClassNames.
        ASSERT_TRUE(Form->PrintAction1->Execute());
        ASSERT_EQ(modal.ClassNames, std::vector<AnsiString>{"TPrintForm"});
    }

    std::vector<AnsiString> BoxTexts() const
    {
        std::vector<AnsiString> texts;
        // Collects only the texts of the recorded message boxes, in call order, for whole-list
        // comparisons.
        for (const MessageBoxCall &c : Boxes->Calls) texts.push_back(c.Text);
        return texts;
    }
};

TEST_F(Print, TwoHundredFiftyLinesGoToPdfWithPageFooters)
{
    OpenFixture();
    const AnsiString pdf = Root + "/out.pdf";
    std::vector<TSynPrintedPage> pages;
    int countBefore = 0;
    RunPrintDialog([&](TPrintForm &form) {
        PrintToPdf(form.Printer(), pdf);
        // The page count is computed before printing, so the assertion below checks that the
        // layout the caption predicts matches the pages actually printed.
        countBefore = form.SynEditPrint1.PageCount(form.Printer());
        form.ToolButton1Click();
        pages = form.SynEditPrint1.PrintedPages();
    });

    ASSERT_GT(pages.size(), 1u);
    EXPECT_EQ(int(pages.size()), countBefore);
    // The PDF's own page objects must agree with the pages the engine reports, so a page that was
    // laid out but never emitted would fail here.
    EXPECT_EQ(PdfPageCount(pdf), int(pages.size()));
    const AnsiString total = IntToStr((long long)pages.size());
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(pages[i].Footer.size(), 2u);
        // rfind(prefix, 0) == 0 is a starts-with test; the rest of the first footer entry varies,
        // so it is not compared.
        EXPECT_EQ(pages[i].Footer[0].rfind("Quillet v. ", 0), 0u);
        // For example, the third of five pages must read "Page: 3/5".
        EXPECT_EQ(pages[i].Footer[1], "Page: " + IntToStr((long long)i + 1) + "/" + total);
        ASSERT_EQ(pages[i].Header.size(), 2u);
        EXPECT_EQ(pages[i].Header[0], "script250.kas");
    }
    // What really is on the pages, when poppler's pdftotext is there to read it.
    const std::vector<AnsiString> texts = PdfPageTexts(pdf);
    // The tool is looked up again because an empty result from PdfPageTexts cannot show whether it
    // is missing or failed; when it is present, its page count must match.
    if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        ASSERT_EQ(texts.size(), pages.size());
        for (size_t i = 0; i < texts.size(); ++i)
            EXPECT_NE(texts[i].find("Page: " + IntToStr((long long)i + 1) + "/" + total), AnsiString::npos) << i;
        EXPECT_NE(texts.front().find("Line 4 of the print fixture"), AnsiString::npos);
        EXPECT_NE(texts.back().find("250"), AnsiString::npos);
    }
    EXPECT_EQ(pages.front().FirstLine, 1);
    EXPECT_EQ(pages.back().LastLine, 250);
    // A page may start on the line the previous page ended on, for example when a line runs over
    // the page break, so only going backwards is rejected.
    for (size_t i = 1; i < pages.size(); ++i) EXPECT_GE(pages[i].FirstLine, pages[i - 1].LastLine);
    // A successful print shows exactly one box, the done notice.
    EXPECT_EQ(BoxTexts(), std::vector<AnsiString>{"Document \"script250.kas\": Printing done."});
    EXPECT_EQ(Boxes->Calls.at(0).Caption, "Quillet");
}

TEST_F(Print, WithoutPageNumbersTheFooterHasOnlyTheVersion)
{
    OpenFixture();
    std::vector<TSynPrintedPage> pages;
    RunPrintDialog([&](TPrintForm &form) {
        PrintToPdf(form.Printer(), Root + "/plain.pdf");
        // Turning off page numbers drops the "Page: n/N" entry and leaves only the version entry
        // in every footer.
        form.SetChecked(TPrintForm::poPageNumbers, false);
        form.ToolButton1Click();
        pages = form.SynEditPrint1.PrintedPages();
    });
    ASSERT_FALSE(pages.empty());
    for (const TSynPrintedPage &p : pages) EXPECT_EQ(p.Footer.size(), 1u);
}

TEST_F(Print, PrinterThatFailsIsReportedAndNeverDone)
{
    OpenFixture();
    // Starts as true so that only a real false from Done() can pass the check below.
    bool done = true;
    AnsiString caption;
    RunPrintDialog([&](TPrintForm &form) {
        // The folder does not exist, so the PDF file cannot be written and the print fails.
        PrintToPdf(form.Printer(), Root + "/no/such/folder/out.pdf");
        form.ToolButton1Click();
        done = form.Done();
        caption = FromQ(form.windowTitle());
    });
    EXPECT_FALSE(done);
    ASSERT_EQ(Boxes->Calls.size(), 1u);
    EXPECT_EQ(Boxes->Calls[0].Text.rfind("Document \"script250.kas\": Printing failed.", 0), 0u);
    EXPECT_EQ(Boxes->Calls[0].Caption, caption);   // raised from the dialog, it carries its caption
    EXPECT_EQ(caption.rfind("Print: pages - ", 0), 0u);
    // Only the icon bits are compared; the button bits of the flags are left free.
    EXPECT_EQ(Boxes->Calls[0].Flags & MB_ICONMASK, unsigned(MB_ICONSTOP));
}

// The page header, the print job and the messages name the document as its file name shows:
// "é" as the file system spells it is one character.
TEST_F(Print, TheTitleIsTheFileNameAsItShows)
{
    // The name is given as UTF-8 bytes, while the title below expects the single Latin-1 byte.
    OpenFile("script\xC3\xA9.kas", "JOTE\r\n", "KAS_Document");
    RunPrintDialog([&](TPrintForm &form) {
        EXPECT_EQ(form.SynEditPrint1.Title, "script\xE9.kas");
        EXPECT_EQ(form.SynEditPrint1.DocTitle, "Quillet: printing \"script\xE9.kas\"");
        PrintToPdf(form.Printer(), Root + "/no/such/folder/out.pdf");
        // The form is shown and its button clicked with the mouse, so the failure runs through the
        // real button signal rather than a direct slot call.
        form.show();
        QTest::mouseClick(form.ToolButton1, Qt::LeftButton);
    });
    ASSERT_EQ(Boxes->Calls.size(), 1u);
    EXPECT_EQ(Boxes->Calls[0].Text.rfind("Document \"script\xE9.kas\": Printing failed.", 0), 0u) << Boxes->Calls[0].Text;
}

// Qt's warnings while it lives (the program's own handler is put back after).
class QtMessageRecorder
{
public:
    // The previous handler is kept so the destructor can reinstall it.
    QtMessageRecorder() { Previous = qInstallMessageHandler(&Record); }
    ~QtMessageRecorder()
    {
        qInstallMessageHandler(Previous);
        // Clearing on destruction means the next recorder starts with an empty list, because the
        // storage is static and shared.
        Messages().clear();
    }
    static std::vector<AnsiString> &Messages()
    {
        // The storage is static because the handler is a plain function pointer that cannot carry
        // an object.
        static std::vector<AnsiString> messages;
        return messages;
    }

private:
    static void Record(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        Messages().push_back(FromQ(text));
    }
    QtMessageHandler Previous = nullptr;
};

// A failed print leaves the printer as it was: a second print of the same dialog starts clean (no
// "cannot be changed while printer is active") and fails with the same reason. A PDF printer
// without a file is what Qt gives when no printer is installed.
TEST_F(Print, APrintAfterAFailedOneStartsClean)
{
    const struct
    {
        const char *Name;
        std::function<void(QPrinter &)> SetUp;
        AnsiString Reason;
    } cases[] = {
        {"no printer", [](QPrinter &p) { p.setOutputFormat(QPrinter::PdfFormat); }, "No printer is available."},
        {"a file in a missing folder", [&](QPrinter &p) { PrintToPdf(p, Root + "/no/such/folder/out.pdf"); },
         "The print file \"" + Root + "/no/such/folder/out.pdf\" could not be written: No such file or directory"},
    };
    OpenFixture();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Message boxes from the previous case are cleared, so each case counts only its own two
        // failures.
        Boxes->Calls.clear();
        std::vector<std::vector<AnsiString>> messages;
        RunPrintDialog([&](TPrintForm &form) {
            c.SetUp(form.Printer());
            // Both attempts use the same dialog and the same printer object, which is what shows
            // that a failed print leaves nothing behind.
            for (int attempt = 0; attempt < 2; ++attempt) {
                QtMessageRecorder recorder;
                form.ToolButton1Click();
                // The messages are copied before the recorder goes out of scope and clears them.
                messages.push_back(QtMessageRecorder::Messages());
                EXPECT_FALSE(form.Done());
                // After a failure the printer must not be left in the Active state; a later setter
                // call would then be refused.
                EXPECT_NE(form.Printer().printerState(), QPrinter::Active);
            }
        });
        ASSERT_EQ(messages.size(), 2u);
        for (const AnsiString &m : messages[1]) EXPECT_EQ(m.find("active"), AnsiString::npos) << m;
        // The second attempt must produce exactly the same Qt messages as the first, not new
        // complaints.
        EXPECT_EQ(messages[1], messages[0]);
        const AnsiString failed = "Document \"script250.kas\": Printing failed.\r\n" + c.Reason;
        // Each attempt shows one box: the fixed "failed" line, CR LF, and the case's reason.
        EXPECT_EQ(BoxTexts(), std::vector<AnsiString>(2, failed));
    }
}

TEST_F(Print, CaptionCountsPagesAndLinesOfWhatIsPrinted)
{
    TForm_Editor *w = OpenFixture();
    w->Memo1->SetSelStart(0);
    w->Memo1->SetSelEnd(int(w->Memo1->Lines[0].size() + 2 + w->Memo1->Lines[1].size()));
    RunPrintDialog([&](TPrintForm &form) {
        EXPECT_EQ(form.windowTitle().toStdString(),
                  "Print: pages - " + IntToStr(form.SynEditPrint1.PageCount(form.Printer())) + "; lines - 250");
        // Options 0, 1, 3, 4 and 5 start checked; selected-only is checked separately below.
        for (int o : {0, 1, 3, 4, 5}) EXPECT_TRUE(form.Checked(TPrintForm::TOption(o))) << o;
        EXPECT_FALSE(form.Checked(TPrintForm::poSelectedOnly));
        EXPECT_EQ(form.SynEditPrint1.DocTitle, "Quillet: printing \"script250.kas\"");

        form.SetChecked(TPrintForm::poSelectedOnly, true);   // a click on the option
        // Checking the option rebuilds the caption and the engine's lines from the selection: two
        // lines on one page.
        EXPECT_EQ(form.windowTitle().toStdString(), "Print: pages - 1; lines - 2");
        EXPECT_EQ(form.SynEditPrint1.Lines, (std::vector<AnsiString>{w->Memo1->Lines[0], w->Memo1->Lines[1]}));
    });
}

TEST_F(Print, SelectedOnlyWithoutSelectionPrintsEverything)
{
    OpenFixture();
    RunPrintDialog([&](TPrintForm &form) {
        form.SetChecked(TPrintForm::poSelectedOnly, true);
        // With no selection, selected-only falls back to the whole text of 250 lines.
        EXPECT_EQ(form.SynEditPrint1.Lines.size(), 250u);
    });
}

TEST_F(Print, ActionNeedsTheTextPane)
{
    Form->ActionList1->UpdateActions();
    // No document is open yet, so printing is disabled.
    EXPECT_FALSE(Form->PrintAction1->Enabled());
    OpenNew("t.kat", "KAT_Document");
    Form->ActionList1->UpdateActions();
    // A KAT document does not enable printing; the TXT document below does.
    EXPECT_FALSE(Form->PrintAction1->Enabled());
    OpenNew("t.txt", "TXT_Document");
    Form->ActionList1->UpdateActions();
    EXPECT_TRUE(Form->PrintAction1->Enabled());
}

// ---- The engine on its own ----

TEST(SynEditPrint, WrapTakesMoreRowsAndUnwrappedLinesStayOneRow)
{
    TSynEditPrint print;
    // 60 lines of 400 characters each: far wider than an A4 page, but few enough rows for one
    // page.
    print.Lines.assign(60, AnsiString(400, 'x'));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    print.Wrap = false;
    // Unwrapped, each line takes one row and overflows to the right, so 60 rows fit on a single
    // page.
    const int unwrapped = print.PageCount(printer);
    print.Wrap = true;
    // Wrapped, each long line spreads over several rows, so the same text needs more than one
    // page.
    const int wrapped = print.PageCount(printer);
    EXPECT_EQ(unwrapped, 1);
    EXPECT_GT(wrapped, unwrapped);
}

TEST(SynEditPrint, MacrosAreExpanded)
{
    TSynEditPrint print;
    print.Title = "a.kas";
    EXPECT_EQ(print.ExpandMacros("$TITLE$ Page: $PAGENUM$/$PAGECOUNT$", 2, 7), "a.kas Page: 2/7");
    // Every occurrence of a macro is replaced, not only the first.
    EXPECT_EQ(print.ExpandMacros("$PAGENUM$$PAGENUM$", 3, 3), "33");
    EXPECT_EQ(print.ExpandMacros("no macros", 1, 1), "no macros");
    // The date and time change between runs, so the only check is that the macro was replaced.
    EXPECT_NE(print.ExpandMacros("$DATETIME$", 1, 1), "$DATETIME$");
}

TEST(SynEditPrint, EmptyDocumentIsOnePage)
{
    TSynEditPrint print;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // With no lines at all, the count is still one (blank) page, never zero.
    EXPECT_EQ(print.PageCount(printer), 1);
}

} // namespace
