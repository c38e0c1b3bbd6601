// The text an error shows the user, as the window's message box and the console's
// standard error both print it.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The message (Windows-1250 bytes) in UTF-8, with a full stop appended when it is not
// empty and its last byte is greater than '.' (0x2E): conversion messages get one, the
// formula engine's messages, which end in " znak. ", stay as they are.
std::string ErrorDisplayText(std::string_view message);

}  // namespace platform
