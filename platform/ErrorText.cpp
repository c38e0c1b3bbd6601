/*
 * Adds the full stop before converting, so the test sees Windows-1250 bytes, not UTF-8.
 */
#include "platform/ErrorText.h"

#include "platform/Cp1250.h"

namespace platform {

std::string ErrorDisplayText(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return Cp1250ToUtf8(text);
}

}  // namespace platform
