#include "core/store/token_store.hpp"

#include "core/store/file_util.hpp"

namespace velmora {

TokenStore::TokenStore(std::filesystem::path file, std::optional<std::filesystem::path> artifactsDir, Clock now)
    : store_(std::move(file)), artifactsDir_(std::move(artifactsDir)), now_(now ? std::move(now) : Clock(FileUtil::nowMs))
{
}

TokenStore& TokenStore::load()
{
    store_.load();
    return *this;
}

void TokenStore::refresh()
{
    store_.refresh();
}

void TokenStore::save()
{
    store_.save();
}

} // namespace velmora
