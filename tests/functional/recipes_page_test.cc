// The recipes page of a restaurant in the real program: two dishes with recipes listed with their
// states, and one dish's recipe opened in the editor in grams; both photographed.
#include <gtest/gtest.h>

#include "page_run.hh"

namespace dafrel::testing {
namespace {

using nlohmann::json;

TEST(RecipesPage, ListsTheDishesAndOpensARecipeInGrams) {
    PageRun run("recipes_page.js");
    ASSERT_TRUE(run.started()) << "Xvfb did not start";
    RunningProgram& program = run.program();

    auto photograph = [&](const std::string& moment) -> std::optional<json> {
        auto seen = program.wait_for_report(moment, 90s);
        if (!seen) return std::nullopt;
        std::string error;
        EXPECT_TRUE(run.photograph(moment, error).has_value()) << error;
        return seen;
    };

    auto list = photograph("recipes-list");
    ASSERT_TRUE(list.has_value()) << program.output();
    ASSERT_FALSE(list->contains("error")) << list->dump();
    // The fries lose money (7,500 of oil for a price of 5,000) and come first; the burger earns
    // 76% over its cost, below its 150% target.
    EXPECT_EQ((*list)["chips"], (json{"خسارة", "أقل من 150%"})) << list->dump();
    const std::string first = (*list)["rows"][0].get<std::string>();
    EXPECT_NE(first.find("بطاطا مقلية"), std::string::npos) << first;
    EXPECT_NE(first.find("7,500"), std::string::npos) << first;
    // Its bar is full; its words give the cost's true share of the price.
    EXPECT_NE(first.find("الكلفة 150% من سعر البيع"), std::string::npos) << first;
    EXPECT_EQ((*list)["without_recipe"], (json{"شاي"}));

    auto editor = photograph("recipe-editor");
    ASSERT_TRUE(editor.has_value()) << program.output();
    EXPECT_EQ((*editor)["title"], "وصفة برغر لحم");
    EXPECT_EQ((*editor)["quantities"], (json{"200", "1"}));
    EXPECT_EQ((*editor)["line_costs"],
              (json{"24,000 ل.س · 120,000 ل.س للكيلو", "1,500 ل.س · 1,500 ل.س لـقطعة"}));
    EXPECT_NE((*editor)["summary"].get<std::string>().find("25,500"), std::string::npos)
        << editor->dump();
}

}  // namespace
}  // namespace dafrel::testing
