/*
 * Keeps the backend calls paired: assertion_ and activity_ record what was taken, so a repeated
 * hold or release reaches the backend only for what is still missing or still held.
 */
#include "gateway/awake_service.hpp"

#include <utility>

#include "gateway/logind_awake.hpp"

namespace velmora {

AwakeService::AwakeService() : AwakeService(makeLogindAwakeBackend()) {}

AwakeService::AwakeService(std::unique_ptr<AwakeBackend> backend) : backend_(std::move(backend)) {}

AwakeService::~AwakeService()
{
    release();
}

bool AwakeService::hold()
{
    std::lock_guard guard(lock_);
    if (!activity_) {
        backend_->beginActivity(reason);
        activity_ = true;
    }
    if (assertion_ != 0)
        return true;
    const auto id = backend_->createAssertion(reason);
    // An identifier of 0 counts as a failure, because 0 in assertion_ means nothing is held and
    // release would skip it. The activity begun above stays on.
    if (!id || *id == 0)
        return false;
    assertion_ = *id;
    return true;
}

void AwakeService::release()
{
    std::lock_guard guard(lock_);
    if (assertion_ != 0) {
        backend_->releaseAssertion(assertion_);
        assertion_ = 0;
    }
    if (activity_) {
        backend_->endActivity();
        activity_ = false;
    }
}

bool AwakeService::isHeld() const
{
    std::lock_guard guard(lock_);
    return assertion_ != 0;
}

std::uint32_t AwakeService::assertionID() const
{
    std::lock_guard guard(lock_);
    return assertion_;
}

} // namespace velmora
