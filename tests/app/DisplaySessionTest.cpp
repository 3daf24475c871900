// The window system the client asks for in the desktop sessions schools run: X11 as it
// is, a Wayland session through its X display (XWayland), the user's own choice kept.
#include <gtest/gtest.h>

#include <vector>

#include "platform/WinDisplaySession.h"

namespace {

using win::TWindowPlatform;

// One session, as the case names describe it: Wayland display, session type, X display, the user's
// platform choice, and whether a platform option was on the command line. It is paired with the
// platform ChooseWindowPlatform must pick.
struct SessionCase {
    const char* name;
    win::TDisplaySession session;
    TWindowPlatform expected;
};

// A non-blank user choice or a command-line option wins, even with no display at all. Otherwise a
// Wayland display, or a session type of wayland in any case, gives X11ThroughXWayland when an X
// display exists and WaylandWithoutX when none does. Everything else is left to Qt. A blank "  "
// choice counts as no choice.
const SessionCase kSessions[] = {
    {"x11_desktop", {"", "x11", ":0", "", false}, TWindowPlatform::QtChoice},
    {"no_session_type_with_x_display", {"", "", ":0", "", false}, TWindowPlatform::QtChoice},
    {"tty_without_display", {"", "tty", "", "", false}, TWindowPlatform::QtChoice},
    {"gnome_wayland_with_xwayland",
     {"wayland-0", "wayland", ":0", "", false},
     TWindowPlatform::X11ThroughXWayland},
    {"wayland_display_without_session_type",
     {"wayland-0", "", ":1", "", false},
     TWindowPlatform::X11ThroughXWayland},
    {"session_type_without_wayland_display",
     {"", "wayland", ":0", "", false},
     TWindowPlatform::X11ThroughXWayland},
    {"session_type_in_capitals", {"", "Wayland", ":0", "", false}, TWindowPlatform::X11ThroughXWayland},
    {"wayland_without_x_display", {"wayland-0", "wayland", "", "", false}, TWindowPlatform::WaylandWithoutX},
    {"user_chose_wayland", {"wayland-0", "wayland", ":0", "wayland", false}, TWindowPlatform::UserChoice},
    {"user_chose_xcb_on_x11", {"", "x11", ":0", "xcb", false}, TWindowPlatform::UserChoice},
    {"user_chose_offscreen", {"", "", "", "offscreen", false}, TWindowPlatform::UserChoice},
    {"platform_on_the_command_line", {"wayland-0", "wayland", ":0", "", true}, TWindowPlatform::UserChoice},
    {"blank_platform_is_no_choice",
     {"wayland-0", "wayland", ":0", "  ", false},
     TWindowPlatform::X11ThroughXWayland},
};

class WindowPlatform : public ::testing::TestWithParam<SessionCase> { };

TEST_P(WindowPlatform, ChosenForTheSession)
{
    EXPECT_EQ(win::ChooseWindowPlatform(GetParam().session), GetParam().expected);
}

// The name generator reports each instance under its case name, so names must be unique and valid
// test identifiers.
INSTANTIATE_TEST_SUITE_P(Sessions, WindowPlatform, ::testing::ValuesIn(kSessions),
                         [](const auto& info) { return std::string(info.param.name); });

// A command line and whether CurrentDisplaySession must report a platform option on it.
struct ArgumentCase {
    const char* name;
    std::vector<const char*> argv;
    bool platformArgument;
};

// Either "-platform" or "--platform" counts. "-platform" as the program's own name, or as the end
// of a launch address, does not.
const ArgumentCase kArguments[] = {
    {"launch_address_only", {"prjPractice", "KelTamry-EXERCISE://host/launch"}, false},
    {"one_dash", {"prjPractice", "-platform", "wayland"}, true},
    {"two_dashes", {"prjPractice", "--platform", "xcb", "KelTamry-EXERCISE://host/launch"}, true},
    // The program's own name and a launch address that mentions the word are no option.
    {"word_inside_an_address", {"-platform", "KelTamry-EXERCISE://host/-platform"}, false},
};

class PlatformArgument : public ::testing::TestWithParam<ArgumentCase> { };

TEST_P(PlatformArgument, FoundOnTheCommandLine)
{
    const std::vector<const char*>& argv = GetParam().argv;
    // The vector's size and data stand in for main's argc and argv.
    EXPECT_EQ(win::CurrentDisplaySession(int(argv.size()), argv.data()).platformArgument,
              GetParam().platformArgument);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, PlatformArgument, ::testing::ValuesIn(kArguments),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
