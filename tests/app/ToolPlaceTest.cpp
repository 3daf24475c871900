// The toolbar's place on the screens schools have, in the screen's units (pixels divided
// by the scale): the bottom-right corner of the work area, whole, below the rows an
// office program maximised on that work area shows at its top (its title bar and menu
// bar: 60 units); on a work area too small for it, its title strip stays on the screen.
#include <gtest/gtest.h>

#include "app/ufrmTool.h"

namespace {

const QSize kToolbar(381, 535);
const int kOfficeTopRows = 60;

struct PlaceCase {
    const char* name;
    QRect workArea;
    QPoint expected;
    bool belowTheMenuBar;
};

const PlaceCase kPlaces[] = {
    {"screen_1366x768_at_100", {0, 0, 1366, 768}, {985, 233}, true},
    {"screen_1366x768_at_125", {0, 0, 1093, 614}, {712, 79}, true},
    {"screen_1920x1080_at_150", {0, 0, 1280, 720}, {899, 185}, true},
    {"screen_2560x1440_at_200", {0, 0, 1280, 720}, {899, 185}, true},
    {"gnome_top_bar_1920x1080_at_150", {0, 32, 1280, 688}, {899, 185}, true},
    {"taskbar_at_the_bottom_1366x768", {0, 0, 1366, 728}, {985, 193}, true},
    {"second_screen_right_of_the_first", {1920, 0, 1280, 720}, {2819, 185}, true},
    // 1366 x 768 at 150 %: 512 units high, shorter than the toolbar.
    {"too_short_1366x768_at_150", {0, 0, 911, 512}, {530, 0}, false},
    {"too_narrow", {100, 0, 300, 800}, {100, 265}, true},
};

class ToolbarPlace : public ::testing::TestWithParam<PlaceCase> { };

TEST_P(ToolbarPlace, BottomRightOfTheWorkAreaWithItsTitleOnTheScreen)
{
    const PlaceCase& c = GetParam();
    const QPoint at = ::ToolbarPlace(c.workArea, kToolbar);
    EXPECT_EQ(at, c.expected);
    const QRect placed(at, kToolbar);
    // Its title strip (Minimize and Exit at its right end) is always on the work area.
    EXPECT_TRUE(
        c.workArea.contains(QRect(placed.topLeft(), QSize(qMin(kToolbar.width(), c.workArea.width()), 38))));
    if (c.workArea.width() >= kToolbar.width() && c.workArea.height() >= kToolbar.height()) {
        EXPECT_TRUE(c.workArea.contains(placed)) << "not whole";
        EXPECT_EQ(placed.bottomRight(), c.workArea.bottomRight());
    }
    EXPECT_EQ(placed.top() >= c.workArea.top() + kOfficeTopRows, c.belowTheMenuBar);
}

INSTANTIATE_TEST_SUITE_P(Screens, ToolbarPlace, ::testing::ValuesIn(kPlaces),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
