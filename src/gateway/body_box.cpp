#include "gateway/body_box.hpp"

#include <utility>

#include "core/error.hpp"

namespace velmora {

BodyBox::BodyBox(std::unique_ptr<BodySource> body) : body_(std::move(body)) {}

asio::awaitable<std::optional<std::string>> BodyBox::read(std::int64_t max)
{
    // A second pass would start where the first stopped and return a body with its head cut off.
    if (taken_)
        throw Error("the request body can be read only once");
    taken_ = true;
    const std::size_t limit = max < 0 ? 0 : static_cast<std::size_t>(max);
    std::string bytes;
    while (auto chunk = co_await body_->next()) {
        if (chunk->size() > limit - bytes.size())
            co_return std::nullopt;
        if (bytes.empty())
            bytes = std::move(*chunk);
        else
            bytes += *chunk;
    }
    co_return bytes;
}

} // namespace velmora
