// Handlers that Qt calls from its own frames (a signal's slot, a menu item, a timer): an exception
// must not leave them, for Qt does not say what happens to one that crosses its frames. It is
// caught in the handler and shown as the error box shows every unhandled exception
// (Application->ShowException), and the program goes on.
#pragma once

#include "platform/Application.h"

#include <QObject>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

// Runs the handler; an exception it raises is shown in the error box and goes no further.
template <typename Handler>
void RunGuarded(Handler &&handler)
{
    try {
        std::invoke(std::forward<Handler>(handler));
    } catch (const std::exception &e) {
        Application->ShowException(e);
    }
}

// A slot that runs its handler guarded. It takes exactly the arguments the handler takes, so Qt
// hands it as many of the signal's arguments as the handler wants.
template <typename Slot>
class TGuardedSlot
{
public:
    explicit TGuardedSlot(Slot slot) : Fn(std::move(slot)) {}

    template <typename... Args>
    std::enable_if_t<std::is_invocable_v<Slot &, Args &&...>> operator()(Args &&...args)
    {
        RunGuarded([&] { std::invoke(Fn, std::forward<Args>(args)...); });
    }

private:
    Slot Fn;
};

// A member function of an object as a plain callable, with as many arguments as the member takes.
template <typename Receiver, typename Method>
class TMemberSlot
{
public:
    TMemberSlot(Receiver *object, Method method) : Object(object), Fn(method) {}

    template <typename... Args>
    std::enable_if_t<std::is_invocable_v<Method, Receiver *, Args &&...>> operator()(Args &&...args) const
    {
        std::invoke(Fn, Object, std::forward<Args>(args)...);
    }

private:
    Receiver *Object;
    Method Fn;
};

// The handler (a lambda or other callable) as a guarded slot, for Qt's calls that take a functor
// (QMenu::addAction, QTimer::singleShot).
template <typename Slot>
TGuardedSlot<std::decay_t<Slot>> Guarded(Slot &&slot)
{
    return TGuardedSlot<std::decay_t<Slot>>(std::forward<Slot>(slot));
}

// QObject::connect with the slot guarded: a lambda run in the context object's thread and dropped
// with it, or a member function of the receiver.
template <typename Sender, typename Signal, typename Receiver, typename Slot>
QMetaObject::Connection GuardedConnect(const Sender *sender, Signal signal, Receiver *receiver, Slot &&slot,
                                       Qt::ConnectionType type = Qt::AutoConnection)
{
    if constexpr (std::is_member_function_pointer_v<std::decay_t<Slot>>)
        return QObject::connect(sender, signal, receiver, Guarded(TMemberSlot<Receiver, std::decay_t<Slot>>(receiver, slot)),
                                type);
    else
        return QObject::connect(sender, signal, receiver, Guarded(std::forward<Slot>(slot)), type);
}
