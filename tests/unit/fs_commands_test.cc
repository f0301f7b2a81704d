/*
 * Drives the file commands and the database-file commands (db_verify, db_facts, db_quick_check)
 * through CommandHost in a scratch folder under umask 077. Most tests call a command to its end
 * and compare the answer or the exact error text, which joins the system's message with its error
 * number as "(os error N)"; others dispatch with a callback to show that a slow call stays off the
 * ordered worker. After writes the folder is listed, so a leftover temporary file or a folder made
 * by a refused call shows up as an extra name.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <future>

#include "command_test_support.hh"

namespace dafrel {
namespace {

using namespace test_support;

// Expected when a main_database command comes from any window but main.
const std::string db_only = "قاعدة البيانات للنافذة الرئيسية فقط";
// Answer for a path that does not exist: error number 2 is ENOENT.
const std::string not_found = "الملف أو المجلد غير موجود (os error 2)";

class FsCommands : public ::testing::Test {
  protected:
    CommandOutcome call(const std::string& name, Json args, const std::string& window = "main") {
        return host.call(name, std::move(args), window);
    }
    // ok and error record a failure but still return, and print what came back instead (the error
    // text, or the answered value).
    Json ok(const CommandOutcome& outcome) {
        EXPECT_TRUE(outcome.ok) << outcome.error;
        return outcome.value;
    }
    std::string error(const CommandOutcome& outcome) {
        EXPECT_FALSE(outcome.ok) << "answered " << outcome.value.dump();
        return outcome.error;
    }
    // Sorted, so comparisons do not depend on the order the directory happens to list in.
    std::vector<std::string> entries(const std::string& relative) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path(relative))) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Declared first so the umask is set before the folder and host are made; the 0600 and 0700
    // checks below are read under it.
    ScopedUmask umask_077{077};
    TempFolder folder;
    CommandHost host;
};

TEST_F(FsCommands, WriteTextReplacesTheFileWholeAndLeavesNoTemporaryBehind) {
    std::string path = folder.path("device-config.json");
    // The first text is longer than the second: a write in place without truncating would leave
    // its tail after the new text. Only this one name may remain in the folder, so no temporary is
    // left beside it.
    ok(call("fs_write_text", {{"path", path}, {"text", "{\"old\":true,\"long\":\"xxxxxxxx\"}"}}));
    ok(call("fs_write_text", {{"path", path}, {"text", "{\"printer\":\"مطبخ\"}"}}));
    EXPECT_EQ(ok(call("fs_read_text", {{"path", path}})), "{\"printer\":\"مطبخ\"}");
    EXPECT_EQ(entries(""), std::vector<std::string>{"device-config.json"});
    EXPECT_EQ(permission_bits(path), 0600u);
}

TEST_F(FsCommands, WriteTextKeptAnswersThatItWasFlushedOnASoundDisk) {
    std::string path = folder.path("unsure-sales.json");
    // kept: true asks for the write to be flushed; the answer true reports that it was.
    EXPECT_EQ(ok(call("fs_write_text", {{"path", path}, {"text", "[1]"}, {"kept", true}})),
              Json(true));
    EXPECT_EQ(ok(call("fs_read_text", {{"path", path}})), "[1]");
    EXPECT_EQ(entries(""), std::vector<std::string>{"unsure-sales.json"});
}

TEST_F(FsCommands, WriteBytesWritesEveryByteValueExactly) {
    Json bytes = Json::array();
    std::string expected;
    // Bytes 0 to 255 in order, written over a 1000-byte file: reading exactly these 256 back shows
    // nothing was lost, altered or left over.
    for (int i = 0; i < 256; ++i) {
        bytes.push_back(i);
        expected.push_back(static_cast<char>(i));
    }
    std::string path = folder.path("label.png");
    write_raw_file(path, std::string(1000, 'o'));
    ok(call("fs_write_bytes", {{"path", path}, {"bytes", bytes}}));
    EXPECT_EQ(read_raw_file(path), expected);
    EXPECT_EQ(ok(call("fs_size", {{"path", path}})), 256);
}

struct Base64Case {
    std::string text;
    std::string bytes;
};

class FsWriteBase64 : public FsCommands, public ::testing::WithParamInterface<Base64Case> {};

TEST_P(FsWriteBase64, WritesTheDecodedBytes) {
    std::string path = folder.path("statement.pdf");
    ok(call("fs_write_bytes", {{"path", path}, {"bytes", GetParam().text}}));
    EXPECT_EQ(read_raw_file(path), GetParam().bytes);
}

// A string in bytes is decoded as base64: the rows cover one and two padding characters, none, NUL
// and 0xFF output bytes, and the + and / symbols.
INSTANTIATE_TEST_SUITE_P(Table, FsWriteBase64,
                         ::testing::Values(Base64Case{"JVBERi0=", "%PDF-"},
                                           Base64Case{"JVBERg==", "%PDF"},
                                           Base64Case{"JVBERi0x", "%PDF-1"},
                                           Base64Case{"AP8Afw==", std::string("\0\xff\0\x7f", 4)},
                                           Base64Case{"+/+/", "\xfb\xff\xbf"}));

TEST_F(FsCommands, TextThatIsNotBase64WritesNothing) {
    std::string path = folder.path("x.pdf");
    // Each text is refused whole: five characters is not a multiple of four, a space or newline
    // sits inside, padding is in the middle, '-' is outside the alphabet, or there is padding
    // alone. Nothing is written, so the file never appears.
    for (const char* text : {"JVBER", "JVB ERi0=", "JV=ERi0=", "JVBERi0-", "====", "JVBE\nRi0="}) {
        EXPECT_EQ(error(call("fs_write_bytes", {{"path", path}, {"bytes", text}})),
                  "invalid args `bytes` for command `fs_write_bytes`: invalid value: text that is "
                  "not base64")
            << text;
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(FsCommands, AFailedReplaceKeepsTheOldFileAndRemovesItsTemporary) {
    std::filesystem::create_directory(folder.path("taken"));
    write_raw_file(folder.path("taken/inside"), "kept");
    // A folder stands where the file goes, so both the write and the copy fail with EISDIR (21);
    // the listing then shows no temporary left, and the folder's contents stay.
    EXPECT_EQ(error(call("fs_write_bytes", {{"path", folder.path("taken")}, {"bytes", {1, 2}}})),
              "Is a directory (os error 21)");
    EXPECT_EQ(error(call("fs_copy",
                         {{"from", folder.path("taken/inside")}, {"to", folder.path("taken")}})),
              "Is a directory (os error 21)");
    EXPECT_EQ(entries(""), std::vector<std::string>{"taken"});
    EXPECT_EQ(read_raw_file(folder.path("taken/inside")), "kept");
}

TEST_F(FsCommands, WriteTextCreatesMissingFoldersWhileWriteBytesNeedsThem) {
    std::string text_path = folder.path("one/two/report.csv");
    ok(call("fs_write_text", {{"path", text_path}, {"text", "a,b"}}));
    EXPECT_EQ(read_raw_file(text_path), "a,b");
    // fs_write_text makes each missing parent, here with mode 0700; fs_write_bytes below answers
    // ENOENT and makes none.
    EXPECT_EQ(permission_bits(folder.path("one")), 0700u);
    EXPECT_EQ(permission_bits(folder.path("one/two")), 0700u);

    std::string bytes_path = folder.path("three/four/report.csv");
    EXPECT_EQ(error(call("fs_write_bytes", {{"path", bytes_path}, {"bytes", {65}}})), not_found);
    EXPECT_FALSE(std::filesystem::exists(folder.path("three")));
}

TEST_F(FsCommands, RenameAndCopyReplaceAnExistingTarget) {
    write_raw_file(folder.path("a.db"), "new snapshot");
    // Both targets hold longer text than what replaces them, so a leftover tail would show.
    write_raw_file(folder.path("b.db"), "old contents that are longer");
    ok(call("fs_rename", {{"from", folder.path("a.db")}, {"to", folder.path("b.db")}}));
    EXPECT_FALSE(std::filesystem::exists(folder.path("a.db")));
    EXPECT_EQ(read_raw_file(folder.path("b.db")), "new snapshot");

    write_raw_file(folder.path("c.db"), "something much longer than the copy");
    ok(call("fs_copy", {{"from", folder.path("b.db")}, {"to", folder.path("c.db")}}));
    EXPECT_EQ(read_raw_file(folder.path("c.db")), "new snapshot");
    EXPECT_EQ(read_raw_file(folder.path("b.db")), "new snapshot");
    EXPECT_EQ(entries(""), (std::vector<std::string>{"b.db", "c.db"}));
}

TEST_F(FsCommands, CopyOfAFileOntoItselfKeepsItsContents) {
    write_raw_file(folder.path("dafrel.db"), "the only copy");
    // Source and target name one file; a copy that truncated the target before reading would leave
    // it empty.
    ok(call("fs_copy", {{"from", folder.path("dafrel.db")}, {"to", folder.path("dafrel.db")}}));
    EXPECT_EQ(read_raw_file(folder.path("dafrel.db")), "the only copy");
}

TEST_F(FsCommands, ListAnswersFilesAndFoldersByBareName) {
    std::filesystem::create_directory(folder.path("backups"));
    std::filesystem::create_directory(folder.path("backups/external"));
    write_raw_file(folder.path("backups/dafrel-1.db"), "x");
    // A name with byte 0xFF is not valid UTF-8; it is answered with U+FFFD (EF BF BD) in its
    // place, and every name comes back bare, without its folder.
    write_raw_file(folder.path("backups/bad-\xFF-name"), "x");
    Json names = ok(call("fs_list", {{"path", folder.path("backups")}}));
    std::vector<std::string> sorted = names.get<std::vector<std::string>>();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted,
              (std::vector<std::string>{"bad-\xEF\xBF\xBD-name", "dafrel-1.db", "external"}));
}

struct AnswerCase {
    std::string name;
    std::string key_path;  // relative to the scratch folder
    Json answer;
    // GoogleTest prints a parameter through PrintTo, so a failing row names its command and path.
    friend void PrintTo(const AnswerCase& c, std::ostream* os) {
        *os << c.name << " " << c.key_path;
    }
};

class FsAnswers : public FsCommands, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(FsAnswers, AnswersWithoutFailing) {
    std::filesystem::create_directory(folder.path("folder"));
    write_raw_file(folder.path("file.txt"), "نص");
    const auto& c = GetParam();
    EXPECT_EQ(ok(call(c.name, {{"path", folder.path(c.key_path)}})), c.answer);
}

// Absent or awkward paths get answers, not errors: fs_exists under a file is false, removing or
// reading a missing path answers null, and fs_mkdir of an existing folder or of two new levels
// answers null. fs_size counts bytes: the two-letter text is four bytes in UTF-8.
INSTANTIATE_TEST_SUITE_P(Table, FsAnswers,
                         ::testing::Values(AnswerCase{"fs_exists", "folder", true},
                                           AnswerCase{"fs_exists", "file.txt", true},
                                           AnswerCase{"fs_exists", "missing", false},
                                           AnswerCase{"fs_exists", "file.txt/below", false},
                                           AnswerCase{"fs_remove", "missing", nullptr},
                                           AnswerCase{"fs_read_text", "missing", nullptr},
                                           AnswerCase{"fs_read_text", "file.txt", "نص"},
                                           AnswerCase{"fs_size", "file.txt", 4},
                                           AnswerCase{"fs_mkdir", "folder", nullptr},
                                           AnswerCase{"fs_mkdir", "new/deeper", nullptr}));

struct FailureCase {
    std::string name;
    Json relative_args;  // text values are taken relative to the scratch folder
    std::string error;
    friend void PrintTo(const FailureCase& c, std::ostream* os) {
        *os << c.name << " " << c.relative_args.dump();
    }
};

class FsFailures : public FsCommands, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FsFailures, AnswerTheSystemTextWithItsErrorNumber) {
    std::filesystem::create_directory(folder.path("folder"));
    write_raw_file(folder.path("file.txt"), "x");
    write_raw_file(folder.path("latin1.txt"), "caf\xE9");
    const auto& c = GetParam();
    Json args = c.relative_args;
    // Every string value becomes a path under the scratch folder; numbers and arrays such as bytes
    // pass unchanged.
    for (auto& [key, value] : args.items()) {
        if (value.is_string()) value = folder.path(value.get<std::string>());
    }
    EXPECT_EQ(error(call(c.name, args)), c.error);
}

// latin1.txt holds byte 0xE9 alone, not valid UTF-8, so that read fails on decoding rather than
// with a system error. A text write under file.txt answers EEXIST (17), since its folder step
// meets file.txt, while fs_mkdir under it answers ENOTDIR (20).
INSTANTIATE_TEST_SUITE_P(
    Table, FsFailures,
    ::testing::Values(
        FailureCase{"fs_size", {{"path", "missing"}}, not_found},
        FailureCase{"fs_free_space", {{"path", "missing"}}, not_found},
        FailureCase{"fs_list", {{"path", "missing"}}, not_found},
        FailureCase{"fs_list", {{"path", "file.txt"}}, "Not a directory (os error 20)"},
        FailureCase{"fs_remove", {{"path", "folder"}}, "Is a directory (os error 21)"},
        FailureCase{"fs_read_text", {{"path", "folder"}}, "Is a directory (os error 21)"},
        FailureCase{"fs_read_text", {{"path", "latin1.txt"}}, "stream did not contain valid UTF-8"},
        FailureCase{"fs_mkdir", {{"path", "file.txt"}}, "File exists (os error 17)"},
        FailureCase{"fs_mkdir", {{"path", "file.txt/sub"}}, "Not a directory (os error 20)"},
        FailureCase{"fs_rename", {{"from", "missing"}, {"to", "other"}}, not_found},
        FailureCase{"fs_copy", {{"from", "missing"}, {"to", "other"}}, not_found},
        FailureCase{"fs_write_text",
                    {{"path", "file.txt/inside.txt"}, {"text", "t"}},
                    "File exists (os error 17)"},
        FailureCase{"fs_write_bytes", {{"path", "missing/x.bin"}, {"bytes", {1}}}, not_found}));

TEST_F(FsCommands, APathWithANulByteIsRefusedInsteadOfNamingAnotherFile) {
    write_raw_file(folder.path("real"), "x");
    // C file calls stop at the first NUL, so passed on, this path would name "real"; it must be
    // refused as an argument and real must stay.
    std::string path = folder.path("real") + std::string(1, '\0') + "ignored";
    EXPECT_EQ(error(call("fs_remove", {{"path", path}})),
              "invalid args `path` for command `fs_remove`: invalid value: a string holding a NUL "
              "byte, expected a string without NUL bytes");
    EXPECT_TRUE(std::filesystem::exists(folder.path("real")));
}

TEST_F(FsCommands, ARefusedWriteCreatesNoFolder) {
    // A trailing slash, "." or ".." makes each path name a folder, so the text write and db_open
    // are both refused with EISDIR (21) before any parent is made: the scratch folder stays empty,
    // without even "new".
    for (const char* name : {"new/", "new/sub/.", "new/sub/.."}) {
        EXPECT_EQ(error(call("fs_write_text", {{"path", folder.path(name)}, {"text", "t"}})),
                  "Is a directory (os error 21)")
            << name;
        EXPECT_EQ(error(call("db_open", {{"path", folder.path(name)}})),
                  "Is a directory (os error 21)")
            << name;
    }
    EXPECT_TRUE(entries("").empty());
}

// --- files that are not regular files

struct SpecialFileCase {
    std::string command;
    std::string key;
    std::string source;  // "fifo" or a device path
    friend void PrintTo(const SpecialFileCase& c, std::ostream* os) {
        *os << c.command << " of " << c.source;
    }
};

class SpecialFiles : public FsCommands, public ::testing::WithParamInterface<SpecialFileCase> {};

// A read of a FIFO waits for a writer and one of a device may never end: either would hold the
// one ordered worker, and with it every later database call.
TEST_P(SpecialFiles, AreRefusedAtOnceAndTheWorkerServesTheNextCall) {
    const SpecialFileCase& c = GetParam();
    std::string fifo = folder.path("fifo");
    // Made in every case, so the later fs_exists has a path to find and the final listing expects
    // it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string source = c.source == "fifo" ? fifo : c.source;
    Json args = {{c.key, source}};
    // fs_copy also needs a target; the final listing shows it was never made.
    if (c.command == "fs_copy") args["to"] = folder.path("copy");

    std::promise<CommandOutcome> answered;
    // Dispatched rather than called, so the test can stop waiting after five seconds instead of
    // hanging with the worker.
    host.host.dispatcher.dispatch({c.command, args, "main"},
                                  [&](CommandOutcome outcome) { answered.set_value(outcome); });
    auto answer = answered.get_future();
    if (answer.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // Lets a reader stuck on the FIFO go, so the failure does not hang the whole run.
        ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
        FAIL() << c.command << " waited on " << source;
    }
    // Both kinds of source are refused at once with EINVAL (22).
    EXPECT_EQ(error(answer.get()), "Invalid argument (os error 22)");

    std::promise<CommandOutcome> next;
    // A quick call answered on the same worker shows it is free again.
    host.host.dispatcher.dispatch({"fs_exists", {{"path", fifo}}, "main"},
                                  [&](CommandOutcome outcome) { next.set_value(outcome); });
    auto next_answer = next.get_future();
    ASSERT_EQ(next_answer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(ok(next_answer.get()), true);
    EXPECT_EQ(entries(""), std::vector<std::string>{"fifo"});
}

INSTANTIATE_TEST_SUITE_P(Table, SpecialFiles,
                         ::testing::Values(SpecialFileCase{"db_verify", "path", "fifo"},
                                           SpecialFileCase{"fs_read_text", "path", "fifo"},
                                           SpecialFileCase{"fs_copy", "from", "fifo"},
                                           SpecialFileCase{"db_verify", "path", "/dev/zero"},
                                           SpecialFileCase{"fs_read_text", "path", "/dev/zero"},
                                           SpecialFileCase{"fs_copy", "from", "/dev/zero"}));

TEST_F(FsCommands, FreeSpaceAnswersTheRoomLeftAndTellsOneDiskFromAnother) {
    write_raw_file(folder.path("file.txt"), "x");
    Json here = ok(call("fs_free_space", {{"path", folder.root()}}));
    Json file = ok(call("fs_free_space", {{"path", folder.path("file.txt")}}));
    Json proc = ok(call("fs_free_space", {{"path", "/proc"}}));
    std::uintmax_t available = std::filesystem::space(folder.root()).available;
    // Other programs write meanwhile: the two readings are near, not equal.
    EXPECT_NEAR(static_cast<double>(here["free"].get<std::uint64_t>()),
                static_cast<double>(available), 64.0 * 1024 * 1024);
    // A file and its folder report the same volume, while /proc, a different file system, reports
    // another.
    EXPECT_EQ(file["volume"], here["volume"]);
    EXPECT_NE(proc["volume"], here["volume"]);
    EXPECT_TRUE(here["volume"].is_string());
}

TEST_F(FsCommands, VerifyOfAFolderAnswersTheFolderError) {
    std::filesystem::create_directory(folder.path("backups"));
    EXPECT_EQ(error(call("db_verify", {{"path", folder.path("backups")}})),
              "Is a directory (os error 21)");
}

TEST_F(FsCommands, EveryFileCommandRefusesTheKitchenWindowAndDoesNothing) {
    write_raw_file(folder.path("file.txt"), "x");
    std::string file = folder.path("file.txt");
    for (auto [name, args] : std::vector<std::pair<std::string, Json>>{
             {"fs_exists", {{"path", file}}},
             {"fs_mkdir", {{"path", folder.path("made")}}},
             {"fs_list", {{"path", folder.root()}}},
             {"fs_size", {{"path", file}}},
             {"fs_free_space", {{"path", file}}},
             {"fs_rename", {{"from", file}, {"to", folder.path("renamed")}}},
             {"fs_remove", {{"path", file}}},
             {"fs_copy", {{"from", file}, {"to", folder.path("copied")}}},
             {"fs_read_text", {{"path", file}}},
             {"fs_write_text", {{"path", file}, {"text", "changed"}}},
             {"fs_write_bytes", {{"path", file}, {"bytes", {1}}}},
             {"db_verify", {{"path", file}}}}) {
        // Each refusal comes before any work: the listing and file.txt's content stay as they
        // were.
        EXPECT_EQ(error(call(name, args, "kitchen")), db_only) << name;
    }
    EXPECT_EQ(entries(""), std::vector<std::string>{"file.txt"});
    EXPECT_EQ(read_raw_file(file), "x");
}

// --- db_verify

void build_database(const std::string& path, const std::vector<std::string>& statements) {
    sqlite3* db = nullptr;
    // ASSERT in a void helper returns from it at once if the file cannot be opened; statements run
    // in order, and a failure prints SQLite's message.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    for (const auto& sql : statements) {
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
    }
    sqlite3_close(db);
}

struct VerifyCase {
    std::string file;
    std::optional<std::string> error;
    friend void PrintTo(const VerifyCase& c, std::ostream* os) { *os << c.file; }
};

class DbVerify : public FsCommands, public ::testing::WithParamInterface<VerifyCase> {
  protected:
    void SetUp() override {
        // healthy.db has an invoices table, which other.db, a sound database otherwise, lacks.
        build_database(folder.path("healthy.db"), {"CREATE TABLE invoices(id TEXT PRIMARY KEY)",
                                                   "INSERT INTO invoices VALUES ('INV-0001-ABC')"});
        build_database(folder.path("other.db"), {"CREATE TABLE notes(t)"});
        // Characters a file URI gives a meaning of their own.
        build_database(folder.path("odd ?#%&= name.db"),
                       {"CREATE TABLE invoices(id)", "INSERT INTO invoices VALUES (1)"});
        // An index whose declared order no longer matches its contents: the check reports two
        // missing rows, and only the first is answered.
        build_database(folder.path("damaged.db"),
                       {"CREATE TABLE invoices(n)", "CREATE INDEX by_n ON invoices(n)",
                        "INSERT INTO invoices VALUES (1), (2), (3)", "PRAGMA writable_schema = ON",
                        "UPDATE sqlite_master SET sql = 'CREATE INDEX by_n ON invoices(n DESC)' "
                        "WHERE name = 'by_n'"});
        // 2048 bytes of text with no SQLite header.
        write_raw_file(folder.path("text.db"), std::string(2048, 't'));
    }
};

TEST_P(DbVerify, AcceptsOnlyASoundDatabaseOfThisProgram) {
    auto outcome = call("db_verify", {{"path", folder.path(GetParam().file)}});
    // A sound file is answered with null, a refused one with the text in its row.
    if (GetParam().error) {
        EXPECT_EQ(error(outcome), *GetParam().error);
    } else {
        EXPECT_EQ(ok(outcome), nullptr);
    }
}

// "file is not a database" and "unable to open database file" are SQLite's texts for SQLITE_NOTADB
// and SQLITE_CANTOPEN, passed through; the damaged row joins a fixed prefix to the check's first
// report.
INSTANTIATE_TEST_SUITE_P(
    Table, DbVerify,
    ::testing::Values(VerifyCase{"healthy.db", std::nullopt},
                      VerifyCase{"odd ?#%&= name.db", std::nullopt},
                      VerifyCase{"text.db", "file is not a database"},
                      VerifyCase{"other.db", "no such table: invoices"},
                      VerifyCase{"missing.db", "unable to open database file"},
                      VerifyCase{"damaged.db",
                                 "backup integrity check failed: row 1 missing from index by_n"}));

TEST_F(FsCommands, VerifyOfAMissingPathCreatesNothing) {
    // A plain sqlite3_open would create missing.db; the empty listing shows the check does not.
    EXPECT_FALSE(call("db_verify", {{"path", folder.path("missing.db")}}).ok);
    EXPECT_TRUE(entries("").empty());
}

TEST_F(FsCommands, VerifyOfAWalModeFileLeavesTheFolderAsItWas) {
    // While a connection to a WAL database is open, -wal and -shm files sit beside it; the listing
    // before and after must match, both for an accepted file and a refused one.
    build_database(folder.path("wal.db"),
                   {"PRAGMA journal_mode = WAL", "CREATE TABLE invoices(id)"});
    build_database(folder.path("other-wal.db"), {"PRAGMA journal_mode = WAL", "CREATE TABLE t(x)"});
    std::vector<std::string> before = entries("");
    EXPECT_EQ(ok(call("db_verify", {{"path", folder.path("wal.db")}})), nullptr);
    EXPECT_EQ(error(call("db_verify", {{"path", folder.path("other-wal.db")}})),
              "no such table: invoices");
    EXPECT_EQ(entries(""), before);

    // Companion files that were there before hold the writer's rows and stay.
    sqlite3* writer = nullptr;
    // The writer stays open through the next check, so its companion files exist and must be left
    // in place.
    ASSERT_EQ(sqlite3_open(folder.path("wal.db").c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "INSERT INTO invoices VALUES (1)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    std::vector<std::string> with_writer = entries("");
    EXPECT_EQ(ok(call("db_verify", {{"path", folder.path("wal.db")}})), nullptr);
    EXPECT_EQ(entries(""), with_writer);
    sqlite3_close(writer);
}

TEST_F(FsCommands, VerifyLeavesTheOpenDatabaseAlone) {
    // Verifying other files, a fresh snapshot and a missing one, must leave the connection db_open
    // made usable: db_all still counts the live table, which is empty.
    ok(call("db_open", {{"path", folder.path("live.db")}}));
    ok(call("db_run", {{"sql", "CREATE TABLE invoices(id)"}, {"params", Json::array()}}));
    ok(call("db_vacuum_into", {{"path", folder.path("snapshot.db")}}));
    EXPECT_EQ(ok(call("db_verify", {{"path", folder.path("snapshot.db")}})), nullptr);
    EXPECT_EQ(error(call("db_verify", {{"path", folder.path("nothing.db")}})),
              "unable to open database file");
    CommandOutcome counted =
        call("db_all", {{"sql", "SELECT COUNT(*) AS n FROM invoices"}, {"params", Json::array()}});
    EXPECT_TRUE(counted.ok) << counted.error;
    EXPECT_EQ(counted.value_json(), R"([{"n":0}])");
}

TEST_F(FsCommands, ASaleSentWhileACheckRunsIsAnsweredBeforeTheCheckEnds) {
    ok(call("db_open", {{"path", folder.path("live.db")}}));
    ok(call("db_run", {{"sql", "CREATE TABLE invoices(id)"}, {"params", Json::array()}}));
    // A file another connection holds under an exclusive lock, its log beside it (a file alone
    // is read without locks): its check waits until it is let go.
    build_database(folder.path("held.db"), {"CREATE TABLE invoices(id)"});
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(folder.path("held.db").c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder,
                           "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; "
                           "BEGIN EXCLUSIVE; INSERT INTO invoices VALUES (1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Proves the WAL log is there, so the check must wait on the holder's lock.
    ASSERT_TRUE(std::filesystem::exists(folder.path("held.db-wal")));

    std::promise<CommandOutcome> checked;
    std::promise<CommandOutcome> sold;
    // The check is sent first; the sale after it is answered while the check is still held, so the
    // check does not occupy the ordered worker.
    host.host.dispatcher.dispatch({"db_verify", {{"path", folder.path("held.db")}}, "main"},
                                  [&](CommandOutcome outcome) { checked.set_value(outcome); });
    host.host.dispatcher.dispatch(
        {"db_run",
         {{"sql", "INSERT INTO invoices VALUES ('INV-1001-A1B')"}, {"params", Json::array()}},
         "main"},
        [&](CommandOutcome outcome) { sold.set_value(outcome); });
    CommandOutcome sale = sold.get_future().get();
    EXPECT_TRUE(sale.ok) << sale.error;
    std::future<CommandOutcome> check = checked.get_future();
    // A zero wait only looks: still pending means the check has not ended.
    EXPECT_EQ(check.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "the check ended before the sale was answered";

    // Rolling back and closing frees the lock, and the check then ends with success.
    ASSERT_EQ(sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(holder);
    CommandOutcome verified = check.get();
    EXPECT_TRUE(verified.ok) << verified.error;
}

// --- db_facts and db_quick_check

// A shop's file of many invoices, one page of whose table is then overwritten.
void build_shop(const std::string& path, int invoices) {
    // Page size 4096 is the unit garble_page counts in. Each invoice carries 200 padding
    // characters, so 3000 of them fill many pages; numbers run from 1001, and created_at minutes
    // follow i mod 60. T2 has the largest number but an earlier time.
    build_database(
        path, {"PRAGMA page_size = 4096", "CREATE TABLE users(id TEXT)",
               "INSERT INTO users VALUES ('owner'), ('cashier')",
               "CREATE TABLE invoices(id TEXT PRIMARY KEY, number INTEGER, pad TEXT, "
               "created_at TEXT)",
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                   std::to_string(invoices) +
                   ") INSERT INTO invoices SELECT 'I' || i, 1000 + i, "
                   "printf('%.200c', 'x'), printf('2026-03-01T09:%02d:00.000Z', i % 60) "
                   "FROM n",
               // A linked till's number, rung before the newest sale.
               "INSERT INTO invoices VALUES ('T2', 20001001, '', '2026-03-01T08:00:00.000Z')"});
}

void garble_page(const std::string& path, int page) {
    std::string bytes = read_raw_file(path).value();
    // Pages are counted from 1, so page n starts at (n-1)*4096; every byte of it is overwritten
    // with a value that depends on its offset.
    for (std::size_t at = static_cast<std::size_t>(page - 1) * 4096, end = at + 4096; at < end;
         ++at) {
        bytes[at] = static_cast<char>((at * 37 + 11) & 0xff);
    }
    write_raw_file(path, bytes);
}

int root_page_of_invoices(const std::string& path) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = 'invoices'", -1,
                       &statement, nullptr);
    // 0 when no row matches.
    int page = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return page;
}

struct FactsCase {
    std::string file;
    Json facts;
    friend void PrintTo(const FactsCase& c, std::ostream* os) { *os << c.file; }
};

class DbFacts : public FsCommands, public ::testing::WithParamInterface<FactsCase> {
  protected:
    void SetUp() override {
        // shop.db holds two users, 40 invoices and T2; new-shop.db has users but no sales;
        // first-version.db has only an invoices table of numbers.
        build_shop(folder.path("shop.db"), 40);
        build_database(folder.path("new-shop.db"),
                       {"CREATE TABLE users(id TEXT)", "INSERT INTO users VALUES ('owner')",
                        "CREATE TABLE invoices(number INTEGER)"});
        build_database(folder.path("first-version.db"), {"CREATE TABLE invoices(number INTEGER)",
                                                         "INSERT INTO invoices VALUES (7), (9)"});
    }
};

TEST_P(DbFacts, AnswersTheUsersTheSalesAndTheLastInvoiceNumber) {
    std::vector<std::string> before = entries("");
    // Facts are read without touching the folder, so the listing must be the same afterwards.
    EXPECT_EQ(ok(call("db_facts", {{"path", folder.path(GetParam().file)}})), GetParam().facts);
    EXPECT_EQ(entries(""), before);
}

// In shop.db, sales counts T2 too (40 + 1). last_invoice follows the newest created_at: minute 40
// belongs to invoice 40, number 1040, though T2's number is larger. A missing table or column
// answers null (no users table, no created_at), and no rows give sales 0 and null for the rest.
INSTANTIATE_TEST_SUITE_P(
    Table, DbFacts,
    ::testing::Values(
        FactsCase{"shop.db",
                  {{"users", 2},
                   {"sales", 41},
                   {"last_invoice", 1040},
                   {"last_invoice_at", "2026-03-01T09:40:00.000Z"}}},
        FactsCase{
            "new-shop.db",
            {{"users", 1}, {"sales", 0}, {"last_invoice", nullptr}, {"last_invoice_at", nullptr}}},
        FactsCase{"first-version.db",
                  {{"users", nullptr},
                   {"sales", 2},
                   {"last_invoice", 9},
                   {"last_invoice_at", nullptr}}}));

TEST_F(FsCommands, FactsOfAFileThatIsNotADatabaseAnswerSqlitesText) {
    write_raw_file(folder.path("text.db"), std::string(2048, 't'));
    // The same texts db_verify gives for these files.
    EXPECT_EQ(error(call("db_facts", {{"path", folder.path("text.db")}})),
              "file is not a database");
    EXPECT_EQ(error(call("db_facts", {{"path", folder.path("missing.db")}})),
              "unable to open database file");
}

struct CheckCase {
    std::string file;
    std::uint64_t timeout_ms;
    std::string state;
    std::string message_start;
    friend void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.file; }
};

class DbQuickCheck : public FsCommands, public ::testing::WithParamInterface<CheckCase> {
  protected:
    void SetUp() override {
        // 3000 invoices give the check real work. garbled.db has the invoices table's root page
        // overwritten; random.db is 8192 bytes with no SQLite header.
        build_shop(folder.path("sound.db"), 3000);
        build_shop(folder.path("garbled.db"), 3000);
        garble_page(folder.path("garbled.db"), root_page_of_invoices(folder.path("garbled.db")));
        write_raw_file(folder.path("random.db"), std::string(8192, 'r'));
    }
};

TEST_P(DbQuickCheck, TellsASoundFileFromADamagedOneWithinItsTime) {
    // A damaged or unfinished file is still answered as success; state and message describe it.
    Json answer = ok(call("db_quick_check", {{"path", folder.path(GetParam().file)},
                                             {"timeoutMs", GetParam().timeout_ms}}));
    EXPECT_EQ(answer["state"], GetParam().state) << answer.dump();
    EXPECT_TRUE(answer["message"].get<std::string>().starts_with(GetParam().message_start))
        << answer.dump();
}

// A timeout of 0 stops the check before it ends: unfinished, with a message starting
// "interrupted". The garbled row's message start is empty, so only its state is checked. The two
// largest timeouts must act as no limit.
INSTANTIATE_TEST_SUITE_P(
    Table, DbQuickCheck,
    ::testing::Values(CheckCase{"sound.db", 60000, "ok", "ok"},
                      CheckCase{"garbled.db", 60000, "damaged", ""},
                      CheckCase{"random.db", 60000, "damaged", "file is not a database"},
                      CheckCase{"sound.db", 0, "unfinished", "interrupted"},
                      // Beyond any clock: as long as the check needs.
                      CheckCase{"sound.db", std::uint64_t{1} << 63, "ok", "ok"},
                      CheckCase{"sound.db", ~std::uint64_t{0}, "ok", "ok"}));

TEST_F(FsCommands, QuickCheckOfAMissingFileAnswersSqlitesTextAndCreatesNothing) {
    // The check must not create missing.db, so the listing stays empty.
    EXPECT_EQ(
        error(call("db_quick_check", {{"path", folder.path("missing.db")}, {"timeoutMs", 1000}})),
        "unable to open database file");
    EXPECT_TRUE(entries("").empty());
}

TEST_F(FsCommands, QuickCheckReadsTheOpenDatabaseWhileItIsWritten) {
    ok(call("db_open", {{"path", folder.path("live.db")}}));
    // Switches the live file to WAL, so the writes below leave a -wal file beside it.
    ok(call("db_all", {{"sql", "PRAGMA journal_mode = WAL"}, {"params", Json::array()}}));
    ok(call("db_run", {{"sql", "CREATE TABLE invoices(id)"}, {"params", Json::array()}}));
    ok(call("db_run", {{"sql", "INSERT INTO invoices VALUES (1)"}, {"params", Json::array()}}));
    ASSERT_TRUE(std::filesystem::exists(folder.path("live.db-wal")));
    Json answer =
        ok(call("db_quick_check", {{"path", folder.path("live.db")}, {"timeoutMs", 60000}}));
    EXPECT_EQ(answer["state"], "ok");
    // A write after the check must still succeed, so the check leaves no lock on the live file.
    ok(call("db_run", {{"sql", "INSERT INTO invoices VALUES (2)"}, {"params", Json::array()}}));
}

}  // namespace
}  // namespace dafrel
