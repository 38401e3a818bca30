/*
 * Tests the decision on what to show for adding a Shortcut on a Mac, made from the state of its
 * file, its use on a device and the names in the library.
 */
#include <gtest/gtest.h>

#include "ui/install_state.hpp"

namespace velmora {
namespace {

TEST(InstallState, MacAdd)
{
    using Kind = MacAddState::Kind;
    using Library = std::optional<std::vector<std::string>>;
    // Lacks the exact name and holds two numbered copies; the first one, "Ask Kitchen 2", is the
    // one reported.
    const Library withCopy = std::vector<std::string>{"Other", "Ask Kitchen 2", "Ask Kitchen 3"};
    const Library withName = std::vector<std::string>{"Ask Kitchen"};
    // Holds the é as e plus a combining accent, while the case below uses the single character;
    // the two must compare as equal.
    const Library withNameNFD = std::vector<std::string>{"Cafe\u0301"};
    // An empty library is knowledge that the Shortcut is absent, while nullopt means the library
    // could not be read. With a signed file and use on a device, empty gives ready but nullopt
    // gives added.
    const Library empty = std::vector<std::string>{};
    // A library name counts as this Shortcut only if it was opened here or is in use on a device;
    // otherwise an exact match is nameTaken. Failing a match, the file decides: missing, unsigned
    // or ready.
    struct Case {
        const char* name;
        bool hasFile, signedFile, opened, onDevice;
        Library library;
        MacAddState state;
    } cases[] = {
        {"Ask Kitchen", true, true, true, false, withCopy, {Kind::renamed, "Ask Kitchen 2"}},
        {"Ask Kitchen", false, false, false, true, withCopy, {Kind::renamed, "Ask Kitchen 2"}},
        // A copy that this app never opened and nobody uses: the file rules decide.
        {"Ask Kitchen", true, false, false, false, withCopy, {Kind::needsSigning, ""}},
        {"Ask Kitchen", false, false, false, false, withCopy, {Kind::needsFile, ""}},
        {"Ask Kitchen", true, true, false, false, withName, {Kind::nameTaken, ""}},
        {"Ask Kitchen", false, false, false, false, withName, {Kind::nameTaken, ""}},
        {"Ask Kitchen", true, true, true, false, withName, {Kind::added, ""}},
        {"Caf\u00e9", false, false, false, true, withNameNFD, {Kind::added, ""}},
        {"Ask Kitchen", false, false, false, true, std::nullopt, {Kind::added, ""}},
        // In use on a device, its file still here, and no library to look at: added all the same.
        {"Ask Kitchen", true, true, false, true, std::nullopt, {Kind::added, ""}},
        {"Ask Kitchen", true, false, false, false, std::nullopt, {Kind::needsSigning, ""}},
        {"Ask Kitchen", true, true, true, false, std::nullopt, {Kind::ready, ""}},
        {"Ask Kitchen", true, true, false, true, empty, {Kind::ready, ""}},
        {"Ask Kitchen", false, false, false, true, empty, {Kind::added, ""}},
        {"Ask Kitchen", false, false, true, false, empty, {Kind::needsFile, ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstallState::macAdd(c.name, c.hasFile, c.signedFile, c.opened, c.onDevice, c.library), c.state)
            << c.name << " " << c.hasFile << c.signedFile << c.opened << c.onDevice;
}

} // namespace
} // namespace velmora
