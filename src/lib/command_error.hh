#pragma once
#include <stdexcept>
#include <string>

namespace dafrel {

// The one error a host command answers: a single text, passed to the page unchanged.
class CommandError : public std::runtime_error {
  public:
    explicit CommandError(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace dafrel
