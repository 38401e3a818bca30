/*
 * Checks that a folder is marked as excluded from backups either by an extended attribute or,
 * where the file system has none, by a CACHEDIR.TAG file. The first test probes the file system to
 * know which mark to expect; the second calls the tag route directly, so it is covered on every
 * system.
 */
#include "gateway/backup_exclusion.hpp"

#include <cerrno>
#include <string>

#include <sys/xattr.h>

#include <gtest/gtest.h>

#include "core/store/file_util.hpp"
#include "support/temp_dir.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;

std::string attributeOf(const fs::path& dir)
{
    char value[64];
    const ssize_t n = ::getxattr(dir.c_str(), BackupExclusion::attribute, value, sizeof value);
    // The value has no terminating zero, so its length comes from the call. A missing attribute
    // and one over 64 bytes both give an empty string.
    return n < 0 ? std::string() : std::string(value, static_cast<std::size_t>(n));
}

bool attributesSupported(const fs::path& dir)
{
    // Only ENOTSUP counts as no support; errno is read only after the call has failed.
    return ::setxattr(dir.c_str(), "user.velmora-probe", "1", 1, 0) == 0 || errno != ENOTSUP;
}

TEST(BackupExclusion, MarksTheTestFolderOneWayOrTheOther)
{
    test::TempDir tmp;
    const fs::path dir = tmp / "Activity";
    fs::create_directory(dir);
    ASSERT_TRUE(BackupExclusion::exclude(dir));
    // The probe goes on the parent folder, leaving the attributes of `dir` as exclude() set them.
    if (attributesSupported(tmp.path())) {
        EXPECT_EQ(attributeOf(dir), "false");
        EXPECT_FALSE(fs::exists(dir / "CACHEDIR.TAG"));
    } else {
        // tmpfs without user attributes: the tag stands in.
        const auto tag = FileUtil::readIfExists(dir / "CACHEDIR.TAG");
        ASSERT_TRUE(tag);
        EXPECT_TRUE(tag->starts_with("Signature: 8a477f597d28d172789f06886806bc55"));
    }
    EXPECT_FALSE(BackupExclusion::exclude(tmp / "missing"));
}

TEST(BackupExclusion, TagIsWrittenOnceAndReadBack)
{
    test::TempDir tmp;
    ASSERT_TRUE(BackupExclusion::tag(tmp.path()));
    const auto first = FileUtil::readIfExists(tmp / "CACHEDIR.TAG");
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->starts_with("Signature: 8a477f597d28d172789f06886806bc55\n"));
    EXPECT_EQ(FileUtil::mode(tmp / "CACHEDIR.TAG"), 0600u);

    // A tag that someone else wrote is kept; a wrong one is replaced.
    FileUtil::writePrivateFile(tmp / "CACHEDIR.TAG", "Signature: 8a477f597d28d172789f06886806bc55 by hand");
    // This text has no line feed after the signature and is still kept, so matching the opening
    // characters is enough.
    EXPECT_TRUE(BackupExclusion::tag(tmp.path()));
    EXPECT_EQ(FileUtil::readIfExists(tmp / "CACHEDIR.TAG"), "Signature: 8a477f597d28d172789f06886806bc55 by hand");
    FileUtil::writePrivateFile(tmp / "CACHEDIR.TAG", "not a tag");
    EXPECT_TRUE(BackupExclusion::tag(tmp.path()));
    EXPECT_EQ(FileUtil::readIfExists(tmp / "CACHEDIR.TAG"), first);

    FileUtil::writePrivateFile(tmp / "plain", "x");
    // A regular file cannot contain a tag, and the call reports that as false.
    EXPECT_FALSE(BackupExclusion::tag(tmp / "plain"));
}

} // namespace
} // namespace velmora
