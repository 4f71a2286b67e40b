/*
 * Turns text bound for a document (from a line edit, a combo box, typed, pasted or dropped input,
 * the clipboard, or a file path) into document bytes using CheckedFromQ or CheckedFromPath. When a
 * character is refused, a warning box names it and the function returns no value. The field
 * overloads warn through TellRefused, whose box belongs to the field's window and carries its
 * caption.
 */
#include "platform/FieldText.h"

#include "platform/Dialogs.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>

namespace {

void TellRefused(QWidget *field, const TCheckedText &checked, const AnsiString &fieldName)
{
    QWidget *window = field->window();
    MessageBoxUtf8(window, RefusedCharacterText(checked, fieldName), FromQ(window->windowTitle()),
                   MB_OK | MB_ICONWARNING);
    // Focus returns to the field so the user can correct the refused character at once.
    field->setFocus();
}

} // namespace

std::optional<AnsiString> DocumentTextOf(QLineEdit *field, const AnsiString &fieldName)
{
    const TCheckedText checked = CheckedFromQ(field->text());
    if (checked.Ok()) return checked.Text;
    TellRefused(field, checked, fieldName);
    // Selects the refused part after the warning has given the field focus.
    field->setSelection(int(checked.RefusedAt), int(checked.RefusedLength));
    return std::nullopt;
}

std::optional<AnsiString> DocumentTextOf(QComboBox *box, const AnsiString &fieldName)
{
    // An editable combo box has its own line edit, so delegating also selects the refused
    // character; a non-editable one only gets the warning and focus.
    if (QLineEdit *field = box->lineEdit()) return DocumentTextOf(field, fieldName);
    const TCheckedText checked = CheckedFromQ(box->currentText());
    if (checked.Ok()) return checked.Text;
    TellRefused(box, checked, fieldName);
    return std::nullopt;
}

std::optional<AnsiString> DocumentTextOfInput(const QString &text, const AnsiString &source, QWidget *owner)
{
    const TCheckedText checked = CheckedFromQ(text);
    if (checked.Ok()) return checked.Text;
    // The owner may be null; the box then has no parent and uses the program's name as its
    // caption.
    QWidget *window = owner ? owner->window() : nullptr;
    MessageBoxUtf8(window, RefusedInputText(checked, source), window ? FromQ(window->windowTitle()) : "Quillet",
                   MB_OK | MB_ICONWARNING);
    return std::nullopt;
}

std::optional<AnsiString> DocumentTextOfClipboard(QWidget *owner, QClipboard::Mode mode)
{
    // The mode chooses the clipboard or the selection.
    return DocumentTextOfInput(QGuiApplication::clipboard()->text(mode), "the pasted text", owner);
}

std::optional<AnsiString> DocumentTextOfPath(const AnsiString &path, QWidget *owner)
{
    const TCheckedText checked = CheckedFromPath(path);
    if (checked.Ok()) return checked.Text;
    QWidget *window = owner ? owner->window() : nullptr;
    MessageBoxUtf8(window, RefusedPathText(checked, path), window ? FromQ(window->windowTitle()) : "Quillet",
                   MB_OK | MB_ICONWARNING);
    return std::nullopt;
}
