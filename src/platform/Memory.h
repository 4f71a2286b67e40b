// How the process's heap treats memory it has been given back.
#pragma once

#include <optional>
#include <string>

// Large freed blocks stay with the process for the next command instead of going back to the
// system. Commands on a script of tens of megabytes (KATtify, De-KATtify, writing the texts back,
// undo) make and free buffers of its size; memory the system hands out again is zeroed page by
// page first, which made those commands cost more per megabyte the longer the script. Returns
// false when the allocator keeps its own policy; only speed differs then. Called once, first
// thing in main.
bool KeepFreedMemoryForReuse();

// Blocks the heap maps on their own (the largest: a script's text and its undo copies) come in
// huge pages where the system gives those only to memory that asks for them. Memory handed out
// anew is cleared first, page by page: on large scripts, small pages made that clearing most of
// what a command cost, and more per megabyte the larger the script. The C library takes this
// setting from the environment only as the process starts, so the program starts itself once
// more with it added, keeping its arguments. Returns when the program goes on as it is: the
// setting was there already (also as given by whoever started the program), the system has no
// use for it, or the restart was refused (only speed differs then). First thing in main.
void RestartWithHugePagesForLargeBlocks(char **argv);

// The environment's C library settings with huge pages for large blocks added, or nothing when
// they need no restart: `current` names that setting already (whatever its value), or the
// system's huge-page mode (the text of its "enabled" switch, the chosen one in brackets) is not
// "madvise".
std::optional<std::string> TunablesWithHugePages(const char *current, const std::string &hugePageMode);
