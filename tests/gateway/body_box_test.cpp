/*
 * Feeds BodyBox from a scripted chunk source to pin down its size limit, its handling of source
 * failures and its single-use rule. The source counts the chunks it hands out through a reference
 * to the test's counter, which shows that reading stops at the chunk that breaks the limit.
 */
#include "gateway/body_box.hpp"

#include <deque>
#include <stdexcept>

#include <asio/io_context.hpp>
#include <gtest/gtest.h>

#include "core/async/core_loop.hpp"
#include "core/error.hpp"

using namespace velmora;

namespace {

// Hands out fixed chunks and counts how many were taken; an empty chunk text stands for a failure.
class ChunkSource : public BodySource {
public:
    ChunkSource(std::deque<std::string> chunks, int& taken) : chunks_(std::move(chunks)), taken_(taken) {}

    asio::awaitable<std::optional<std::string>> next() override
    {
        // An empty queue means the end of the body, which is different from an empty chunk.
        if (chunks_.empty())
            co_return std::nullopt;
        std::string chunk = std::move(chunks_.front());
        chunks_.pop_front();
        // Counted before the throw, so a failing chunk is included.
        ++taken_;
        if (chunk.empty())
            throw std::runtime_error("connection reset");
        co_return chunk;
    }

private:
    std::deque<std::string> chunks_;
    int& taken_;
};

} // namespace

TEST(BodyBox, ReadsUpToTheLimitAndStopsAtTheFirstChunkPastIt)
{
    struct Case {
        const char* what;
        std::deque<std::string> chunks;
        std::int64_t max;
        // nullopt means the limit was passed; a body without bytes gives an empty string instead.
        std::optional<std::string> body;
        int taken; // chunks pulled from the connection
    };
    // Two of these make 16384 bytes, exactly the limit used below, so a single "b" more goes over
    // it.
    const std::string k8(8192, 'a');
    const Case cases[] = {
        {"no body", {}, 16384, std::string(), 0},
        {"exactly the limit", {k8, k8}, 16384, k8 + k8, 2},
        {"one byte over", {k8, k8, "b"}, 16384, std::nullopt, 3},
        {"stops at the chunk that passes", {k8, k8 + "b", "never", "read"}, 16384, std::nullopt, 2},
        {"zero limit, empty body", {}, 0, std::string(), 0},
        {"negative limit counts as zero", {"x"}, -5, std::nullopt, 1},
    };
    for (const auto& c : cases) {
        int taken = 0;
        // The chunks are copied from the const case, as the source empties its own queue.
        BodyBox box(std::make_unique<ChunkSource>(c.chunks, taken));
        asio::io_context ctx;
        EXPECT_EQ(runBlocking(ctx, box.read(c.max)), c.body) << c.what;
        EXPECT_EQ(taken, c.taken) << c.what;
    }
}

TEST(BodyBox, PassesTheSourcesFailureOnAndRefusesASecondRead)
{
    int taken = 0;
    BodyBox failing(std::make_unique<ChunkSource>(std::deque<std::string>{"abc", ""}, taken));
    asio::io_context ctx;
    // "abc" stays under 100 bytes, so the read goes on to the empty chunk and meets its exception.
    EXPECT_THROW(runBlocking(ctx, failing.read(100)), std::runtime_error);

    BodyBox once(std::make_unique<ChunkSource>(std::deque<std::string>{"abc"}, taken));
    // Three bytes against a limit of two: the box is used up even though this read returned no
    // body.
    EXPECT_EQ(runBlocking(ctx, once.read(2)), std::nullopt);
    // A second pass would return the unread rest as if it were the whole body.
    EXPECT_THROW(runBlocking(ctx, once.read(100)), Error);
}
