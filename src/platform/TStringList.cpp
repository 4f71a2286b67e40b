/*
 * A string list kept either in insertion order or in the order of Compare, with binary search,
 * name=value lookup and conversion to and from one text. While sorted, Add puts each string at its
 * sorted place, and SetString, SetValue, SetText and AddStrings all go through Add, so the order
 * holds; Insert throws instead. Compare uses a byte compare or AnsiCompareText, depending on case
 * sensitivity, and turning sorting on or changing the case rule re-sorts the items.
 */
#include "platform/TStringList.h"
#include "platform/Exception.h"
#include "platform/Files.h"

#include <algorithm>

int TStringList::Compare(const AnsiString &a, const AnsiString &b) const
{
    if (IsCaseSensitive) return a.compare(b);
    return AnsiCompareText(a, b);
}

// Binary search that returns the first position whose item is not less than s, so index is also
// where s would be inserted. For {"a","b","b","c"} and "b": mid 1 matches, so hi becomes 0; mid 0
// is less, so lo becomes 1; the result is index 1, found.
bool TStringList::Find(const AnsiString &s, int &index) const
{
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = Compare(Items[size_t(mid)], s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) found = true;   // keep going left: the first of equal items
        }
    }
    index = lo;
    return found;
}

int TStringList::Add(const AnsiString &s)
{
    if (!IsSorted) {
        Items.push_back(s);
        return Count() - 1;
    }
    int index = 0;
    // Any other Duplicates setting falls through and inserts the new string before the equal items
    // already there.
    if (Find(s, index)) {
        if (Duplicates == dupIgnore) return -1;
        if (Duplicates == dupError) throw EListError("String list does not allow duplicates");
    }
    Items.insert(Items.begin() + index, s);
    return index;
}

void TStringList::Insert(int index, const AnsiString &s)
{
    if (IsSorted) throw EListError("Operation not allowed on sorted list");
    if (index < 0 || index > Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    Items.insert(Items.begin() + index, s);
}

void TStringList::SetString(int i, const AnsiString &s)
{
    if (i < 0 || i >= Count()) throw EListError("List index out of bounds (" + IntToStr(i) + ")");
    // A sorted list cannot take the string at i, so the old item is removed and Add places the new
    // one, possibly at another index.
    if (IsSorted) {
        Items.erase(Items.begin() + i);
        Add(s);
    } else {
        Items[size_t(i)] = s;
    }
}

void TStringList::Delete(int index)
{
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    Items.erase(Items.begin() + index);
}

void TStringList::AddStrings(const TStringList &other)
{
    for (const AnsiString &s : other.Items) Add(s);
}

void TStringList::Assign(const TStringList &other)
{
    Items = other.Items;
    IsSorted = other.IsSorted;
    IsCaseSensitive = other.IsCaseSensitive;
    Duplicates = other.Duplicates;
}

void TStringList::Exchange(int a, int b)
{
    if (a < 0 || a >= Count() || b < 0 || b >= Count()) throw EListError("List index out of bounds");
    std::swap(Items[size_t(a)], Items[size_t(b)]);
}

void TStringList::Move(int from, int to)
{
    // Moving an item to its own place needs no copy or erase.
    if (from == to) return;
    const AnsiString s = Items.at(size_t(from));
    Items.erase(Items.begin() + from);
    // to counts positions in the list after from has been taken out.
    if (to < 0 || to > Count()) throw EListError("List index out of bounds");
    Items.insert(Items.begin() + to, s);
}

int TStringList::IndexOf(const AnsiString &s) const
{
    if (IsSorted) {
        int index = 0;
        return Find(s, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (Compare(Items[size_t(i)], s) == 0) return i;
    return -1;
}

AnsiString TStringList::Text() const
{
    size_t total = 0;
    // Adds two bytes per item for the CR LF that follows it, so r is allocated only once.
    for (const AnsiString &s : Items) total += s.size() + 2;
    AnsiString r;
    r.reserve(total);
    for (const AnsiString &s : Items) {
        r += s;
        r += "\r\n";
    }
    return r;
}

void TStringList::SetText(const AnsiString &text)
{
    Items.clear();
    size_t start = 0;
    const size_t n = text.size();
    // A break at the very end adds no empty last line, so "a\r\n" loads as the one item "a".
    while (start < n) {
        size_t end = start;
        while (end < n && text[end] != '\r' && text[end] != '\n') ++end;
        AnsiString line = text.substr(start, end - start);
        if (IsSorted) Add(line); else Items.push_back(std::move(line));
        // CR LF counts as one break, and a lone CR or LF as one each. For example, "a\n\nb" gives
        // "a", "", "b".
        if (end < n && text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') end += 2;
        else if (end < n) ++end;
        start = end;
    }
}

AnsiString TStringList::Join(const AnsiString &delimiter) const
{
    AnsiString r;
    for (int i = 0; i < Count(); ++i) {
        if (i > 0) r += delimiter;
        r += Items[size_t(i)];
    }
    return r;
}

AnsiString TStringList::Names(int index) const
{
    const AnsiString &s = Items.at(size_t(index));
    const size_t eq = s.find('=');
    return eq == AnsiString::npos ? AnsiString() : s.substr(0, eq);
}

AnsiString TStringList::ValueFromIndex(int index) const
{
    const AnsiString &s = Items.at(size_t(index));
    const size_t eq = s.find('=');
    return eq == AnsiString::npos ? AnsiString() : s.substr(eq + 1);
}

int TStringList::IndexOfName(const AnsiString &name) const
{
    for (int i = 0; i < Count(); ++i) {
        const AnsiString &s = Items[size_t(i)];
        const size_t eq = s.find('=');
        // Comparing the lengths first skips building a substring for names that cannot match.
        if (eq != AnsiString::npos && eq == name.size() && Compare(s.substr(0, eq), name) == 0) return i;
    }
    return -1;
}

AnsiString TStringList::Values(const AnsiString &name) const
{
    const int i = IndexOfName(name);
    return i < 0 ? AnsiString() : ValueFromIndex(i);
}

void TStringList::SetValue(const AnsiString &name, const AnsiString &value)
{
    const int i = IndexOfName(name);
    // An empty value removes the name's entry rather than storing "name=".
    if (value.empty()) {
        if (i >= 0) Delete(i);
        return;
    }
    if (i < 0) Add(name + "=" + value);
    else SetString(i, name + "=" + value);
}

void TStringList::Sort()
{
    // A stable sort keeps items that compare equal in their present relative order.
    std::stable_sort(Items.begin(), Items.end(),
                     [this](const AnsiString &a, const AnsiString &b) { return Compare(a, b) < 0; });
}

void TStringList::SetSorted(bool sorted)
{
    // Only a switch from unsorted to sorted needs a sort; turning sorting off keeps the present
    // order.
    if (sorted && !IsSorted) {
        IsSorted = true;
        Sort();
    }
    IsSorted = sorted;
}

void TStringList::SetCaseSensitive(bool on)
{
    if (on == IsCaseSensitive) return;
    IsCaseSensitive = on;
    if (IsSorted) Sort();
}

void TStringList::LoadFromFile(const AnsiString &path)
{
    AnsiString bytes, error;
    if (!ReadFileBytes(path, bytes, error))
        throw EFOpenError("Cannot read file \"" + PathInMessage(path) + "\". " + error);
    SetText(bytes);
}

void TStringList::SaveToFile(const AnsiString &path) const
{
    const FileWriteResult written = WriteFileSafely(path, Text());
    // An open failure and a write failure raise the same exception type, but with different
    // messages.
    if (!written.Opened)
        throw EFCreateError("Cannot create file \"" + PathInMessage(path) + "\". " + written.ErrorText);
    if (!written.Ok())
        throw EFCreateError("Cannot write file \"" + PathInMessage(path) + "\". " + written.ErrorText);
}
