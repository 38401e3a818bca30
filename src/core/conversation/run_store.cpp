/*
 * Supplies the parts of the run store that need no template parameter: verdict names, id and
 * digest helpers, and the deferred start of a step's work. The class template derives from this
 * base and calls them as it opens, checks and advances runs; none of them keeps state.
 */
#include "core/conversation/run_store.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/post.hpp>

#include "core/store/random.hpp"
#include "core/store/token_store.hpp"

namespace velmora {

std::string_view stepCheckText(StepCheckKind kind)
{
    switch (kind) {
    case StepCheckKind::next:
        return "next";
    case StepCheckKind::repeat:
        return "repeat";
    case StepCheckKind::changed:
        return "changed";
    case StepCheckKind::ended:
        return "ended";
    case StepCheckKind::early:
        return "early";
    case StepCheckKind::unknown:
        break;
    }
    return "unknown";
}

bool RunStoreBase::isRunId(std::string_view text)
{
    if (text.size() != 16)
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

std::string RunStoreBase::fingerprint(std::string_view text)
{
    return TokenStore::sha256(text);
}

std::string RunStoreBase::newRunId()
{
    return Random::hex(8);
}

bool RunStoreBase::sameBytes(std::string_view a, std::string_view b)
{
    return TokenStore::constantTimeEqual(a, b);
}

void RunStoreBase::spawnLater(const asio::any_io_executor& executor, asio::awaitable<void> work)
{
    // asio::post never runs its handler inside the call, so `track` returns and its caller stores
    // the new task before the work can begin.
    asio::post(executor, [executor, work = std::move(work)]() mutable {
        asio::co_spawn(executor, std::move(work), asio::detached);
    });
}

} // namespace velmora
