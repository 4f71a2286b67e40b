/*
 * Checks the status bar's panel layout, per-panel text, the progress bar that sits over panel 0,
 * and the stacking of child widgets, plus the progress bar's range clamping. The fixture builds an
 * 800-pixel bar with panels of 100, 200 and 50 pixels and shows it. Two helpers support the
 * checks: LabelOf finds a panel's label widget by its text, and Span reads a panel's x and width
 * from PanelRect. Each test changes widths, text or the bar's size, then compares PanelRect with
 * the label widgets' geometry and visibility.
 */
#include "platform/StatusBar.h"

#include <gtest/gtest.h>
#include <QLabel>

namespace {

class StatusBarTest : public ::testing::Test
{
protected:
    TStatusBar bar;

    // The bar is shown here because a child's isVisible is false while its parent is hidden. The
    // three texts differ, so LabelOf can tell the labels apart.
    StatusBarTest()
    {
        bar.resize(800, 22);
        bar.Panels.Add(100).SetText("first");
        bar.Panels.Add(200).SetText("second \xE4");
        bar.Panels.Add(50).SetText("last");
        bar.show();
    }

    // The widget that shows panel i's text.
    QLabel *LabelOf(int i)
    {
        // Matches the label whose text equals the panel's text converted with ToQ. This works only
        // while panels hold distinct texts, and gives null when nothing matches.
        for (QLabel *label : bar.findChildren<QLabel *>())
            if (label->text() == ToQ(bar.Panels[i].Text()))
                return label;
        return nullptr;
    }

    std::pair<int, int> Span(int i) const
    {
        const QRect r = bar.PanelRect(i);
        return {r.x(), r.width()};
    }
};

using Spans = std::vector<std::pair<int, int>>;

TEST_F(StatusBarTest, PanelsLieSideBySideAndTheLastTakesTheRest)
{
    struct Case { int firstWidth; Spans spans; };
    // The last panel runs from the end of the others to the 800-pixel edge. With panel 0 at 150,
    // panel 1 spans 150 to 350, leaving 800 - 350 = 450. Spans are clipped at the bar's width, so
    // 2000 gives panel 0 the whole 800 and the others zero.
    const Case cases[] = {
        {100, {{0, 100}, {100, 200}, {300, 500}}},
        {150, {{0, 150}, {150, 200}, {350, 450}}},     // a long operation narrows panel 0
        {2000, {{0, 800}, {800, 0}, {800, 0}}},        // as wide as the screen: the rest is hidden
        {0, {{0, 0}, {0, 200}, {200, 600}}},
    };
    for (const Case &c : cases) {
        bar.Panels[0].SetWidth(c.firstWidth);
        // Width reads back as set, even when the drawn span is clipped.
        EXPECT_EQ(bar.Panels[0].Width(), c.firstWidth);
        EXPECT_EQ((Spans{Span(0), Span(1), Span(2)}), c.spans) << c.firstWidth;
        // At once, without going through the event loop.
        for (int i = 0; i < 3; ++i)
            ASSERT_NE(LabelOf(i), nullptr);
        EXPECT_EQ(LabelOf(1)->geometry(), bar.PanelRect(1)) << c.firstWidth;
        EXPECT_EQ(LabelOf(2)->geometry(), bar.PanelRect(2)) << c.firstWidth;
        // A panel without room is hidden, so that nothing (a screen reader) reads its text.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(LabelOf(i)->isVisible(), bar.PanelRect(i).width() > 0) << c.firstWidth << " " << i;
    }
}

TEST_F(StatusBarTest, TextsArePerPanelAndKeptAsBytes)
{
    bar.Panels[1].SetText("<b>Opening \xE9t\xE9.kas</b>");
    EXPECT_EQ(bar.Panels[1].Text(), "<b>Opening \xE9t\xE9.kas</b>");
    EXPECT_EQ(bar.Panels[0].Text(), "first");
    ASSERT_NE(LabelOf(1), nullptr);
    // The label gets each byte as one Latin-1 character, and the markup passes through as given.
    EXPECT_EQ(LabelOf(1)->text(), QString::fromLatin1("<b>Opening \xE9t\xE9.kas</b>"));
}

TEST_F(StatusBarTest, ResizingTheBarMovesTheLastPanelsEdge)
{
    bar.resize(500, 22);
    // Only the last panel follows the bar's edge: 500 - 300 = 200.
    EXPECT_EQ(Span(2), std::make_pair(300, 200));
    EXPECT_EQ(LabelOf(2)->geometry().width(), 200);
}

TEST_F(StatusBarTest, ProgressBarLiesOverPanelZeroAndFollowsIt)
{
    bar.Panels[0].SetWidth(150);
    TProgressBar *progress = bar.CreateProgressBar();
    EXPECT_TRUE(bar.PanelRect(0).contains(progress->geometry()));
    EXPECT_GT(progress->width(), 140);
    // A hit at the middle of panel 0 must land on the progress bar, not the panel's label.
    EXPECT_EQ(bar.childAt(75, 11), progress) << "the bar must lie above the panel";
    bar.Panels[0].SetWidth(60);
    EXPECT_TRUE(bar.PanelRect(0).contains(progress->geometry()));
    EXPECT_LE(progress->width(), 60);
    delete progress;
    // Once deleted, the progress bar is gone from the bar's children, and later width changes must
    // not reach it.
    EXPECT_TRUE(bar.findChildren<TProgressBar *>().isEmpty());
    bar.Panels[0].SetWidth(2000);   // widened again, with the bar gone
    EXPECT_EQ(Span(0), std::make_pair(0, 800));
}

TEST_F(StatusBarTest, WidgetsPlacedOnTheBarStayAbovePanelsAddedLater)
{
    QWidget marker(&bar);
    marker.setGeometry(310, 3, 16, 16);
    marker.show();
    bar.Panels.Add(100);
    // The label made for the new panel must not cover a child created earlier.
    EXPECT_EQ(bar.childAt(315, 8), &marker);
}

TEST(ProgressBar, PositionStaysWithinTheRange)
{
    TProgressBar p;
    EXPECT_EQ(p.Min(), 0);
    EXPECT_EQ(p.Max(), 100);
    EXPECT_EQ(p.Position(), 0);
    p.SetMax(10);
    struct Case { int set; int expected; };
    // Positions are clamped into the range: with Max at 10, 20 becomes 10 and -3 becomes 0.
    for (const Case c : {Case{5, 5}, Case{20, 10}, Case{-3, 0}, Case{10, 10}}) {
        p.SetPosition(c.set);
        EXPECT_EQ(p.Position(), c.expected) << c.set;
    }
    // Narrowing the range drags the position along: Max 3 pulls 8 down to 3. Setting Min 5 above
    // Max 3 raises Max to 5, and the position to 5.
    p.SetPosition(8);
    p.SetMax(3);
    EXPECT_EQ(p.Position(), 3);
    p.SetMin(5);
    EXPECT_EQ(p.Position(), 5);
    EXPECT_EQ(p.Max(), 5);
}

} // namespace
