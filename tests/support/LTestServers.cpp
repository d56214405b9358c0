/*
 * Runs helper scripts as child processes and makes a short-lived certificate with the openssl
 * program. A server hands over its port through a file, which the constructor reads only after the
 * line "ready" has come. If the start, the wait or the port fails, the port stays 0 and Ready() is
 * false. The log is read from disk again on every call, so a test sees what was added since.
 */
#include "support/LTestServers.h"

#include <signal.h>

#include <fstream>
#include <sstream>

namespace sonetto::test {

std::string SupportScript(const std::string& name) {
    return std::string(SONETTO_TEST_SUPPORT_DIR) + "/" + name;
}

LTestCertificate::LTestCertificate(const std::string& folder)
    : m_certificate(folder + "/cert.pem"), m_key(folder + "/key.pem") {
    m_made = RunProgram({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                         "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", m_key, "-out",
                         m_certificate, "-days", "2", "-subj", "/CN=localhost", "-addext",
                         "subjectAltName=IP:127.0.0.1,DNS:localhost"},
                        nullptr) == 0;
}

LTestServer::LTestServer(const std::string& script, std::vector<std::string> arguments,
                         const std::string& folder)
    : m_log(folder + "/" + script + ".log") {
    const std::string portFile = folder + "/" + script + ".port";
    std::vector<std::string> argv = {
        kPython, SupportScript(script), "--port-file", portFile, "--log", m_log};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // Creates the log, or empties an old one, before the server starts, so lines of an earlier run
    // are not counted.
    std::ofstream(m_log).flush();
    m_program = std::make_unique<LRunningProgram>(argv, true);
    if (!m_program->Started() || !m_program->WaitForLine("ready", 30000))
        return;
    std::ifstream in(portFile);
    int port = 0;
    in >> port;
    // Text that is no number leaves 0, and a value beyond 16 bits would be cut to a wrong port.
    m_port = port > 0 && port < 65536 ? static_cast<uint16_t>(port) : 0;
}

LTestServer::~LTestServer() {
    m_program->Signal(SIGTERM);
    m_program->Wait();
}

std::string LTestServer::HostText() const {
    return "127.0.0.1:" + std::to_string(m_port);
}

std::vector<std::string> LTestServer::Log() const {
    std::vector<std::string> lines;
    std::ifstream in(m_log);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::vector<std::string> LTestServer::LogLines(const std::string& prefix) const {
    std::vector<std::string> lines;
    for (const std::string& line : Log())
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    return lines;
}

} // namespace sonetto::test
