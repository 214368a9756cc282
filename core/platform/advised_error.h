#pragma once
// An error that keeps the program's own message as its first line and carries, apart from it,
// what a technician can do about it: where, why and the fix, in Portuguese.
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/text/bytes.h"

namespace lumtor {

class AdvisedError : public std::runtime_error {
 public:
  AdvisedError(const std::string& message, Bytes advice) : std::runtime_error(message), advice_(std::move(advice)) {}
  // Windows-1252 text, lines separated by LF; empty when there is nothing to add.
  const Bytes& advice() const { return advice_; }

 private:
  Bytes advice_;
};

// An error the user has already been told of in this run: it ends the handler it escapes from
// like any error, and shows nothing.
class AlreadyTold : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// `firstLine`, then an empty line and the error's advice when it has one.
Bytes withAdvice(const Bytes& firstLine, const std::exception_ptr& error);

// What the error says of itself, "erro desconhecido" for an error that says nothing.
std::string messageOf(const std::exception_ptr& error);

}  // namespace lumtor
