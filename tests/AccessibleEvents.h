// What the text pane tells an accessibility client, caught as a screen reader would hear it.
#pragma once

#include "synedit/SynMemoAccessible.h"

#include <QAccessible>
#include <QString>
#include <vector>

struct AccessibleEvent
{
    QAccessible::Event Type = QAccessible::InvalidEvent;
    QObject *Object = nullptr;
    int Position = -1;          // of a text change
    QString Removed, Inserted;
    int Cursor = -1;            // of a caret or selection event
    int SelStart = -1, SelEnd = -1;
};

// Takes the pane's events while it lives; listening false plays a system without a client.
class AccessibleEventRecorder
{
public:
    explicit AccessibleEventRecorder(bool listening = true)
    {
        SetAccessibleEventReceiver([this](QAccessibleEvent &e) { Events.push_back(Describe(e)); }, listening);
    }
    ~AccessibleEventRecorder() { SetAccessibleEventReceiver(nullptr); }
    AccessibleEventRecorder(const AccessibleEventRecorder &) = delete;
    AccessibleEventRecorder &operator=(const AccessibleEventRecorder &) = delete;

    std::vector<AccessibleEvent> Events;

    std::vector<AccessibleEvent> OfType(QAccessible::Event type) const
    {
        std::vector<AccessibleEvent> r;
        for (const AccessibleEvent &e : Events)
            if (e.Type == type) r.push_back(e);
        return r;
    }
    std::vector<AccessibleEvent> TextChanges() const
    {
        std::vector<AccessibleEvent> r;
        for (const AccessibleEvent &e : Events)
            if (e.Type == QAccessible::TextInserted || e.Type == QAccessible::TextRemoved || e.Type == QAccessible::TextUpdated)
                r.push_back(e);
        return r;
    }
    // The text a client that followed the changes holds, starting from old. A change whose
    // removed text is not where it says gives a text marked as wrong.
    QString Applied(QString old) const
    {
        for (const AccessibleEvent &e : TextChanges()) {
            if (e.Position < 0 || e.Position > old.size() || old.mid(e.Position, e.Removed.size()) != e.Removed)
                return "<removed text not found at " + QString::number(e.Position) + ">";
            old.replace(e.Position, e.Removed.size(), e.Inserted);
        }
        return old;
    }
    void Clear() { Events.clear(); }

private:
    static AccessibleEvent Describe(QAccessibleEvent &e)
    {
        AccessibleEvent r;
        r.Type = e.type();
        r.Object = e.object();
        switch (e.type()) {
        case QAccessible::TextInserted: {
            auto &t = static_cast<QAccessibleTextInsertEvent &>(e);
            r.Position = t.changePosition();
            r.Inserted = t.textInserted();
            break;
        }
        case QAccessible::TextRemoved: {
            auto &t = static_cast<QAccessibleTextRemoveEvent &>(e);
            r.Position = t.changePosition();
            r.Removed = t.textRemoved();
            break;
        }
        case QAccessible::TextUpdated: {
            auto &t = static_cast<QAccessibleTextUpdateEvent &>(e);
            r.Position = t.changePosition();
            r.Removed = t.textRemoved();
            r.Inserted = t.textInserted();
            break;
        }
        case QAccessible::TextSelectionChanged: {
            auto &t = static_cast<QAccessibleTextSelectionEvent &>(e);
            r.SelStart = t.selectionStart();
            r.SelEnd = t.selectionEnd();
            r.Cursor = t.cursorPosition();
            break;
        }
        case QAccessible::TextCaretMoved:
            r.Cursor = static_cast<QAccessibleTextCursorEvent &>(e).cursorPosition();
            break;
        default:
            break;
        }
        return r;
    }
};
