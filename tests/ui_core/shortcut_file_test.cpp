/*
 * Checks how ShortcutFile tells a signed file from an unsigned one and how it picks a Shortcut out
 * of a folder. Each test fills a temporary folder with small files and compares the answer:
 * isSigned looks at one path, while find returns the chosen path, its display name and the signed
 * flag, or nothing. The flag follows the bytes in the file, not the file's name.
 */
#include "ui/shortcut_file.hpp"

#include <chrono>
#include <filesystem>
#include <future>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"
#include "support/test_files.hpp"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

TEST(ShortcutFile, SignedOnlyWithTheWholeMark)
{
    test::TempDir dir;
    // The mark is the four bytes AEA1 at the very start: "AEA" is one byte short and "aea1"
    // differs in case, so both are unsigned, while bytes after the mark change nothing.
    const std::vector<std::pair<std::string, bool>> cases{
        {"AEA1", true}, {"AEA1 and the rest", true}, {"AEA", false}, {"", false}, {"aea1", false}, {"<?xml", false},
    };
    for (const auto& [bytes, isSigned] : cases) {
        test::spit(dir / "f.shortcut", bytes);
        EXPECT_EQ(ShortcutFile::isSigned(dir / "f.shortcut"), isSigned) << bytes;
    }
    // A missing path and a directory answer false instead of throwing.
    EXPECT_FALSE(ShortcutFile::isSigned(dir / "missing.shortcut"));
    EXPECT_FALSE(ShortcutFile::isSigned(dir.path()));
}

// A FIFO named like a Shortcut file must not hold the worker that looks at it.
TEST(ShortcutFile, AFifoInPlaceOfTheFileIsNotWaitedOn)
{
    test::TempDir dir;
    const fs::path fifo = dir / "Ask Kitchen.shortcut";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The search runs on a second thread so that it can be timed: a plain read-only open of a FIFO
    // blocks until a writer comes.
    auto looked = std::async(std::launch::async, [&] { return ShortcutFile::find(dir.path()); });
    const bool ended = looked.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!ended)
        ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));  // lets the blocked open go
    EXPECT_TRUE(ended) << "the open waited for a writer";
    // A blocked open must be released before this, or get() would wait without end.
    const auto found = looked.get();
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->isSigned);
}

TEST(ShortcutFile, TheSignedFileComesBeforeTheUnsignedCopy)
{
    test::TempDir dir;
    EXPECT_EQ(ShortcutFile::find(dir / "no-such-folder"), std::nullopt);
    EXPECT_EQ(ShortcutFile::find(dir.path()), std::nullopt);

    test::spit(dir / "notes.txt", "x");
    EXPECT_EQ(ShortcutFile::find(dir.path()), std::nullopt);

    test::spit(dir / "Ask Kitchen.unsigned.shortcut", "<?xml");
    auto found = ShortcutFile::find(dir.path());
    ASSERT_TRUE(found);
    // The name loses the whole ".unsigned.shortcut" ending, so both copies are called "Ask
    // Kitchen".
    EXPECT_EQ(*found, (ShortcutFile::Found{dir / "Ask Kitchen.unsigned.shortcut", "Ask Kitchen", false}));

    test::spit(dir / "Ask Kitchen.shortcut", "AEA1....");
    found = ShortcutFile::find(dir.path());
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (ShortcutFile::Found{dir / "Ask Kitchen.shortcut", "Ask Kitchen", true}));

    // A copy that only copies (developer mode) is named as signed but is not.
    test::spit(dir / "Ask Kitchen.shortcut", "<?xml");
    EXPECT_FALSE(ShortcutFile::find(dir.path())->isSigned);
}

} // namespace
