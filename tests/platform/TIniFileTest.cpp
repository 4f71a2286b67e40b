/*
 * Exercises the INI file class against real files in a temporary folder. The tests cover reading a
 * missing file, case-insensitive names, trimming, byte-exact values, keeping unknown lines,
 * batched writes, two objects on one file, and how failed writes are reported. The fixture points
 * every test at lists/InsList.il below a fresh QTemporaryDir, whose lists folder does not exist
 * until something creates it. Helpers read the file back as raw bytes, write it directly, and list
 * the folder so that any extra file left by a write shows up.
 */
#include "TestFiles.h"
#include "platform/TIniFile.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <sys/resource.h>

namespace {

// Copies a string list into a vector so gtest can compare and print it as a whole.
std::vector<AnsiString> Items(const TStringList &l) { return {l.begin(), l.end()}; }

class IniFileTest : public ::testing::Test
{
protected:
    AnsiString Path() const { return FromQPath(Dir.path()) + "/lists/InsList.il"; }

    // Returns the marker <missing> instead of failing, so a test can assert that no file was made.
    AnsiString FileText() const
    {
        QFile f(ToQPath(Path()));
        if (!f.open(QIODevice::ReadOnly))
            return "<missing>";
        const QByteArray b = f.readAll();
        return AnsiString(b.constData(), size_t(b.size()));
    }

    // Creates the lists folder first, since the temporary folder starts without it. A failed
    // ASSERT here only returns from this helper.
    void PutFile(const AnsiString &text) const
    {
        QDir().mkpath(ToQPath(ExtractFilePath(Path())));
        QFile f(ToQPath(Path()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.data(), qint64(text.size()));
    }

    // Hidden entries are included, so a leftover file whose name starts with a dot also fails the
    // comparison.
    std::vector<AnsiString> FolderEntries() const
    {
        std::vector<AnsiString> names;
        for (const QString &n : QDir(ToQPath(ExtractFilePath(Path()))).entryList(QDir::Files | QDir::Hidden))
            names.push_back(FromQPath(n));
        return names;
    }

    // Removed with its contents when the fixture goes, so each test starts from an empty folder.
    QTemporaryDir Dir;
};

TEST_F(IniFileTest, AMissingFileReadsAsEmptyAndIsMadeOnTheFirstWrite)
{
    {
        // Every call in this block only reads or removes. None of them may create the folder or
        // the file.
        TIniFile ini(Path());
        EXPECT_EQ(ini.ReadString("Information", "Description", "none"), "none");
        EXPECT_FALSE(ini.SectionExists("Information"));
        TStringList names;
        names.Add("stale");
        ini.ReadSections(names);
        EXPECT_EQ(names.Count(), 0);
        ini.EraseSection("Captions");
        ini.DeleteKey("Captions", "0");
    }
    EXPECT_FALSE(QDir(ToQPath(ExtractFilePath(Path()))).exists());

    TIniFile ini(Path());
    ini.WriteString("Captions", "0", "first");
    ini.WriteString("Items", "0", "text");
    ini.WriteString("Captions", "1", "second");
    ini.WriteString("Information", "Description", "");
    // Sections appear in the order of their first write, keys in write order within their section,
    // and every line ends in CRLF. An empty value still writes its key.
    EXPECT_EQ(FileText(), "[Captions]\r\n0=first\r\n1=second\r\n[Items]\r\n0=text\r\n[Information]\r\nDescription=\r\n");
    // Only the settings file is in the folder, with nothing else left behind from writing it.
    EXPECT_EQ(FolderEntries(), (std::vector<AnsiString>{"InsList.il"}));
}

TEST_F(IniFileTest, NamesIgnoreLetterCaseAndValuesAreTrimmed)
{
    // Mixes LF and CRLF endings and puts blanks and a tab around the key and value, so both
    // endings and the trimming are parsed.
    PutFile("[Information]\n"
            "  Description =  spaced value \t\n"
            "Empty=\n"
            "Formula=a=b=c\n"
            "[captions]\r\n"
            "0=one\r\n");
    TIniFile ini(Path());
    EXPECT_EQ(ini.ReadString("INFORMATION", "description", "?"), "spaced value");
    EXPECT_EQ(ini.ReadString("Information", "Empty", "default"), "");
    // Only the first equals sign splits the key from the value.
    EXPECT_EQ(ini.ReadString("Information", "Formula", ""), "a=b=c");
    EXPECT_EQ(ini.ReadString("Information", "Missing", "default"), "default");
    EXPECT_EQ(ini.ReadString("Captions", "0", ""), "one");
    EXPECT_TRUE(ini.ValueExists("information", "EMPTY"));
    EXPECT_FALSE(ini.ValueExists("Information", "Missing"));

    // The existing spelling of section and ident stays.
    ini.WriteString("CAPTIONS", "0", "uno");
    ini.WriteString("information", "DESCRIPTION", "new");
    // The file is rewritten with CRLF on every line, including those that had LF. Untouched lines
    // keep their text, and the replaced line loses its blanks.
    EXPECT_EQ(FileText(), "[Information]\r\n"
                          "Description=new\r\n"
                          "Empty=\r\n"
                          "Formula=a=b=c\r\n"
                          "[captions]\r\n"
                          "0=uno\r\n");
}

TEST_F(IniFileTest, EightBitValuesRoundTrip)
{
    // High bytes, control bytes, and text that looks like a section, a comment, quotes or an
    // escape must all read back unchanged.
    const AnsiString values[] = {"\xE9\xFF\x80\xA0", "\x01\x02", "cell\x1D" "cell", "tab\tinside",
                                 "[not a section]", ";not a comment", "quotes \"kept\"", "back\\slash"};
    {
        TIniFile ini(Path());
        int n = 0;
        for (const AnsiString &v : values)
            ini.WriteString("Items", IntToStr(n++), v);
        // Each CR and each LF is stored as one space. The CRLF therefore gives two spaces, and the
        // lone CR and the lone LF one each.
        ini.WriteString("Items", "broken", "line1\r\nline2\rline3\nend");
    }
    TIniFile ini(Path());
    int n = 0;
    for (const AnsiString &v : values)
        EXPECT_EQ(ini.ReadString("Items", IntToStr(n++), ""), v);
    // A line break would end the line and spill the rest into the file as lines of its own.
    EXPECT_EQ(ini.ReadString("Items", "broken", ""), "line1  line2 line3 end");
    TStringList idents;
    ini.ReadSection("Items", idents);
    // The broken value stayed a single key: 8 values plus it make 9 idents.
    EXPECT_EQ(idents.Count(), int(std::size(values)) + 1);
}

TEST_F(IniFileTest, UnknownLinesStayAndEraseTakesTheWholeSection)
{
    // Holds a comment before any section, a comment and a line without '=' inside a section, blank
    // lines, and a later section whose name differs only in letter case.
    PutFile("; list made by hand\r\n"
            "[Information]\r\n"
            "Description=d\r\n"
            "\r\n"
            "[Captions]\r\n"
            "; caption comment\r\n"
            "0=a\r\n"
            "junk without equals\r\n"
            "\r\n"
            "[Items]\r\n"
            "0=x\r\n"
            "[CAPTIONS]\r\n"
            "9=duplicate section\r\n");
    TIniFile ini(Path());
    TStringList names;
    ini.ReadSections(names);
    // The duplicate section is listed once, under the first spelling.
    EXPECT_EQ(Items(names), (std::vector<AnsiString>{"Information", "Captions", "Items"}));
    ini.ReadSection("captions", names);
    EXPECT_EQ(Items(names), (std::vector<AnsiString>{"0"}));   // the first section of a name counts
    // Keys of the later duplicate section are not found.
    EXPECT_EQ(ini.ReadString("Captions", "9", "none"), "none");

    ini.WriteString("Information", "DateTime", "now");
    ini.EraseSection("captions");
    // The new key goes after the section's last key and before its blank line. Erasing removes the
    // section with its comment, junk line and blank line, and also its later duplicate. The
    // comment before the first section stays.
    EXPECT_EQ(FileText(), "; list made by hand\r\n"
                          "[Information]\r\n"
                          "Description=d\r\n"
                          "DateTime=now\r\n"
                          "\r\n"
                          "[Items]\r\n"
                          "0=x\r\n");
    ini.DeleteKey("Items", "0");
    // Deleting the last key of a section keeps the section header.
    EXPECT_TRUE(ini.SectionExists("Items"));
    EXPECT_FALSE(ini.ValueExists("Items", "0"));
}

TEST_F(IniFileTest, ABatchIsWrittenOnceAtTheEnd)
{
    TIniFile ini(Path());
    ini.WriteString("Information", "Description", "old");
    ini.WriteString("Captions", "0", "old caption");
    ini.WriteString("Captions", "5", "stale");
    const AnsiString before = FileText();

    // Between BeginUpdate and EndUpdate, changes live in memory and reads see them. EndUpdate then
    // writes them onto the file as it stands at that moment.
    ini.BeginUpdate();
    ini.EraseSection("Captions");
    ini.EraseSection("Items");
    for (int i = 0; i < 3; ++i) {
        ini.WriteString("Captions", IntToStr(i), "c" + IntToStr(i));
        ini.WriteString("Items", IntToStr(i), "i" + IntToStr(i));
    }
    EXPECT_EQ(ini.ReadString("Captions", "2", ""), "c2");      // seen at once
    EXPECT_EQ(ini.ReadString("Captions", "5", "gone"), "gone");
    EXPECT_EQ(FileText(), before);                              // not yet on disk
    {
        TIniFile other(Path());                                  // another writer meanwhile
        other.WriteString("Other", "x", "kept");
    }
    ini.EndUpdate();
    // The section the other writer added meanwhile is kept. The erased and rewritten sections come
    // after it.
    EXPECT_EQ(FileText(), "[Information]\r\n"
                          "Description=old\r\n"
                          "[Other]\r\n"
                          "x=kept\r\n"
                          "[Captions]\r\n"
                          "0=c0\r\n"
                          "1=c1\r\n"
                          "2=c2\r\n"
                          "[Items]\r\n"
                          "0=i0\r\n"
                          "1=i1\r\n"
                          "2=i2\r\n");
}

TEST_F(IniFileTest, TwoObjectsSeeAndKeepEachOthersWrites)
{
    // Each read must see the other object's latest write, and neither write may drop the other's
    // keys.
    TIniFile a(Path()), b(Path());
    for (int i = 0; i < 50; ++i) {
        a.WriteString("A", IntToStr(i), "a");
        ASSERT_EQ(b.ReadString("A", IntToStr(i), ""), "a");
        b.WriteString("B", IntToStr(i), "b");
        ASSERT_EQ(a.ReadString("B", IntToStr(i), ""), "b");
    }
    TStringList idents;
    TIniFile c(Path());
    c.ReadSection("A", idents);
    EXPECT_EQ(idents.Count(), 50);
    c.ReadSection("B", idents);
    EXPECT_EQ(idents.Count(), 50);
}

TEST_F(IniFileTest, AFailedWriteRaisesAndLeavesTheOldFile)
{
    TIniFile ini(Path());
    ini.WriteString("Information", "Description", "old");
    const AnsiString before = FileText();

    {
        // The limit holds only inside this block, so the checks below run without it.
        FileSizeLimit limit(4096);
        EXPECT_THROW(ini.WriteString("Items", "0", AnsiString(100000, 'x')), EIniFileException);
    }

    EXPECT_EQ(FileText(), before);
    // The failed write leaves no extra file in the folder.
    EXPECT_EQ(FolderEntries(), (std::vector<AnsiString>{"InsList.il"}));
    // The value that never reached the disk is not kept in memory either.
    EXPECT_FALSE(ini.ValueExists("Items", "0"));
}

// The error names the file as its path shows: "dé" as the file system spells it is "d" and "é".
TEST_F(IniFileTest, AFailedWriteNamesTheFileAsItsPathShows)
{
    const AnsiString root = FromQPath(Dir.path());
    PutFile("");
    ASSERT_TRUE(QFile::rename(ToQPath(Path()), ToQPath(root + "/d\xC3\xA9")));   // a file where a folder should be
    TIniFile ini(root + "/d\xC3\xA9/InsList.il");
    try {
        ini.WriteString("Information", "Description", "x");
        ADD_FAILURE() << "no error";
    } catch (const EIniFileException &e) {
        // The quoted path is the converted one the comment above describes, followed by the
        // system's EEXIST text.
        EXPECT_EQ(AnsiString(e.what()), "Unable to write to \"" + root + "/d\xE9/InsList.il\": cannot create its folder: " + AnsiString(std::strerror(EEXIST)));
    }
}

// A write that cannot be made says why, in the system's words.
TEST_F(IniFileTest, AFailedWriteGivesTheSystemsReason)
{
    const AnsiString folder = ExtractFilePath(Path());
    struct Case
    {
        const char *What;
        std::function<void()> Arrange;
        AnsiString Reason;
    };
    // In the first case, a file takes the name of the lists folder (the folder path minus its
    // trailing slash), so the folder cannot be made. In the second, the file's own path is a
    // folder, so the read before the write fails with EISDIR.
    const Case cases[] = {
        {"a file where its folder should be", [&] { WriteAll(ToQPath(folder.substr(0, folder.size() - 1)), "x"); },
         "cannot create its folder: " + AnsiString(std::strerror(EEXIST))},
        {"a folder in its place", [&] { QDir().mkpath(ToQPath(Path())); },
         "the file cannot be read: " + AnsiString(std::strerror(EISDIR))},
    };
    for (const Case &c : cases) {
        // Each case starts from an empty temporary folder. It has to be recreated because
        // removeRecursively deletes the folder itself.
        QDir(Dir.path()).removeRecursively();
        QDir().mkpath(Dir.path());
        c.Arrange();
        TIniFile ini(Path());
        try {
            ini.WriteString("Information", "Description", "x");
            ADD_FAILURE() << c.What << ": no exception";
        } catch (const EIniFileException &e) {
            // The message is a fixed prefix, then the quoted path, then the reason given by the
            // case.
            EXPECT_EQ(e.Message(), "Unable to write to \"" + Path() + "\": " + c.Reason) << c.What;
        }
    }
}

TEST_F(IniFileTest, NamesThatCannotStandInALineRaise)
{
    TIniFile ini(Path());
    // Empty or blank section names, brackets, line breaks, an empty ident, an '=' and a leading
    // ';' or '[' could not be read back as the same line, so each of these writes must throw.
    const std::pair<AnsiString, AnsiString> bad[] = {
        {"", "x"}, {"Sec]tion", "x"}, {"Sec\r\ntion", "x"}, {"S", ""}, {"S", "a=b"},
        {"S", ";x"}, {"S", "[x"}, {"S", "a\nb"}, {"  ", "x"},
    };
    for (const auto &[section, ident] : bad)
        EXPECT_THROW(ini.WriteString(section, ident, "v"), EIniFileException) << section << "/" << ident;
    // None of the rejected writes created the file.
    EXPECT_EQ(FileText(), "<missing>");
}

} // namespace
