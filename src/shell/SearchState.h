// What Find and Replace remember between their dialogs: one value that the main window owns for
// its life, its three histories kept across runs in the settings key.
#pragma once

#include "platform/TRegistry.h"
#include "platform/Text.h"

// Find, Find next and Find previous use only the search half; Replace only the replace half. A
// history is its entries, each followed by CR LF, newest first.
struct TSearchState
{
    bool SearchBackwards = false, SearchCaseSensitive = false, SearchFromCaret = false,
         SearchSelectedOnly = false, SearchWholeWords = false;
    AnsiString SearchText, SearchTextHistory;

    bool ReplaceBackwards = false, ReplaceCaseSensitive = false, ReplaceFromCaret = false,
         ReplaceSelectedOnly = false, ReplaceWholeWords = false;
    AnsiString ReplaceSearchText, ReplaceSearchTextHistory, ReplaceText, ReplaceTextHistory;
};

// The stored histories over the state's; a missing one keeps the state's. The key must be open.
inline void ReadSearchHistories(TRegistry &reg, TSearchState &s)
{
    s.SearchTextHistory = ReadStringOr(reg, "SearchTextHistory", s.SearchTextHistory);
    s.ReplaceTextHistory = ReadStringOr(reg, "ReplaceTextHistory", s.ReplaceTextHistory);
    s.ReplaceSearchTextHistory = ReadStringOr(reg, "ReplaceSearchTextHistory", s.ReplaceSearchTextHistory);
}

// The histories that hold an entry; an empty one leaves the stored one as it is. The key must be
// open for writing.
inline void WriteSearchHistories(TRegistry &reg, const TSearchState &s)
{
    if (!s.SearchTextHistory.empty()) reg.WriteString("SearchTextHistory", s.SearchTextHistory);
    if (!s.ReplaceTextHistory.empty()) reg.WriteString("ReplaceTextHistory", s.ReplaceTextHistory);
    if (!s.ReplaceSearchTextHistory.empty()) reg.WriteString("ReplaceSearchTextHistory", s.ReplaceSearchTextHistory);
}
