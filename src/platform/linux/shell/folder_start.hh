#pragma once
// Where a folder chooser opens: the folder Debian mounts the user's USB sticks in
// (/media/<user>, or /run/media/<user> on systems that mount them there), else the home folder.
// GTK's own start is an empty "Recent" view whose choose button stays greyed.
#include <filesystem>
#include <string>

namespace dafrel::shell {

// `root` is "/" on a running system; tests give a folder of their own.
inline std::filesystem::path removable_media_folder(const std::filesystem::path& root,
                                                    const std::string& user,
                                                    const std::filesystem::path& home) {
    if (!user.empty()) {
        for (const char* mounts : {"media", "run/media"}) {
            std::error_code ignored;
            const std::filesystem::path folder = root / mounts / user;
            if (std::filesystem::is_directory(folder, ignored)) return folder;
        }
    }
    return home;
}

}  // namespace dafrel::shell
