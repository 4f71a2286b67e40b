/*
 * Links the class library's action model to Qt. A TAction routes each trigger through RunGuarded
 * into Execute, which brings the state up to date with Update before it runs OnExecute. A
 * TActionList owns its actions and registers them on the owner widget. Its application event
 * filter marks events as pending, and when the event loop is about to wait it starts a
 * zero-interval single-shot timer whose timeout runs one update pass. Events that arrive during a
 * pass, or that come from the timer itself, mark nothing, so a pass does not schedule the next
 * one.
 */
#include "platform/ActionList.h"
#include "platform/GuardedConnect.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

TAction::TAction(QObject *parent) : QAction(parent)
{
    // Every trigger, whether from a menu, a button or a shortcut, goes through Triggered.
    GuardedConnect(this, &QAction::triggered, this, [this] { Triggered(); });
}

TAction::TAction(const AnsiString &caption, QObject *parent) : TAction(parent)
{
    SetCaption(caption);
}

void TAction::SetHint(const AnsiString &hint)
{
    setStatusTip(ToQ(hint));
    setToolTip(ToQ(hint));
}

void TAction::SetChecked(bool on)
{
    // Qt ignores setChecked on an action that is not checkable, so checkable is set first.
    setCheckable(true);
    setChecked(on);
}

void TAction::Update()
{
    if (OnUpdate)
        OnUpdate();
}

bool TAction::Execute()
{
    Update();
    // An action that Update has just disabled does not run, and the call returns false.
    if (!isEnabled())
        return false;
    if (OnExecute)
        OnExecute();
    return true;
}

void TAction::RunGuarded(const std::function<void()> &handler) { ::RunGuarded(handler); }

void TAction::Triggered()
{
    // Qt has already toggled a checkable action; without AutoCheck the handler decides.
    if (isCheckable() && !AutoCheck)
        setChecked(!isChecked());
    RunGuarded([this] { Execute(); });
}

TActionList::TActionList(QWidget *owner) : QObject(owner), FOwner(owner)
{
    // Zero interval: the pass runs as soon as the loop handles timers, after the events already
    // queued.
    FIdleTimer.setSingleShot(true);
    FIdleTimer.setInterval(0);
    GuardedConnect(&FIdleTimer, &QTimer::timeout, this, [this] { UpdateActions(); });
    // Without a dispatcher or an application object, no pass runs by itself, and UpdateActions has
    // to be called directly.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread()))
        GuardedConnect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { AboutToBlock(); });
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

TActionList::~TActionList()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

TAction *TActionList::Add(TAction *action)
{
    // As parent, the list deletes the action; on the owner widget its shortcut works while that
    // window is active.
    action->setParent(this);
    if (FOwner)
        FOwner->addAction(action);
    FActions.push_back(action);
    // The pointer is dropped when the action is destroyed, so a later pass never reaches a deleted
    // action.
    GuardedConnect(action, &QObject::destroyed, this, [this, action] {
        std::erase(FActions, action);
    });
    return action;
}

void TActionList::UpdateActions()
{
    FUpdating = true;
    // The guard clears FUpdating on every exit, including an exception thrown by a handler.
    struct Reset { bool &flag; ~Reset() { flag = false; } } reset{FUpdating};
    FPending = false;
    if (OnUpdate)
        OnUpdate();
    // The size is re-read on each step, because an action destroyed during the pass shrinks the
    // vector.
    for (size_t i = 0; i < FActions.size(); ++i)
        FActions[i]->Update();
}

void TActionList::AboutToBlock()
{
    // The timer starts only when events are pending, no pass is running and none is already
    // queued.
    if (FPending && !FUpdating && !FIdleTimer.isActive())
        FIdleTimer.start();
}

// Any event counts as something that may have changed the state, except our own timer and the
// events that only follow from widgets being changed (an update pass itself causes those).
bool TActionList::eventFilter(QObject *watched, QEvent *event)
{
    if (FUpdating || watched == &FIdleTimer)
        return false;
    switch (event->type()) {
    case QEvent::Paint: case QEvent::UpdateRequest: case QEvent::UpdateLater: case QEvent::LayoutRequest:
    case QEvent::Polish: case QEvent::PolishRequest: case QEvent::ChildAdded: case QEvent::ChildPolished:
    case QEvent::ChildRemoved: case QEvent::Move: case QEvent::Resize: case QEvent::Show: case QEvent::Hide:
    case QEvent::ShowToParent: case QEvent::HideToParent: case QEvent::EnabledChange:
    case QEvent::ActionChanged: case QEvent::ActionAdded: case QEvent::ActionRemoved:
    case QEvent::ToolTipChange: case QEvent::StyleChange: case QEvent::FontChange: case QEvent::PaletteChange:
    case QEvent::WindowTitleChange: case QEvent::WindowIconChange: case QEvent::DynamicPropertyChange:
    case QEvent::ParentChange: case QEvent::ParentAboutToChange: case QEvent::ZOrderChange:
    case QEvent::StatusTip: case QEvent::DeferredDelete:
        break;
    default:
        FPending = true;
    }
    // The filter only watches and never consumes an event.
    return false;
}
