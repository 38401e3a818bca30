#pragma once

#include <cstddef>
#include <string>
#include <system_error>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;
typedef struct bio_st BIO;
typedef struct ssl_session_st SSL_SESSION;

namespace velmora {

// OpenSSL's settings for https clients: the peer verified against the system's certificate store,
// TLS 1.2 or newer, and record buffers held only while a connection has bytes in them.
class TLSContext {
public:
    // Throws std::system_error (OpenSSL's category, as asio names it) when OpenSSL cannot be set up.
    TLSContext();
    ~TLSContext();
    TLSContext(const TLSContext&) = delete;
    TLSContext& operator=(const TLSContext&) = delete;

    SSL_CTX* native() const { return ctx_; }

private:
    SSL_CTX* ctx_;
};

// What a server gave for resuming its session, kept for the next connection to the same origin
// only: a resumed handshake skips the certificate's checks, which the session's first one passed.
class TLSSession {
public:
    TLSSession() = default;
    ~TLSSession();
    TLSSession(const TLSSession&) = delete;
    TLSSession& operator=(const TLSSession&) = delete;

    void clear();

private:
    SSL_SESSION* session_ = nullptr;
    friend class TLSSocket;
};

// The client side of TLS over a connected non-blocking socket that its owner waits on: each call
// does what it can at once and tells what it waits for. The socket stays its owner's; nothing here
// raises SIGPIPE. Errors are asio's: eof after the peer's closing alert, stream_truncated for an end
// without one, OpenSSL's category for a failed check, the system's for a failed socket.
class TLSSocket {
public:
    enum class Want { nothing, read, write };
    struct Result {
        std::size_t bytes = 0;
        Want want = Want::nothing; // nothing: done, or failed with `error`
        std::error_code error;
    };

    TLSSocket(const TLSContext& context, int fd);
    ~TLSSocket();
    TLSSocket(const TLSSocket&) = delete;
    TLSSocket& operator=(const TLSSocket&) = delete;

    // The peer must prove it is `host`: an IP address, or a DNS name (also sent as the server's name).
    // False when OpenSSL cannot take it.
    bool expect(const std::string& host, bool isAddress);

    // Offers the session to resume; before the handshake.
    void resume(const TLSSession& session);
    Result handshake();
    // Keeps in `into` the session the server last gave for resuming, where it is a new one.
    void keepSession(TLSSession& into);

    Result read(char* into, std::size_t size);
    Result write(const char* from, std::size_t size);

    // Read bytes wait inside, or the socket may hold more than the last read took: read before
    // waiting on the socket.
    bool mayRead() const;
    // Gives OpenSSL's record buffers back while the connection waits unused; false while they hold bytes.
    bool releaseBuffers();
    // The owner closed the socket: no call reaches its descriptor any more (the number may be reused).
    void forgetSocket() { fd_ = -1; }

private:
    Result finish(int ok, std::size_t bytes);
    // The BIO's calls: the socket's bytes, sent without SIGPIPE.
    static int receive(BIO* bio, char* into, std::size_t size, std::size_t* got);
    static int send(BIO* bio, const char* from, std::size_t size, std::size_t* sent);
    static long control(BIO* bio, int command, long number, void* pointer);
    static BIO* makeBIO(TLSSocket& owner);

    SSL* ssl_;
    int fd_;
    bool eof_ = false;
    bool filled_ = false; // the last receive took all it was offered
    int errno_ = 0;       // of the last failed send or receive
    const SSL_SESSION* kept_ = nullptr; // the session last copied by keepSession
};

} // namespace velmora
