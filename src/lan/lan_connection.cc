#include "lan_connection.hh"

#include <algorithm>
#include <array>
#include <iostream>
#include <variant>

#include "http_response.hh"
#include "request_reader.hh"
#include "request_routing.hh"
#include "sha256.hh"

namespace dafrel::lan {
namespace {

using Clock = std::chrono::steady_clock;

// When the head must be whole, given how much of it came: the grace, and a second more for every
// head_rate bytes, never past the whole request's deadline.
Clock::time_point head_deadline(Clock::time_point started, std::size_t head_bytes,
                                Clock::time_point request_deadline, const LanLimits& limits) {
    auto earned = std::chrono::milliseconds(head_bytes * 1000 / std::max(limits.head_rate, 1u));
    return std::min(request_deadline, started + limits.head_grace + earned);
}

struct Refusal {
    std::uint16_t status;
    // Refused over bytes that came, so more of the request may still be on its way.
    bool more_may_come;
};

// The request, or the status that refuses it. Every read waits only for what is left of the
// head's or the whole request's time, so a peer sending a byte now and then cannot hold its slot.
std::variant<HttpRequest, Refusal> read_request(platform::Connection& connection,
                                                const LanLimits& limits) {
    RequestReader reader;
    const auto started = Clock::now();
    const auto deadline = started + limits.request;
    std::size_t head_bytes = 0;
    std::array<std::uint8_t, 8192> buffer;
    using State = RequestReader::State;
    while (reader.state() == State::head || reader.state() == State::body) {
        const bool in_head = reader.state() == State::head;
        const auto until =
            in_head ? head_deadline(started, head_bytes, deadline, limits) : deadline;
        std::size_t got = 0;
        try {
            got = connection.receive_some(buffer, std::min(until, Clock::now() + limits.read));
        } catch (const platform::OsError&) {
            // Out of time in the head is the head's time-out; anything else is a bad request.
            bool late = Clock::now() >= until;
            return Refusal{static_cast<std::uint16_t>(late && in_head ? 408 : 400), false};
        }
        if (got == 0) {
            reader.end_of_input();
            if (reader.state() == State::refused) return Refusal{reader.refusal(), false};
        } else {
            std::size_t taken = reader.feed({reinterpret_cast<const char*>(buffer.data()), got});
            if (in_head) head_bytes += taken;
        }
    }
    if (reader.state() == State::refused) return Refusal{reader.refusal(), true};
    return reader.request();
}

// Reads and drops what the peer still sends, for a short while, after this side has ended: a
// close with unread bytes would reset the connection, and the peer would lose the refusal.
void drain(platform::Connection& connection, const LanLimits& limits) {
    const auto until = Clock::now() + limits.drain;
    std::array<std::uint8_t, 8192> buffer;
    try {
        connection.end_sending();
        for (std::size_t dropped = 0; dropped < limits.drain_bytes;) {
            std::size_t got = connection.receive_some(buffer, until);
            if (got == 0) return;
            dropped += got;
        }
    } catch (const platform::OsError&) {
    }
}

// `peer` is the caller's address: the page counts a pairing code's wrong guesses by it.
nlohmann::json request_payload(std::uint64_t id, const HttpRequest& request,
                               const std::string& peer) {
    return {{"id", id},
            {"method", request.method},
            {"path", request.path},
            {"query", request.query},
            {"token", request.token},
            {"body", request.body},
            {"peer", peer}};
}

HttpResponse forward(const HttpRequest& request, const std::string& peer,
                     const LanServices& services) {
    std::uint64_t id = services.next_id->fetch_add(1) + 1;
    std::future<LanReply> reply = services.pending->add(id);
    bool sent = false;
    try {
        sent = services.emit(request_payload(id, request, peer));
    } catch (const std::exception&) {
        sent = false;
    }
    if (!sent) {
        services.pending->remove(id);
        return json_error(503, busy_code, busy_message);
    }
    if (reply.wait_for(services.limits.reply) == std::future_status::ready) {
        LanReply answer = reply.get();
        return forwarded_reply(answer.status, std::move(answer.body));
    }
    // A reply that comes later finds no entry and is dropped.
    services.pending->remove(id);
    return json_error(504, timeout_code, timeout_message);
}

HttpResponse serve_file(const std::string& name, const LanServices& services) {
    if (!services.pages) return plain_refusal(404);
    auto found = resolve_asset(services.pages, name);
    if (!found) return plain_refusal(404);
    return served_file(name, std::move(found->body), std::move(found->mime_type));
}

enum class Caller { anyone, paired, unknown_tablet, unknown_till };

// Whether the page would let the request's caller in, as far as the token tells.
Caller caller_of(const HttpRequest& request, const LanServices& services) {
    switch (api_caller(request)) {
        case ApiCaller::anyone:
            return Caller::anyone;
        case ApiCaller::till:
            return services.paired->knows_till(request.token) ? Caller::paired
                                                              : Caller::unknown_till;
        case ApiCaller::tablet:
            break;
    }
    bool known = has_tablet_token_shape(request.token) &&
                 services.paired->knows_tablet(sha256_hex(request.token));
    return known ? Caller::paired : Caller::unknown_tablet;
}

HttpResponse answer(const HttpRequest& request, const std::string& peer, const Route& route,
                    Caller caller, const LanServices& services) {
    if (caller == Caller::unknown_tablet) {
        return json_error(401, unpaired_code, tablet_unpaired_message);
    }
    if (caller == Caller::unknown_till) {
        return json_error(401, unpaired_code, till_unpaired_message);
    }
    switch (route.kind) {
        case Route::Kind::forward:
            return forward(request, peer, services);
        case Route::Kind::redirect:
            return redirect_to_waiter();
        case Route::Kind::file:
            return serve_file(route.file, services);
        case Route::Kind::method_refused:
            return json_error(405, method_code, method_message);
        case Route::Kind::refuse:
            break;
    }
    return plain_refusal(route.status);
}

std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

void handle_lan_connection(platform::Connection& connection, const LanServices& services,
                           SlotLease& slot) {
    auto read = read_request(connection, services.limits);
    const auto* refusal = std::get_if<Refusal>(&read);
    HttpResponse response;
    if (refusal) {
        response = plain_refusal(refusal->status);
    } else {
        // A request whose answer failed here is answered as the page answers a fault: the server
        // and its other connections go on.
        try {
            const auto& request = std::get<HttpRequest>(read);
            Route route = route_request(request);
            Caller caller =
                route.kind == Route::Kind::forward ? caller_of(request, services) : Caller::anyone;
            if (!slot.hold_whole(caller == Caller::paired)) return;
            response = answer(request, connection.peer_address(), route, caller, services);
        } catch (const std::exception& error) {
            std::cerr << "[dafrel] a shop-network request failed: " << error.what() << '\n';
            response = json_error(500, internal_code, internal_message);
        }
    }
    // One text, so the answer goes in two writes: all but its last byte, then that byte once the
    // connection's slot is free again.
    const std::string whole = response_head(response) + response.body;
    auto bytes = bytes_of(whole);
    // A peer that went away or stopped reading only loses its answer.
    try {
        // A peer that keeps sending after its refusal holds its slot while the rest is dropped,
        // so such peers cannot pile up draining threads.
        if (refusal && refusal->more_may_come) {
            platform::send_all(connection, bytes, services.limits.write);
            drain(connection, services.limits);
            return;
        }
        platform::send_all(connection, bytes.first(bytes.size() - 1), services.limits.write);
        slot.give_back();
        platform::send_all(connection, bytes.last(1), services.limits.write);
    } catch (const platform::OsError&) {
    }
}

}  // namespace dafrel::lan
