/*
 * Binds the filesystem commands to the dispatcher. Each body reads its named arguments, calls the
 * platform layer and answers JSON, with null for actions that have no result. Exceptions from
 * CommandArgs or the platform calls become the call's error text in the dispatcher's execute.
 * Registration throws if a name is missing from the command table or is bound twice.
 */
#include "command_areas.hh"
#include "command_error.hh"
#include "platform/files.hh"
#include "utf8_text.hh"

namespace dafrel {
namespace {

// Folders the commands create get every right the umask leaves (owner only under 077).
constexpr unsigned new_folder_mode = 0777;

// The answer is a JSON boolean.
Json fs_exists(const CommandArgs& args, CommandContext&) {
    return platform::path_exists(args.text("path"));
}

Json fs_mkdir(const CommandArgs& args, CommandContext&) {
    platform::make_folders(args.text("path"), new_folder_mode);
    return nullptr;
}

// Each name passes through utf8_lossy, so a name with arbitrary bytes can still go into the JSON
// array.
Json fs_list(const CommandArgs& args, CommandContext&) {
    Json names = Json::array();
    for (const std::string& name : platform::list_folder(args.text("path"))) {
        names.push_back(utf8_lossy(name));
    }
    return names;
}

Json fs_size(const CommandArgs& args, CommandContext&) {
    return platform::file_size(args.text("path"));
}

// free is answered as a number, and volume as decimal text.
Json fs_free_space(const CommandArgs& args, CommandContext&) {
    platform::SpaceOnDisk space = platform::free_space(args.text("path"));
    // The volume is compared, never computed with: text keeps every bit of it.
    return Json{{"free", space.free}, {"volume", std::to_string(space.volume)}};
}

Json fs_rename(const CommandArgs& args, CommandContext&) {
    platform::rename_path(args.text("from"), args.text("to"));
    return nullptr;
}

Json fs_remove(const CommandArgs& args, CommandContext&) {
    platform::remove_file(args.text("path"));
    return nullptr;
}

Json fs_copy(const CommandArgs& args, CommandContext&) {
    platform::copy_file_durably(args.text("from"), args.text("to"));
    return nullptr;
}

// A file that is absent (read_file gives no value) answers null. Invalid UTF-8 throws here,
// whereas fs_list repairs names lossily.
Json fs_read_text(const CommandArgs& args, CommandContext&) {
    std::optional<std::string> contents = platform::read_file(args.text("path"));
    if (!contents) return nullptr;
    if (!is_valid_utf8(*contents)) throw CommandError("stream did not contain valid UTF-8");
    return std::move(*contents);
}

// With `kept` true, a flush the disk refuses still leaves the file in place (it outlives a kill
// of the program) and the answer says whether it was flushed.
Json fs_write_text(const CommandArgs& args, CommandContext&) {
    const std::string& path = args.text("path");
    platform::make_parent_folders(path, new_folder_mode);
    // Only a literal JSON true selects the kept write. false, null or any other value takes the
    // atomic write, which answers null.
    if (args.json("kept") == Json(true)) return platform::write_file_kept(path, args.text("text"));
    platform::write_file_atomically(path, args.text("text"));
    return nullptr;
}

// The bytes are passed on as chars unchanged. Unlike fs_write_text, this body creates no parent
// folders.
Json fs_write_bytes(const CommandArgs& args, CommandContext&) {
    const std::vector<std::uint8_t>& bytes = args.bytes("bytes");
    platform::write_file_atomically(args.text("path"),
                                    {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    return nullptr;
}

}  // namespace

// Each name must be in the command table, or bind throws logic_error at start-up.
void register_fs_commands(Dispatcher& dispatcher) {
    dispatcher.register_body("fs_exists", fs_exists);
    dispatcher.register_body("fs_mkdir", fs_mkdir);
    dispatcher.register_body("fs_list", fs_list);
    dispatcher.register_body("fs_size", fs_size);
    dispatcher.register_body("fs_free_space", fs_free_space);
    dispatcher.register_body("fs_rename", fs_rename);
    dispatcher.register_body("fs_remove", fs_remove);
    dispatcher.register_body("fs_copy", fs_copy);
    dispatcher.register_body("fs_read_text", fs_read_text);
    dispatcher.register_body("fs_write_text", fs_write_text);
    dispatcher.register_body("fs_write_bytes", fs_write_bytes);
}

}  // namespace dafrel
