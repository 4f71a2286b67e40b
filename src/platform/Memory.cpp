#include "platform/Memory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>   // tells which C library this is
#include <cstring>
#include <fstream>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>

namespace {

// Blocks up to this size come from the heap, whose freed memory is reused: the most the
// allocator accepts. Larger ones are mapped and unmapped on their own.
constexpr int HeapBlockLimit = 32 * 1024 * 1024;
// The free memory at the top of the heap that is kept rather than given back: room for the
// buffers of a command on the largest scripts.
constexpr int KeptFreeMemory = 256 * 1024 * 1024;

} // namespace
#endif

bool KeepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    // Fixing the limit also turns off the allocator's own moving of it, which starts at 128 KB.
    return mallopt(M_MMAP_THRESHOLD, HeapBlockLimit) == 1 && mallopt(M_TRIM_THRESHOLD, KeptFreeMemory) == 1;
#else
    return false;
#endif
}

namespace {

constexpr const char *HugePagesTunable = "glibc.malloc.hugetlb";

bool NamesTunable(const std::string &tunables, const std::string &name)
{
    for (size_t from = 0; from <= tunables.size();) {
        const size_t end = std::min(tunables.find(':', from), tunables.size());
        const std::string item = tunables.substr(from, end - from);
        if (item.compare(0, name.size() + 1, name + "=") == 0) return true;
        from = end + 1;
    }
    return false;
}

std::string SystemHugePageMode()
{
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string mode;
    std::getline(file, mode);
    return mode;
}

// A program run by valgrind would leave it on starting itself anew.
bool RunByValgrind()
{
    const char *preload = std::getenv("LD_PRELOAD");
    return preload && std::strstr(preload, "vgpreload");
}

// The program's file by its own name: the process is known by the name of the file it was
// started from (in process lists, to pkill), and the system's link to the file is named "exe".
std::string OwnProgramFile()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || size_t(length) >= sizeof path) return "/proc/self/exe";
    return std::string(path, size_t(length));
}

} // namespace

std::optional<std::string> TunablesWithHugePages(const char *current, const std::string &hugePageMode)
{
    const std::string tunables = current ? current : "";
    if (NamesTunable(tunables, HugePagesTunable)) return std::nullopt;
    if (hugePageMode.find("[madvise]") == std::string::npos) return std::nullopt;
    return (tunables.empty() ? std::string() : tunables + ":") + HugePagesTunable + "=1";
}

void RestartWithHugePagesForLargeBlocks(char **argv)
{
#if defined(__GLIBC__)
    if (RunByValgrind()) return;
    const std::optional<std::string> tunables = TunablesWithHugePages(std::getenv("GLIBC_TUNABLES"), SystemHugePageMode());
    if (!tunables || setenv("GLIBC_TUNABLES", tunables->c_str(), 1) != 0) return;
    execv(OwnProgramFile().c_str(), argv);
    // Still here: the program goes on with the heap it has. The setting stays in the
    // environment, so nothing it starts tries again.
    std::perror("Starting with huge pages for large blocks");
#else
    (void)argv;
#endif
}
