/*
 * Registers three printer commands: one lists the system's printers, and two send a raw job,
 * either through the platform spooler by printer name or to a network printer by host and port.
 * Both print commands read their bytes through payload, which refuses an oversized job before any
 * printer is contacted. On the spooler path, each SpoolerError becomes a CommandError carrying the
 * page's own words, so the page never sees a platform exception.
 */
#include "print_commands.hh"

#include "command_areas.hh"
#include "command_error.hh"
#include "network_printer.hh"

namespace dafrel {
namespace {

// Returns a reference to the argument's bytes rather than a copy, and throws the fixed size
// message when they exceed max_print_bytes.
const std::vector<std::uint8_t>& payload(const CommandArgs& args) {
    const auto& bytes = args.bytes("bytes");
    if (bytes.size() > max_print_bytes) throw CommandError(std::string(print_too_large_text));
    return bytes;
}

// The page's words for a job the spooler did not print.
std::string spooler_text(const platform::SpoolerError& error) {
    switch (error.fault()) {
        case platform::SpoolerFault::no_service:
            return "تعذّر فتح الطابعة: خدمة الطباعة لا تعمل";
        case platform::SpoolerFault::printer_not_opened:
            // Only this fault keeps the system's detail, appended after the fixed prefix.
            return "تعذّر فتح الطابعة: " + std::string(error.what());
        case platform::SpoolerFault::job_refused:
            return "الطابعة رفضت مهمة الطباعة";
        case platform::SpoolerFault::job_incomplete:
            return "لم تُرسل الفاتورة كاملة إلى الطابعة";
    }
    // Reached only when fault() holds a value outside the four cases above; the spooler's own
    // message then goes to the page unchanged.
    return error.what();
}

Json printer_json(const platform::PrinterInfo& printer) {
    return {{"name", printer.name},
            {"display_name", printer.display_name},
            {"is_default", printer.is_default}};
}

}  // namespace

void register_print_commands(Dispatcher& dispatcher) {
    // Answers an empty JSON array when the spooler lists no printers.
    dispatcher.register_body("list_printers", [](const CommandArgs&, CommandContext& context) {
        Json printers = Json::array();
        for (const auto& printer : context.host.spooler->list_printers()) {
            printers.push_back(printer_json(printer));
        }
        return printers;
    });
    dispatcher.register_body(
        "print_driver_raw", [](const CommandArgs& args, CommandContext& context) {
            // Only SpoolerError is translated here; a CommandError from payload or from a missing
            // argument passes through as it is.
            try {
                context.host.spooler->print_raw(args.text("printer"), payload(args));
            } catch (const platform::SpoolerError& error) {
                throw CommandError(spooler_text(error));
            }
            return Json(nullptr);
        });
    dispatcher.register_body("print_network", [](const CommandArgs& args, CommandContext& context) {
        // The size is checked before host and port are read, so an oversized job always fails with
        // the size message.
        const auto& bytes = payload(args);
        send_to_network_printer(args.text("host"), static_cast<std::uint16_t>(args.number("port")),
                                bytes, *context.host.network_printers);
        return Json(nullptr);
    });
}

}  // namespace dafrel
