#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include "gateway/control_socket.hpp"

namespace velmora {

// The listening side of the control socket: a Unix stream socket (mode 0600) served by a thread
// of its own, one connection at a time, only to peers of this process's user. A peer sends one
// JSON line; the handler's reply goes back followed by a line feed, then the connection closes.
class ControlServer {
public:
    // Request line (without its line feed) to reply (without one). Runs as a task on the
    // executor given to the server while the socket thread waits for it.
    using Handler = std::function<asio::awaitable<std::string>(std::string)>;

    // Creates the socket file (replacing a stale socket, never anything else), listens and starts
    // the thread. Throws ControlError::failed with the sentence of what went wrong.
    ControlServer(std::filesystem::path path, asio::any_io_executor executor, Handler handler);
    // Same as stop().
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Marks the server stopped and removes the socket file, the first time only. Does not wait:
    // the thread notices within 100 ms, or after the connection it serves, and closes the socket.
    void stop();

    struct State;

private:
    std::filesystem::path path_;
    std::shared_ptr<State> state_;
};

} // namespace velmora
