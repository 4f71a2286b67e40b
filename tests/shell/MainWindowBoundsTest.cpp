// The main window's stored bounds at start: a window stored beyond the screen comes back onto it.
#include "shell/MainTestSupport.h"

#include "platform/StatusBar.h"
#include "shell/Main.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace {

class MainWindowBounds : public ShellTest {};

struct StoredBoundsCase
{
    const char *Name;
    QRect Stored;
    bool SizeKept;
};

} // namespace

// Top and left are stored as the frame's, width and height as the client area's: it is the frame,
// borders and status bar included, that comes back whole onto the screen, against its edge when
// it was beyond it, and no larger than the screen.
TEST_F(MainWindowBounds, StoredBoundsBeyondTheScreenComeBackOntoIt)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const StoredBoundsCase cases[] = {
        {"on the screen", {area.left() + 10, area.top() + 20, 300, 200}, true},
        {"beyond the right and bottom", {area.right() + 2000, area.bottom() + 1500, 300, 200}, true},
        {"just beyond the bottom", {area.left() + 10, area.bottom() - 200, 300, 200}, true},
        {"left of and above", {area.left() - 5000, area.top() - 900, 300, 200}, true},
        {"larger than the screen", {area.left() + 50, area.top() + 50, area.width() + 900, area.height() + 400},
         false},
    };
    for (const StoredBoundsCase &c : cases) {
        SCOPED_TRACE(c.Name);
        WithSettings([&](TRegistry &reg) {
            reg.WriteInteger("MWinTop", c.Stored.top());
            reg.WriteInteger("MWinLeft", c.Stored.left());
            reg.WriteInteger("MWinHeight", c.Stored.height());
            reg.WriteInteger("MWinWidth", c.Stored.width());
        });
        Start();
        Show();
        const QRect frame = Form->frameGeometry();
        const QMargins margins = Form->windowHandle()->frameMargins();
        ASSERT_GT(margins.top() + margins.bottom(), 0) << "the window has no frame here";
        EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height();
        // The status bar's last row lies on the screen.
        EXPECT_TRUE(area.contains(Form->StatusBar1->mapToGlobal(QPoint(0, Form->StatusBar1->height() - 1))));
        if (c.SizeKept) {
            EXPECT_EQ(Form->size(), c.Stored.size());
        } else {
            EXPECT_EQ(frame.size(), area.size());
        }
        if (area.contains(c.Stored) && c.Stored.bottom() + margins.top() + margins.bottom() <= area.bottom()) {
            EXPECT_EQ(Form->pos(), c.Stored.topLeft());
        } else if (c.Stored.bottom() > area.bottom()) {
            EXPECT_EQ(frame.bottom(), area.bottom());   // against the edge, not below it
        }
        Close();
    }
}
