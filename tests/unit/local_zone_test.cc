/*
 * Checks local_zone_table, which takes a time in milliseconds and a function giving a zone's UTC
 * offset in seconds for a time in seconds. It answers a Json with now_ms, the wall-clock now_local
 * at that offset, and offsets, a list of [ms, offset] rows that starts at 0 and adds one row for
 * each change of offset.
 */
#include "local_zone.hh"

#include <gtest/gtest.h>

#include <cstdint>

namespace dafrel {
namespace {

constexpr std::int64_t hour = 3600;
// 2026-04-23T22:00:00Z and 2026-10-29T21:00:00Z: Egypt's summer time by tzdata 2025b.
constexpr std::int64_t summer_from = 1'776'981'600;
constexpr std::int64_t summer_until = 1'793'307'600;

std::int32_t cairo_2026(std::int64_t at) {
    // The summer range is half-open: summer_from itself is already summer, and summer_until itself
    // is back to two hours.
    return at >= summer_from && at < summer_until ? 3 * hour : 2 * hour;
}

TEST(LocalZoneTable, FindsEachChangeToTheSecondAndTellsTheWallClockAtNow) {
    // 2026-07-01T01:30:00.250Z: 04:30 in Cairo's summer.
    Json table = local_zone_table(1'782'869'400'250, cairo_2026);
    EXPECT_EQ(table["now_ms"], 1'782'869'400'250);
    EXPECT_EQ(table["now_local"], "2026-07-01T04:30:00");
    // Each change lands on its exact second times 1000, e.g. 1'776'981'600 s becomes 1776981600000
    // ms, not the start of some coarser step.
    EXPECT_EQ(table["offsets"], Json::parse(R"([[0, 7200], [1776981600000, 10800],
                                                [1793307600000, 7200]])"));
}

TEST(LocalZoneTable, KeepsTwoChangesInsideOneStepAndAZoneWithoutChangesIsOneRow) {
    auto twice = [](std::int64_t at) -> std::int32_t {
        if (at < summer_from) return 2 * hour;
        // The second change comes five hours after the first, at 1'776'981'600 + 18'000 =
        // 1'776'999'600, and the expected table keeps it as a row of its own.
        return at < summer_from + 5 * hour ? 3 * hour : 4 * hour;
    };
    EXPECT_EQ(local_zone_table(0, twice)["offsets"],
              Json::parse(R"([[0, 7200], [1776981600000, 10800], [1776999600000, 14400]])"));
    Json steady = local_zone_table(-1, [](std::int64_t) { return 3 * hour; });
    EXPECT_EQ(steady["offsets"], Json::parse("[[0, 10800]]"));
    // -1 ms goes down to the second before the epoch, 23:59:59 on the day before, and three hours
    // on gives 02:59:59.
    EXPECT_EQ(steady["now_local"], "1970-01-01T02:59:59");
}

}  // namespace
}  // namespace dafrel
