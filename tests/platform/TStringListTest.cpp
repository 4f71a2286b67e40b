/*
 * Tests the string list: splitting text at CR, LF and CRLF, sorted order without case under each
 * duplicate mode, name=value lookup, and saving and loading files byte for byte, with exceptions
 * and reasons when a file cannot be opened or made.
 */
#include "platform/TStringList.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

std::vector<AnsiString> ItemsOf(const TStringList &l) { return {l.begin(), l.end()}; }

TEST(TStringList, TextSplitsAtEveryLineBreakKind)
{
    struct Case { AnsiString text; std::vector<AnsiString> items; };
    // A final break adds no empty item, "\r\r\n" makes one empty item between, and bytes above
    // 0x7F pass unchanged.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\rc", {"a", "b", "c"}},
        {"\r\n", {""}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\xE9\xFF\r\n\x80", {"\xE9\xFF", "\x80"}},
    };
    for (const Case &c : cases) {
        TStringList l;
        l.SetText(c.text);
        EXPECT_EQ(ItemsOf(l), c.items) << c.text;
    }
    TStringList l;
    l.SetText("x\ny");
    // Text ends every item with CRLF, whatever break the input used.
    EXPECT_EQ(l.Text(), "x\r\ny\r\n");
}

TEST(TStringList, SortedListOrdersWithoutCaseAndHandlesDuplicates)
{
    TStringList l;
    l.SetSorted(true);
    l.Duplicates = dupIgnore;
    l.Add("b");
    l.Add("a");
    // Under dupIgnore, "B" matches "b" without case, so Add returns -1 and adds nothing.
    EXPECT_EQ(l.Add("B"), -1);
    l.Add("C");
    EXPECT_EQ(ItemsOf(l), (std::vector<AnsiString>{"a", "b", "C"}));
    EXPECT_EQ(l.IndexOf("c"), 2);

    TStringList accept;
    accept.SetSorted(true);
    accept.Add("x");
    accept.Add("X");
    // The default duplicate mode accepts a second "X".
    EXPECT_EQ(accept.Count(), 2);

    TStringList error;
    error.SetSorted(true);
    error.Duplicates = dupError;
    error.Add("x");
    EXPECT_THROW(error.Add("X"), EListError);
    // Insert into a sorted list throws even where the text is new.
    EXPECT_THROW(error.Insert(0, "y"), EListError);
}

TEST(TStringList, NameValueAccess)
{
    TStringList l;
    l.SetText("KASVersion=1.2\r\nVALUE_SEPARATOR=\r\nEq=a=b\r\nplain");
    // Names match without case, and the value is everything after the first '='.
    EXPECT_EQ(l.Values("kasversion"), "1.2");
    EXPECT_EQ(l.Values("Eq"), "a=b");
    EXPECT_EQ(l.Values("plain"), "");
    EXPECT_EQ(l.IndexOfName("VALUE_SEPARATOR"), 1);
    EXPECT_EQ(l.IndexOfName("VALUE"), -1);
    EXPECT_EQ(l.Names(2), "Eq");
    l.SetValue("New", "v");
    EXPECT_EQ(l[l.Count() - 1], "New=v");
    // Setting an empty value removes the whole line.
    l.SetValue("KASVersion", "");
    EXPECT_EQ(l.IndexOfName("KASVersion"), -1);
}

TEST(TStringList, FilesRoundTripEveryByte)
{
    QTemporaryDir dir;
    const AnsiString path = FromQPath(dir.filePath("l.txt"));
    TStringList l;
    l.Add("\x01\x80\xFF");
    l.Add("");
    l.SaveToFile(path);
    TStringList back;
    back.LoadFromFile(path);
    EXPECT_EQ(ItemsOf(back), ItemsOf(l));
    EXPECT_THROW(back.LoadFromFile(path + ".missing"), EFOpenError);
    EXPECT_THROW(l.SaveToFile(FromQPath(dir.filePath("no/such/dir/x"))), EFCreateError);
}

// A list written over a file keeps the file itself: its other names see the new content, and a
// refused write says why.
TEST(TStringList, SaveToFileWritesTheFileItselfAndGivesTheReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("l.txt"), other = dir.filePath("link.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old\r\n");
    }
    // A hard link to the same file; it sees the new content only if SaveToFile writes into the
    // existing file.
    ASSERT_EQ(::link(path.toLocal8Bit().constData(), other.toLocal8Bit().constData()), 0);
    TStringList l;
    l.Add("new");
    l.SaveToFile(FromQPath(path));
    TStringList back;
    back.LoadFromFile(FromQPath(other));
    EXPECT_EQ(ItemsOf(back), ItemsOf(l));

    try {
        l.SaveToFile(FromQPath(dir.filePath("no/such/dir/x")));
        ADD_FAILURE() << "written into a missing folder";
    } catch (const EFCreateError &e) {
        // The error message carries the system's text for ENOENT.
        EXPECT_NE(e.Message().find(std::strerror(ENOENT)), AnsiString::npos) << e.Message();
    }
}

} // namespace
