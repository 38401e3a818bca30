/*
 * Checks the artifacts folder that a token store keeps next to its token file: which entry names
 * carry a token id, how paths are made from ids, and which entries a sweep deletes. The fixture
 * plants folders and files dated T0, seed() writes the token records they belong to, and the tests
 * then move the shared clock and compare the names the sweep returns with what is left on disk.
 * The later tests cover the sweep's surroundings: an unreadable token file, a store without a
 * folder, a busy lock and an entry that cannot be removed.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/store/shortcut_artifacts.hpp"
#include "core/store/token_store.hpp"
#include "store_test_util.hpp"
#include "support/second_process.hpp"
#include "token_test_util.hpp"

namespace velmora {
namespace {

using namespace test;
namespace fs = std::filesystem;

TEST(ShortcutArtifacts, EntryNamesAndTheirIds)
{
    using O = std::optional<std::string>;
    // The id must be followed by a dot or the end of the name, so a thirteenth character, a
    // leading dot or an upper-case letter gives no id. Text after the first dot plays no part.
    const struct {
        const char* name;
        O id;
    } cases[] = {
        {"0123456789ab", "0123456789ab"},
        {"0123456789ab.shortcut", "0123456789ab"},
        {"0123456789ab.x.y", "0123456789ab"},
        {"0123456789ab.", "0123456789ab"},
        {"0123456789AB", O()},
        {"0123456789abc", O()},
        {".0123456789ab", O()},
        {"0123456789a", O()},
        {"notes.txt", O()},
        {"", O()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortcutArtifacts::artifactId(c.name), c.id) << c.name;
}

class ArtifactsTest : public ::testing::Test, public TokenStoreFixture {
protected:
    // An entry written at T0: a folder with a built Shortcut in it, or a file.
    fs::path folder(const std::string& name)
    {
        const auto p = shortcuts / name;
        fs::create_directories(p);
        spit(p / "Ask.unsigned.shortcut", "plist");
        // Set last, because creating the file inside gives the folder a new modification time.
        setMtimeMs(p, T0);
        return p;
    }
    fs::path plain(const std::string& name)
    {
        fs::create_directories(shortcuts);
        const auto p = shortcuts / name;
        spit(p, "x");
        setMtimeMs(p, T0);
        return p;
    }
};

TEST_F(ArtifactsTest, PathsAreBuiltOnlyFromTokenIds)
{
    // Appending "" ends the expected path with a separator, which path comparison tells apart from
    // the bare name.
    EXPECT_EQ(store.artifactDir("0123456789ab"), shortcuts / "0123456789ab" / "");
    EXPECT_EQ(store.artifactPath("0123456789ab", "shortcut"), shortcuts / "0123456789ab.shortcut");
    // An id from an edited tokens.json never reaches outside the folder.
    for (const char* id : {"../../etc/x", "0123456789AB", "", "/0123456789a", "0123456789abc", ".."}) {
        EXPECT_EQ(messageOf([&] { store.artifactDir(id); }), "\"" + std::string(id) + "\" is not a token id") << id;
        EXPECT_EQ(messageOf([&] { store.artifactPath(id, "shortcut"); }),
                  "\"" + std::string(id) + "\" is not a token id")
            << id;
    }
    // The id is well formed here, so the error comes from the absent folder alone.
    TokenStore bare(file);
    EXPECT_EQ(messageOf([&] { bare.artifactDir("0123456789ab"); }), "no artifacts dir");
    EXPECT_EQ(messageOf([&] { bare.artifactPath("0123456789ab", "shortcut"); }), "no artifacts dir");
}

TEST_F(ArtifactsTest, SweepByStateAndAge)
{
    const std::string young = tokenId(1), old = tokenId(2), active = tokenId(3), usedId = tokenId(4),
                      retired = tokenId(5), gone = tokenId(6);
    auto usedRecord = record(usedId, {grant("a")});
    usedRecord.usedAt = T0;
    seed(file, {record(young, {grant("a")}), record(old, {grant("a")}), record(active, {grant("a")}, TokenState::active),
                usedRecord, record(retired, {grant("a")}, TokenState::retired)});
    folder(young);
    plain(young + ".shortcut");
    folder(old);
    // At T0 + dayMs - 1 this folder is exactly dayMs old, while the entries of the young token
    // lack one millisecond.
    setMtimeMs(shortcuts / old, T0 - 1);
    folder(active);
    plain(usedId + ".signed.shortcut");
    folder(retired);
    folder(gone);
    for (const char* kept : {"0123456789AB", "notes.txt", ".tokens.json.velmora-tmp"})
        plain(kept);

    // One millisecond short of a day for the young entries, exactly a day for the old one.
    clock = T0 + dayMs - 1;
    const auto removed = run(store.cleanupArtifacts());
    // Only a pending token that was never used earns its entries the day of grace. The entries of
    // active, used, retired and unknown tokens go although they are younger than a day.
    EXPECT_EQ(removed, (std::vector<std::string>{old, active, usedId + ".signed.shortcut", retired, gone}));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(shortcuts))
        left.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before the comparison.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".tokens.json.velmora-tmp", young, young + ".shortcut", "0123456789AB",
                                              "notes.txt"}));

    clock = T0 + dayMs;
    EXPECT_EQ(run(store.cleanupArtifacts()), (std::vector<std::string>{young, young + ".shortcut"}));
}

TEST_F(ArtifactsTest, CleanupReadsButNeverWritesTheTokenFile)
{
    seed(file, {record(tokenId(1), {grant("a")}, TokenState::active)});
    // Backdated so that even a rewrite with the same text would show in the fingerprint.
    setMtimeMs(file, T0 - 5000);
    const auto print = FileUtil::fingerprint(file);
    folder(tokenId(1));
    EXPECT_EQ(run(store.cleanupArtifacts()), std::vector<std::string>{tokenId(1)});
    EXPECT_EQ(FileUtil::fingerprint(file), print);
    EXPECT_EQ(store.records().size(), 1u);

    // No folder at all: nothing to do, no error.
    fs::remove_all(shortcuts);
    EXPECT_EQ(run(store.cleanupArtifacts()), std::vector<std::string>{});

    // An unreadable token file is an error, and nothing is deleted.
    folder(tokenId(2));
    spit(file, "[");
    // Without its record the folder would count as left over from an unknown token, so the read
    // has to fail before the first deletion.
    EXPECT_EQ(messageOf([&] { run(store.cleanupArtifacts()); }), file.string() + " is not valid JSON");
    EXPECT_TRUE(fs::exists(shortcuts / tokenId(2)));
}

TEST_F(ArtifactsTest, StoreWithoutFolderSweepsNothingAndTakesNoLock)
{
    TokenStore bare(file, std::nullopt, [this] { return clock; });
    const int held = ::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // The lock stays held through the sweep, so a sweep that asked for it could not get it.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(run(bare.cleanupArtifacts()), std::vector<std::string>{});
    ::close(held);
    folder(tokenId(1));
    run(bare.revoke(tokenId(1)));
    EXPECT_TRUE(fs::exists(shortcuts / tokenId(1)));
}

TEST_F(ArtifactsTest, AFailedDeletionIsNotReported)
{
    // The artifacts folder stays writable; one entry is a folder whose contents cannot be removed.
    const auto stuck = folder(tokenId(1));
    plain(tokenId(2) + ".shortcut");
    // The unprivileged user has to pass through this folder to reach the entries.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    // Deleting an entry needs write permission on the folder that holds it, which this grants to
    // every user.
    ASSERT_EQ(::chmod(shortcuts.c_str(), 0777), 0);
    // Without write permission here the file inside cannot be unlinked, so the folder never
    // becomes empty and cannot be removed either.
    ASSERT_EQ(::chmod(stuck.c_str(), 0555), 0);

    // Root deletes anything: the sweep runs as an unprivileged user.
    const int code = test::runUnprivileged([&] {
        // No records are passed, so both entries count as unknown and are due at age zero.
        const auto removed = ShortcutArtifacts::sweep(shortcuts, {}, T0, TokenStore::artifactTTLms);
        return removed == std::vector<std::string>{tokenId(2) + ".shortcut"} ? 0 : 2;
    });
    ::chmod(stuck.c_str(), 0755);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(fs::exists(stuck / "Ask.unsigned.shortcut"));
    EXPECT_FALSE(fs::exists(shortcuts / (tokenId(2) + ".shortcut")));
}

} // namespace
} // namespace velmora
