// ftp-upload: 100 MB uploaded to a local FTP server (pyftpdlib on 127.0.0.1, the tests' own) the
// way File > Send... does it (log on, change folder, upload in 64 KiB pieces), against curl -T
// uploading the same file to the same server. ftp-upload is explicit FTPS with a password (TLS on
// the control and the data connection), ftp-upload-plain an anonymous upload without TLS.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "net/LFtpSendFile.h"
#include "process/LHeadlessProgress.h"
#include "support/LBench.h"
#include "support/LTestServers.h"

using namespace sonetto;

int main() {
    const std::string folder = bench::BenchFolder();
    const std::string root = folder + "/root";
    std::filesystem::create_directories(root + "/in");
    const std::string file = folder + "/upload.bin";
    bench::RunOrDie({"sh", "-c", "head -c 104857600 /dev/urandom > \"$0\"", file});
#ifdef SONETTO_BENCH_PLAIN
    const char* name = "ftp-upload-plain";
    test::LTestServer server("ftp_server.py", {"--root", root, "--anonymous"}, folder);
    const std::string user, password, caFile;
    std::vector<std::string> peer = {"curl", "-sS", "-T", file};
#else
    const char* name = "ftp-upload";
    test::LTestCertificate certificate(folder);
    test::LTestServer server(
        "ftp_server.py",
        {"--root", root, "--cert", certificate.Certificate(), "--key", certificate.Key()}, folder);
    const std::string user = "alice", password = "s3cret pass", caFile = certificate.Certificate();
    std::vector<std::string> peer = {
        "curl", "-sS", "--ssl-reqd", "--cacert", caFile, "-u", user + ":" + password, "-T", file};
#endif
    if (!server.Ready()) {
        std::fprintf(stderr, "%s: the FTP server did not start\n", name);
        return 2;
    }
    peer.push_back("ftp://" + server.HostText() + "/in/peer.bin");
    int failures = 0;
    const int runs = bench::Runs(3);
    const double ours = bench::TimeMedian(runs, [&] {
        LFtpSendFile send{server.HostText(), user, password, "in", file, caFile};
        LHeadlessProgress progress("Process SendFile");
        if (RunProcess(progress, send) != LProcessResult::kDone)
            ++failures;
    });
    const double curl = bench::TimeProgramMedian(runs, peer);
    if (failures || std::filesystem::file_size(root + "/in/upload.bin") != 104857600)
        std::fprintf(stderr, "%s: %d uploads failed\n", name, failures);
    bench::PrintComparison(name, ours, "curl", curl);
    return failures ? 1 : 0;
}
