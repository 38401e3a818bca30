#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Fixtures of developer mode: the seeding levels and the sample files written into the developer
// user home. None of these values is a real credential; they reach only a developer root.
namespace velmora::DevSeed {

// Each level includes everything of the levels before it.
enum class Level { none, key, bot, shortcut, activity, entry, shortcuts };

std::string_view rawValue(Level level);
// Exact name only; none for anything else.
std::optional<Level> levelFrom(std::string_view raw);

// A fake bot-service API key (21 characters); plausible as a typed key.
inline constexpr std::string_view fakeKey = "velmora-fake-test-key";
inline constexpr std::string_view fakeBot = "velmora";
inline constexpr std::string_view fakeBot2 = "Kitchen";
// Fake Shortcut tokens of the sample earlier-version folder; only their SHA-256 is written.
inline constexpr std::string_view legacyToken = "house-butler-legacy-dev-token";
inline constexpr std::string_view legacyToken2 = "kitchen-helper-legacy-token";
inline constexpr std::string_view legacyToken3 = "ask-velmora-retired-legacy-test";
static_assert(fakeKey.size() == 21 && legacyToken.size() == 29 && legacyToken2.size() == 27 && legacyToken3.size() == 31);

// Writes the bot service's command-line login file (fake key, public origin) into userHome.
void writeFakeLogin(const std::filesystem::path& userHome);
// Writes a sample earlier-version data folder, userHome/.velmora, its records dated one day
// before `nowMs`. Replaces earlier copies of its four files.
void writeLegacyFolder(const std::filesystem::path& userHome, double nowMs);
void writeLegacyFolder(const std::filesystem::path& userHome);

// SHA-256 of the UTF-8 bytes as 64 lower-case hex digits.
std::string sha256Hex(std::string_view text);

// The four sample questions for a Siri language, in the order they are asked: Traditional Chinese
// for exactly "zh-TW" and "zh-HK", Simplified for any other language beginning with "zh", English
// for every other one.
const std::array<std::string_view, 4>& questions(std::string_view siriLang);
// The question of the seeded activity record, by the same groups.
std::string_view recordQuestion(std::string_view siriLang);

// The Shortcut token in a Shortcut file: the value that follows the "X-Velmora-Token" header name
// in its header dictionary. None without a file, for a file that is not UTF-8 text (a file signed
// by the system's tool) and without such a header.
std::optional<std::string> token(const std::optional<std::filesystem::path>& file);

// Asks the developer gateway on 127.0.0.1:`port` one question as the Shortcut of `token` would:
// POST /v1/ask with {"bot", "text"}, 40 s at most. The answer and every failure are ignored.
// Blocking: callers run it on a worker.
void ask(std::int64_t port, std::string_view token, std::string_view bot, std::string_view text);
inline constexpr std::int64_t askTimeoutMs = 40000;

} // namespace velmora::DevSeed
