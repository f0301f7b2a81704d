#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace dafrel {

using Json = nlohmann::json;

// A command's answer: a JSON value, or text already written as JSON (large row sets skip the tree).
struct CommandValue {
    CommandValue(Json value = nullptr) : json(std::move(value)) {}
    static CommandValue written(std::string json_text) {
        CommandValue value;
        value.json_text = std::move(json_text);
        return value;
    }

    Json json;  // when no text was written
    std::optional<std::string> json_text;
};

struct CommandOutcome {
    bool ok = false;
    Json value;                             // when ok and no text was written
    std::optional<std::string> value_text;  // when ok: the answer already written as JSON text
    std::string error;                      // when not ok

    static CommandOutcome success(Json v) { return {true, std::move(v), std::nullopt, {}}; }
    static CommandOutcome success(CommandValue v) {
        return {true, std::move(v.json), std::move(v.json_text), {}};
    }
    static CommandOutcome failure(std::string text) {
        return {false, nullptr, std::nullopt, std::move(text)};
    }

    // The answer as JSON text, however it was made.
    std::string value_json() const {
        return value_text ? *value_text
                          : value.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
};

// Settles the page's promise once; may be called on any thread.
using Responder = std::function<void(CommandOutcome)>;

// A call whose answer never came (its window went, or its body gave the answer up).
inline constexpr std::string_view unanswered_text = "لم يصل جواب المضيف";

}  // namespace dafrel
