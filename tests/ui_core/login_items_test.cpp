/*
 * Tests where the program is installed and how it registers itself to start at login through a
 * desktop entry file. Placement comes first, because a translocated copy must not be registered.
 * The login item keeps its state in the file alone, so the tests write, read and remove real files
 * in temporary folders. A fake with the same interface is held to the same refusals.
 */
#include <gtest/gtest.h>

#include "core/store/file_util.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "ui/app_placement.hpp"
#include "ui/login_items.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;

TEST(AppPlacement, Paths)
{
    test::TempDir dir;
    const fs::path home = dir / "home";
    fs::create_directories(home / "Applications");
    // Links to both the Applications folder and the home folder let the cases check that either
    // side of the comparison is resolved.
    fs::create_directory_symlink(home / "Applications", dir / "apps-link");
    fs::create_directory_symlink(home, dir / "home-link");
    // Folders match by whole path components after links and ".." are resolved: /ApplicationsOld
    // is not /Applications, while /srv/x/../../usr/bin counts as /usr/bin. An AppTranslocation
    // component outranks the folder around it, so it wins even below /Applications.
    struct Case {
        fs::path bundle;
        AppPlacement placement;
    } cases[] = {
        {"/Applications/Utilities/X.app", AppPlacement::applications},
        {"/ApplicationsOld/X.app", AppPlacement::elsewhere},
        {"/usr/bin/velmora", AppPlacement::applications},
        {"/opt/velmora/bin/velmora", AppPlacement::applications},
        {"/usrlocal/velmora", AppPlacement::elsewhere},
        {"/srv/x/../../usr/bin/velmora", AppPlacement::applications},
        {home / "Applications/Velmora.AppImage", AppPlacement::applications},
        {dir / "apps-link/Velmora.AppImage", AppPlacement::applications},
        {home / "ApplicationsOld/Velmora.AppImage", AppPlacement::elsewhere},
        {home / "Downloads/Velmora.AppImage", AppPlacement::elsewhere},
        // The XDG user prefix, Flatpak, Snap and Nix are installations like any other.
        {home / ".local/bin/velmora", AppPlacement::applications},
        {home / ".localised/velmora", AppPlacement::elsewhere},
        {"/app/bin/velmora", AppPlacement::applications},
        {"/snap/velmora/12/usr/bin/velmora", AppPlacement::applications},
        {"/nix/store/0abc-velmora-1.0/bin/velmora", AppPlacement::applications},
        {"/nix/var/velmora", AppPlacement::elsewhere},
        {"/apps/velmora", AppPlacement::elsewhere},
        {"/private/var/folders/AppTranslocation/ABC/d/X.app", AppPlacement::translocated},
        {"/Applications/AppTranslocation/X.app", AppPlacement::translocated},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppPlacements::of(c.bundle, home), c.placement) << c.bundle;
    // The user's folder is resolved too.
    EXPECT_EQ(AppPlacements::of(home / "Applications/V", dir / "home-link"), AppPlacement::applications);
    EXPECT_EQ(appPlacementFrom("translocated"), AppPlacement::translocated);
    EXPECT_EQ(appPlacementFrom("Elsewhere"), std::nullopt);
}

TEST(AppPlacement, ToolBesideTheProgramWhereverItRuns)
{
    // The tool is found from the program's path alone: drop the file name and its folder, then add
    // libexec/velmora/velmora. For /velmora there is nothing above the root, so the tool lands
    // directly under it.
    struct Case {
        fs::path program;
        fs::path tool;
    } cases[] = {
        {"/usr/bin/velmora", "/usr/libexec/velmora/velmora"},
        {"/opt/velmora/bin/velmora", "/opt/velmora/libexec/velmora/velmora"},
        // A translocated or unpacked copy names the tool inside that copy.
        {"/private/var/folders/AppTranslocation/ABC/d/bin/velmora",
         "/private/var/folders/AppTranslocation/ABC/d/libexec/velmora/velmora"},
        {"/home/me/My Apps/velmora 2/bin/velmora", "/home/me/My Apps/velmora 2/libexec/velmora/velmora"},
        {"/velmora", "/libexec/velmora/velmora"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppPlacements::toolPath(c.program), c.tool) << c.program;
}

TEST(LoginItems, ExecQuoting)
{
    // Two rounds of escaping apply, in this order: a quote becomes \" and then \\", and one
    // backslash becomes two and then four. A percent sign is doubled because a single one starts a
    // field code in Exec, and a line break is written as the two characters \n to keep the entry
    // on one line.
    struct Case {
        const char* program;
        const char* exec;
    } cases[] = {
        {"/usr/bin/velmora", R"("/usr/bin/velmora")"},
        {"/home/a b/100% sure/velmora", R"("/home/a b/100%% sure/velmora")"},
        // Quoting escapes ", `, $ and \ with a backslash; the value's own escaping doubles each backslash.
        {R"(/x/"q"/$HOME/`id`/back\slash)", R"("/x/\\"q\\"/\\$HOME/\\`id\\`/back\\\\slash")"},
        {"/x/new\nline", R"("/x/new\nline")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemLoginItems::execValue(c.program), c.exec) << c.program;
}

TEST(LoginItems, AutostartFileWrittenReadAndRemoved)
{
    test::TempDir dir;
    const fs::path program = dir / "My Apps/100% Velmora/velmora";
    const fs::path file = dir / "config/autostart/velmora.desktop";
    // The callback stands in for opening a folder on the desktop and records the path by
    // reference, so this variable must outlive items.
    fs::path opened;
    SystemLoginItems items(program, file, [&](const fs::path& folder) { opened = folder; });
    EXPECT_EQ(items.state(), LoginItemState::off);

    // The test never creates config/autostart, so switching on has to create the missing folders
    // as well as the file.
    items.set(true);
    EXPECT_EQ(items.state(), LoginItemState::on);
    // The temporary path is inserted unescaped, so the comparison holds only while that path has
    // no character that Exec quoting changes.
    const std::string expected = "[Desktop Entry]\nType=Application\nName=Velmora\nExec=\"" + dir.path().string() +
                                 "/My Apps/100%% Velmora/velmora\"\nX-GNOME-Autostart-enabled=true\n";
    EXPECT_EQ(FileUtil::readIfExists(file), expected);

    items.set(false);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(items.state(), LoginItemState::off);
    // Switching off twice must be harmless: a file that is already gone is not an error.
    items.set(false);  // already off

    items.openSettings();
    EXPECT_EQ(opened, file.parent_path());
}

TEST(LoginItems, StateFollowsTheDesktopsSwitches)
{
    test::TempDir dir;
    const fs::path file = dir / "velmora.desktop";
    SystemLoginItems items("/usr/bin/velmora", file);
    // Only keys in the [Desktop Entry] group count, so Hidden=true under another group leaves the
    // item on, and a file without that group is off. Spaces around "=" and CRLF line ends are
    // accepted.
    struct Case {
        const char* text;
        LoginItemState state;
    } cases[] = {
        {"[Desktop Entry]\nExec=velmora\n", LoginItemState::on},
        {"[Desktop Entry]\r\nHidden=true\r\n", LoginItemState::off},
        {"[Desktop Entry]\nX-GNOME-Autostart-enabled = false\n", LoginItemState::off},
        {"[Desktop Entry]\nHidden=false\nX-GNOME-Autostart-enabled=true\n", LoginItemState::on},
        {"[Desktop Action x]\nHidden=true\n[Desktop Entry]\nExec=velmora\n", LoginItemState::on},
        {"Exec=velmora\n", LoginItemState::off},
        {"", LoginItemState::off},
    };
    for (const auto& c : cases) {
        // One object reads every version of the file, so state() must look at the disk each time
        // and not remember an earlier answer.
        FileUtil::writePrivateFile(file, c.text);
        EXPECT_EQ(items.state(), c.state) << c.text;
    }
}

TEST(LoginItems, Refusals)
{
    test::TempDir dir;
    // Returns nullopt when set succeeds and the error's kind when it refuses; an exception of
    // another type escapes and fails the test.
    auto kindOf = [](LoginItems& items, bool on) {
        try {
            items.set(on);
        } catch (const LoginItemError& e) {
            return std::optional(e.kind());
        }
        return std::optional<LoginItemError::Kind>();
    };

    SystemLoginItems translocated("/var/AppTranslocation/1/Velmora.app", dir / "a/velmora.desktop");
    EXPECT_EQ(kindOf(translocated, true), LoginItemError::Kind::translocated);
    // The refusal has to come before any write, so not even the parent folder may appear.
    EXPECT_FALSE(fs::exists(dir / "a"));
    // Switching off is allowed from a translocated copy.
    EXPECT_EQ(kindOf(translocated, false), std::nullopt);

    // A plain file where a folder is needed makes the write fail, which must surface as
    // Kind::failed with the state still off.
    FileUtil::writePrivateFile(dir / "not-a-folder", "x");
    SystemLoginItems blocked("/usr/bin/velmora", dir / "not-a-folder/velmora.desktop");
    EXPECT_EQ(kindOf(blocked, true), LoginItemError::Kind::failed);
    EXPECT_EQ(blocked.state(), LoginItemState::off);

    FakeLoginItems fake;
    fake.translocated = true;
    EXPECT_EQ(kindOf(fake, true), LoginItemError::Kind::translocated);
    EXPECT_EQ(fake.state(), LoginItemState::off);
    EXPECT_EQ(kindOf(fake, false), std::nullopt);
    fake.translocated = false;
    EXPECT_EQ(kindOf(fake, true), std::nullopt);
    EXPECT_EQ(fake.state(), LoginItemState::on);
    fake.openSettings();
    EXPECT_EQ(kindOf(fake, false), std::nullopt);
    EXPECT_EQ(fake.state(), LoginItemState::off);
    // Waiting for approval is not a refusal: set succeeds, but the state reads needsApproval
    // instead of on, and switching off clears it.
    fake.awaitsApproval = true;
    EXPECT_EQ(kindOf(fake, true), std::nullopt);
    EXPECT_EQ(fake.state(), LoginItemState::needsApproval);
    EXPECT_EQ(kindOf(fake, false), std::nullopt);
    EXPECT_EQ(fake.state(), LoginItemState::off);
}

TEST(LoginItems, DefaultFileFollowsXdgConfigHome)
{
    test::ScopedEnv env;
    // HOME is set from the start, so the first result proves that XDG_CONFIG_HOME takes
    // precedence; after the unset, .config under HOME is used.
    env.set("XDG_CONFIG_HOME", "/srv/conf").set("HOME", "/home/someone");
    EXPECT_EQ(SystemLoginItems::defaultFile(), fs::path("/srv/conf/autostart/velmora.desktop"));
    env.unset("XDG_CONFIG_HOME");
    EXPECT_EQ(SystemLoginItems::defaultFile(), fs::path("/home/someone/.config/autostart/velmora.desktop"));
}

} // namespace
} // namespace velmora
