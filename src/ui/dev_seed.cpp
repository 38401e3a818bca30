#include "ui/dev_seed.hpp"

#include <nlohmann/json.hpp>

#include "core/housekeeping/ts_import.hpp"
#include "core/store/credentials.hpp"
#include "core/store/file_util.hpp"
#include "core/store/token_store.hpp"
#include "ui/raw_names.hpp"

namespace velmora::DevSeed {

namespace fs = std::filesystem;

namespace {

constexpr RawNames<Level, 7> levelNames{{"none", "key", "bot", "shortcut", "activity", "entry", "shortcuts"}};

} // namespace

std::string_view rawValue(Level level)
{
    return levelNames.of(level);
}

std::optional<Level> levelFrom(std::string_view raw)
{
    return levelNames.from(raw);
}

std::string sha256Hex(std::string_view text)
{
    return TokenStore::sha256Hex(text);
}

void writeFakeLogin(const fs::path& userHome)
{
    const fs::path file = Credentials(fs::path(), userHome).loginFile();
    FileUtil::ensurePrivateDir(file.parent_path());
    nlohmann::ordered_json login;
    login["apiKey"] = fakeKey;
    login["backendUrl"] = Credentials::cursorBackend;
    FileUtil::writePrivateFile(file, login.dump());
}

void writeLegacyFolder(const fs::path& userHome, double nowMs)
{
    const fs::path dir = TSImport::defaultSource(userHome);
    FileUtil::ensurePrivateDir(dir);
    const double ts = nowMs - 86400000.0;
    using nlohmann::json;

    json config = {
        {"bots",
         {{"velmora", {{"name", "velmora"}, {"sessionId", "14752726"}, {"strictEcho", true}}},
          {"kitchen", {{"name", "Kitchen"}, {"sessionId", "555"}, {"strictEcho", true}}}}},
        {"settings", {{"siriLang", "en-US"}, {"port", 18927}, {"setupPort", 18928}}},
    };
    json state = {
        {"cursors",
         {{"velmora", {{"cursor", "-1"}, {"maxSeq", "0"}, {"syncedAt", ts}, {"sessionId", "14752726"}}}}},
    };
    json tokens = {
        {"tokens",
         json::array({
             {{"id", "1e9ac0ffee01"}, {"hash", sha256Hex(legacyToken)}, {"bot", "velmora"}, {"label", "House Butler"},
              {"state", "active"}, {"createdAt", ts}, {"activatedAt", ts}, {"siriLang", "en-US"},
              {"sessionId", "14752726"}},
             {{"id", "1e9ac0ffee02"}, {"hash", sha256Hex(legacyToken2)}, {"bot", "kitchen"},
              {"label", "Kitchen Helper"}, {"state", "active"}, {"createdAt", ts}, {"activatedAt", ts},
              {"siriLang", "en-US"}},
             {{"id", "1e9ac0ffee03"}, {"hash", sha256Hex(legacyToken3)}, {"bot", "velmora"}, {"label", "Ask Velmora"},
              {"state", "retired"}, {"createdAt", ts}, {"retiredAt", ts}, {"siriLang", "en-US"},
              {"sessionId", "14752726"}},
         })},
    };
    json secrets = {{"bdkApiKey", fakeKey}};

    FileUtil::writeJSON(dir / "config.json", config);
    FileUtil::writeJSON(dir / "state.json", state);
    FileUtil::writeJSON(dir / "tokens.json", tokens);
    FileUtil::writeJSON(dir / "secrets.json", secrets);
}

void writeLegacyFolder(const fs::path& userHome)
{
    writeLegacyFolder(userHome, FileUtil::nowMs());
}

} // namespace velmora::DevSeed
