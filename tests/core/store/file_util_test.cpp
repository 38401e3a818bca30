/*
 * Checks the file helpers the stores build on: private atomic writes, bounded reads, JSON reading
 * and writing, fingerprints, removal of old temporary files and creation of private folders. Each
 * test sets up a folder with plain system or library calls, runs one helper, then looks at
 * content, permissions and the names left behind. Failures are provoked for real, with folders in
 * the wrong place, a write limit, another user or a FIFO, and the exact error text is compared.
 * The last test covers the random identifiers and their encodings.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <regex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/store/config_store.hpp"
#include "core/store/credentials.hpp"
#include "core/store/file_util.hpp"
#include "core/store/random.hpp"
#include "support/second_process.hpp"
#include "support/temp_dir.hpp"
#include "support/test_files.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Hidden files are listed too, so a forgotten temporary file with a leading dot shows up. Sorting
// makes the result comparable as a whole list.
std::vector<std::string> namesIn(const fs::path& dir)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Bypasses the helpers under test. The unnamed stream closes at the end of its statement, so the
// content is on the file before chmod, which sets the exact mode whatever the umask is.
void writePlain(const fs::path& p, const std::string& content, mode_t mode = 0644)
{
    std::ofstream(p) << content;
    ::chmod(p.c_str(), mode);
}

class FileUtilTest : public ::testing::Test {
protected:
    test::TempDir dir;
};

TEST_F(FileUtilTest, AtomicWriteIsPrivateAndLeavesNoTemporary)
{
    const fs::path file = dir / "config.json";
    // The old file is readable by everyone, so 0600 below proves that a replacement does not
    // inherit the previous mode.
    writePlain(file, "old", 0644);
    FileUtil::writePrivateFile(file, "new content");
    EXPECT_EQ(FileUtil::readIfExists(file), "new content");
    EXPECT_EQ(FileUtil::mode(file), 0600u);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"config.json"});

    // Empty content gives an empty file, which reads back as "" and not as a missing file.
    FileUtil::writePrivateFile(file, "");
    EXPECT_EQ(FileUtil::readIfExists(file), "");
}

TEST_F(FileUtilTest, AtomicWriteReplacesSymlinkInsteadOfFollowingIt)
{
    const fs::path outside = dir / "outside.txt";
    writePlain(outside, "keep");
    fs::create_symlink(outside, dir / "link.json");
    // The new file is renamed over the link itself, so the link disappears and its target keeps
    // its content.
    FileUtil::writePrivateFile(dir / "link.json", "mine");
    EXPECT_EQ(FileUtil::readIfExists(outside), "keep");
    EXPECT_FALSE(fs::is_symlink(dir / "link.json"));
    EXPECT_EQ(FileUtil::readIfExists(dir / "link.json"), "mine");
}

TEST_F(FileUtilTest, AtomicWriteCreatesMissingFoldersPrivately)
{
    const fs::path file = dir / "a" / "b" / "tokens.json";
    FileUtil::writePrivateFile(file, "x");
    // Each level created on the way is private, not just the innermost one.
    EXPECT_EQ(FileUtil::mode(dir / "a"), 0700u);
    EXPECT_EQ(FileUtil::mode(dir / "a" / "b"), 0700u);
}

TEST_F(FileUtilTest, FailedWriteKeepsOldContentAndLeavesNothing)
{
    // A folder in the target's place makes the rename fail after the temporary file was written.
    const fs::path target = dir / "state.json";
    fs::create_directory(target);
    fs::create_directory(target / "inner");
    try {
        FileUtil::writePrivateFile(target, "data");
        FAIL() << "write into a non-empty folder's place succeeded";
    } catch (const FileUtil::FileError& e) {
        // The rfind call with position 0 is a starts-with test. It leaves the error number open,
        // since that depends on how the system refuses the rename.
        EXPECT_EQ(std::string(e.what()).rfind("cannot write state.json (errno ", 0), 0u) << e.what();
    }
    EXPECT_TRUE(fs::is_directory(target / "inner"));
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"state.json"});

    // The write itself fails (the file may not grow past 8 bytes): the temporary file goes too.
    fs::remove_all(target);
    writePlain(target, "old");
    {
        // The braces end the write limit before the checks that follow. The message has no error
        // number here, unlike the failed rename above.
        test::FailingWrites failing;
        EXPECT_EQ(test::messageOf([&] { FileUtil::writePrivateFile(target, "more than eight bytes"); }),
                  "cannot write state.json");
    }
    EXPECT_EQ(FileUtil::readIfExists(target), "old");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"state.json"});
}

TEST_F(FileUtilTest, UnwritableFolderNamesErrno)
{
    // Root writes anywhere: the write is tried by an unprivileged user, in a folder of its own that
    // it may not write to.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const fs::path locked = dir / "locked";
    const int code = test::runUnprivileged([&] {
        // The folder is made by the unprivileged user, so that user owns it. Mode 0500 allows
        // listing and entering but no new files. Code 10 marks a failed setup, apart from the two
        // real failures.
        if (::mkdir(locked.c_str(), 0500) != 0)
            return 10;
        const std::string message = test::messageOf([&] { FileUtil::writePrivateFile(locked / "api-key", "k"); });
        if (message != "cannot write api-key (errno " + std::to_string(EACCES) + ")")
            return 1;
        return fs::is_empty(locked) ? 0 : 2;
    });
    // 1: another message; 2: something was left in the folder.
    EXPECT_EQ(code, 0);
}

TEST_F(FileUtilTest, ReadIfExists)
{
    // A missing file is an ordinary empty result, while something that exists but cannot be read
    // as a file is an error.
    EXPECT_EQ(FileUtil::readIfExists(dir / "missing"), std::nullopt);
    fs::create_directory(dir / "Logs");
    try {
        FileUtil::readIfExists(dir / "Logs");
        FAIL();
    } catch (const FileUtil::FileError& e) {
        EXPECT_STREQ(e.what(), "cannot read Logs");
    }
}

TEST_F(FileUtilTest, ReadIfExistsHoldsItsLimitToTheByte)
{
    const fs::path file = dir / "state.json";
    writePlain(file, std::string(10, 'x'));
    // The limit is inclusive: ten bytes pass with a limit of 10 and fail with 9. The file is
    // refused as a whole, not cut short.
    EXPECT_EQ(FileUtil::readIfExists(file, 10), std::string(10, 'x'));
    EXPECT_EQ(test::messageOf([&] { FileUtil::readIfExists(file, 9); }), "cannot read state.json");
}

TEST_F(FileUtilTest, StoreReadsRefuseWhatIsNotARegularFileOfSensibleSize)
{
    const Credentials credentials(dir / "api-key", dir / "home");
    ConfigStore config(dir / "config.json");
    // The reads go through the real stores, which shows that each store applies the checks and not
    // just the helper beneath them.
    const std::function<void()> readKey = [&] { credentials.savedKey(); };
    const std::function<void()> readConfig = [&] { config.load(); };
    struct Case {
        const char* name;
        const char* file;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"FIFO at api-key", "api-key", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }},
        {"FIFO at config.json", "config.json", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }},
        {"api-key linked to /dev/zero", "api-key", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"config.json over the limit", "config.json",
         [](const fs::path& p) {
             // Growing the file by resize gives it a size one byte over the limit without writing
             // that much data.
             std::ofstream(p).put('{');
             fs::resize_file(p, FileUtil::maxStoreFileBytes + 1);
         }},
    };
    for (const auto& c : cases) {
        const fs::path file = dir / c.file;
        fs::remove(file);
        c.make(file);
        const auto& read = std::string_view(c.file) == "api-key" ? readKey : readConfig;
        // The read runs on its own thread because opening a FIFO without a writer can block
        // forever. The wait below turns such a hang into a reported failure.
        auto message = std::async(std::launch::async, [&] { return test::messageOf(read); });
        if (message.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // A reader blocked on a FIFO: a writer that comes and goes lets it end.
            const int fd = ::open(file.c_str(), O_WRONLY);
            if (fd >= 0)
                ::close(fd);
            ADD_FAILURE() << c.name << ": the read waited";
            message.wait();
        } else {
            EXPECT_EQ(message.get(), "cannot read " + std::string(c.file)) << c.name;
        }
        // Cases share file names, so each one clears its entry, which also leaves api-key free for
        // the link below.
        fs::remove(file);
    }
    // A link to a regular file is followed, as before.
    writePlain(dir / "real-key", "key-1\n");
    // Links are allowed here, unlike for the login file, as long as they lead to a regular file.
    fs::create_symlink(dir / "real-key", dir / "api-key");
    EXPECT_EQ(credentials.savedKey(), "key-1");
}

TEST_F(FileUtilTest, JsonFiles)
{
    const fs::path file = dir / "x.json";
    FileUtil::writeJSON(file, {{"b", 1}, {"a", "x/y"}});
    // The written form is fixed: keys sorted, two spaces of indent, slashes not escaped and a
    // newline at the end.
    EXPECT_EQ(FileUtil::readIfExists(file), "{\n  \"a\": \"x/y\",\n  \"b\": 1\n}\n");
    EXPECT_EQ(FileUtil::readJSONValue(file)->at("b"), 1);
    EXPECT_EQ(FileUtil::readJSONValue(dir / "none.json"), std::nullopt);

    // JSON has no form for NaN. The error comes before anything is written, so no file appears.
    EXPECT_THROW((FileUtil::writeJSON(dir / "nan.json", {{"v", std::nan("")}})), Error);
    EXPECT_FALSE(fs::exists(dir / "nan.json"));

    // An empty file is invalid, in contrast to a missing one, which gives an empty optional.
    for (const char* bad : {"", "{"}) {
        writePlain(file, bad);
        try {
            FileUtil::readJSONValue(file);
            FAIL() << bad;
        } catch (const FileUtil::FileError& e) {
            // This message carries the full path, where the read and write errors give only the
            // file name.
            EXPECT_EQ(std::string(e.what()), file.string() + " is not valid JSON");
        }
    }
    writePlain(file, "{\"n\": \"text\"}");
    // Valid JSON of the wrong type is reported as a FileError too, so callers need not handle the
    // JSON library's own exceptions.
    EXPECT_THROW((FileUtil::readJSON<std::map<std::string, int>>(file)), FileUtil::FileError);
    // Every store file: nesting past any stack is no valid JSON.
    writePlain(file, "{\"n\": " + test::deeplyNested() + "}");
    EXPECT_EQ(test::messageOf([&] { FileUtil::readJSONValue(file); }), file.string() + " is not valid JSON");
}

TEST_F(FileUtilTest, Fingerprint)
{
    const fs::path file = dir / "f";
    EXPECT_EQ(FileUtil::fingerprint(file), "missing");
    FileUtil::writePrivateFile(file, "abc");
    const std::string first = FileUtil::fingerprint(file);
    // The middle number is the size, 3 for "abc".
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9]+:3:[0-9]+\\.[0-9]+")));
    // An atomic write puts a new file in place, so even a change that keeps the size alters the
    // fingerprint.
    FileUtil::writePrivateFile(file, "xyz");  // same size, new inode
    EXPECT_NE(FileUtil::fingerprint(file), first);
}

TEST_F(FileUtilTest, SweepsOnlyStaleTemporaryEntries)
{
    // Both the name and the age must match. The ".velmora-tmp" ending has to come last, so the
    // ".bak" file stays despite its 60 minutes, and of the two matching config.json entries only
    // the 11-minute one goes.
    struct Entry {
        const char* name;
        double ageMin;
        bool removed;
    } entries[] = {
        {".config.json.0123456789ab.velmora-tmp", 11, true},
        {".config.json.ba9876543210.velmora-tmp", 9, false},
        {"plain.velmora-tmp", 11, true},  // the leading dot is not required
        {".x.velmora-tmp.bak", 60, false},
        {"config.json", 60, false},
    };
    for (const auto& e : entries) {
        writePlain(dir / e.name, "t");
        test::setAgeMs(dir / e.name, e.ageMin * 60000);
    }
    fs::create_directory(dir / "old.velmora-tmp");
    writePlain(dir / "old.velmora-tmp" / "inside", "t");
    // The age is set after the inner file is written, because adding an entry would refresh the
    // folder's time.
    test::setAgeMs(dir / "old.velmora-tmp", 20 * 60000);

    // Two files and one folder make 3: a folder is removed with its contents but counted once.
    EXPECT_EQ(FileUtil::sweepTempFiles(dir.path(), FileUtil::tempSweepAgeMs), 3);
    for (const auto& e : entries)
        EXPECT_EQ(fs::exists(dir / e.name), !e.removed) << e.name;
    EXPECT_FALSE(fs::exists(dir / "old.velmora-tmp"));
    // A folder that does not exist counts as nothing to sweep, not as an error.
    EXPECT_EQ(FileUtil::sweepTempFiles(dir / "nowhere", 0), 0);
}

TEST_F(FileUtilTest, EnsurePrivateDir)
{
    const fs::path wide = dir / "wide";
    fs::create_directory(wide);
    ::chmod(wide.c_str(), 0755);
    // An existing folder loses the access of group and others: 0755 becomes 0700.
    FileUtil::ensurePrivateDir(wide);
    EXPECT_EQ(FileUtil::mode(wide), 0700u);

    const fs::path narrow = dir / "narrow";
    fs::create_directory(narrow);
    ::chmod(narrow.c_str(), 0500);
    // Permissions are only taken away, never added, so a folder already narrower than 0700 stays
    // as it is.
    FileUtil::ensurePrivateDir(narrow);
    EXPECT_EQ(FileUtil::mode(narrow), 0500u);

    // The umask belongs to the whole process, so it is put back right after the call.
    const mode_t old = ::umask(0);  // created levels are 0700 whatever the umask
    FileUtil::ensurePrivateDir(dir / "p" / "q");
    ::umask(old);
    EXPECT_EQ(FileUtil::mode(dir / "p"), 0700u);
    EXPECT_EQ(FileUtil::mode(dir / "p" / "q"), 0700u);

}

TEST_F(FileUtilTest, EnsurePrivateDirRefusesWhatIsNoFolder)
{
    writePlain(dir / "file", "x", 0644);
    // The link leads nowhere, so its name is taken although no folder can be reached through it.
    fs::create_symlink(dir / "nothing", dir / "dangling");
    const std::string exists = " (errno " + std::to_string(EEXIST) + ")";
    // For "file/sub" the error names "file", the level where creation stopped, and not the path
    // that was asked for.
    struct Case {
        fs::path dir;
        std::string error;
    } cases[] = {
        {dir / "file", "cannot create file" + exists},
        {dir / "file" / "sub", "cannot create file" + exists},
        {dir / "dangling", "cannot create dangling" + exists},
    };
    for (const auto& c : cases) {
        try {
            FileUtil::ensurePrivateDir(c.dir);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.dir << " was taken for a folder";
        } catch (const FileUtil::FileError& e) {
            EXPECT_EQ(std::string(e.what()), c.error) << c.dir;
        }
    }
    EXPECT_EQ(FileUtil::mode(dir / "file"), 0644u);  // not made "private" as if it were a folder
    EXPECT_EQ(FileUtil::readIfExists(dir / "file"), "x");
}

TEST(Random, IdentifierForms)
{
    // Hex uses two characters per byte, so 6 bytes give 12. The base64url form has no padding: 16
    // bytes are 128 bits, which need 22 characters of 6 bits, and 32 bytes need 43.
    EXPECT_TRUE(std::regex_match(Random::hex(6), std::regex("[0-9a-f]{12}")));
    EXPECT_TRUE(std::regex_match(Random::base64url(16), std::regex("[A-Za-z0-9_-]{22}")));
    EXPECT_TRUE(std::regex_match(Random::base64url(32), std::regex("[A-Za-z0-9_-]{43}")));
    EXPECT_EQ(Random::hex(0), "");
    EXPECT_EQ(Random::base64url(0), "");
    // Two draws of 48 random bits are practically never equal, so a match would mean a repeating
    // generator.
    EXPECT_NE(Random::hex(6), Random::hex(6));
    // The bits of fb ff split into 62, 63 and, filled up with two zero bits, 60, which are "-",
    // "_" and "8" in the URL alphabet.
    EXPECT_EQ(Random::toBase64url(std::string("\xfb\xff", 2)), "-_8");
    // The explicit length keeps the leading NUL byte, which must appear as "00" and not be
    // dropped.
    EXPECT_EQ(Random::toHex(std::string("\x00\xab", 2)), "00ab");
}

} // namespace
} // namespace velmora
