/*
 * Runs a TLS client over a non-blocking socket descriptor, with OpenSSL doing its I/O through a
 * custom BIO that calls recv and send. The BIO callbacks note end of stream, system errors and
 * full reads in the socket object, and finish() turns those notes and OpenSSL's state into one
 * Result: bytes moved, a direction to wait for, or an error. Expected host and session to resume
 * must be set before the handshake. Sessions are passed between connections as copies. The
 * descriptor is used here but not closed.
 */
#include "core/bot/tls_socket.hpp"

#include <sys/socket.h>

#include <cerrno>
#include <new>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <asio/error.hpp>
#include <asio/ssl/error.hpp>

namespace velmora {

namespace {

// Takes the oldest error off the thread's queue, so a second call gives the next one.
std::error_code lastOpenSSLError()
{
    return {static_cast<int>(ERR_get_error()), asio::error::get_ssl_category()};
}

} // namespace

TLSContext::TLSContext() : ctx_(SSL_CTX_new(TLS_client_method()))
{
    if (!ctx_)
        throw std::system_error(lastOpenSSLError());
    SSL_CTX_set_options(ctx_, SSL_OP_NO_COMPRESSION);
    SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
    // The handshake fails if the certificate chain does not verify. The host is compared only once
    // expect() has set it.
    SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
    // Idle connections hold no record buffers; a write the socket did not take may be offered again
    // from a copy, and a large one goes out record by record.
    SSL_CTX_set_mode(ctx_, SSL_MODE_RELEASE_BUFFERS | SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // Records are read as many at a time as the socket holds, not header and body apart.
    SSL_CTX_set_read_ahead(ctx_, 1);
    // Empties the queue so that an error read below belongs to the verify path call.
    ERR_clear_error();
    if (SSL_CTX_set_default_verify_paths(ctx_) != 1) {
        const std::error_code error = lastOpenSSLError();
        // A constructor that throws does not get its destructor run, so the context is freed here.
        SSL_CTX_free(ctx_);
        throw std::system_error(error);
    }
}

TLSContext::~TLSContext()
{
    SSL_CTX_free(ctx_);
}

TLSSession::~TLSSession()
{
    clear();
}

// May be called on an empty session: SSL_SESSION_free ignores null, and resetting the pointer
// prevents a second free.
void TLSSession::clear()
{
    SSL_SESSION_free(session_);
    session_ = nullptr;
}

TLSSocket::TLSSocket(const TLSContext& context, int fd) : ssl_(SSL_new(context.native())), fd_(fd)
{
    BIO* bio = ssl_ ? makeBIO(*this) : nullptr;
    if (!bio) {
        // Also reached when SSL_new failed; SSL_free ignores null.
        SSL_free(ssl_);
        throw std::bad_alloc();
    }
    SSL_set_bio(ssl_, bio, bio); // the SSL owns it
    SSL_set_connect_state(ssl_);
}

TLSSocket::~TLSSocket()
{
    SSL_free(ssl_);
}

BIO* TLSSocket::makeBIO(TLSSocket& owner)
{
    // Built once, on first use, and shared by all sockets for the life of the process.
    static BIO_METHOD* const method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "velmora socket");
        if (m) {
            BIO_meth_set_read_ex(m, &TLSSocket::receive);
            BIO_meth_set_write_ex(m, &TLSSocket::send);
            BIO_meth_set_ctrl(m, &TLSSocket::control);
        }
        return m;
    }();
    BIO* bio = method ? BIO_new(method) : nullptr;
    if (bio) {
        // The BIO keeps a plain pointer to its owner, so the TLSSocket must stay at the same
        // address while the SSL exists.
        BIO_set_data(bio, &owner);
        // OpenSSL refuses to read or write through a BIO that is not marked as initialised.
        BIO_set_init(bio, 1);
    }
    return bio;
}

int TLSSocket::receive(BIO* bio, char* into, std::size_t size, std::size_t* got)
{
    TLSSocket& s = *static_cast<TLSSocket*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    const ssize_t n = ::recv(s.fd_, into, size, 0);
    // A read that filled the whole buffer suggests the socket holds more; mayRead() reports this.
    s.filled_ = n > 0 && static_cast<std::size_t>(n) == size;
    if (n > 0) {
        *got = static_cast<std::size_t>(n);
        return 1;
    }
    *got = 0;
    if (n == 0)
        s.eof_ = true;
    else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        BIO_set_retry_read(bio);
    else
        s.errno_ = errno;
    return 0;
}

int TLSSocket::send(BIO* bio, const char* from, std::size_t size, std::size_t* sent)
{
    TLSSocket& s = *static_cast<TLSSocket*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE and by
    // default end the process.
    const ssize_t n = ::send(s.fd_, from, size, MSG_NOSIGNAL);
    if (n >= 0) {
        *sent = static_cast<std::size_t>(n);
        return 1;
    }
    *sent = 0;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        BIO_set_retry_write(bio);
    else
        s.errno_ = errno;
    return 0;
}

long TLSSocket::control(BIO* bio, int command, long, void*)
{
    // OpenSSL flushes during the handshake and takes 0 as failure, so a flush must answer 1. The
    // EOF answer lets it tell a closed connection from other read failures.
    switch (command) {
    case BIO_CTRL_FLUSH:
        return 1; // nothing is held here
    case BIO_CTRL_EOF:
        return static_cast<TLSSocket*>(BIO_get_data(bio))->eof_ ? 1 : 0;
    default:
        return 0;
    }
}

bool TLSSocket::expect(const std::string& host, bool isAddress)
{
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl_);
    if (isAddress)
        return X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) == 1; // an address is never sent as a name
    // A wildcard must stand for a whole label: "*.b.c" can match "a.b.c", "a*.b.c" cannot.
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    return X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size()) == 1
        && SSL_set_tlsext_host_name(ssl_, host.c_str()) == 1;
}

// OpenSSL marks a connection's session as not to be resumed when the connection ends without a
// closing alert, as most do here: the origin keeps copies of its own, and lends each connection one.
void TLSSocket::resume(const TLSSession& session)
{
    // With nothing to resume, or if the copy fails, the connection simply makes a full handshake.
    if (!session.session_)
        return;
    SSL_SESSION* copy = SSL_SESSION_dup(session.session_);
    if (copy) {
        SSL_set_session(ssl_, copy);
        // SSL_set_session took a reference of its own, so this one is given back.
        SSL_SESSION_free(copy);
    }
}

void TLSSocket::keepSession(TLSSession& into)
{
    const SSL_SESSION* current = SSL_get_session(ssl_);
    // With TLS 1.3 session tickets arrive after the handshake, so the session can change while
    // data is read. kept_ is only compared, and it spares copying the same session on each call.
    if (!current || current == kept_ || SSL_SESSION_is_resumable(current) != 1)
        return;
    if (SSL_SESSION* copy = SSL_SESSION_dup(current)) {
        into.clear();
        into.session_ = copy;
        // Set only after a successful copy, so a failed one is tried again at the next call.
        kept_ = current;
    }
}

TLSSocket::Result TLSSocket::handshake()
{
    // SSL_get_error looks at the thread's error queue, so an old entry could be taken for this
    // call's failure. Resetting errno_ likewise keeps finish() from reporting an earlier system
    // error. read() and write() start the same way.
    ERR_clear_error();
    errno_ = 0;
    return finish(SSL_do_handshake(ssl_), 0);
}

TLSSocket::Result TLSSocket::read(char* into, std::size_t size)
{
    ERR_clear_error();
    errno_ = 0;
    std::size_t n = 0;
    const int ok = SSL_read_ex(ssl_, into, size, &n);
    return finish(ok, n);
}

TLSSocket::Result TLSSocket::write(const char* from, std::size_t size)
{
    ERR_clear_error();
    errno_ = 0;
    std::size_t n = 0;
    // Partial writes are enabled, so n may be less than size; the caller must offer the rest
    // again.
    const int ok = SSL_write_ex(ssl_, from, size, &n);
    return finish(ok, n);
}

bool TLSSocket::mayRead() const
{
    // While this is true, waiting for the socket to become readable could stall, because the bytes
    // may already lie inside OpenSSL.
    return filled_ || SSL_has_pending(ssl_) == 1;
}

bool TLSSocket::releaseBuffers()
{
    // OpenSSL refuses, and the result is false, while the buffers still hold data.
    return SSL_free_buffers(ssl_) == 1;
}

TLSSocket::Result TLSSocket::finish(int ok, std::size_t bytes)
{
    if (ok == 1)
        return {bytes, Want::nothing, {}};
    Result r;
    // The wanted direction need not match the call: a read may have to wait until the socket can
    // be written.
    switch (SSL_get_error(ssl_, ok)) {
    case SSL_ERROR_WANT_READ:
        r.want = Want::read;
        break;
    case SSL_ERROR_WANT_WRITE:
        r.want = Want::write;
        break;
    case SSL_ERROR_ZERO_RETURN:
        r.error = asio::error::eof; // the peer's closing alert
        break;
    case SSL_ERROR_SYSCALL:
        // The saved errno comes first: after recv fails with ECONNRESET, the result carries that
        // code. With neither it nor a queued error, the stream was cut short.
        if (errno_ != 0)
            r.error = std::error_code(errno_, std::system_category());
        else if (const unsigned long e = ERR_get_error(); e != 0)
            r.error = std::error_code(static_cast<int>(e), asio::error::get_ssl_category());
        else
            r.error = asio::ssl::error::stream_truncated;
        break;
    case SSL_ERROR_SSL: {
        const unsigned long e = ERR_get_error();
        if (ERR_GET_LIB(e) == ERR_LIB_SSL && ERR_GET_REASON(e) == SSL_R_UNEXPECTED_EOF_WHILE_READING)
            r.error = asio::ssl::error::stream_truncated; // the connection ended without a closing alert
        else
            r.error = std::error_code(static_cast<int>(e), asio::error::get_ssl_category());
        break;
    }
    default:
        r.error = asio::ssl::error::unexpected_result;
        break;
    }
    ERR_clear_error();
    return r;
}

} // namespace velmora
