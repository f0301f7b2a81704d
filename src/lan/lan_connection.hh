#pragma once
#include "connection_slots.hh"
#include "lan_server.hh"

namespace dafrel::lan {

// Answers at most one request on the connection: reads it within the whole-request limit,
// routes it, forwards it or serves a file, and writes one response. A request that came whole
// holds its slot, unless a newcomer took it first (then nothing is answered); the slot is given
// back just before the response's last byte is written, except for a refusal whose rest of the
// request is still read and dropped after it.
void handle_lan_connection(platform::Connection& connection, const LanServices& services,
                           SlotLease& slot);

}  // namespace dafrel::lan
