#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace dafrel {

using Json = nlohmann::json;

struct CommandOutcome {
    bool ok = false;
    Json value;         // when ok
    std::string error;  // when not ok

    static CommandOutcome success(Json v) { return {true, std::move(v), {}}; }
    static CommandOutcome failure(std::string text) { return {false, nullptr, std::move(text)}; }
};

// Settles the page's promise once; may be called on any thread.
using Responder = std::function<void(CommandOutcome)>;

// A call whose answer never came (its window went, or its body gave the answer up).
inline constexpr std::string_view unanswered_text = "لم يصل جواب المضيف";

}  // namespace dafrel
