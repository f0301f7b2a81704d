#pragma once
#include <stdexcept>

namespace dafrel::platform {

// A failed system call; what() is os_error_text: the (often Arabic) description followed by
// " (os error N)".
class OsError : public std::runtime_error {
  public:
    explicit OsError(int code);
    int code() const { return m_code; }

  private:
    int m_code;
};

}  // namespace dafrel::platform
