#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace velmora {

// What keeps the machine awake, behind an interface so tests can count the calls.
class AwakeBackend {
public:
    virtual ~AwakeBackend() = default;
    // Takes a hold that keeps the system from sleeping while the user is idle, named `name`. Returns
    // its identifier (never 0), or none when it cannot be taken.
    virtual std::optional<std::uint32_t> createAssertion(const std::string& name) = 0;
    virtual void releaseAssertion(std::uint32_t id) = 0;
    // Marks the process as busy with user work, for as long as it lasts.
    virtual void beginActivity(const std::string& reason) = 0;
    virtual void endActivity() = 0;
};

// Keeps the machine from sleeping while the gateway should answer. States: idle (nothing held),
// held (activity and assertion), activity only (the assertion could not be taken). Every operation
// runs under one lock, so any thread may call them; the backend is called under it too.
class AwakeService {
public:
    static constexpr const char* reason = "Velmora answers Siri on this Mac";

    AwakeService(); // on logind
    explicit AwakeService(std::unique_ptr<AwakeBackend> backend);
    ~AwakeService(); // releases whatever is held
    AwakeService(const AwakeService&) = delete;
    AwakeService& operator=(const AwakeService&) = delete;

    // Holds keep-awake; true when the assertion is held afterwards. A failed assertion keeps the
    // activity, and a later hold tries the assertion again without a second activity.
    bool hold();
    // Gives up whatever is held; nothing when nothing is.
    void release();
    bool isHeld() const;
    // The held assertion's identifier, 0 when none.
    std::uint32_t assertionID() const;

private:
    mutable std::mutex lock_;
    std::unique_ptr<AwakeBackend> backend_;
    std::uint32_t assertion_ = 0;
    bool activity_ = false;
};

} // namespace velmora
