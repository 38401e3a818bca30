#pragma once

namespace velmora::test {

// A TCP socket listening on 127.0.0.1 at a port the system picks, so that port counts as taken
// until close() or the end.
class TakenPort {
public:
    TakenPort(); // throws std::system_error when no such socket can be made
    ~TakenPort();
    TakenPort(const TakenPort&) = delete;
    TakenPort& operator=(const TakenPort&) = delete;

    int port() const { return port_; }
    void close();

private:
    int fd_ = -1;
    int port_ = 0;
};

} // namespace velmora::test
