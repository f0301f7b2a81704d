#pragma once
#include <functional>
#include <memory>

#include "lan_server.hh"

namespace dafrel::lan {

// Answers at most one request on the connection: reads it within the whole-request limit,
// routes it, forwards it or serves a file, and writes one response. `answer_ending` runs just
// before the response's last byte is written, except for a refusal whose rest of the request is
// still read and dropped after it.
void handle_lan_connection(platform::Connection& connection, const LanServices& services,
                           const std::function<void()>& answer_ending);

}  // namespace dafrel::lan
