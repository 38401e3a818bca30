/*
 * Exercises key lookup against real files in a temporary folder: a key saved in the data folder
 * comes first, and a login file under the home folder is the fallback. The fixture's tests write
 * or damage those two files, then check what the lookup returns, which error it raises, or what is
 * left on disk. One test forks so that two processes compete to save the same key. The last two
 * tests need no files: one checks which backend addresses are accepted, the other follows a status
 * object whose verdicts count only for the credential generation they were made for.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/store/credential_status.hpp"
#include "core/store/credentials.hpp"
#include "core/store/file_util.hpp"
#include "store_test_util.hpp"
#include "support/second_process.hpp"
#include "support/temp_dir.hpp"
#include "support/test_files.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::slurp;
using test::spit;

// In this raw string the \n is a JSON escape, so it becomes a real newline only after parsing.
// With the spaces around it, the key reads as "login-key" only if the login path trims it.
const std::string usableLogin = R"({"apiKey": "  login-key \n", "backendUrl": "https://api.varezid.com"})";

using test::messageOf;

// Member order matters: data and home are built from dir, and credentials from both, so dir has to
// stay first. It is then also destroyed last.
class CredentialsTest : public ::testing::Test {
protected:
    test::TempDir dir;
    fs::path data = dir / "data";
    fs::path home = dir / "home";
    Credentials credentials{data / "api-key", home};

    // Only the data folder is created. The home folder stays absent, so tests start from a user
    // who has never logged in.
    void SetUp() override { fs::create_directories(data); }

    // Creates the missing folders on the way, so a test that never calls this keeps a home without
    // a login.
    void writeLogin(const std::string& text)
    {
        fs::create_directories(credentials.loginFile().parent_path());
        spit(credentials.loginFile(), text);
    }

    // Directory order is unspecified and the names are not sorted, so callers compare either a
    // single-entry list or just the count.
    std::vector<std::string> dataEntries()
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(data))
            names.push_back(e.path().filename().string());
        return names;
    }
};

TEST_F(CredentialsTest, TheLoginFileLivesUnderTheGivenHome)
{
    EXPECT_EQ(credentials.loginFile(), home / ".config/agent-serve/credentials.json");
}

TEST_F(CredentialsTest, ResolvePrefersTheSavedKey)
{
    // With neither file present the answer is an empty optional, not an error.
    EXPECT_EQ(credentials.resolve(), std::nullopt);

    writeLogin(usableLogin);
    EXPECT_EQ(credentials.resolve(), (Credential{"login-key", CredentialSource::bdkLogin}));

    // A key file that is empty or holds only whitespace counts as no saved key, so the lookup goes
    // on to the login instead of failing.
    for (const char* blank : {"", " \n\t\n"}) {
        spit(credentials.keyFile(), blank);
        EXPECT_EQ(credentials.savedKey(), std::nullopt);
        EXPECT_EQ(credentials.resolve(), (Credential{"login-key", CredentialSource::bdkLogin}));
    }

    // The login file is still there, so this shows precedence as well as trimming: the trailing
    // blank lines go and "sk-123" remains.
    spit(credentials.keyFile(), "sk-123\n\n  \n");
    EXPECT_EQ(credentials.resolve(), (Credential{"sk-123", CredentialSource::saved}));
    // These strings are compared literally, so renaming an enumerator must not change them.
    EXPECT_EQ(rawValue(CredentialSource::saved), "saved");
    EXPECT_EQ(rawValue(CredentialSource::bdkLogin), "bdk-login");
}

TEST_F(CredentialsTest, AnUnreadableSavedKeyIsAnErrorThatNeverReachesAHeader)
{
    // A usable login is in place to prove that a damaged saved key raises an error rather than
    // quietly falling back to the login.
    writeLogin(usableLogin);
    // Invalid UTF-8, then a line feed, a carriage return and a NUL inside the key. The last
    // literal is split because "\0123" would be read as the octal escape \012 followed by "3". The
    // explicit length 6 (2 + 1 + 3) keeps the bytes after the NUL.
    const std::string keys[] = {"\xff\xfe", "sk\n123", "sk\r123", std::string("sk\0" "123", 6)};
    for (const auto& key : keys) {
        spit(credentials.keyFile(), key);
        EXPECT_EQ(messageOf([&] { credentials.resolve(); }), "cannot read api-key");
    }
    fs::remove(credentials.keyFile());
    // A folder in the key file's place is an error too. Only a path with nothing at it means that
    // no key is saved.
    fs::create_directory(credentials.keyFile());
    EXPECT_EQ(messageOf([&] { credentials.savedKey(); }), "cannot read api-key");
}

TEST_F(CredentialsTest, SaveWritesOneTrimmedLine)
{
    const std::string lineError = "the key must be one non-empty line";
    // Whitespace is trimmed from the ends first, so "\tsk 2 with spaces\n" is accepted and keeps
    // its inner spaces. What remains must be one line, and the form feed, U+0085 and U+2028 count
    // as line breaks just like \n and \r\n.
    const struct {
        std::string key;
        std::string saved;  // empty: refused
    } cases[] = {
        {"  sk-1  ", "sk-1\n"},
        {"\tsk 2 with spaces\n", "sk 2 with spaces\n"},
        {"", ""},
        {" \n ", ""},
        {"a\nb", ""},
        {"a\r\nb", ""},
        {"a\u2028b", ""},
        {"a\u0085b", ""},
        {"a\fb", ""},
        {std::string("a\0b", 3), ""},
        {"sk-\xff", ""},  // not UTF-8: it could be saved but never read back
    };
    // A known key is in place before each case, so a refused save can be shown to leave the old
    // file untouched.
    credentials.save("previous");
    for (const auto& c : cases) {
        // messageOf gives an empty string when nothing is thrown, which is how the accepted cases
        // are recognised below.
        const std::string error = messageOf([&] { credentials.save(c.key); });
        if (c.saved.empty()) {
            EXPECT_EQ(error, lineError) << c.key;
            EXPECT_EQ(slurp(credentials.keyFile()), "previous\n");
            continue;
        }
        EXPECT_EQ(error, "") << c.key;
        EXPECT_EQ(slurp(credentials.keyFile()), c.saved);
        // The key is readable and writable by its owner alone.
        EXPECT_EQ(FileUtil::mode(credentials.keyFile()), 0600u);
        // An accepted case has overwritten the file, so the baseline is restored for the next one.
        credentials.save("previous");
    }
}

TEST_F(CredentialsTest, SaveIfAbsentNeverReplacesAKey)
{
    // The key is trimmed here just as in save: " first " is stored as "first" and a newline.
    EXPECT_TRUE(credentials.saveIfAbsent(" first "));
    EXPECT_EQ(slurp(credentials.keyFile()), "first\n");
    EXPECT_FALSE(credentials.saveIfAbsent("second"));
    EXPECT_EQ(slurp(credentials.keyFile()), "first\n");
    // A key already exists, yet an invalid new one throws instead of returning false: the key's
    // form is checked whether or not it would be stored.
    EXPECT_EQ(messageOf([&] { credentials.saveIfAbsent("a\nb"); }), "the key must be one non-empty line");
    EXPECT_EQ(messageOf([&] { credentials.saveIfAbsent("\xc3"); }), "the key must be one non-empty line");
    // Only the key file is left: no ".new-" link name and no temporary file.
    EXPECT_EQ(dataEntries(), std::vector<std::string>{"api-key"});

    credentials.removeSaved();
    EXPECT_FALSE(fs::exists(credentials.keyFile()));
    credentials.removeSaved();  // nothing there is no error
    // Removing the key makes the place free again, so the next call stores its key and reports
    // true.
    EXPECT_TRUE(credentials.saveIfAbsent("third"));
    EXPECT_EQ(credentials.savedKey(), "third");
}

// Parent and child run the same rounds at once, each round on a key file of its own, so every
// round is a fresh race for an absent file. The child reports its results through a pipe as one
// byte per round, and the parent compares them with its own.
TEST_F(CredentialsTest, OfTwoProcessesSavingIfAbsentExactlyOneWins)
{
    constexpr int rounds = 30;
    int results[2];
    ASSERT_EQ(::pipe(results), 0);
    const auto keyFile = [&](int i) { return data / ("api-key-" + std::to_string(i)); };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit on each path, so it never runs the fixture's teardown, which
    // would delete the folder the parent is still using.
    if (child == 0) {
        ::close(results[0]);
        for (int i = 0; i < rounds; ++i) {
            // 1 means the child stored its key, 0 that it found one, and 2 survives only if
            // saveIfAbsent threw.
            char won = 2;
            try {
                won = Credentials(keyFile(i), home).saveIfAbsent("child") ? 1 : 0;
            } catch (...) {
            }
            if (::write(results[1], &won, 1) != 1)
                ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(results[1]);
    // The parent finishes its own rounds before reading. The child is not held up by this, because
    // its 30 bytes fit easily in the pipe's buffer.
    std::vector<bool> mine;
    for (int i = 0; i < rounds; ++i)
        mine.push_back(Credentials(keyFile(i), home).saveIfAbsent("parent"));
    for (int i = 0; i < rounds; ++i) {
        char won = 3;
        ASSERT_EQ(::read(results[0], &won, 1), 1);
        ASSERT_NE(won, 2) << "the child's saveIfAbsent threw";
        // Exactly one side may win: the values must differ, so two winners or two losers both fail
        // here.
        EXPECT_NE(mine[i], won == 1) << i;
        // The content has to match the reported winner, which also rules out a partly written or
        // later replaced key.
        EXPECT_EQ(slurp(keyFile(i)), mine[i] ? "parent\n" : "child\n");
    }
    ::close(results[0]);
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // One file per round and nothing else: neither the winner nor the loser leaves a helper file
    // behind.
    EXPECT_EQ(dataEntries().size(), static_cast<std::size_t>(rounds));
}

TEST_F(CredentialsTest, LoginFileThatIsNotAPlainSmallFileIsUnreadable)
{
    // A missing folder at any level means there is no login, which is kept apart from a login that
    // exists but cannot be used.
    EXPECT_EQ(credentials.loginStatus(), LoginStatus::none);  // no .config at all
    fs::create_directories(home / ".config");
    EXPECT_EQ(credentials.loginStatus(), LoginStatus::none);  // no agent-serve folder

    const fs::path login = credentials.loginFile();
    fs::create_directories(login.parent_path());
    const fs::path real = dir / "real.json";
    spit(real, usableLogin);
    // The link's target holds a perfectly usable login, so the refusal is due to the link alone.
    fs::create_symlink(real, login);
    EXPECT_EQ(credentials.loginStatus(), LoginStatus::unreadable);
    fs::remove(login);

    fs::create_directory(login);
    EXPECT_EQ(credentials.loginStatus(), LoginStatus::unreadable);
    fs::remove(login);

    // Exactly the limit is accepted, one byte more is not.
    std::string padded = usableLogin;
    // Trailing spaces keep the JSON valid, so size is the only thing that differs between this
    // file and the next one.
    padded.resize(Credentials::maxLoginFileBytes, ' ');
    spit(login, padded);
    EXPECT_EQ(credentials.detectLogin().status, LoginStatus::usable);
    EXPECT_EQ(credentials.detectLogin().key, "login-key");
    spit(login, padded + " ");
    EXPECT_EQ(credentials.loginStatus(), LoginStatus::unreadable);

    // A usable login with something nested past any stack beside it.
    std::string nested = usableLogin;
    // Position 1 is just after the opening brace, so the nested value becomes a first member and
    // the real fields stay intact. The 200 taken off the limit leaves room for those fields.
    nested.insert(1, R"("x":)" + test::deeplyNested(Credentials::maxLoginFileBytes - 200) + ",");
    spit(login, nested);
    EXPECT_EQ(credentials.loginStatus(), LoginStatus::unreadable);

    fs::remove_all(home / ".config/agent-serve");
    // A regular file where the folder belongs gives unreadable, whereas a missing folder gives
    // none.
    spit(home / ".config/agent-serve", "not a folder");
    EXPECT_EQ(credentials.loginStatus(), LoginStatus::unreadable);
}

TEST_F(CredentialsTest, LoginFileWithoutPermissionIsUnreadable)
{
    // Root reads any file: the login file is read by an unprivileged user that owns it but may not
    // read it (the folders on the way may be passed).
    writeLogin(usableLogin);
    const fs::path login = credentials.loginFile();
    // Other users need to pass through the temporary folder, or the failure would come from the
    // folder and not from the login file.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    // Only root can give the file away, and only root needs to. Otherwise the file already belongs
    // to the user who reads it.
    if (::geteuid() == 0)
        ASSERT_EQ(::chown(login.c_str(), test::unprivilegedUid, test::unprivilegedUid), 0);
    ASSERT_EQ(::chmod(login.c_str(), 0), 0);
    const int code = test::runUnprivileged([&] {
        const LoginStatus status = credentials.loginStatus();
        // The status travels out as an exit code: 0 is the expected one, and other values are the
        // status number plus one, so a failure shows what was seen.
        return status == LoginStatus::unreadable ? 0 : 1 + static_cast<int>(status);
    });
    EXPECT_EQ(code, 0);
    // With the permission back, the same user reads it.
    ASSERT_EQ(::chmod(login.c_str(), 0600), 0);
    EXPECT_EQ(test::runUnprivileged([&] { return credentials.loginStatus() == LoginStatus::usable ? 0 : 1; }), 0);
}

TEST_F(CredentialsTest, LoginFileContent)
{
    // The rows separate two kinds of failure. A key that is missing, not a string, blank or broken
    // by a control character gives unreadable even with the right backend. A good key whose
    // backend is missing, null, not a string or a different host gives otherBackend. Unknown
    // fields are ignored, and one trailing slash is allowed.
    const struct {
        std::string content;
        LoginStatus status;
    } cases[] = {
        {usableLogin, LoginStatus::usable},
        {R"({"apiKey": "k", "backendUrl": "https://api.varezid.com/", "other": 1})", LoginStatus::usable},
        {R"({"backendUrl": "https://api.varezid.com"})", LoginStatus::unreadable},
        {R"({"apiKey": 5, "backendUrl": "https://api.varezid.com"})", LoginStatus::unreadable},
        {R"({"apiKey": " \n ", "backendUrl": "https://api.varezid.com"})", LoginStatus::unreadable},
        {R"({"apiKey": "a\nb", "backendUrl": "https://api.varezid.com"})", LoginStatus::unreadable},
        {R"({"apiKey": "a\rb", "backendUrl": "https://api.varezid.com"})", LoginStatus::unreadable},
        {R"({"apiKey": "a\u0000b", "backendUrl": "https://api.varezid.com"})", LoginStatus::unreadable},
        {R"({"apiKey": "k"})", LoginStatus::otherBackend},
        {R"({"apiKey": "k", "backendUrl": null})", LoginStatus::otherBackend},
        {R"({"apiKey": "k", "backendUrl": 7})", LoginStatus::otherBackend},
        {R"({"apiKey": "k", "backendUrl": "https://staging.varezid.com"})", LoginStatus::otherBackend},
        {R"(["k"])", LoginStatus::unreadable},
        {"{", LoginStatus::unreadable},
        {"", LoginStatus::unreadable},
        {"{\"apiKey\": \"\xff\"}", LoginStatus::unreadable},
    };
    for (const auto& c : cases) {
        writeLogin(c.content);
        EXPECT_EQ(credentials.loginStatus(), c.status) << c.content;
        const auto detected = credentials.detectLogin();
        // The key is handed out only for a usable login. For otherBackend it stays empty although
        // the file held a well-formed one.
        EXPECT_EQ(detected.key.empty(), c.status != LoginStatus::usable);
        // Login problems never make resolve fail.
        EXPECT_NO_THROW(credentials.resolve());
    }
}

TEST(CredentialsOrigin, OnlyTheServicesOwnHttpsOriginIsTrusted)
{
    EXPECT_TRUE(Credentials::isCursorBackend(Credentials::cursorBackend));
    // The match is on the exact text plus at most one trailing slash. Spellings that URL rules
    // treat as equivalent, such as port 443, an upper-case host or a percent-encoded letter, are
    // refused as well, so no URL normalising may be added in front of this check.
    const struct {
        const char* url;
        bool trusted;
    } cases[] = {
        {"https://api.varezid.com", true},
        {"https://api.varezid.com/", true},
        {"https://api.varezid.com:443", false},
        {"https://api.varezid.com:", false},
        {"http://api.varezid.com", false},
        {"HTTPS://api.varezid.com", false},
        {"https://API.varezid.com", false},
        {"https://api.varezid.com/api", false},
        {"https://api.varezid.com//", false},
        {"https://api.varezid.com?", false},
        {"https://api.varezid.com/?x=1", false},
        {"https://api.varezid.com#", false},
        {"https://api.varezid.com/#top", false},
        {"https://user@api.varezid.com", false},
        {"https://user:pw@api.varezid.com", false},
        {"https://@api.varezid.com", false},
        {"https://api.varezid.com.example.org", false},
        {"https://example.org/api.varezid.com", false},
        {"https:api.varezid.com", false},
        {"https:/api.varezid.com", false},
        {"//api.varezid.com", false},
        {" https://api.varezid.com", false},
        {"https://api.varezid.com ", false},
        {"https://api.varezid.com/%zz", false},
        {"https://%61pi.varezid.com", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Credentials::isCursorBackend(c.url), c.trusted) << c.url;
}

// A generation number rises whenever the observed credential changes, and a verdict is recorded
// only if it carries the current number. This keeps a slow answer about an old key from being
// applied to a new one.
TEST(CredentialStatus, VerdictsBelongToTheirGeneration)
{
    CredentialStatus status;
    // Observing nothing on a fresh object is no change, so the generation stays 0.
    EXPECT_EQ(status.observe(std::nullopt), 0);
    EXPECT_EQ(status.state(), AcceptedState::unchecked);
    EXPECT_FALSE(status.record(0, true, false));  // no credential
    EXPECT_FALSE(status.source());

    const Credential saved{"k1", CredentialSource::saved};
    EXPECT_EQ(status.observe(saved), 1);
    EXPECT_TRUE(status.record(1, true, false));
    // Observing the same credential again keeps both the generation and the verdict, so repeated
    // lookups do not discard a result.
    EXPECT_EQ(status.observe(saved), 1);
    EXPECT_EQ(status.state(), AcceptedState::ok);
    EXPECT_EQ(status.source(), CredentialSource::saved);

    // With the third argument true, a verdict may fill in an unchecked state but not overturn one
    // already recorded. The next call passes false and does turn ok into rejected.
    EXPECT_FALSE(status.record(1, false, true));  // only while unchecked
    EXPECT_EQ(status.state(), AcceptedState::ok);
    EXPECT_TRUE(status.record(1, false, false));
    EXPECT_EQ(status.state(), AcceptedState::rejected);
    EXPECT_EQ(rawValue(status.state()), "rejected");

    // The same key from the other source is another credential.
    EXPECT_EQ(status.observe(Credential{"k1", CredentialSource::bdkLogin}), 2);
    EXPECT_EQ(status.state(), AcceptedState::unchecked);
    EXPECT_FALSE(status.record(1, true, false));  // a late verdict about the old one
    EXPECT_EQ(status.state(), AcceptedState::unchecked);

    // A reset forgets the credential and also moves the generation on from 2 to 3, so verdicts
    // still under way for 2 no longer apply.
    status.reset();
    EXPECT_EQ(status.generation(), 3);
    EXPECT_FALSE(status.source());
    EXPECT_EQ(status.state(), AcceptedState::unchecked);
    // After the reset the same credential counts as new and gets 4. Losing it is a change as well,
    // hence 5 on the next line.
    EXPECT_EQ(status.observe(Credential{"k1", CredentialSource::bdkLogin}), 4);
    EXPECT_EQ(status.observe(std::nullopt), 5);
    EXPECT_EQ(rawValue(AcceptedState::unchecked), "unchecked");
    EXPECT_EQ(rawValue(AcceptedState::ok), "ok");
}

} // namespace
} // namespace velmora
