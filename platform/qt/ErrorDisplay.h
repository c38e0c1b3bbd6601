// The application's error display: every error that leaves an event handler ends in a
// modal box with the application's title, the error icon and an OK button.
#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// Shows a finished text under a caption. The default shows the modal box; tests put a
// recorder in its place so that no box ever waits for a click.
using ErrorPresenter = std::function<void(const QString& caption, const QString& text)>;

// Replaces the presenter (an empty one restores the box) and returns the previous one.
ErrorPresenter SetErrorPresenter(ErrorPresenter presenter);

// The title from a program file's path: the file name without its directory, cut at
// its first full stop, every character after the first in lower case.
QString TitleFromProgramPath(const QString& path);

// The application's title, from the running program's file ("quadint").
QString ApplicationTitle();

// Shows an error message (Windows-1250 bytes, as errors carry it), with a full stop
// appended to a message that does not already end in a punctuation mark or space.
void ShowError(std::string_view message);

// Shows the exception being handled; call it only from a catch block.
void ShowCurrentException() noexcept;

// Runs one event handler and hands whatever it raises to the error display, so that
// no exception travels through Qt's event loop.
template <class Handler>
void RunHandler(Handler&& handler) noexcept {
    try {
        handler();
    } catch (...) {
        ShowCurrentException();
    }
}

}  // namespace platform
