// The picture's file: its format from the name's extension, and the bytes written to it
// with the system's reason when that fails. No GUI.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quadint::picture {

// A picture that cannot be written; what() is "cannot write 'NAME': REASON", in UTF-8.
class PictureError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class PictureFormat { Svg, Png };

// By the extension, in any case: ".svg" or ".png"; anything else has no format.
std::optional<PictureFormat> FormatFromFileName(std::string_view name);

// The format of `name`, or PictureError for any other extension.
PictureFormat PictureFormatOf(const std::string& name);

// The name as an error message shows it: control characters as \n, \t, \xHH, so that
// a name cannot steer the terminal.
std::string ShownFileName(std::string_view name);

// Creates or replaces the regular file `name` with `bytes`. Anything that is not a
// regular file (a directory, a device, a pipe with or without a reader) is refused
// without a byte written and without waiting. Raises PictureError.
void WriteFileBytes(const std::string& name, std::string_view bytes);

}  // namespace quadint::picture
