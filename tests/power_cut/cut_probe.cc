// A tiny program for testing the power-cut library: it changes files in a folder in one of a few
// ways, prints a line for each thing it considers done, and then asks for the cut (SIGUSR2).
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string folder;

std::string in_folder(const char* name) { return folder + "/" + name; }

void write_file(const char* name, const char* text, bool flush) {
    int fd = open(in_folder(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (write(fd, text, std::strlen(text)) < 0) std::perror("write");
    if (flush) fsync(fd);
    close(fd);
}

void flush_folder() {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    fsync(fd);
    close(fd);
}

void done(const std::string& what) {
    std::printf("%s\n", what.c_str());
    std::fflush(stdout);
}

void sqlite_rows(const char* synchronous) {
    sqlite3* db = nullptr;
    sqlite3_open(in_folder("shop.db").c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, synchronous, nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE sales (id INTEGER PRIMARY KEY, note TEXT)", nullptr, nullptr,
                 nullptr);
    for (int id = 1; id <= 8; ++id) {
        std::string sql = "INSERT INTO sales VALUES (" + std::to_string(id) + ", '" +
                          std::string(300 * id, 'x') + "')";
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) {
            done("committed " + std::to_string(id));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    folder = argv[1];
    std::string scenario = argv[2];
    // A first version of each file that is already on disk with its name.
    write_file("a", "old", true);
    flush_folder();

    if (scenario == "write") {
        write_file("a", "new", false);
    } else if (scenario == "write-fsync") {
        write_file("a", "new", true);
    } else if (scenario == "rename") {
        write_file("b", "new", true);
        rename(in_folder("b").c_str(), in_folder("a").c_str());
    } else if (scenario == "rename-fsync") {
        write_file("b", "new", true);
        rename(in_folder("b").c_str(), in_folder("a").c_str());
        flush_folder();
    } else if (scenario == "sqlite-full") {
        sqlite_rows("PRAGMA synchronous = FULL");
    } else if (scenario == "sqlite-off") {
        sqlite_rows("PRAGMA synchronous = OFF");
    } else {
        return 2;
    }
    done("end");
    kill(getpid(), SIGUSR2);
    for (;;) pause();
}
