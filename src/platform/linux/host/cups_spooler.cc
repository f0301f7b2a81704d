// The system spooler on Linux is the CUPS scheduler; raw jobs bypass its filters.
#include <cups/cups.h>

#include <memory>

#include "platform/platform.hh"

namespace dafrel::platform {
namespace {

constexpr const char* job_title = "Dafrel receipt";

struct HttpCloser {
    void operator()(http_t* http) const { httpClose(http); }
};
using SchedulerConnection = std::unique_ptr<http_t, HttpCloser>;

struct DestFree {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using OneDest = std::unique_ptr<cups_dest_t, DestFree>;

class DestList {
  public:
    explicit DestList(http_t* http) { m_count = cupsGetDests2(http, &m_dests); }
    ~DestList() { cupsFreeDests(m_count, m_dests); }
    DestList(const DestList&) = delete;
    DestList& operator=(const DestList&) = delete;
    std::span<const cups_dest_t> items() const {
        return {m_dests, static_cast<std::size_t>(m_dests ? m_count : 0)};
    }

  private:
    cups_dest_t* m_dests = nullptr;
    int m_count = 0;
};

// Its own connection per call: calls run on different threads, and libcups keeps its default
// connection per thread.
SchedulerConnection connect_to_scheduler() {
    return SchedulerConnection(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC,
                                            cupsEncryption(), 1, 30000, nullptr));
}

std::string last_cups_text() {
    const char* text = cupsLastErrorString();
    return text ? text : "";
}

class CupsSpooler : public Spooler {
  public:
    std::vector<PrinterInfo> list_printers() override {
        std::vector<PrinterInfo> printers;
        // No scheduler running means no printers, not an error.
        SchedulerConnection http = connect_to_scheduler();
        if (!http) return printers;
        DestList dests(http.get());
        for (const cups_dest_t& dest : dests.items()) {
            if (dest.instance) continue;  // saved option sets of a queue, not printers
            printers.push_back({dest.name, dest.name, dest.is_default != 0});
        }
        return printers;
    }

    void print_raw(const std::string& printer, std::span<const std::uint8_t> bytes) override {
        SchedulerConnection http = connect_to_scheduler();
        // libcups calls a scheduler it cannot reach "Host is down"; here that means none runs.
        if (!http) throw SpoolerError(SpoolerFault::no_service, "");
        OneDest dest(cupsGetNamedDest(http.get(), printer.c_str(), nullptr));
        if (!dest) throw SpoolerError(SpoolerFault::printer_not_opened, last_cups_text());
        // The scheduler refuses an empty document; nothing to print is not a failure.
        if (bytes.empty()) return;

        int job = cupsCreateJob(http.get(), printer.c_str(), job_title, 0, nullptr);
        if (job == 0) throw SpoolerError(SpoolerFault::job_refused, last_cups_text());
        if (cupsStartDocument(http.get(), printer.c_str(), job, job_title, CUPS_FORMAT_RAW, 1) !=
            HTTP_STATUS_CONTINUE) {
            cupsCancelJob2(http.get(), printer.c_str(), job, 0);
            throw SpoolerError(SpoolerFault::job_refused, last_cups_text());
        }
        bool written = cupsWriteRequestData(http.get(), reinterpret_cast<const char*>(bytes.data()),
                                            bytes.size()) == HTTP_STATUS_CONTINUE;
        bool accepted =
            cupsFinishDocument(http.get(), printer.c_str()) <= IPP_STATUS_OK_CONFLICTING;
        if (!written || !accepted) {
            // Half a raster prints as garbage; better no receipt than a torn one.
            cupsCancelJob2(http.get(), printer.c_str(), job, 0);
            throw SpoolerError(SpoolerFault::job_incomplete, last_cups_text());
        }
    }
};

}  // namespace

std::unique_ptr<Spooler> make_system_spooler() { return std::make_unique<CupsSpooler>(); }

}  // namespace dafrel::platform
