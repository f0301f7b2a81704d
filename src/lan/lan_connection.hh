#pragma once
#include <memory>

#include "lan_server.hh"

namespace dafrel::lan {

// Answers at most one request on the connection: reads it within the whole-request limit,
// routes it, forwards it or serves a file, and writes one response.
void handle_lan_connection(platform::Connection& connection, const LanServices& services);

}  // namespace dafrel::lan
