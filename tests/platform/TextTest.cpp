// The widget boundary: what a field holds either becomes document bytes unchanged or is refused
// with the character named; paths keep every letter.
#include "platform/FieldText.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"
#include "KeyTyping.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

TEST(CheckedFromQ, KeepsEveryLatin1CharacterAndRefusesTheFirstOneBeyond)
{
    struct Case
    {
        const char *Name;
        QString Text;
        AnsiString Bytes;          // when taken
        qsizetype At, Length;      // the refused character's place in the QString; -1 when taken
        char32_t Refused;
        qsizetype Number;          // its place among the characters of its line, from 1
        qsizetype Line = 1;
        qsizetype Others = 0;      // more characters without a byte
    };
    const QChar acute(0x301);
    const Case cases[] = {
        {"empty", QString(), "", -1, 0, 0, 0},
        {"ascii", "Why? Because.", "Why? Because.", -1, 0, 0, 0},
        {"every byte", QString::fromLatin1("\x01\t\x7F\x80\xA0\xE9\xFF", 7), AnsiString("\x01\t\x7F\x80\xA0\xE9\xFF"), -1,
         0, 0, 0},
        {"nul", QString(QChar(0)) + "a", AnsiString("\0a", 2), -1, 0, 0, 0},
        {"cyrillic", QString::fromUtf8("say я"), "", 4, 1, 0x44F, 5},
        {"first of two", QString::fromUtf8("€ and я"), "", 0, 1, 0x20AC, 1, 1, 1},
        {"just above", QString(QChar(0x100)), "", 0, 1, 0x100, 1},
        // A character beyond U+FFFF is two QChars but one character.
        {"beyond the plane", QString::fromUtf8("a😀b"), "", 1, 2, 0x1F600, 2},
        {"after a pair", QString::fromUtf8("😀я"), "", 0, 2, 0x1F600, 1, 1, 1},
        {"lone surrogate", QString(QChar(0xD800)) + "x", "", 0, 1, 0xD800, 1},
        // A letter and its accent as two characters: composed into the one the code holds.
        {"letter and accent", QString("Cafe") + acute + " A" + QChar(0x30A), "Caf\xE9 \xC5", -1, 0, 0, 0},
        {"accent on an accented letter", QString::fromLatin1("\xEA") + acute, "", 0, 2, 0x1EBF, 1},
        {"angstrom sign", QString(QChar(0x212B)), "\xC5", -1, 0, 0, 0},
        {"accent without a composed letter", QString("aq") + acute + "y", "", 1, 2, 0x301, 2},
        {"accent on a letter beyond", QString::fromUtf8("я") + acute, "", 0, 2, 0x44F, 1},
        {"accent after a line break", QString("a\n") + acute, "", 2, 1, 0x301, 1, 2},
        // Characters are counted as the user sees them: a line break ends a line.
        {"third line", QString::fromUtf8("ab\r\ncd\nя"), "", 7, 1, 0x44F, 1, 3},
        {"after CR", QString::fromUtf8("a\r\rxя"), "", 4, 1, 0x44F, 2, 3},
        {"counted after a composed letter", QString("e") + acute + QString::fromUtf8("я"), "", 2, 1, 0x44F, 2},
        {"others", QString::fromUtf8("“a” я\r\n…"), "", 0, 1, 0x201C, 1, 1, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const TCheckedText checked = CheckedFromQ(c.Text);
        EXPECT_EQ(checked.Ok(), c.At < 0);
        EXPECT_EQ(checked.RefusedAt, c.At);
        if (c.At < 0) {
            EXPECT_EQ(checked.Text, c.Bytes);
            continue;
        }
        EXPECT_EQ(checked.RefusedLength, c.Length);
        EXPECT_EQ(checked.Refused, c.Refused);
        EXPECT_EQ(checked.RefusedNumber, c.Number);
        EXPECT_EQ(checked.RefusedLine, c.Line);
        EXPECT_EQ(checked.OtherRefused, c.Others);
        EXPECT_TRUE(checked.Text.empty());
    }
}

// The message shows the character as it looks and by its code points, where it stands as the user
// counts, and how many more the text holds.
TEST(CheckedFromQ, TheMessageNamesTheCharacterAndTheField)
{
    const AnsiString rest = ", cannot be used: this text is kept in the 8-bit code of the documents, which holds only "
                            "the characters U+0000 to U+00FF (ISO 8859-1).";
    const struct
    {
        const char *Name;
        QString Text;
        AnsiString Message;
    } cases[] = {
        {"letter", QString::fromUtf8("ab я"), "The character \"я\" (U+044F), character 4 of \"Search for\"" + rest},
        {"beyond the plane", QString::fromUtf8("😀"), "The character \"😀\" (U+1F600), character 1 of \"Search for\"" + rest},
        {"one more", QString::fromUtf8("“Hi”"),
         "The character \"“\" (U+201C), character 1 of \"Search for\"" + rest +
             " The text holds 1 more character that cannot be used."},
        {"more", QString::fromUtf8("“Hi” – “you”"),
         "The character \"“\" (U+201C), character 1 of \"Search for\"" + rest +
             " The text holds 4 more characters that cannot be used."},
        {"second line", QString::fromUtf8("ok\r\nnot я"),
         "The character \"я\" (U+044F), character 5 of line 2 of \"Search for\"" + rest},
        {"first of two lines", QString::fromUtf8("я\r\nok"),
         "The character \"я\" (U+044F), character 1 of line 1 of \"Search for\"" + rest},
        {"letter and accent", QString("q") + QChar(0x301),
         "The character \"q\xCC\x81\" (U+0071 U+0301), character 1 of \"Search for\"" + rest},
        {"accent alone", QString(QChar(0x301)), "The character \"◌́\" (U+0301), character 1 of \"Search for\"" + rest},
        // A character that shows nothing, or would turn the message around, by its code only.
        {"zero width", QString("a") + QChar(0x200B), "The character U+200B, character 2 of \"Search for\"" + rest},
        {"right to left", QString(QChar(0x202E)) + "a", "The character U+202E, character 1 of \"Search for\"" + rest},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(RefusedCharacterText(CheckedFromQ(c.Text), "Search for"), c.Message);
    }
    EXPECT_EQ(RefusedInputText(CheckedFromQ(QString::fromUtf8("ok\nя")), "the pasted text"),
              "The character \"я\" (U+044F), character 1 of line 2 of the pasted text" + rest);
    // A field's name keeps its own letters.
    EXPECT_EQ(RefusedCharacterText(CheckedFromQ(QString::fromUtf8("я")), "Caf\xE9"),
              "The character \"я\" (U+044F), character 1 of \"Café\"" + rest);
}

TEST(PathConversions, KeepEveryLetterOfAPath)
{
    const QString path = QString::fromUtf8("/tmp/dé/я/tool.sh");
    const AnsiString bytes = FromQPath(path);
    EXPECT_EQ(bytes, "/tmp/d\xC3\xA9/\xD1\x8F/tool.sh");
    EXPECT_EQ(ToQPath(bytes), path);
    // A message shows its text as 8-bit characters: é as é, what it cannot show as "?".
    EXPECT_EQ(PathInMessage(bytes), "/tmp/d\xE9/?/tool.sh");
    EXPECT_EQ(PathInMessage("none/kas_help/index.htm"), "none/kas_help/index.htm");
}

// A field typed into with real keys: the text is taken as typed, or refused with a box that
// names the character, the field keeping the focus with that character selected.
TEST(DocumentTextOf, TakesTypedTextOrTellsTheUserWhichCharacterCannotBeUsed)
{
    QWidget window;
    window.setWindowTitle("Search Text");
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QLineEdit;
    auto *box = new QComboBox;
    box->setEditable(true);
    auto *other = new QLineEdit;
    layout->addWidget(field);
    layout->addWidget(box);
    layout->addWidget(other);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    MessageBoxRecorder boxes;
    field->setFocus();
    TypeKeys(field, QString::fromUtf8("café"));
    EXPECT_EQ(DocumentTextOf(field, "Search for"), std::optional<AnsiString>("caf\xE9"));
    EXPECT_TRUE(boxes.Calls.empty());

    const struct
    {
        const char *Name;
        QWidget *Typed;
        QLineEdit *Edit;
    } cases[] = {{"line edit", field, field}, {"combo box", box, box->lineEdit()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        boxes.Calls.clear();
        c.Edit->clear();
        c.Typed->setFocus();
        TypeKeys(c.Typed, QString::fromUtf8("say я!"));
        other->setFocus();
        const std::optional<AnsiString> text =
            c.Edit == field ? DocumentTextOf(field, "Search for") : DocumentTextOf(box, "Search for");
        EXPECT_FALSE(text.has_value());
        ASSERT_EQ(boxes.Calls.size(), 1u);
        EXPECT_EQ(boxes.Calls[0].Text, RefusedCharacterText(CheckedFromQ(QString::fromUtf8("say я")), "Search for"));
        EXPECT_EQ(boxes.Calls[0].Caption, "Search Text");
        EXPECT_EQ(boxes.Calls[0].Flags, unsigned(MB_OK | MB_ICONWARNING));
        EXPECT_EQ(boxes.Calls[0].Owner, &window);
        EXPECT_EQ(c.Edit->text(), QString::fromUtf8("say я!"));   // the field keeps what was typed
        EXPECT_EQ(c.Edit->selectedText(), QString::fromUtf8("я"));
        EXPECT_TRUE(c.Typed->hasFocus());
    }
}

} // namespace
