/*
 * Runs a small TCP server whose connections are each driven by a caller's script, and makes
 * throwaway certificates for its TLS mode. The acceptor thread takes a connection, numbers it and
 * starts a worker, which does the handshake if there is one, hands the script a peer and closes
 * the socket afterwards. Peers read and write either through OpenSSL or straight on the socket,
 * and report whole requests back to the server's list. One mutex guards what these threads share;
 * the destructor first breaks the connections, then joins the acceptor and last the workers.
 */
#include "support/raw_server.hpp"

#include <signal.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace velmora::test {

// Bytes beyond the returned request stay in `pending_`, so requests sent back to back come out one
// per call, and the buffer is searched before the socket is read.
std::optional<std::string> RawPeer::readRequest()
{
    for (;;) {
        const auto end = pending_.find("\r\n\r\n");
        if (end != std::string::npos) {
            std::string head = pending_.substr(0, end);
            // Lowered in a copy: field names match in any case, while the caller gets the bytes as
            // they arrived.
            std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
            std::size_t length = 0;
            // The leading line break keeps the match at the start of a field; with it the searched
            // text is 17 characters, so the number is parsed from `at + 17`. Without the field the
            // length stays 0.
            if (const auto at = head.find("\r\ncontent-length:"); at != std::string::npos)
                length = std::strtoull(head.c_str() + at + 17, nullptr, 10);
            // With the head ending at 50 and a length of 5, the request is whole at 50 + 4 + 5 =
            // 59 bytes.
            if (pending_.size() >= end + 4 + length) {
                std::string request = pending_.substr(0, end + 4 + length);
                pending_.erase(0, request.size());
                // Recorded before the script can answer, so a client holding the answer finds its
                // request in requests().
                record_(request);
                return request;
            }
        }
        char buffer[16384];
        const int n = ssl_ ? SSL_read(ssl_, buffer, sizeof buffer) : static_cast<int>(::recv(fd_, buffer, sizeof buffer, 0));
        // Covers both an orderly close and an error; a request cut off halfway is neither returned
        // nor recorded.
        if (n <= 0)
            return std::nullopt;
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

// Loops because one call may take only part of the bytes.
bool RawPeer::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const int n = ssl_ ? SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()))
                           : static_cast<int>(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL));
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Both sizes must be above 0, as each loop advances by one of them. Ten plain bytes with
// `pieceBytes` 4 go out as 4, 4 and 2, with two pauses.
bool RawPeer::writeInPieces(std::string_view bytes, std::size_t recordBytes, std::size_t pieceBytes,
                            std::chrono::milliseconds pause)
{
    std::string wire(bytes);
    if (ssl_) {
        // The records are made into memory, then sent as they are, cut.
        BIO* memory = BIO_new(BIO_s_mem());
        BIO* socket = SSL_get_wbio(ssl_);
        // SSL_set0_wbio releases the BIO it replaces, so an extra reference keeps the socket's BIO
        // alive until it is put back.
        BIO_up_ref(socket);
        SSL_set0_wbio(ssl_, memory);
        bool made = true;
        for (std::size_t at = 0; made && at < bytes.size(); at += recordBytes) {
            const int size = static_cast<int>(std::min(recordBytes, bytes.size() - at));
            made = SSL_write(ssl_, bytes.data() + at, size) == size;
        }
        char* data = nullptr;
        const long size = BIO_get_mem_data(memory, &data);
        // Copied before the socket's BIO returns, since that step frees the memory BIO and the
        // bytes `data` points to.
        wire.assign(data, static_cast<std::size_t>(size));
        // Put back even when a write failed, so that the session is again tied to its socket.
        SSL_set0_wbio(ssl_, socket);
        if (!made)
            return false;
    }
    for (std::size_t at = 0; at < wire.size(); at += pieceBytes) {
        if (at != 0)
            std::this_thread::sleep_for(pause);
        const std::string_view piece = std::string_view(wire).substr(at, pieceBytes);
        for (std::size_t sent = 0; sent < piece.size();) {
            const ssize_t n = ::send(fd_, piece.data() + sent, piece.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
    }
    return true;
}

void RawPeer::closeTLS()
{
    // One call sends the alert without waiting for the client's own; a plain connection is left
    // alone.
    if (ssl_)
        SSL_shutdown(ssl_);
}

void RawPeer::reset()
{
    // Lingering switched on with a time of 0 makes close() drop unsent data and send a reset.
    const linger abort{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::shutdown(fd_, SHUT_RD); // the close that follows sends the reset
}

std::string RawPeer::serverName() const
{
    const char* name = ssl_ ? SSL_get_servername(ssl_, TLSEXT_NAMETYPE_host_name) : nullptr;
    return name ? name : "";
}

bool RawPeer::resumed() const
{
    return ssl_ && SSL_session_reused(ssl_) == 1;
}

void answerAll(RawPeer& peer)
{
    while (peer.readRequest())
        if (!peer.write(okAnswer))
            return;
}

struct RawServer::Impl {
    Script script;
    // Not owned: whoever made the context keeps it alive while connections are accepted.
    SSL_CTX* tls = nullptr;
    int listener = -1;
    std::uint16_t port = 0;
    std::thread acceptor;

    // Guards the fields below; those above are set before the acceptor starts and then only read,
    // `script` being called from several workers at once.
    mutable std::mutex mutex;
    bool stopping = false;
    // Sockets whose workers have not closed them yet, for the destructor to shut down.
    std::set<int> open;
    std::vector<std::thread> workers;
    int accepted = 0;
    std::vector<Seen> seen;

    // The body of a worker thread. An exception leaving `script` would end the whole process, so
    // scripts must not throw.
    void serve(int fd, int number)
    {
        SSL* ssl = nullptr;
        bool ready = true;
        if (tls) {
            ssl = SSL_new(tls);
            SSL_set_fd(ssl, fd);
            ready = SSL_accept(ssl) == 1;
        }
        if (ready) {
            RawPeer peer(fd, ssl, number, [this, number](const std::string& bytes) {
                std::lock_guard lock(mutex);
                seen.push_back({number, bytes});
            });
            script(peer);
        }
        // SSL_set_fd leaves the descriptor to its caller, so this does not close the socket.
        if (ssl)
            SSL_free(ssl);
        // Erasing and closing under one lock keeps a closed number out of `open`; otherwise the
        // system could reuse it and the destructor would shut down something else.
        std::lock_guard lock(mutex);
        open.erase(fd);
        ::close(fd);
    }

    void acceptLoop()
    {
        for (;;) {
            // Waits without the lock, so workers can record requests and finish meanwhile.
            const int fd = ::accept(listener, nullptr, nullptr);
            std::lock_guard lock(mutex);
            // A connection that arrives during the shutdown is closed here, as the destructor has
            // already gone through `open`. A failed accept is otherwise tried again.
            if (fd < 0 || stopping) {
                if (fd >= 0)
                    ::close(fd);
                if (stopping)
                    return;
                continue;
            }
            // Without this the system may join small writes, undoing the cuts of writeInPieces().
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            open.insert(fd);
            // Counted before the handshake, so connections whose handshake fails count too.
            const int number = ++accepted;
            workers.emplace_back([this, fd, number] { serve(fd, number); });
        }
    }
};

RawServer::RawServer(Script script, SSL_CTX* tls) : impl_(std::make_shared<Impl>())
{
    // OpenSSL writes to the socket without MSG_NOSIGNAL: a client that left must not end the test.
    ::signal(SIGPIPE, SIG_IGN);
    impl_->script = std::move(script);
    impl_->tls = tls;
    impl_->listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, which lets the system pick one; getsockname then reads it back into the
    // same address.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (impl_->listener < 0 || ::bind(impl_->listener, reinterpret_cast<sockaddr*>(&address), size) != 0
        || ::listen(impl_->listener, 64) != 0
        || ::getsockname(impl_->listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("the raw test server cannot listen");
    impl_->port = ntohs(address.sin_port);
    // The plain pointer is enough because the destructor joins this thread before letting go of
    // `impl_`.
    impl_->acceptor = std::thread([impl = impl_.get()] { impl->acceptLoop(); });
}

RawServer::~RawServer()
{
    {
        // Setting the flag and walking `open` under one lock leaves no gap: a connection is either
        // shut down here or turned away by the acceptor. The lock is released before the joins,
        // since workers need it to finish.
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
        for (const int fd : impl_->open)
            ::shutdown(fd, SHUT_RDWR);
    }
    ::shutdown(impl_->listener, SHUT_RDWR);
    impl_->acceptor.join();
    ::close(impl_->listener);
    // No worker is added once the acceptor has ended.
    for (auto& worker : impl_->workers)
        worker.join();
}

std::uint16_t RawServer::port() const
{
    return impl_->port;
}

// `host` changes only the text, not where the server listens, so it has to lead to 127.0.0.1.
std::string RawServer::url(std::string_view target, std::string_view host) const
{
    return std::string(impl_->tls ? "https://" : "http://") + std::string(host) + ":" + std::to_string(impl_->port)
        + std::string(target);
}

int RawServer::connections() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->accepted;
}

// Returns a copy, in the order the requests were completed across connections.
std::vector<RawServer::Seen> RawServer::requests() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->seen;
}

namespace {

// The context names the issuer and the subject; "hash" is worked out from the subject's public
// key, so the key must be set on `cert` first.
void addExtension(X509* cert, X509* issuer, int nid, const std::string& value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext)
        throw std::runtime_error("cannot make a test certificate extension");
    // Adds a copy at the end, which is why `ext` is freed here.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for `key` named `commonName`, signed by `issuer` with `issuerKey` (itself when null).
X509* makeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, bool ca,
                      const std::string& names)
{
    // Grows with each certificate, so two from one issuer do not share a serial number.
    static long serial = 1;
    X509* cert = X509_new();
    // Versions count from 0, so 2 means X.509 v3, the one that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : cert;
    addExtension(cert, signer, NID_basic_constraints, ca ? "critical,CA:TRUE" : "critical,CA:FALSE");
    addExtension(cert, signer, NID_key_usage, ca ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature");
    addExtension(cert, signer, NID_subject_key_identifier, "hash");
    if (!names.empty())
        addExtension(cert, signer, NID_subject_alt_name, names);
    // Comes last because the signature covers all the fields set above.
    if (X509_sign(cert, issuerKey ? issuerKey : key, EVP_sha256()) == 0)
        throw std::runtime_error("cannot sign a test certificate");
    return cert;
}

} // namespace

// The CA is made and returned in `caPEM` even when `selfSigned` is set; a client that trusts only
// that CA then has no chain to the leaf.
TestCertificates TestCertificates::make(const std::string& names, bool selfSigned)
{
    EVP_PKEY* caKey = EVP_EC_gen("P-256");
    EVP_PKEY* leafKey = EVP_EC_gen("P-256");
    if (!caKey || !leafKey)
        throw std::runtime_error("cannot make a test key");
    X509* ca = makeCertificate(caKey, "Velmora test CA", nullptr, nullptr, true, "");
    X509* leaf = selfSigned ? makeCertificate(leafKey, "Velmora test server", nullptr, nullptr, false, names)
                            : makeCertificate(leafKey, "Velmora test server", ca, caKey, false, names);
    TestCertificates out;
    BIO* pem = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(pem, ca);
    char* data = nullptr;
    const long size = BIO_get_mem_data(pem, &data);
    // `data` points into the BIO, so it is copied before BIO_free.
    out.caPEM.assign(data, static_cast<std::size_t>(size));
    BIO_free(pem);
    out.server = SSL_CTX_new(TLS_server_method());
    if (!out.server || SSL_CTX_use_certificate(out.server, leaf) != 1 || SSL_CTX_use_PrivateKey(out.server, leafKey) != 1)
        throw std::runtime_error("cannot set up the test server's TLS");
    // The context holds its own references to the leaf and its key, so these can go.
    X509_free(leaf);
    X509_free(ca);
    EVP_PKEY_free(leafKey);
    EVP_PKEY_free(caKey);
    return out;
}

TestCertificates::~TestCertificates()
{
    if (server)
        SSL_CTX_free(server);
}

// The source is left with a null context, so just one of the two frees it.
TestCertificates::TestCertificates(TestCertificates&& other) noexcept
    : caPEM(std::move(other.caPEM)), server(std::exchange(other.server, nullptr))
{
}

} // namespace velmora::test
