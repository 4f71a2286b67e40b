/*
 * A tool button either follows a TAction, which then supplies its text, icon, check mark,
 * visibility and click, or runs its own OnClick. TToolBar creates the buttons, keeps them in
 * FButtons and keeps each button's style in step with the bar's. It also hands each button the
 * QAction that addWidget returns, and from then on that handle alone shows or hides the button.
 * Visibility is always recomputed from two inputs, the button's own FVisible and its action's
 * visibility.
 */
#include "platform/ToolBar.h"
#include "platform/ActionList.h"
#include "platform/GuardedConnect.h"

#include <QLayout>
#include <QMenu>

TToolButton::TToolButton(QWidget *parent) : QToolButton(parent)
{
    // With an action set, setDefaultAction makes the click trigger that action, so OnClick runs
    // only for a button without one; otherwise both would fire.
    GuardedConnect(this, &QAbstractButton::clicked, this, [this] {
        if (!FAction && OnClick)
            OnClick();
    });
}

void TToolButton::SetHint(const AnsiString &hint)
{
    setToolTip(ToQ(hint));
    setStatusTip(ToQ(hint));
}

void TToolButton::SetVisible(bool on)
{
    FVisible = on;
    ShowAsItShould();
}

void TToolButton::ShowAsItShould()
{
    // Both must allow it: e.g. SetVisible(true) while the action is hidden leaves the button
    // hidden.
    const bool show = FVisible && (!FAction || FAction->isVisible());
    // Inside a tool bar only its handle may show or hide the button.
    if (FBarAction) {
        FBarAction->setVisible(show);
        if (QLayout *layout = parentWidget()->layout())
            layout->activate();   // at once, not at the next layout pass
    } else
        setVisible(show);
}

void TToolButton::SetDown(bool down)
{
    // The action owns the check mark, and setDefaultAction mirrors it onto the button.
    if (FAction) {
        FAction->SetChecked(down);
        return;
    }
    // Made checkable on first use, so SetDown works on any plain button; a click still toggles it
    // only when Toggles is set (see nextCheckState).
    setCheckable(true);
    setChecked(down);
}

void TToolButton::SetAction(TAction *action)
{
    // Drops every connection from the old action, so a replaced action no longer drives this
    // button's visibility.
    if (FAction)
        disconnect(FAction, nullptr, this, nullptr);
    FAction = action;
    setDefaultAction(action);
    // QAction::changed also fires when the action's visibility changes, so the button follows it.
    if (action)
        GuardedConnect(action, &QAction::changed, this, [this] { ShowAsItShould(); });
    ShowAsItShould();
}

void TToolButton::SetDropdownMenu(QMenu *menu)
{
    setMenu(menu);
    // MenuButtonPopup adds a separate arrow that opens the menu while the main part still clicks.
    setPopupMode(menu ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
}

void TToolButton::nextCheckState()
{
    // Without an action and without Toggles the check state stays where SetDown put it.
    if (FAction)
        QToolButton::nextCheckState();   // triggers the action, which keeps its own check mark
    else if (Toggles)
        QAbstractButton::nextCheckState();
}

TToolBar::TToolBar(QWidget *parent) : QToolBar(parent)
{
    setMovable(false);
    SetShowCaptions(false);
}

// The buttons die in the widget's destructor, after the list: they must not report to it then.
TToolBar::~TToolBar()
{
    for (TToolButton *button : FButtons)
        disconnect(button, nullptr, this, nullptr);
}

TToolButton *TToolBar::AddButton(const AnsiString &caption)
{
    auto *button = new TToolButton(this);
    button->SetCaption(caption);
    button->setToolButtonStyle(toolButtonStyle());
    connect(this, &QToolBar::toolButtonStyleChanged, button, &QToolButton::setToolButtonStyle);
    // Kept on the button, where ShowAsItShould uses it for every show or hide.
    button->FBarAction = addWidget(button);
    FButtons.push_back(button);
    // Removes a destroyed button from the list, so FButtons never holds a pointer to a button that
    // is gone.
    GuardedConnect(button, &QObject::destroyed, this, [this, button] { std::erase(FButtons, button); });
    return button;
}

TToolButton *TToolBar::AddButton(TAction *action)
{
    TToolButton *button = AddButton();
    button->SetAction(action);
    return button;
}

TToolButton *TToolBar::AddButton(const AnsiString &caption, const AnsiString &hint, std::function<void()> onClick)
{
    TToolButton *button = AddButton(caption);
    button->SetHint(hint);
    button->OnClick = std::move(onClick);
    return button;
}

void TToolBar::SetShowCaptions(bool on)
{
    setToolButtonStyle(on ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
}
