// The error classes every part of quadint raises. An error carries its finished
// message text; what() returns exactly that text (the formula engine's messages are
// Windows-1250 bytes, see Cp1250.h for display).
#pragma once

#include <exception>
#include <string>

namespace platform {

class Exception : public std::exception {
  public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }

  private:
    std::string message_;
};

// Arithmetic faults of extended-precision evaluation.
class EMathError : public Exception {
    using Exception::Exception;
};

class EInvalidOp : public EMathError {
  public:
    EInvalidOp() : EMathError("Invalid floating point operation") {}
};

class EZeroDivide : public EMathError {
  public:
    EZeroDivide() : EMathError("Floating point division by zero") {}
};

class EOverflow : public EMathError {
  public:
    EOverflow() : EMathError("Floating point overflow") {}
};

// A text that does not convert to a number.
class EConvertError : public Exception {
    using Exception::Exception;
};

// Reading or writing a standard stream failed.
class EInOutError : public Exception {
    using Exception::Exception;
};

}  // namespace platform
