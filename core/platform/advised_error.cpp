/*
 * Reads a stored exception by rethrowing it and catching it by type; a null pointer or an
 * unmatched type ends in the fallback text.
 */
#include "core/platform/advised_error.h"

namespace lumtor {

Bytes withAdvice(const Bytes& firstLine, const std::exception_ptr& error) {
  try {
    // Rethrowing a null exception_ptr is undefined behaviour.
    if (error) std::rethrow_exception(error);
  } catch (const AdvisedError& advised) {
    if (!advised.advice().empty()) return firstLine + "\n\n" + advised.advice();
  } catch (...) {
  }
  return firstLine;
}

std::string messageOf(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& known) {
    return known.what();
  } catch (...) {
  }
  return "erro desconhecido";
}

}  // namespace lumtor
