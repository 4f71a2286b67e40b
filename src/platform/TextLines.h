// The lines of an 8-bit text, split where a document's lines are split: at CR LF, LF or a lone CR.
#pragma once

#include <cstring>
#include <string_view>
#include <type_traits>

// Calls line(view) for every line of the text in order, the view without its line break; a last
// line without a line break counts when it is not empty ("a\n" is one line, "a\n\n" two).
// When line returns a bool, true stops the walk. Returns the index of the line that stopped it,
// or -1. Text without any CR, as scripts are, is split at LF alone, one search per line.
template <class Line> int ForEachLine(std::string_view text, Line &&line)
{
    const char *const data = text.data();
    const size_t n = text.size();
    const bool hasCr = n > 0 && std::memchr(data, '\r', n) != nullptr;
    size_t start = 0;
    for (int index = 0; start < n; ++index) {
        const void *lf = std::memchr(data + start, '\n', n - start);
        size_t stop = lf ? size_t(static_cast<const char *>(lf) - data) : n;
        if (hasCr)
            if (const void *cr = std::memchr(data + start, '\r', stop - start))
                stop = size_t(static_cast<const char *>(cr) - data);
        const std::string_view view(data + start, stop - start);
        if constexpr (std::is_same_v<std::invoke_result_t<Line &, std::string_view>, bool>) {
            if (line(view)) return index;
        } else {
            line(view);
        }
        start = stop + 1;
        if (stop < n && data[stop] == '\r' && start < n && data[start] == '\n') ++start;
    }
    return -1;
}
