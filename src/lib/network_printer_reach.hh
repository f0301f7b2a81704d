#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace dafrel {

// Which network printers timed out a moment ago. Such a printer is taken as away for a short hold:
// jobs to it fail at once instead of each waiting out its own time-out, so a rush of receipts never
// stacks time-outs in front of the drawer. The first job after the hold tries the printer again.
class NetworkPrinterReach {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit NetworkPrinterReach(std::chrono::milliseconds hold = std::chrono::seconds(5),
                                 Clock clock = std::chrono::steady_clock::now);

    // Why the printer is taken as away (the time-out's own text), while its hold lasts.
    std::optional<std::string> away_reason(const std::string& host, std::uint16_t port);
    void timed_out(const std::string& host, std::uint16_t port, std::string reason);
    void reached(const std::string& host, std::uint16_t port);

  private:
    struct Away {
        std::chrono::steady_clock::time_point until;
        std::string reason;
    };

    std::chrono::milliseconds m_hold;
    Clock m_clock;
    std::mutex m_mutex;
    std::map<std::pair<std::string, std::uint16_t>, Away> m_away;
};

}  // namespace dafrel
