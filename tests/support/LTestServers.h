#pragma once
// Real servers for the network tests, on 127.0.0.1 with a port the system picks: the Python
// helpers of this folder (smtp_server.py on aiosmtpd, ftp_server.py on pyftpdlib), started with
// Debian's own interpreter (where those packages are), and a certificate made for the run with
// "openssl req", for the name "localhost" and the address 127.0.0.1.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/LTempDir.h"

namespace sonetto::test {

// The interpreter that has the Debian packages python3-aiosmtpd and python3-pyftpdlib.
inline constexpr const char* kPython = "/usr/bin/python3";

// A helper script of tests/support by name.
std::string SupportScript(const std::string& name);

class LTestCertificate {
public:
    // Makes a self-signed certificate and its key in `folder`.
    explicit LTestCertificate(const std::string& folder);
    const std::string& Certificate() const { return m_certificate; }
    const std::string& Key() const { return m_key; }
    bool Made() const { return m_made; }

private:
    std::string m_certificate;
    std::string m_key;
    bool m_made = false;
};

class LTestServer {
public:
    // Starts `script` with the arguments and "--port-file", "--log" in `folder`, and waits until
    // it says it is ready.
    LTestServer(const std::string& script, std::vector<std::string> arguments,
                const std::string& folder);
    ~LTestServer();
    LTestServer(const LTestServer&) = delete;
    LTestServer& operator=(const LTestServer&) = delete;

    bool Ready() const { return m_port != 0; }
    uint16_t Port() const { return m_port; }
    // "127.0.0.1:port".
    std::string HostText() const;
    // The server's log so far, one entry per line.
    std::vector<std::string> Log() const;
    // The log lines that start with `prefix`.
    std::vector<std::string> LogLines(const std::string& prefix) const;

private:
    std::unique_ptr<LRunningProgram> m_program;
    std::string m_log;
    uint16_t m_port = 0;
};

} // namespace sonetto::test
