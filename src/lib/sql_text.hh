#pragma once
#include <string_view>

namespace dafrel {

// True for "ROLLBACK" or "ROLLBACK TRANSACTION" (any case, blanks and a final semicolon
// allowed): the statement that ends the whole transaction, not a savepoint.
bool is_plain_rollback(std::string_view sql);

}  // namespace dafrel
