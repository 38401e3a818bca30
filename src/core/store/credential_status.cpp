/*
 * Tracks the current credential and the verdict on it. A changed credential seen by observe, or a
 * reset, goes through advance, which swaps the credential, raises the generation and drops the
 * verdict together.
 */
#include "core/store/credential_status.hpp"

namespace velmora {

std::string_view rawValue(AcceptedState state)
{
    switch (state) {
    case AcceptedState::ok:
        return "ok";
    case AcceptedState::rejected:
        return "rejected";
    case AcceptedState::unchecked:
        break;
    }
    return "unchecked";
}

std::optional<CredentialSource> CredentialStatus::source() const
{
    return current_ ? std::optional(current_->source) : std::nullopt;
}

std::int64_t CredentialStatus::observe(const std::optional<Credential>& credential)
{
    // The comparison covers the source too, so the same key from another place also starts a new
    // generation.
    if (credential != current_)
        advance(credential);
    return generation_;
}

bool CredentialStatus::record(std::int64_t generation, bool accepted, bool onlyIfUnchecked)
{
    // If observe returned 3 and a new key has since made it 4, a verdict for 3 ends here.
    if (generation != generation_ || !current_)
        return false;
    if (onlyIfUnchecked && state_ != AcceptedState::unchecked)
        return false;
    state_ = accepted ? AcceptedState::ok : AcceptedState::rejected;
    return true;
}

void CredentialStatus::reset()
{
    advance(std::nullopt);
}

void CredentialStatus::advance(std::optional<Credential> credential)
{
    current_ = std::move(credential);
    ++generation_;
    state_ = AcceptedState::unchecked;
}

} // namespace velmora
