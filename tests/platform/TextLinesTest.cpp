// Splitting a text into its lines as a file is split gives the string list's lines, whatever the
// mix of line breaks, with or without any CR in the text.
#include "platform/TStringList.h"
#include "platform/TextLines.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

std::vector<AnsiString> Lines(std::string_view text)
{
    std::vector<AnsiString> lines;
    ForEachLine(text, [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::vector<AnsiString> ListLines(const AnsiString &text)
{
    TStringList list;
    list.SetText(text);
    return {list.begin(), list.end()};
}

TEST(TextLines, LinesAreTheStringListsWhereverTheBreaksFall)
{
    // Texts of letters, blanks, NULs and every kind of line break, and texts whose only breaks are
    // LFs (split without looking for CRs).
    std::mt19937 random(7);
    const char bytes[] = {'a', ' ', '\r', '\n', '\xE9', '\0'};
    for (int round = 0; round < 3000; ++round) {
        AnsiString text(size_t(random() % 70), 'x');
        for (char &c : text) c = bytes[random() % sizeof bytes];
        EXPECT_EQ(Lines(text), ListLines(text)) << round;
    }
    const char lfOnly[] = {'a', ' ', '\n', '\0'};
    for (int round = 0; round < 1000; ++round) {
        AnsiString text(size_t(random() % 70), 'x');
        for (char &c : text) c = lfOnly[random() % sizeof lfOnly];
        EXPECT_EQ(Lines(text), ListLines(text)) << round;
    }
}

TEST(TextLines, TheWalkStopsAtTheLineThatSaysSo)
{
    const AnsiString text = "first line of the text\r\nsecond\nthird line\rfourth";
    std::vector<AnsiString> seen;
    const int at = ForEachLine(text, [&seen](std::string_view line) {
        seen.emplace_back(line);
        return line.starts_with("third");
    });
    EXPECT_EQ(at, 2);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(ForEachLine(text, [](std::string_view line) { return line == "fourth"; }), 3);
    EXPECT_EQ(ForEachLine(text, [](std::string_view) { return false; }), -1);
    EXPECT_EQ(ForEachLine(std::string_view(), [](std::string_view) { return true; }), -1);
}

} // namespace
