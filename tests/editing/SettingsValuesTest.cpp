// The settings dialog's values without its window: the colour list and the associations.
#include "editing/SettingsValues.h"
#include "platform/TRegistry.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

TEST(SettingsColors, IndexAndColourConvertBothWaysWithTheirFallbacks)
{
    // The colour list and its count are declared separately, so a size mismatch stops the test
    // before any index is used.
    ASSERT_EQ(ColorListEntries().size(), size_t(ColorListCount));
    // Each list index survives the trip to a colour and back, so no two entries share a colour.
    for (int i = 0; i < ColorListCount; ++i) EXPECT_EQ(ColorToColorIndex(ColorIndexToColor(i)), i) << i;
    const struct
    {
        int Index;
        TColor Color;
    } cases[] = {{0, clAqua},  {1, clBlack},       {15, clYellow},      {16, clNone},     {17, clDefault},
                 {18, clBackground}, {22, clWindow}, {41, clInfoBk}, {-1, clBlack},    {42, clBlack}};
    // Indexes 16 and 17 give clNone and clDefault, and indexes outside 0..41 (here -1 and 42) fall
    // back to clBlack.
    for (const auto &c : cases) EXPECT_EQ(ColorIndexToColor(c.Index), c.Color) << c.Index;
    // A colour that is not in the list, whether a plain RGB value or an unlisted system colour,
    // maps to ColorIndexBackground instead of failing.
    EXPECT_EQ(ColorToColorIndex(0x123456), ColorIndexBackground);
    EXPECT_EQ(ColorToColorIndex(clScrollBar), ColorIndexBackground);   // a system colour not listed
}

TEST(SettingsColors, NoneAndDefaultPicksByElement)
{
    // The lookup falls back to the first element when the name is missing, so a misspelt name
    // would quietly test element 0 instead of failing.
    const auto element = [](const char *name) {
        for (const HighlighterElement &e : HighlighterElements())
            if (AnsiString(e.Name) == name) return e;
        return HighlighterElements()[0];
    };
    const TColor editor = clAqua;
    // With the flag false, ColorIndexNone returns the editor colour and ColorIndexDefault returns
    // the element's own default (clBlack for Text). With the flag true, Default on Text also
    // returns the editor colour.
    EXPECT_EQ(PickedColor(element("Text"), false, ColorIndexNone, editor), editor);
    EXPECT_EQ(PickedColor(element("Text"), false, ColorIndexDefault, editor), clBlack);
    EXPECT_EQ(PickedColor(element("Text"), true, ColorIndexDefault, editor), editor);
    // Which colour None and Default give depends on the element: Whitespace gives clWindow,
    // Selection gives clHighlight, RightEdge gives clGray and the warnings element gives clSilver.
    EXPECT_EQ(PickedColor(element("Whitespace"), true, ColorIndexNone, editor), clWindow);
    EXPECT_EQ(PickedColor(element("Selection"), true, ColorIndexDefault, editor), clHighlight);
    EXPECT_EQ(PickedColor(element("RightEdge"), false, ColorIndexDefault, editor), clGray);
    EXPECT_EQ(PickedColor(element("QUIL warnings"), true, ColorIndexDefault, editor), clSilver);
    // An ordinary index ignores the element and the flag: index 11 is clRed.
    EXPECT_EQ(PickedColor(element("Magic Word"), false, 11, editor), clRed);
    // The count is checked so that an added element also gets a case here.
    EXPECT_EQ(HighlighterElements().size(), 16u);
}

TEST(SettingsTabs, StoredWidthToMenuItem)
{
    // Stored widths 2 to 10 map to the menu item of the same number. Anything else, whether 0, 1,
    // 11 or negative, maps to item 1.
    const int cases[][2] = {{1, 1}, {0, 1}, {11, 1}, {-3, 1}, {2, 2}, {7, 7}, {10, 10}};
    for (const auto &c : cases) EXPECT_EQ(TabItemOfWidth(c[0]), c[1]) << c[0];
}

namespace {

class Associations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a fresh temporary directory, removed with the fixture.
        ASSERT_TRUE(Dir.isValid());
        // The variable names a settings file inside that directory. The last argument 1 overwrites
        // a value left by an earlier test.
        setenv("QUILLET_REGISTRY", (Dir.path() + "/settings.reg").toLocal8Bit().constData(), 1);
    }
    // Unsetting the variable keeps later suites from seeing a directory that no longer exists.
    void TearDown() override { unsetenv("QUILLET_REGISTRY"); }

    static bool ClassKey(const AnsiString &key)
    {
        TRegistry reg;
        reg.RootKey = HKEY_CLASSES_ROOT;
        // The leading backslash makes the key path absolute from HKEY_CLASSES_ROOT.
        return reg.KeyExists("\\" + key);
    }
    static AnsiString OpenCommand(const AnsiString &type)
    {
        TRegistry reg;
        reg.RootKey = HKEY_CLASSES_ROOT;
        if (!reg.OpenKey("\\" + type + "\\shell\\open\\command", false)) return "<none>";
        return ReadStringOr(reg, "", "<none>");
    }

    QTemporaryDir Dir;
};

// As with the element lookup above, an unknown extension falls back to item 0.
const AssociationItem &Item(const char *extension)
{
    for (const AssociationItem &item : AssociationItems())
        if (AnsiString(item.Extension) == extension) return item;
    return AssociationItems()[0];
}

} // namespace

TEST_F(Associations, ACheckedItemRegistersAndAnUncheckedOneRemoves)
{
    ApplyAssociation(Item(".KAS"), true, "/opt/q/quillet");
    EXPECT_TRUE(ClassKey(".KAS"));
    // The open command quotes both the program path and the %1 placeholder, so paths with spaces
    // stay one argument.
    EXPECT_EQ(OpenCommand("KAS Script"), "\"/opt/q/quillet\" \"%1\"");
    // Unchecking removes both the extension key and its file type key.
    ApplyAssociation(Item(".KAS"), false, "/opt/q/quillet");
    EXPECT_FALSE(ClassKey(".KAS"));
    EXPECT_FALSE(ClassKey("KAS Script"));
}

TEST_F(Associations, TheTextTypeIsRemovedOnlyWhileItOpensWithThisProgram)
{
    // Another program takes the text type first, so unchecking here must leave both keys in place.
    ApplyAssociation(Item(".TXT"), true, "/usr/bin/other-editor");
    ApplyAssociation(Item(".TXT"), false, "/opt/q/quillet");
    EXPECT_TRUE(ClassKey(".TXT"));
    EXPECT_TRUE(ClassKey("Text document"));

    // Once the type opens with this program, unchecking removes it.
    ApplyAssociation(Item(".TXT"), true, "/opt/q/quillet");
    ApplyAssociation(Item(".TXT"), false, "/opt/q/quillet");
    EXPECT_FALSE(ClassKey(".TXT"));
    EXPECT_FALSE(ClassKey("Text document"));
}

TEST_F(Associations, SettingsRoundTripWithDefaultsForMissingValues)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Test", true));
    DialogSettings fresh;
    // Nothing has been written under the key yet, so every service flag reads back as its item's
    // default.
    ReadCheckSettings(reg, fresh);
    for (size_t i = 0; i < fresh.Service.size(); ++i) EXPECT_EQ(fresh.Service[i], ServiceItems()[i].Default) << i;

    DialogSettings s;
    s.Associations[2] = true;
    // The list holds eleven values, one per service flag, alternating so that a shifted index
    // would show.
    s.Service = {true, false, true, false, true, false, true, false, true, false, true};
    s.Editor.EditorFontName = "Mono";
    WriteDialogSettings(reg, s);
    DialogSettings back;
    ReadCheckSettings(reg, back);
    EXPECT_EQ(back.Associations, s.Associations);
    EXPECT_EQ(back.Service, s.Service);
    EXPECT_EQ(reg.ReadString("EditorFontName"), "Mono");
    // The background colour was never set on s, so this reads the value a default DialogSettings
    // writes.
    EXPECT_EQ(reg.ReadInteger("EditorSelectedColourBackground"), clActiveCaption);
}
