// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <utility>

// The application's title: the program file's name without folder and
// extension, its first character as it is and the rest in lower case.
QString ApplicationTitle();
QString ApplicationTitleFor(const QString& programPath);

// The text of an error box: the message, with a full stop added when it is not
// empty and its last character comes after "." in the code page.
QString ErrorBoxText(const QString& message);

// The default error handler: shows the error's message in an error box titled
// with the application's title. The program goes on running.
void HandleException(const std::exception& error);

// Runs a handler so that no error ever leaves it into Qt. An error raised in a
// handler that runs nested inside another one (a check box clicked by its
// partner's handler, a scroll bar moved by a drawing) travels on to the outer
// handler, as it would through a plain call; the outermost one shows it.
void RunHandler(const std::function<void()>& handler);

// Held while a modal window runs its own message loop inside a handler: the
// handlers of that loop are outermost again and show their own errors.
class TModalLoopScope {
public:
    TModalLoopScope();
    ~TModalLoopScope();
    TModalLoopScope(const TModalLoopScope&) = delete;
    TModalLoopScope& operator=(const TModalLoopScope&) = delete;

private:
    int savedDepth_;
};

// Wraps a handler for connection to a control's event.
template <typename... Args>
std::function<void(Args...)> Guarded(std::function<void(Args...)> handler) {
    return [handler = std::move(handler)](Args... args) {
        RunHandler([&] { handler(std::forward<Args>(args)...); });
    };
}

// Binds a member handler of a form and guards it.
template <typename Form, typename... Args>
std::function<void(Args...)> Guarded(Form* form, void (Form::*method)(Args...)) {
    return Guarded(std::function<void(Args...)>(
        [form, method](Args... args) { (form->*method)(std::forward<Args>(args)...); }));
}
