/*
 * Stored window bounds are brought back onto a screen that exists now. StoredBounds first limits
 * the raw numbers. For a framed window, FrameOf grows the stored client size by the frame margins.
 * BoundsOnScreen then picks the screen whose available area overlaps the frame most and moves or
 * cuts the frame into that area. Finally ClientOf turns the result back into a position and a
 * client size.
 */
#include "platform/WindowBounds.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

QRect StoredBounds(int left, int top, int width, int height)
{
    constexpr int Limit = 1000000;
    return {std::clamp(left, -Limit, Limit), std::clamp(top, -Limit, Limit), std::clamp(width, 0, Limit),
            std::clamp(height, 0, Limit)};
}

QRect BoundsWithinArea(const QRect &bounds, const QRect &area)
{
    const int width = std::min(bounds.width(), area.width());
    const int height = std::min(bounds.height(), area.height());
    // Because width is at most area.width(), the upper limit never falls below area.left().
    // Example: area 0–1920, left 1800, width 400 gives clamp(1800, 0, 1520) = 1520.
    const int left = std::clamp(bounds.left(), area.left(), area.left() + area.width() - width);
    const int top = std::clamp(bounds.top(), area.top(), area.top() + area.height() - height);
    return {left, top, width, height};
}

int AreaHoldingMost(const QRect &bounds, const std::vector<QRect> &areas, int fallback)
{
    int best = fallback;
    // Starting at 0, only an area with real overlap replaces the fallback; the strict ">" keeps
    // the earlier area on a tie.
    long long bestShare = 0;
    for (size_t i = 0; i < areas.size(); ++i) {
        const QRect common = bounds.intersected(areas[i]);
        // Computed in long long, since up to a million by a million pixels overflows int.
        const long long share = common.isEmpty() ? 0 : (long long)common.width() * common.height();
        if (share > bestShare) {
            bestShare = share;
            best = int(i);
        }
    }
    return best;
}

QRect BoundsOnScreen(const QRect &bounds)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty()) return bounds;
    std::vector<QRect> areas;
    for (const QScreen *screen : screens) areas.push_back(screen->availableGeometry());
    // indexOf gives -1 when the primary screen is not in the list, and max turns that into 0.
    const int primary = std::max(0, int(screens.indexOf(QGuiApplication::primaryScreen())));
    return BoundsWithinArea(bounds, areas[size_t(AreaHoldingMost(bounds, areas, primary))]);
}

namespace {

QRect FrameOf(const QRect &stored, const QMargins &frame)
{
    // The stored position is already the frame's corner; only the size gains the margins.
    return {stored.topLeft(), stored.size().grownBy(frame)};
}

// The client size of a frame, never below nothing.
QRect ClientOf(const QRect &frameBounds, const QMargins &frame)
{
    return {frameBounds.topLeft(), frameBounds.size().shrunkBy(frame).expandedTo(QSize(0, 0))};
}

} // namespace

QRect ClientBoundsWithinArea(const QRect &stored, const QMargins &frame, const QRect &area)
{
    // E.g. client 800×600 with margins 8, 31, 8, 8 becomes a 816×639 frame, which is fitted into
    // the area and then shrunk back by the same margins.
    return ClientOf(BoundsWithinArea(FrameOf(stored, frame), area), frame);
}

QRect ClientBoundsOnScreen(const QRect &stored, const QMargins &frame)
{
    return ClientOf(BoundsOnScreen(FrameOf(stored, frame)), frame);
}

QMargins FrameMarginsOf(const QWidget *window)
{
    const QWindow *handle = window ? window->windowHandle() : nullptr;
    // No window, or one without a native handle yet, gives zero margins.
    return handle ? handle->frameMargins() : QMargins();
}
