/*
 * Tests the registry class, which keeps keys and typed values in one text file in the registry
 * export format, found through an environment variable. The fixture sets that variable to
 * cfg/registry.reg below a fresh temporary folder, so every TRegistry made in a test reads and
 * writes that file. Helpers read and write the file as raw bytes and list the folder to catch
 * leftover files. The tests cover typed values, byte-exact text, key paths and roots, deletion,
 * batches, concurrent writers in one and in two processes, failed writes, and the lines of a
 * damaged file that are passed over and copied aside.
 */
#include "TestFiles.h"
#include "platform/TRegistry.h"
#include "platform/RegistryStore.h"
#include "platform/Files.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <climits>
#include <cstring>
#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An absolute key path several levels deep; the leading backslash makes it start from the root.
const AnsiString SettingsKey = "\\SOFTWARE\\Velmora\\Tarrowmere\\3.5\\Quillet\\v.01";

// Returns <missing> for an absent or unreadable file, so tests can compare without a separate
// existence check.
AnsiString FileText(const AnsiString &path)
{
    QFile f(ToQPath(path));
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    const QByteArray b = f.readAll();
    return AnsiString(b.constData(), size_t(b.size()));
}

void PutFile(const AnsiString &path, const AnsiString &text)
{
    QFile f(ToQPath(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A failed ASSERT only leaves this helper; the calling test goes on.
    ASSERT_EQ(f.write(text.data(), qint64(text.size())), qint64(text.size()));
}

std::vector<AnsiString> Items(const TStringList &l) { return {l.begin(), l.end()}; }

// Keeps an environment variable for the length of a test.
class ScopedEnv
{
public:
    // Saves any earlier value before setenv overwrites it. The destructor puts it back, or unsets
    // the variable, so one test's setting does not leak into the next.
    ScopedEnv(const char *name, const AnsiString &value) : Name(name)
    {
        if (const char *old = std::getenv(name))
            Old = old, HadOld = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (HadOld)
            setenv(Name, Old.c_str(), 1);
        else
            unsetenv(Name);
    }

private:
    // Points at the caller's string, which must outlive this object. String literals do.
    const char *Name;
    AnsiString Old;
    bool HadOld = false;
};

class RegistryTest : public ::testing::Test
{
protected:
    AnsiString Folder() const { return FromQPath(Dir.path()) + "/cfg"; }
    AnsiString File() const { return Folder() + "/registry.reg"; }
    std::vector<AnsiString> FolderEntries() const
    {
        std::vector<AnsiString> names;
        for (const QString &n : QDir(ToQPath(Folder())).entryList(QDir::Files | QDir::Hidden | QDir::System))
            names.push_back(FromQPath(n));
        return names;
    }

    QTemporaryDir Dir;
    // Declared after Dir, so File() can use the temporary path when this member is built.
    ScopedEnv Env{"QUILLET_REGISTRY", File()};
};

TEST_F(RegistryTest, ValuesKeepTheirTypeAndWrongTypesRaise)
{
    TRegistry reg;
    // With true, OpenKey creates the key and its parents when they are missing. Later tests show
    // that with false it fails instead.
    ASSERT_TRUE(reg.OpenKey(SettingsKey, true));
    reg.WriteString("Text", "abc");
    reg.WriteInteger("Number", 42);
    reg.WriteBool("On", true);
    reg.WriteBool("Off", false);

    TRegistry other;
    ASSERT_TRUE(other.OpenKey(SettingsKey, false));
    EXPECT_EQ(other.ReadString("Text"), "abc");
    EXPECT_EQ(other.ReadInteger("Number"), 42);
    EXPECT_TRUE(other.ReadBool("On"));
    EXPECT_FALSE(other.ReadBool("Off"));
    EXPECT_TRUE(other.ReadBool("Number"));      // any integer but 0 is true
    // A boolean is stored as an integer, as the dword line in the export test shows, so reading it
    // as one gives 1.
    EXPECT_EQ(other.ReadInteger("On"), 1);

    EXPECT_THROW(other.ReadInteger("Text"), ERegistryException);
    EXPECT_THROW(other.ReadBool("Text"), ERegistryException);
    EXPECT_THROW(other.ReadString("Number"), ERegistryException);
    // A missing value throws instead of returning a default.
    EXPECT_THROW(other.ReadString("Missing"), ERegistryException);
    EXPECT_THROW(other.ReadInteger("Missing"), ERegistryException);
    // The empty name stands for the key's default value, which this key does not have.
    EXPECT_THROW(other.ReadString(""), ERegistryException);
    EXPECT_FALSE(other.ValueExists("Missing"));
    // Value names match regardless of letter case.
    EXPECT_TRUE(other.ValueExists("text"));

    // A new type replaces the old one.
    reg.WriteInteger("Text", 7);
    EXPECT_EQ(other.ReadInteger("Text"), 7);
    EXPECT_THROW(other.ReadString("Text"), ERegistryException);
}

TEST_F(RegistryTest, IntegersRoundTripOverTheWholeRange)
{
    // Both extremes and -1 check the full 32-bit round trip through the file's hex form.
    const int values[] = {0, 1, -1, 10, INT_MAX, INT_MIN, 0x7FFF0000};
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Numbers", true));
    for (int v : values)
        reg.WriteInteger("N" + IntToStr(v), v);
    TRegistry other;
    ASSERT_TRUE(other.OpenKey("\\SOFTWARE\\Numbers", false));
    for (int v : values)
        EXPECT_EQ(other.ReadInteger("N" + IntToStr(v)), v);
    const AnsiString text = FileText(File());
    // Integers are written as eight lowercase hex digits of their unsigned bit pattern: -1 gives
    // ffffffff, 10 gives 0000000a, and INT_MIN gives 80000000.
    EXPECT_NE(text.find("\"N-1\"=dword:ffffffff\r\n"), AnsiString::npos);
    EXPECT_NE(text.find("\"N10\"=dword:0000000a\r\n"), AnsiString::npos);
    EXPECT_NE(text.find("\"N-2147483648\"=dword:80000000\r\n"), AnsiString::npos);
}

TEST_F(RegistryTest, EveryByteOfTextsAndNamesRoundTrips)
{
    // Strings chosen to break a careless writer or parser: escapes, quotes, line breaks, control
    // and high bytes, embedded NULs, text that looks like a key line, a value line or the header,
    // and a value of 5000 + 2 + 5000 = 10002 bytes.
    const AnsiString texts[] = {
        "",
        "plain",
        "back\\slash",
        "\\",
        "ends in \\",
        "\\\\server\\share\\",
        "\"",
        "say \"hi\"",
        "\"\\\"",
        "line\r\nbreak",
        "\r\n",
        "lone\rCR and lone\nLF",
        "\x01",
        "cell\x1D" "cell",
        "tab\there",
        "\x1F\x7F",
        "\x80\x81\xA0\xE9\xFF",
        AnsiString("nul\0inside", 10),
        AnsiString("\0", 1),
        " blanks around ",
        "hex(1):61,00",
        "dword:00000001",
        "[HKEY_LOCAL_MACHINE\\SOFTWARE]",
        "\"Name\"=\"Value\"",
        "@=\"x\"",
        "; not a comment",
        "REGEDIT4",
        AnsiString(5000, 'x') + "\r\n" + AnsiString(5000, '\xE9'),
    };
    // Names carrying the same hazards. The empty name is the default value, and '@' must stay a
    // name of its own.
    const AnsiString names[] = {"", "@", "a \"quoted\" name", "back\\slash\\", "\xC9t\xE9", "=", "[x]", ";"};
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Hostile", true));
        int i = 0;
        for (const AnsiString &t : texts)
            reg.WriteString("T" + IntToStr(i++), t);
        for (const AnsiString &n : names)
            reg.WriteString(n, "named " + n);
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Hostile", false));
    int i = 0;
    for (const AnsiString &t : texts)
        EXPECT_EQ(reg.ReadString("T" + IntToStr(i++)), t) << "text " << i - 1;
    for (const AnsiString &n : names)
        EXPECT_EQ(reg.ReadString(n), "named " + n) << n;
    TStringList valueNames;
    reg.GetValueNames(valueNames);
    // No two names collided: 28 texts plus 8 names give 36 entries.
    EXPECT_EQ(valueNames.Count(), int(std::size(texts) + std::size(names)));

    // Raw Latin-1 in the file, control bytes only as hex.
    const AnsiString file = FileText(File());
    // High bytes stay raw inside quotes. T9, which contains a line break, is written as a hex(1)
    // list of its bytes ending in 00.
    EXPECT_NE(file.find("\"T16\"=\"\x80\x81\xA0\xE9\xFF\"\r\n"), AnsiString::npos);
    EXPECT_NE(file.find("\"T9\"=hex(1):6c,69,6e,65,0d,0a,62,72,65,61,6b,00\r\n"), AnsiString::npos);
    // A quote inside a value is escaped with a backslash.
    EXPECT_NE(file.find("\"T6\"=\"\\\"\"\r\n"), AnsiString::npos);
    // The empty name is written as a bare @, while the name '@' is quoted like any other.
    EXPECT_NE(file.find("@=\"named \"\r\n"), AnsiString::npos);
    EXPECT_NE(file.find("\"@\"=\"named @\"\r\n"), AnsiString::npos);
}

TEST_F(RegistryTest, FileTextIsTheRegistryExportFormat)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Pellanor\\Quillet", true));
    reg.WriteString("Warning1Text", "C:\\Games \"Q\"");
    reg.WriteInteger("Width", 300);
    reg.WriteBool("WriteWarning1", true);
    reg.WriteString("", "default");
    reg.WriteString("Lines", "a\r\nb");
    // Changing RootKey closes the open key, so the next OpenKey works under the new root.
    reg.RootKey = HKEY_CLASSES_ROOT;
    ASSERT_TRUE(reg.OpenKey(".kas", true));
    reg.WriteString("", "KAS_Document");
    ASSERT_TRUE(reg.CreateKey("\\KAS_Document\\shell"));

    // Every parent key gets a block of its own, and each block ends in a blank line. Values keep
    // the order they were written in, and 300 appears as 12c.
    EXPECT_EQ(FileText(File()),
              "REGEDIT4\r\n"
              "\r\n"
              "[HKEY_CLASSES_ROOT\\.kas]\r\n"
              "@=\"KAS_Document\"\r\n"
              "\r\n"
              "[HKEY_CLASSES_ROOT\\KAS_Document]\r\n"
              "\r\n"
              "[HKEY_CLASSES_ROOT\\KAS_Document\\shell]\r\n"
              "\r\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n"
              "\r\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Pellanor]\r\n"
              "\r\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Pellanor\\Quillet]\r\n"
              "\"Warning1Text\"=\"C:\\\\Games \\\"Q\\\"\"\r\n"
              "\"Width\"=dword:0000012c\r\n"
              "\"WriteWarning1\"=dword:00000001\r\n"
              "@=\"default\"\r\n"
              "\"Lines\"=hex(1):61,0d,0a,62,00\r\n"
              "\r\n");
}

TEST_F(RegistryTest, ForeignButValidFilesAreReadAndOtherTypesKept)
{
    ASSERT_TRUE(QDir().mkpath(ToQPath(Folder())));
    // A hand-written file with LF endings, a comment, an uppercase DWORD, a short hex number, and
    // a hex(1) list continued with a backslash. It also holds two value types the class cannot
    // read but must keep.
    PutFile(File(), "REGEDIT4\n"
                    "; written by hand\n"
                    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Game]\n"
                    "\"AppPath\"=\"D:\\\\Game\"\n"
                    "\"Big\"=DWORD:0000FFFF\n"
                    "\"Short\"=dword:a\n"
                    "\"Long\"=hex(1):61,62,\\\n"
                    "  63,00\n"
                    "\"Expand\"=hex(2):25,00\n"
                    "\"Raw\"=hex:01,02\n");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\SOFTWARE\\Game"));
    EXPECT_EQ(reg.ReadString("AppPath"), "D:\\Game");
    EXPECT_EQ(reg.ReadInteger("Big"), 0xFFFF);
    // dword:a reads as 10, even without the usual eight digits.
    EXPECT_EQ(reg.ReadInteger("Short"), 10);
    // The continued hex(1) list joins across the two lines, and its final 00 ends the string.
    EXPECT_EQ(reg.ReadString("Long"), "abc");
    EXPECT_TRUE(reg.ValueExists("Expand"));
    // Expand and Raw exist but are neither strings nor integers, so typed reads of them throw.
    EXPECT_THROW(reg.ReadString("Expand"), ERegistryException);
    EXPECT_THROW(reg.ReadInteger("Raw"), ERegistryException);

    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Game", false));
    reg.WriteString("New", "n");
    const AnsiString text = FileText(File());
    // Rewriting keeps the unreadable types byte for byte. The hex(1) string has no line break, so
    // it is written back in quoted form.
    EXPECT_NE(text.find("\"Expand\"=hex(2):25,00\r\n"), AnsiString::npos);
    EXPECT_NE(text.find("\"Raw\"=hex:01,02\r\n"), AnsiString::npos);
    EXPECT_NE(text.find("\"Long\"=\"abc\"\r\n"), AnsiString::npos);
}

TEST_F(RegistryTest, KeyPathsAreAbsoluteOrRelativeAndIgnoreLetterCase)
{
    TRegistry reg;
    // No key is open after construction.
    EXPECT_EQ(reg.CurrentPath(), "");
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Pellanor", true));
    EXPECT_EQ(reg.CurrentPath(), "\\SOFTWARE\\Pellanor");
    ASSERT_TRUE(reg.OpenKey("Quillet", true));                 // relative
    EXPECT_EQ(reg.CurrentPath(), "\\SOFTWARE\\Pellanor\\Quillet");
    // A trailing backslash is dropped, and several levels are created at once.
    ASSERT_TRUE(reg.OpenKey("Sub\\Deeper\\", true));
    EXPECT_EQ(reg.CurrentPath(), "\\SOFTWARE\\Pellanor\\Quillet\\Sub\\Deeper");
    EXPECT_FALSE(reg.OpenKey("Missing", false));
    // A failed open leaves the current key as it was.
    EXPECT_EQ(reg.CurrentPath(), "\\SOFTWARE\\Pellanor\\Quillet\\Sub\\Deeper");   // unchanged

    ASSERT_TRUE(reg.OpenKey("\\software\\PELLANOR", false));
    EXPECT_EQ(reg.CurrentPath(), "\\SOFTWARE\\Pellanor");      // first writer's letter case
    EXPECT_TRUE(reg.KeyExists("quillet\\sub"));
    EXPECT_TRUE(reg.KeyExists("\\SOFTWARE\\Pellanor\\Quillet"));
    // An absolute path is checked from the root and a relative one from the open key. A lone
    // backslash names the root itself.
    EXPECT_FALSE(reg.KeyExists("\\Quillet"));
    EXPECT_FALSE(reg.KeyExists("SOFTWARE"));                    // relative: below Pellanor
    EXPECT_TRUE(reg.KeyExists("\\"));
    EXPECT_FALSE(reg.OpenKeyReadOnly("\\SOFTWARE\\Nothing"));

    reg.WriteString("Name", "one");
    // NAME hits the existing Name value, replacing its data but keeping its first spelling.
    reg.WriteString("NAME", "two");
    TStringList names;
    reg.GetValueNames(names);
    EXPECT_EQ(Items(names), (std::vector<AnsiString>{"Name"}));
    EXPECT_EQ(reg.ReadString("name"), "two");

    reg.CloseKey();
    EXPECT_EQ(reg.CurrentPath(), "");
    EXPECT_TRUE(reg.KeyExists("SOFTWARE\\Pellanor"));          // relative to the root again
    // A key name with a line break is refused, so the open fails instead of creating the key.
    EXPECT_FALSE(reg.OpenKey("bad\nname", true));
}

TEST_F(RegistryTest, RootsAreSeparateAndChangingTheRootClosesTheKey)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Shared", true));
    reg.WriteString("Where", "machine");
    reg.RootKey = HKEY_CLASSES_ROOT;
    EXPECT_EQ(reg.CurrentPath(), "");
    // Without an open key, writes throw.
    EXPECT_THROW(reg.WriteString("Where", "x"), ERegistryException);
    // Each root has its own tree of keys, so the key made under the machine root is absent here.
    EXPECT_FALSE(reg.KeyExists("\\Shared"));
    ASSERT_TRUE(reg.OpenKey("\\Shared", true));
    reg.WriteString("Where", "classes");
    reg.RootKey = HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(reg.OpenKey("\\Shared", false));
    EXPECT_EQ(reg.ReadString("Where"), "machine");
}

TEST_F(RegistryTest, DeleteKeyTakesEverythingBelow)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\A\\B\\C", true));
    reg.WriteString("deep", "x");
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\A", false));
    reg.WriteInteger("top", 1);
    ASSERT_TRUE(reg.CreateKey("\\SOFTWARE\\A2"));

    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE", false));
    // Deletion ignores letter case and takes every subkey and value below. A second call finds
    // nothing, and the root cannot be deleted.
    EXPECT_TRUE(reg.DeleteKey("a"));
    EXPECT_FALSE(reg.DeleteKey("A"));
    EXPECT_FALSE(reg.KeyExists("A\\B\\C"));
    // A2 shares the prefix A but is a sibling, so it survives.
    EXPECT_TRUE(reg.KeyExists("A2"));
    EXPECT_FALSE(reg.DeleteKey("\\"));

    TRegistry other;
    EXPECT_FALSE(other.KeyExists("\\SOFTWARE\\A\\B"));
    // No block below the deleted key is left in the file.
    EXPECT_EQ(FileText(File()).find("SOFTWARE\\A\\"), AnsiString::npos);
    // A key made again starts empty.
    ASSERT_TRUE(other.OpenKey("\\SOFTWARE\\A", true));
    EXPECT_FALSE(other.ValueExists("top"));
    // The key made again starts with no values and no subkeys.
    EXPECT_FALSE(other.KeyExists("B"));
}

TEST_F(RegistryTest, KeyAndValueNamesAreListed)
{
    TRegistry reg;
    TStringList names;
    names.Add("stale");
    // GetKeyNames clears the list first, even when there is nothing to list.
    reg.GetKeyNames(names);
    EXPECT_EQ(names.Count(), 0);
    for (const char *k : {"zeta", "Alpha", "beta\\inner", "\xC9t\xE9"})
        ASSERT_TRUE(reg.CreateKey(AnsiString("\\List\\") + k));
    ASSERT_TRUE(reg.OpenKey("\\List", false));
    reg.GetKeyNames(names);
    // Only direct children are listed, so beta\inner shows as beta.
    EXPECT_EQ(Items(names), (std::vector<AnsiString>{"Alpha", "beta", "zeta", "\xC9t\xE9"}));
    reg.WriteInteger("second", 2);
    reg.WriteInteger("first", 1);
    reg.GetValueNames(names);
    // Value names keep write order.
    EXPECT_EQ(Items(names), (std::vector<AnsiString>{"second", "first"}));
    EXPECT_TRUE(reg.DeleteValue("SECOND"));
    // DeleteValue matches regardless of letter case, and returns false once the value is gone.
    EXPECT_FALSE(reg.DeleteValue("second"));
    reg.GetValueNames(names);
    EXPECT_EQ(Items(names), (std::vector<AnsiString>{"first"}));
}

TEST_F(RegistryTest, WritesNeedAKeyOpenForWriting)
{
    TRegistry reg;
    EXPECT_THROW(reg.WriteString("x", "y"), ERegistryException);
    ASSERT_TRUE(reg.CreateKey("\\SOFTWARE\\RO"));
    // After OpenKeyReadOnly, reads still work but every write throws and DeleteValue returns
    // false.
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\SOFTWARE\\RO"));
    EXPECT_THROW(reg.WriteInteger("x", 1), ERegistryException);
    EXPECT_THROW(reg.WriteBool("x", true), ERegistryException);
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\RO", false));
    reg.WriteInteger("x", 1);
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\SOFTWARE\\RO"));
    EXPECT_FALSE(reg.DeleteValue("x"));
    EXPECT_EQ(reg.ReadInteger("x"), 1);
    reg.CloseKey();
    EXPECT_THROW(reg.WriteString("x", "y"), ERegistryException);
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\RO", false));
    // A value name with a line break throws, whereas a bad key name only made OpenKey return
    // false.
    EXPECT_THROW(reg.WriteString("bad\r\nname", "y"), ERegistryException);
}

TEST_F(RegistryTest, ReadingNeverCreatesTheFile)
{
    {
        TRegistry reg;
        // None of these calls may create the file or its folder, not even OpenKey.
        EXPECT_FALSE(reg.OpenKey(SettingsKey, false));
        EXPECT_FALSE(reg.OpenKeyReadOnly(SettingsKey));
        EXPECT_FALSE(reg.KeyExists(SettingsKey));
        EXPECT_FALSE(reg.ValueExists("x"));
        EXPECT_THROW(reg.ReadString("x"), ERegistryException);
        EXPECT_FALSE(reg.DeleteKey(SettingsKey));
        TStringList names;
        reg.GetKeyNames(names);
    }
    EXPECT_FALSE(QDir(ToQPath(Folder())).exists());
    // The first write makes the missing folders.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(SettingsKey, true));
    // The whole path is written as one block header.
    EXPECT_NE(FileText(File()).find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmora\\Tarrowmere\\3.5\\Quillet\\v.01]"),
              AnsiString::npos);
}

TEST_F(RegistryTest, WritesLeaveNoTemporaryFiles)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\T", true));
    for (int i = 0; i < 20; ++i)
        reg.WriteInteger("v" + IntToStr(i), i);
    reg.DeleteValue("v3");
    reg.DeleteKey("\\SOFTWARE\\T");
    // After the writes and deletions, the folder holds only the settings file, with no temporary
    // or lock file beside it.
    EXPECT_EQ(FolderEntries(), (std::vector<AnsiString>{"registry.reg"}));
}

TEST_F(RegistryTest, AFailedWriteLeavesTheOldFileWhole)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\T", true));
    reg.WriteString("kept", "old");
    const AnsiString before = FileText(File());

    // Files may grow to 4 KB only: the new content cannot be written.
    bool raised = false;
    {
        FileSizeLimit limit(4096);
        try {
            reg.WriteString("big", AnsiString(100000, 'b'));
        } catch (const ERegistryException &e) {
            raised = true;
            // The message names the value whose write failed.
            EXPECT_NE(e.Message().find("big"), AnsiString::npos) << e.Message();
        }
    }

    EXPECT_TRUE(raised);
    EXPECT_EQ(FileText(File()), before);
    EXPECT_EQ(FolderEntries(), (std::vector<AnsiString>{"registry.reg"}));
    EXPECT_FALSE(reg.ValueExists("big"));   // the object does not pretend it was stored
    EXPECT_EQ(reg.ReadString("kept"), "old");
}

// A read-only folder takes no lock or temporary file: a writable settings file is written in
// place, a read-only one is left as it was.
TEST_F(RegistryTest, AReadOnlyFolderRaisesAndKeepsTheFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\T", true));
    reg.WriteString("kept", "old");
    // A 0555 folder blocks creating files in it, but the existing writable file is still written.
    ASSERT_EQ(chmod(Folder().c_str(), 0555), 0);
    reg.WriteString("new", "x");
    // With the file read-only too, the next write and CreateKey both fail, and the file stays as
    // it was.
    ASSERT_EQ(chmod(File().c_str(), 0444), 0);
    const AnsiString before = FileText(File());
    EXPECT_THROW(reg.WriteString("newer", "x"), ERegistryException);
    EXPECT_FALSE(reg.CreateKey("\\SOFTWARE\\Other"));
    // Permissions are restored before the checks, so the temporary folder can be removed even if a
    // check fails.
    chmod(Folder().c_str(), 0755);
    chmod(File().c_str(), 0644);
    EXPECT_NE(before.find("\"new\"=\"x\""), AnsiString::npos);
    EXPECT_EQ(FileText(File()), before);
    EXPECT_EQ(FolderEntries(), (std::vector<AnsiString>{"registry.reg"}));
}

// Every start-up step and dialog meets the same unreadable file: stderr says so once, and the
// reason is there for the message the user gets.
TEST_F(RegistryTest, AFileThatCannotBeReadIsToldOnceOnStderrWithItsReason)
{
    ASSERT_TRUE(QDir().mkpath(ToQPath(File())));   // a folder where the file should be
    StderrCapture err;
    // Three objects in a row each fail to open for writing and to create a key. The stderr report
    // must still appear only once.
    for (int i = 0; i < 3; ++i) {
        TRegistry reg;
        EXPECT_FALSE(reg.OpenKey(SettingsKey, true));
        EXPECT_FALSE(reg.CreateKey("\\SOFTWARE\\Other"));
    }
    // Keeps the captured stderr lines that carry the program's prefix.
    const std::vector<AnsiString> lines = err.Lines("Quillet: ");
    EXPECT_TRUE(SaidOnce(lines));
    EXPECT_FALSE(lines.empty());
    EXPECT_EQ(LastRegistryWriteFailure(),
              "Cannot read the registry file \"" + File() + "\" (" + std::strerror(EISDIR) + "); it is left unchanged");
}

// The reason names the file as its path shows: "dé" as the file system spells it is "d" and "é".
TEST_F(RegistryTest, TheReasonNamesTheFileAsItsPathShows)
{
    const AnsiString file = FromQPath(Dir.path()) + "/d\xC3\xA9/registry.reg";
    // Overrides the fixture's path for this test only. It is restored when env goes out of scope,
    // before the fixture's own ScopedEnv.
    ScopedEnv env{"QUILLET_REGISTRY", file};
    ASSERT_TRUE(QDir().mkpath(ToQPath(file)));   // a folder where the file should be
    StderrCapture err;
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey(SettingsKey, true));
    EXPECT_EQ(LastRegistryWriteFailure(), "Cannot read the registry file \"" + FromQPath(Dir.path()) +
                                              "/d\xE9/registry.reg\" (" + std::strerror(EISDIR) +
                                              "); it is left unchanged");
}

TEST_F(RegistryTest, AnotherObjectSeesEachWriteAtOnce)
{
    TRegistry a, b;
    ASSERT_TRUE(a.OpenKey("\\SOFTWARE\\Race", true));
    ASSERT_TRUE(b.OpenKey("\\SOFTWARE\\Race", false));
    // Interleaved writes through stale views: neither object may drop the other's values.
    for (int i = 0; i < 200; ++i) {
        a.WriteInteger("a" + IntToStr(i), i);
        b.WriteString("b" + IntToStr(i), IntToStr(i));
        // Each object sees the other's write at once, without reopening the key.
        ASSERT_TRUE(b.ValueExists("a" + IntToStr(i)));
        ASSERT_EQ(a.ReadString("b" + IntToStr(i)), IntToStr(i));
    }
    a.WriteString("same", "1");
    EXPECT_EQ(b.ReadString("same"), "1");
    b.WriteString("same", "2");
    EXPECT_EQ(a.ReadString("same"), "2");
    // Deleting the key through b also removes the values a wrote, and a sees that at once.
    EXPECT_TRUE(b.DeleteKey("\\SOFTWARE\\Race"));
    EXPECT_FALSE(a.ValueExists("a0"));

    TRegistry c;
    EXPECT_FALSE(c.KeyExists("\\SOFTWARE\\Race"));
}

TEST_F(RegistryTest, ABatchReachesTheDiskInOneWriteOntoTheLatestFile)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Batch", true));
    reg.WriteString("gone", "old");
    const AnsiString before = FileText(File());

    // Batches nest, and only the outermost EndUpdate writes the file.
    reg.BeginUpdate();
    reg.BeginUpdate();
    for (int i = 0; i < 50; ++i)
        reg.WriteInteger("w" + IntToStr(i), i);
    EXPECT_TRUE(reg.DeleteValue("gone"));
    reg.EndUpdate();   // inner: nothing written yet
    EXPECT_EQ(reg.ReadInteger("w49"), 49);   // seen at once
    EXPECT_FALSE(reg.ValueExists("gone"));
    EXPECT_EQ(FileText(File()), before);
    {
        TRegistry other;   // another writer meanwhile
        ASSERT_TRUE(other.OpenKey("\\SOFTWARE\\Batch", false));
        other.WriteString("theirs", "kept");
        // other sees only the file, not reg's unwritten batch.
        EXPECT_FALSE(other.ValueExists("w0"));
    }
    // reg's reads take in the other writer's change, while its own pending values stay on top of
    // it.
    EXPECT_EQ(reg.ReadString("theirs"), "kept");
    EXPECT_EQ(reg.ReadInteger("w0"), 0);   // the batch survives the reread
    // The outer EndUpdate merges the batch onto the file as it now is. So theirs survives, and
    // gone stays deleted.
    reg.EndUpdate();

    TRegistry fresh;
    ASSERT_TRUE(fresh.OpenKey("\\SOFTWARE\\Batch", false));
    EXPECT_EQ(fresh.ReadString("theirs"), "kept");
    EXPECT_FALSE(fresh.ValueExists("gone"));
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(fresh.ReadInteger("w" + IntToStr(i)), i);
    EXPECT_EQ(FolderEntries(), (std::vector<AnsiString>{"registry.reg"}));

    // A batch left open still reaches the disk when the object goes.
    {
        // late is destroyed with its batch still open, so the destructor must write it.
        TRegistry late;
        ASSERT_TRUE(late.OpenKey("\\SOFTWARE\\Batch", false));
        late.BeginUpdate();
        late.WriteString("late", "1");
    }
    EXPECT_EQ(fresh.ReadString("late"), "1");
}

TEST_F(RegistryTest, AFailedBatchLeavesTheFileAsItWas)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Batch", true));
    reg.WriteString("kept", "old");
    const AnsiString before = FileText(File());
    {
        // Each value alone would fit under the limit, all of them do not.
        FileSizeLimit limit(4096);
        // 20 values of 300 bytes make over 6000 bytes together. That passes the 4096-byte limit
        // only when EndUpdate writes them all at once.
        reg.BeginUpdate();
        for (int i = 0; i < 20; ++i)
            reg.WriteString("v" + IntToStr(i), AnsiString(300, 'x'));
        // The whole batch is dropped, in memory as well as on disk.
        EXPECT_THROW(reg.EndUpdate(), ERegistryException);
    }
    EXPECT_EQ(FileText(File()), before);
    EXPECT_EQ(FolderEntries(), (std::vector<AnsiString>{"registry.reg"}));
    EXPECT_FALSE(reg.ValueExists("v0"));   // the object does not pretend it was stored
    EXPECT_EQ(reg.ReadString("kept"), "old");
}

// Run only as a child of TwoProcessesWritingAtOnceKeepAllValues.
TEST(DISABLED_RegistryChild, WriteValues)
{
    // Without the variable this test skips itself, so an ordinary run that enables disabled tests
    // does nothing here.
    const char *prefix = std::getenv("QUILLET_REGISTRY_CHILD");
    if (!prefix)
        GTEST_SKIP();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Race", true));
    for (int i = 0; i < 200; ++i)
        reg.WriteString(AnsiString(prefix) + IntToStr(i), "value " + IntToStr(i));
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceKeepAllValues)
{
    // Starts two copies of this test binary, each running the child test under its own prefix, so
    // both write the same file at once.
    QProcess children[2];
    const char *prefixes[2] = {"first", "second"};
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUILLET_REGISTRY_CHILD", prefixes[i]);
        children[i].setProcessEnvironment(env);
        // The child's stderr goes straight to this process's stderr. Its stdout is kept for the
        // failure message.
        children[i].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        children[i].start(QCoreApplication::applicationFilePath(),
                          {"--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_RegistryChild.WriteValues"});
    }
    for (QProcess &child : children) {
        // Waits up to 120 seconds for each child.
        ASSERT_TRUE(child.waitForFinished(120000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Race", false));
    TStringList names;
    reg.GetValueNames(names);
    // 2 × 200 = 400 names, so no write of either process was lost to the other.
    EXPECT_EQ(names.Count(), 400);
    for (const char *prefix : prefixes)
        for (int i = 0; i < 200; ++i)
            EXPECT_EQ(reg.ReadString(AnsiString(prefix) + IntToStr(i)), "value " + IntToStr(i));
}

// Each broken line stands between two good keys: it is passed over alone, every value around it
// is read, and the file stays as it was until a write, with its copy kept beside it first.
TEST_F(RegistryTest, ALineThatCannotBeReadIsPassedOverAndEveryOtherValueRead)
{
    const AnsiString head = "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"before\"=\"1\"\r\n";
    const AnsiString tail = "[HKEY_LOCAL_MACHINE\\B]\r\n\"after\"=dword:00000002\r\n";
    const struct
    {
        AnsiString Text;
        std::vector<size_t> PassedOver;
        bool BeforeRead = true;
    } cases[] = {
        {head + "\"x\"=\"unterminated\r\n" + tail, {4}},
        {head + "\"x\"=\"bad \\n escape\"\r\n" + tail, {4}},
        {head + "\"x\"=dword:123456789\r\n" + tail, {4}},
        {head + "\"x\"=dword:12g4\r\n" + tail, {4}},
        {head + "\"x\"=hex(1):61,6\r\n" + tail, {4}},
        {head + "\"x\"=hex(1):61,\\\r\n 6z\r\n" + tail, {4, 5}},
        {head + "\"x\"=hex(1):61,\\\r\n" + tail, {4}},   // the key line after it is no piece of the list
        {head + "\"x\"=text\r\n" + tail, {4}},
        {head + "x=1\r\n" + tail, {4}},
        {head + "hand typed\r\n" + tail, {4}},
        {head + "[HKEY_LOCAL_MACHINE\\C\r\n\"c\"=\"3\"\r\n" + tail, {4, 5}},   // with the key, its values
        {head + "[HKEY_LOCAL_MACHINE\\\\C]\r\n\"c\"=hex(1):61,\\\r\n 62\r\n" + tail, {4, 5, 6}},
        {head + "[SOFTWARE\\C]\r\n" + tail, {4}},
        {"REGEDIT4\r\n\"x\"=\"value before any key\"\r\n" + head.substr(10) + tail, {2}},
        {"not a registry file\r\n" + head.substr(10) + tail, {1}},
        {"\xEF\xBB\xBFREGEDIT4\r\n" + head.substr(10) + tail, {1}},
        {head + tail + AnsiString("\"x\"=\"cut\0", 9), {6}},   // cut off at a NUL byte
    };
    ASSERT_TRUE(QDir().mkpath(ToQPath(Folder())));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        // Removes the previous case's copy, so this case must make its own.
        QFile::remove(ToQPath(File() + ".bad"));
        PutFile(File(), c.Text);
        // Keeps the warnings about passed-over lines out of the test output; they are discarded
        // below.
        testing::internal::CaptureStderr();
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKeyReadOnly("\\A"));
        EXPECT_EQ(reg.ReadString("before"), "1");
        TStringList names;
        reg.GetValueNames(names);
        EXPECT_EQ(Items(names), std::vector<AnsiString>{"before"});
        ASSERT_TRUE(reg.OpenKeyReadOnly("\\B"));
        EXPECT_EQ(reg.ReadInteger("after"), 2);
        // Key C is never seen, whether its header or its values were broken.
        EXPECT_FALSE(reg.KeyExists("\\C"));
        testing::internal::GetCapturedStderr();
        const SettingsLinesPassedOver passed = TakeLinesPassedOverInSettingsFile(File());
        std::vector<size_t> numbers;
        for (const RegistryLinePassedOver &line : passed.Lines) numbers.push_back(line.Number);
        EXPECT_EQ(numbers, c.PassedOver);
        // Reading alone already copies the file aside byte for byte, while the file itself is left
        // unchanged.
        EXPECT_EQ(passed.CopyPath, File() + ".bad");
        EXPECT_EQ(FileText(File() + ".bad"), c.Text);
        EXPECT_EQ(FileText(File()), c.Text);   // reading changes nothing
    }
}

TEST_F(RegistryTest, AWriteLeavesThePassedOverLinesOutOnlyWithTheirCopyKept)
{
    ASSERT_TRUE(QDir().mkpath(ToQPath(Folder())));
    const AnsiString broken = "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"kept\"=\"1\"\r\nhand typed\r\n";
    PutFile(File(), broken);
    testing::internal::CaptureStderr();
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\A", false));
        // This write drops the hand-typed line from the file, after the copy is made.
        reg.WriteString("fresh", "2");
    }
    const std::string warning = testing::internal::GetCapturedStderr();
    // The stderr warning mentions a line and the copy's path.
    EXPECT_NE(warning.find("line"), std::string::npos) << warning;
    EXPECT_NE(warning.find(File() + ".bad"), std::string::npos) << warning;
    EXPECT_EQ(FileText(File() + ".bad"), broken);
    // The rewritten file has the usual layout, without the bad line.
    EXPECT_EQ(FileText(File()), "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"kept\"=\"1\"\r\n\"fresh\"=\"2\"\r\n\r\n");
    // Taken here, so the check below reflects only what the next read finds.
    TakeLinesPassedOverInSettingsFile(File());
    {
        TRegistry reg;   // the file is whole again
        EXPECT_TRUE(reg.KeyExists("\\A"));
    }
    EXPECT_FALSE(TakeLinesPassedOverInSettingsFile(File()).Any());

    // The same broken text again takes the copy there is; another one gets a copy of its own.
    for (const AnsiString &text : {broken, broken + "second\r\n", broken}) {
        PutFile(File(), text);
        testing::internal::CaptureStderr();
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\A", false));
        reg.WriteString("fresh", text.size() == broken.size() ? "3" : "4");
        testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(FileText(File() + ".bad"), broken);
    EXPECT_EQ(FileText(File() + ".bad1"), broken + "second\r\n");
    EXPECT_FALSE(QFile::exists(ToQPath(File() + ".bad2")));

    // Where no copy can be made the file is not written, and the writer is told why.
    PutFile(File(), broken + "third\r\n");
    // Every file write step now fails with ENOSPC, so no copy can be made. An empty function
    // clears the fault below.
    SetFileWriteFault([](FileWriteStep, long long, long long &) { return ENOSPC; });
    testing::internal::CaptureStderr();
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\A", false));
        EXPECT_EQ(reg.ReadString("kept"), "1");
        try {
            reg.WriteString("fresh", "5");
            ADD_FAILURE() << "the write went through";
        } catch (const ERegistryException &e) {
            EXPECT_NE(e.Message().find(std::strerror(ENOSPC)), AnsiString::npos) << e.Message();
        }
    }
    testing::internal::GetCapturedStderr();
    SetFileWriteFault({});
    const SettingsLinesPassedOver passed = TakeLinesPassedOverInSettingsFile(File());
    EXPECT_TRUE(passed.CopyPath.empty());
    // Without a copy there is no path, only the reason.
    EXPECT_EQ(passed.CopyError, std::strerror(ENOSPC));
    // The broken file is left untouched, because its passed-over lines would be lost without a
    // copy.
    EXPECT_EQ(FileText(File()), broken + "third\r\n");
    EXPECT_FALSE(QFile::exists(ToQPath(File() + ".bad2")));
}

TEST_F(RegistryTest, AnEmptyFileIsAnEmptyStore)
{
    ASSERT_TRUE(QDir().mkpath(ToQPath(Folder())));
    // An empty file is neither broken nor copied aside.
    PutFile(File(), "");
    TRegistry reg;
    EXPECT_FALSE(reg.KeyExists("\\SOFTWARE"));
    EXPECT_FALSE(QFile::exists(ToQPath(File() + ".bad")));
}

TEST(RegistryFilePath, ComesFromTheEnvironment)
{
    {
        // An explicit path is used as it stands.
        ScopedEnv own("QUILLET_REGISTRY", "/tmp/own.reg");
        EXPECT_EQ(RegistryFilePath(), "/tmp/own.reg");
    }
    // An empty value counts as unset, so the fallback rules below apply.
    ScopedEnv noOwn("QUILLET_REGISTRY", "");
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/xdg");
        // An absolute XDG_CONFIG_HOME is the base folder for the settings file.
        EXPECT_EQ(RegistryFilePath(), "/xdg/Quillet/registry.reg");
    }
    ScopedEnv home("HOME", "/home/someone");
    {
        // A relative XDG_CONFIG_HOME is ignored in favour of HOME/.config, and so is an empty one.
        ScopedEnv relative("XDG_CONFIG_HOME", "relative");
        EXPECT_EQ(RegistryFilePath(), "/home/someone/.config/Quillet/registry.reg");
    }
    ScopedEnv xdgEmpty("XDG_CONFIG_HOME", "");
    EXPECT_EQ(RegistryFilePath(), "/home/someone/.config/Quillet/registry.reg");
}

} // namespace
