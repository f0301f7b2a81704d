#pragma once
// The local time zone as the system's zone data tell it, for the page: its script engine may carry
// older zone data than the system and the database, and every local time must agree with those.
#include <cstdint>
#include <functional>
#include <string>

#include "command_args.hh"

namespace dafrel {

// Seconds east of UTC at a moment (unix seconds).
using LocalOffsetAt = std::function<std::int32_t(std::int64_t unix_seconds)>;

// {now_ms, now_local, offsets: [[from_ms, seconds east], ...]}: each offset holds from its moment
// to the next one's; the first from 1970 on, the last until 2100 and after. `now_local`
// ("YYYY-MM-DDTHH:MM:SS", the host's wall clock at `now_ms`) lets the page check its reading at
// start-up.
Json local_zone_table(std::int64_t now_ms, const LocalOffsetAt& offset_at);

// "YYYY-MM-DDTHH:MM:SS" of the wall clock at `now_ms`.
std::string local_wall_text(std::int64_t now_ms, const LocalOffsetAt& offset_at);

}  // namespace dafrel
