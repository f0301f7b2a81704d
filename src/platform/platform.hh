#pragma once
// The host's only view of the operating system. Each facility is one small interface with one
// implementation per platform (src/platform/linux today); nothing else includes OS headers.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace dafrel::platform {

// Held for the life of the process; a second copy finds it taken.
class SingleInstanceGuard {
  public:
    virtual ~SingleInstanceGuard() = default;
};

enum class InstanceCheck { first, another_runs };

// Takes the per-user guard of the application `app_id`. `guard` stays valid while the process
// runs.
InstanceCheck acquire_single_instance(const std::string& app_id,
                                      std::unique_ptr<SingleInstanceGuard>& guard);

// From now on, files and folders the process creates are its user's alone.
void keep_new_files_private();

// Large blocks the process frees stay with it for the next ones instead of going back to the
// system at once (the process keeps up to some tens of megabytes it is not using).
void keep_freed_memory_for_reuse();

// Hands what the process keeps free back to the system, freed pages inside its heaps too: for a
// quiet moment after a busy one, so large answers now and then do not keep the process large.
void give_back_freed_memory();

// The per-user application data folder joined with the application id; nullopt when the system
// does not say where it is.
std::optional<std::string> known_app_data_folder(const std::string& app_id);

// Full path of the running executable, when the system can tell.
std::optional<std::string> executable_path();

// The folder separator of this platform's paths.
char path_separator();

// Seconds east of UTC that local time is at `unix_seconds`, from the system's zone data: the
// same answer the database's 'localtime' gets.
std::int32_t local_offset_seconds(std::int64_t unix_seconds);

struct PrinterInfo {
    std::string name;
    std::string display_name;
    bool is_default = false;
};

// Why the spooler did not print a job; the command layer words it for the page.
enum class SpoolerFault { no_service, printer_not_opened, job_refused, job_incomplete };

class SpoolerError : public std::runtime_error {
  public:
    // `detail`: the spooler's own description, possibly empty; it is what() too.
    SpoolerError(SpoolerFault fault, const std::string& detail)
        : std::runtime_error(detail), m_fault(fault) {}
    SpoolerFault fault() const { return m_fault; }

  private:
    SpoolerFault m_fault;
};

// The system print spooler.
class Spooler {
  public:
    virtual ~Spooler() = default;
    virtual std::vector<PrinterInfo> list_printers() = 0;
    // One raw job; throws SpoolerError.
    virtual void print_raw(const std::string& printer, std::span<const std::uint8_t> bytes) = 0;
};

std::unique_ptr<Spooler> make_system_spooler();

// The system's opener ended with a failure before it handed the link over; what() is its exit
// in the system's words.
class LinkNotOpened : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Hands an outside link to the user's browser without a shell.
class LinkOpener {
  public:
    virtual ~LinkOpener() = default;
    // Watches the started opener for a moment: one that fails within it throws LinkNotOpened; one
    // that ends well or still runs then (it may run the browser itself until the browser closes)
    // counts as opened and is reaped when it ends. Throws OsError when it cannot start.
    virtual void open(const std::string& url) = 0;
};

// Long enough for an opener to find no browser, short enough for the page to wait on.
inline constexpr std::chrono::milliseconds link_opener_moment{2000};

std::unique_ptr<LinkOpener> make_system_link_opener(
    std::chrono::milliseconds moment = link_opener_moment);

}  // namespace dafrel::platform
