#include "local_zone.hh"

#include <chrono>
#include <cstdio>

namespace dafrel {
namespace {

constexpr std::int64_t step_seconds = 2 * 86'400;
constexpr std::int64_t table_from = 0;               // 1970-01-01
constexpr std::int64_t table_until = 4'102'444'800;  // 2100-01-01

// The first second in (before, after] whose offset differs from the one at `before`.
std::int64_t change_within(std::int64_t before, std::int64_t after,
                           const LocalOffsetAt& offset_at) {
    std::int32_t was = offset_at(before);
    while (after - before > 1) {
        std::int64_t middle = before + (after - before) / 2;
        if (offset_at(middle) == was) {
            before = middle;
        } else {
            after = middle;
        }
    }
    return after;
}

}  // namespace

std::string local_wall_text(std::int64_t now_ms, const LocalOffsetAt& offset_at) {
    using namespace std::chrono;
    std::int64_t seconds = now_ms / 1000 - (now_ms % 1000 < 0 ? 1 : 0);
    sys_seconds wall{std::chrono::seconds(seconds + offset_at(seconds))};
    sys_days day = floor<days>(wall);
    year_month_day date{day};
    hh_mm_ss time{wall - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ld", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), long(time.hours().count()),
                  long(time.minutes().count()), long(time.seconds().count()));
    return text;
}

Json local_zone_table(std::int64_t now_ms, const LocalOffsetAt& offset_at) {
    Json offsets = Json::array();
    std::int32_t current = offset_at(table_from);
    offsets.push_back(Json::array({table_from * 1000, current}));
    // Zones change a few times a year; the closest there-and-back in tzdata is a week apart. A
    // two-day step finds each change, halving finds its second.
    for (std::int64_t at = table_from; at < table_until; at += step_seconds) {
        std::int64_t next = at + step_seconds;
        if (offset_at(next) == current) continue;
        // Rarely more than one change inside a step: find each in turn.
        std::int64_t from = at;
        while (offset_at(next) != current) {
            std::int64_t change = change_within(from, next, offset_at);
            current = offset_at(change);
            offsets.push_back(Json::array({change * 1000, current}));
            from = change;
        }
    }
    return {
        {"now_ms", now_ms},
        {"now_local", local_wall_text(now_ms, offset_at)},
        {"offsets", offsets},
    };
}

}  // namespace dafrel
