#include "command_areas.hh"
#include "command_error.hh"
#include "db_file_reads.hh"
#include "db_state.hh"
#include "db_verify.hh"
#include "paired_device_list.hh"
#include "platform/files.hh"

namespace dafrel {
namespace {

constexpr std::string_view not_open_text = "قاعدة البيانات غير مفتوحة";

DbConnection& open_connection(DbState& db) {
    if (!db.connection) throw CommandError(std::string(not_open_text));
    return *db.connection;
}

Json db_open(const CommandArgs& args, CommandContext& context) {
    const std::string& path = args.text("path");
    platform::make_parent_folders(path, 0777);
    // A database (and a log a crash left) made under a wider umask or copied in is narrowed at
    // every start; SQLite gives a new -wal and -shm the database file's mode.
    for (const char* suffix : {"", "-wal", "-shm"}) platform::restrict_to_owner(path + suffix);
    // Opened outside the lock: a failure leaves the previous connection in place and in use.
    std::unique_ptr<DbConnection> opened = DbConnection::open(path);
    DbState& db = *context.host.db;
    watch_paired_devices(*opened, db.device_changes);
    // SQLite flushes the folder for its journals, not for a database file it has just created.
    platform::sync_folder_entry(path);

    std::unique_ptr<DbConnection> previous;
    {
        std::lock_guard lock(db.mutex);
        previous = std::move(db.connection);
        db.connection = std::move(opened);
        ++db.device_changes;
        // The old connection's close error is of no use to the caller.
        if (previous) previous->close();
    }
    return nullptr;
}

Json db_run(const CommandArgs& args, CommandContext& context) {
    DbState& db = *context.host.db;
    std::lock_guard lock(db.mutex);
    DbConnection& connection = open_connection(db);
    connection.run(args.text("sql"), json_to_sql_values(args.params("params")));
    return nullptr;
}

CommandValue db_all(const CommandArgs& args, CommandContext& context) {
    DbState& db = *context.host.db;
    std::lock_guard lock(db.mutex);
    DbConnection& connection = open_connection(db);
    return CommandValue::written(
        connection.all(args.text("sql"), json_to_sql_values(args.params("params"))));
}

Json db_close(const CommandArgs&, CommandContext& context) {
    DbState& db = *context.host.db;
    std::lock_guard lock(db.mutex);
    std::unique_ptr<DbConnection> connection = std::move(db.connection);
    ++db.device_changes;
    if (connection) {
        if (auto error = connection->close()) throw CommandError(*error);
    }
    return nullptr;
}

// A task of its own: the copy is made on a connection of its own, whose read
// transaction sees everything committed before it began while the sales' connection goes on
// writing beside it (WAL). The lock is held only to learn which file is open.
Json db_vacuum_into(const CommandArgs& args, CommandContext& context) {
    DbState& db = *context.host.db;
    std::string live;
    {
        std::lock_guard lock(db.mutex);
        live = open_connection(db).file_name();
    }
    const std::string& path = args.text("path");
    vacuum_file_into(live, path);
    // VACUUM INTO leaves its copy in the page cache; a snapshot must be on disk before it is named.
    platform::sync_file(path);
    return nullptr;
}

Json db_verify(const CommandArgs& args, CommandContext&) {
    verify_database_file(args.text("path"));
    return nullptr;
}

Json db_facts(const CommandArgs& args, CommandContext&) {
    return read_database_facts(args.text("path"));
}

Json db_quick_check(const CommandArgs& args, CommandContext&) {
    return check_database_briefly(args.text("path"), args.number("timeoutMs"));
}

}  // namespace

void register_db_commands(Dispatcher& dispatcher) {
    dispatcher.register_body("db_open", db_open);
    dispatcher.register_body("db_run", db_run);
    dispatcher.register_body("db_all", db_all);
    dispatcher.register_body("db_close", db_close);
    dispatcher.register_body("db_vacuum_into", db_vacuum_into);
    dispatcher.register_body("db_verify", db_verify);
    dispatcher.register_body("db_facts", db_facts);
    dispatcher.register_body("db_quick_check", db_quick_check);
}

}  // namespace dafrel
