// libFuzzer target: any bytes as the data file the shop-network server reads its paired devices
// from (a damaged or hand-made copy brought back by a restore). Whatever the file holds, asking
// for a tablet and a till answers, and never throws or ends the program.
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <iostream>

#include "paired_device_list.hh"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The skipped rows are logged; the log is not what is fuzzed.
    static const bool quiet = (std::cerr.rdbuf(nullptr), true);
    (void)quiet;
    auto db = std::make_shared<dafrel::DbState>();
    db->connection = dafrel::DbConnection::open(":memory:");
    auto* image = static_cast<unsigned char*>(sqlite3_malloc64(size == 0 ? 1 : size));
    if (size > 0) std::memcpy(image, data, size);
    sqlite3_deserialize(db->connection->handle(), "main", image, static_cast<sqlite3_int64>(size),
                        static_cast<sqlite3_int64>(size),
                        SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
    dafrel::PairedDeviceList devices(db);
    devices.knows_tablet(std::string(64, 'a'));
    devices.knows_till("C00000000000A");
    // A change read again gives the same answer.
    bool till = devices.knows_till("C00000000000A");
    ++db->device_changes;
    if (devices.knows_till("C00000000000A") != till) __builtin_trap();
    return 0;
}
