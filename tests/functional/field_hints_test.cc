// The hints of an empty time field and an empty day field in the real program under Xvfb read in
// the order their values are written (hour, then minute; year, month, day from the left): the ink
// of each hint, pixel by pixel from its right edge, is nearer to a row of its words set in that
// order than to the same words the other way round (a few pixels against most of the words).
#include <gtest/gtest.h>

#include <algorithm>

#include "page_run.hh"

namespace dafrel::testing {
namespace {

using nlohmann::json;

constexpr int ink = 220;

// Where the page's red corner square sits on the screen.
std::optional<std::pair<int, int>> page_origin(const Picture& picture) {
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.is_red(x, y)) return std::make_pair(x, y);
        }
    }
    return std::nullopt;
}

// The ink of a page box as rows of pixels, each row from the box's right edge leftwards.
using Ink = std::vector<std::vector<bool>>;

Ink ink_from_right(const Picture& picture, std::pair<int, int> origin, const json& box) {
    const int left = origin.first + box["left"].get<int>();
    const int right = origin.first + box["right"].get<int>();
    const int top = origin.second + box["top"].get<int>();
    const int bottom = origin.second + box["bottom"].get<int>();
    Ink rows;
    for (int y = top; y < bottom; ++y) {
        std::vector<bool> row;
        for (int x = right - 1; x >= left; --x) {
            row.push_back(x >= 0 && y >= 0 && x < picture.width() && y < picture.height() &&
                          picture.lightness(x, y) < ink);
        }
        rows.push_back(row);
    }
    return rows;
}

long inked(const Ink& picture) {
    long count = 0;
    for (const auto& row : picture) count += std::count(row.begin(), row.end(), true);
    return count;
}

// The fewest pixels inked in one picture and not in the other, over shifts of up to 4 px each way.
long distance(const Ink& a, const Ink& b) {
    const auto at = [](const Ink& picture, int y, int x) {
        return y >= 0 && y < static_cast<int>(picture.size()) && x >= 0 &&
               x < static_cast<int>(picture[y].size()) && picture[y][x];
    };
    long best = -1;
    for (int dy = -4; dy <= 4; ++dy) {
        for (int dx = -4; dx <= 4; ++dx) {
            long differ = 0;
            for (int y = 0; y < static_cast<int>(a.size()); ++y) {
                for (int x = 0; x < static_cast<int>(a[y].size()); ++x) {
                    if (at(a, y, x) != at(b, y + dy, x + dx)) ++differ;
                }
            }
            if (best < 0 || differ < best) best = differ;
        }
    }
    return best;
}

TEST(FieldHints, EmptyTimeAndDayFieldsShowTheirWordsInTheOrderTheValuesAreWritten) {
    PageRun run("field_hints.js");
    ASSERT_TRUE(run.started()) << "Xvfb did not start";
    RunningProgram& program = run.program();

    for (const char* moment : {"field-hints-1", "field-hints-2"}) {
        SCOPED_TRACE(moment);
        auto seen = program.wait_for_report(moment, 90s);
        ASSERT_TRUE(seen.has_value()) << program.output();
        ASSERT_FALSE(seen->contains("error")) << seen->dump();
        ASSERT_EQ((*seen)["value"], "") << seen->dump();
        std::string error;
        const auto shot = run.photograph(moment, error);
        ASSERT_TRUE(shot.has_value()) << error;
        auto picture = Picture::load(*shot, error);
        ASSERT_TRUE(picture.has_value()) << error;
        auto origin = page_origin(*picture);
        ASSERT_TRUE(origin.has_value()) << "the page's corner is not on the screen";

        const auto hint = ink_from_right(*picture, *origin, (*seen)["field"]);
        const auto written = ink_from_right(*picture, *origin, (*seen)["written"]);
        const auto reversed = ink_from_right(*picture, *origin, (*seen)["reversed"]);
        ASSERT_GT(inked(hint), 0) << "no hint drawn " << seen->dump();
        EXPECT_LT(distance(hint, written), distance(hint, reversed)) << seen->dump();
    }
}

}  // namespace
}  // namespace dafrel::testing
