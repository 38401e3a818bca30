#pragma once

#include <fstream>
#include <string>

#include "support/raw_server.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace velmora::test {

// Test certificates (see TestCertificates::make) whose authority is the system's store while this
// lives: SSL_CERT_FILE names it. A transport made afterwards reads it.
struct TrustedCertificates {
    explicit TrustedCertificates(const std::string& names, bool selfSigned = false)
        : certificates(TestCertificates::make(names, selfSigned))
    {
        std::ofstream(dir / "ca.pem") << certificates.caPEM;
        env.set("SSL_CERT_FILE", (dir / "ca.pem").string());
    }

    TestCertificates certificates;
    TempDir dir;
    ScopedEnv env;
};

} // namespace velmora::test
