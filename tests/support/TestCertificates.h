#pragma once
// A certificate authority and two server certificates signed by it, made once per test run by the
// `openssl` tool: one for the address 127.0.0.1, one that names only another host.
#include <QSslCertificate>
#include <QSslKey>

namespace kv::test {

struct TestCertificates {
    QSslCertificate authority;
    // Subject alternative name IP:127.0.0.1.
    QSslCertificate localServer;
    // Subject alternative name DNS:updates.kestravine.example only: wrong for 127.0.0.1.
    QSslCertificate otherHost;
    // The key of both server certificates.
    QSslKey serverKey;

    bool isValid() const { return !authority.isNull() && !localServer.isNull() && !otherHost.isNull() && !serverKey.isNull(); }

    // Made on first use; invalid (and the reason printed) when openssl fails.
    static const TestCertificates& get();
};

} // namespace kv::test
