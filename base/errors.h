// The program reports failures by throwing an exception that carries the
// message to show, in Russian (Windows-1251). Each subsystem derives its own
// E... classes from EError so callers can tell them apart.
#pragma once

#include <exception>
#include <string>

namespace base {

class EError : public std::exception {
 public:
  explicit EError(std::string message) : message_(std::move(message)) {}
  // The text to show the user, Windows-1251.
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// A failure of a file or folder operation (open, read, write, create).
class EInOutError : public EError {
 public:
  using EError::EError;
};

}  // namespace base
