/*
 * Prompts for a formula and reads one line, built aside so that an I/O error leaves the caller's
 * text unchanged.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "formula/Valfxy.h"
#include "platform/Exceptions.h"

namespace Valfxy {
namespace {

[[noreturn]] void RaiseIo(int error) {
    throw platform::EInOutError(std::string("I/O error: ") + std::strerror(error));
}

}  // namespace

void CzytajFun(std::string& text) {
    if (std::fputs("f(x,y) = ", stdout) == EOF || std::fflush(stdout) == EOF) RaiseIo(errno);

    std::string line;
    int c;
    while ((c = std::getchar()) != EOF && c != '\n') {
        // Characters past the limit are still consumed, so the next read starts on a new line.
        if (line.size() < kLineLimit) line += static_cast<char>(c);
    }
    // EOF alone is no error: input that ends at once gives just the end marker.
    if (std::ferror(stdin)) RaiseIo(errno);
    // A line ended by CR LF keeps no CR.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    text = std::move(line);
    text += '\0';
}

}  // namespace Valfxy
