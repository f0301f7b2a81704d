#include "lib/command_error.hh"
#include "platform/platform.hh"

namespace dafrel::platform {
namespace {

// Stands in until the CUPS spooler lands; answers plainly instead of pretending to print.
class UnavailableSpooler : public Spooler {
public:
    std::vector<PrinterInfo> list_printers() override { return {}; }
    void print_raw(const std::string&, std::span<const std::uint8_t>) override {
        throw CommandError("تعذّر فتح الطابعة: الطباعة عبر النظام غير متاحة بعد");
    }
};

}  // namespace

std::unique_ptr<Spooler> make_system_spooler() { return std::make_unique<UnavailableSpooler>(); }

}  // namespace dafrel::platform
