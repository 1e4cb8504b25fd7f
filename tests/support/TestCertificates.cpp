/*
 * Builds a small certificate chain by running the openssl tool in a temporary folder, then loads
 * the results into memory. Config files come first, then the self-signed authority, one key with
 * its signing request, and two certificates signed from that request. Later steps read the files
 * of earlier ones, so the chain stops at the first failure. get() runs all of it once and keeps
 * the result.
 */
#include "support/TestCertificates.h"

#include "support/TempDir.h"

#include <QFile>
#include <QProcess>

#include <cstdio>

namespace kv::test {

namespace {

bool writeText(const QString& path, const QByteArray& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// Success means a normal end with exit code 0 within 30 seconds. The merged channels put openssl's
// error text into what is printed on failure.
bool runOpenssl(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "openssl %s failed: %s\n", qPrintable(args.join(QLatin1Char(' '))),
                     p.readAll().constData());
        return false;
    }
    return true;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TestCertificates make() {
    TestCertificates certs;
    TempDir dir;
    const auto at = [&](const char* name) { return dir.file(QString::fromLatin1(name)); };
    const bool configs =
        writeText(at("ca.cnf"), "[req]\ndistinguished_name = dn\nprompt = no\nx509_extensions = ext\n"
                                "[dn]\nCN = Kestravine Test Authority\n"
                                "[ext]\nbasicConstraints = critical,CA:TRUE\nkeyUsage = critical,keyCertSign,cRLSign\n"
                                "subjectKeyIdentifier = hash\n")
        && writeText(at("server.cnf"), "[req]\ndistinguished_name = dn\nprompt = no\n[dn]\nCN = Kestravine Test Server\n")
        && writeText(at("ext.cnf"), "[local]\nbasicConstraints = CA:FALSE\nkeyUsage = critical,digitalSignature\n"
                                    "extendedKeyUsage = serverAuth\nsubjectAltName = IP:127.0.0.1\n"
                                    "[other]\nbasicConstraints = CA:FALSE\nkeyUsage = critical,digitalSignature\n"
                                    "extendedKeyUsage = serverAuth\nsubjectAltName = DNS:updates.kestravine.example\n");
    const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // Both calls sign the same server.csr, so the two certificates share the key in server.key.
    // The section picks the subject alternative name from ext.cnf, and the serials differ because
    // one authority must not issue the same serial twice.
    const auto sign = [&](const char* section, const char* out, const char* serial) {
        return runOpenssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), at("server.csr"),
                           QStringLiteral("-CA"), at("ca.crt"), QStringLiteral("-CAkey"), at("ca.key"),
                           QStringLiteral("-set_serial"), QString::fromLatin1(serial), QStringLiteral("-days"),
                           QStringLiteral("2"), QStringLiteral("-extfile"), at("ext.cnf"),
                           QStringLiteral("-extensions"), QString::fromLatin1(section), QStringLiteral("-out"), at(out)});
    };
    const bool made =
        configs
        && runOpenssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                      + QStringList{QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-config"), at("ca.cnf"),
                                    QStringLiteral("-keyout"), at("ca.key"), QStringLiteral("-out"), at("ca.crt")})
        && runOpenssl(QStringList{QStringLiteral("req"), QStringLiteral("-new")} + ec
                      + QStringList{QStringLiteral("-config"), at("server.cnf"), QStringLiteral("-keyout"),
                                    at("server.key"), QStringLiteral("-out"), at("server.csr")})
        && sign("local", "local.crt", "2") && sign("other", "other.crt", "3");
    // The members are still null here, which is what makes isValid() false.
    if (!made) return certs;
    // Everything is read before returning, because dir and the files in it are deleted when this
    // function ends.
    certs.authority = QSslCertificate(readAll(at("ca.crt")), QSsl::Pem);
    certs.localServer = QSslCertificate(readAll(at("local.crt")), QSsl::Pem);
    certs.otherHost = QSslCertificate(readAll(at("other.crt")), QSsl::Pem);
    certs.serverKey = QSslKey(readAll(at("server.key")), QSsl::Ec, QSsl::Pem);
    return certs;
}

} // namespace

const TestCertificates& TestCertificates::get() {
    // Initialised on the first call, once even with several threads. A failed result is kept too
    // and not tried again.
    static const TestCertificates certs = make();
    return certs;
}

} // namespace kv::test
