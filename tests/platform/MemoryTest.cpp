#include "platform/Memory.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char *const ChildEnv = "QUILLET_TEST_RESTART_CHILD";

std::vector<std::string> NulSeparated(const char *procFile)
{
    std::ifstream file(procFile, std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> items;
    for (size_t from = 0; from < all.size();) {
        const size_t end = all.find('\0', from);
        items.push_back(all.substr(from, end - from));
        from = end == std::string::npos ? all.size() : end + 1;
    }
    return items;
}

// The test binary started again with ChildEnv set: asks for the restart with its own arguments,
// then prints the C library settings it was started with (the environment the system handed it,
// which only a new start changes), the name the process goes by, and its arguments, and ends.
// Runs before main().
const bool ChildMode = [] {
    if (!std::getenv(ChildEnv)) return false;
    std::vector<std::string> args = NulSeparated("/proc/self/cmdline");
    std::vector<char *> argv;
    for (std::string &arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    RestartWithHugePagesForLargeBlocks(argv.data());
    std::string started;
    for (const std::string &item : NulSeparated("/proc/self/environ"))
        if (item.rfind("GLIBC_TUNABLES=", 0) == 0) started = item.substr(15);
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    std::printf("%s\n%s\n", started.c_str(), name.c_str());
    for (size_t i = 1; i < args.size(); ++i) std::printf("%s\n", args[i].c_str());
    std::fflush(stdout);
    std::_Exit(0);
}();

bool SystemAsksForHugePages()
{
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string mode;
    std::getline(file, mode);
    return mode.find("[madvise]") != std::string::npos;
}

// What the child printed: the settings it was started with, its name, then its arguments.
QStringList RunChild(const QStringList &args, const char *tunables)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(ChildEnv, "1");
    env.remove("GLIBC_TUNABLES");
    if (tunables) env.insert("GLIBC_TUNABLES", tunables);
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForFinished(20000)) return {"did not end"};
    return QString::fromUtf8(child.readAllStandardOutput()).split('\n');
}

} // namespace

TEST(HugePages, TunablesAskedOnlyWhenNeitherGivenNorUseless)
{
    const std::string madvise = "always [madvise] never", always = "[always] madvise never",
                      never = "always madvise [never]";
    struct Case {
        const char *current;
        std::string mode;
        std::optional<std::string> expected;
    } cases[] = {
        {nullptr, madvise, "glibc.malloc.hugetlb=1"},
        {"", madvise, "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.check=0", madvise, "glibc.malloc.check=0:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=0", madvise, std::nullopt},   // whoever started the program chose
        {"glibc.malloc.check=0:glibc.malloc.hugetlb=2", madvise, std::nullopt},
        {"glibc.malloc.hugetlbx=1", madvise, "glibc.malloc.hugetlbx=1:glibc.malloc.hugetlb=1"},
        {nullptr, always, std::nullopt},   // the system gives huge pages unasked
        {nullptr, never, std::nullopt},
        {nullptr, "", std::nullopt},       // no such switch
    };
    for (const Case &c : cases)
        EXPECT_EQ(TunablesWithHugePages(c.current, c.mode), c.expected)
            << (c.current ? c.current : "(unset)") << " / " << c.mode;
}

TEST(HugePages, TheProgramStartsAgainWithTheSettingAndItsOwnArguments)
{
    const QStringList args{"--an-option", "two words", QString::fromUtf8("dé"), ""};
    const QStringList printed = RunChild(args, nullptr);
    ASSERT_GE(printed.size(), 2 + args.size()) << printed.join('|').toStdString();
    EXPECT_EQ(printed[0], SystemAsksForHugePages() ? "glibc.malloc.hugetlb=1" : "");
    // Known by its own file's name (the system keeps 15 characters of it), not as "exe".
    EXPECT_EQ(printed[1], QFileInfo(QCoreApplication::applicationFilePath()).fileName().left(15));
    EXPECT_EQ(printed.mid(2, args.size()), args);
}

TEST(HugePages, ASettingGivenByTheStarterIsKept)
{
    const QStringList printed = RunChild({"x"}, "glibc.malloc.hugetlb=0");
    ASSERT_GE(printed.size(), 3);
    EXPECT_EQ(printed[0], "glibc.malloc.hugetlb=0");
    EXPECT_EQ(printed[2], "x");
}
