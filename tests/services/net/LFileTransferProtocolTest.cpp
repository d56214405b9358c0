// The FTP client and the Send command's FTP route against a real server (pyftpdlib on 127.0.0.1)
// that wants TLS on the control and the data connections, with a certificate made for the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "net/LFileTransferProtocol.h"
#include "net/LFtpSendFile.h"
#include "process/LHeadlessProgress.h"
#include "support/LTestServers.h"

namespace sonetto {
namespace {

using test::LTestServer;

// Server starts an FTP peer on `root`, so the tests can look at uploaded files directly on disk.
// Uploads run the whole Send process, while Download drives the client step by step inside a
// progress dialog.
class LFileTransferProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(certificate.Made());
        // Creates the server's root along with the folder. Both must exist before a server starts
        // on them and a client changes into "incoming".
        std::filesystem::create_directories(root + "/incoming");
    }
    std::unique_ptr<LTestServer> Server(bool noSize = false, bool tls = true) {
        std::vector<std::string> arguments = {"--root", root};
        if (tls)
            arguments.insert(arguments.end(),
                             {"--cert", certificate.Certificate(), "--key", certificate.Key()});
        if (noSize)
            arguments.push_back("--no-size");
        auto server = std::make_unique<LTestServer>("ftp_server.py", arguments, dir.Path());
        EXPECT_TRUE(server->Ready());
        return server;
    }
    // Multiplying by 131 repeats every 256 bytes, so i >> 9 is mixed in to change the pattern each
    // 512 bytes. Blocks that are lost or swapped within 128 KiB then show up in a comparison.
    std::string Local(const std::string& name, size_t size) {
        std::filesystem::create_directories(dir.File("local"));
        const std::string path = dir.File("local/" + name);
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 131) ^ (i >> 9));
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Logs on (into "incoming" when `folder`) and downloads a file, as components are fetched.
    LProcessResult Download(LHeadlessProgress& progress, const LTestServer& server,
                            const std::string& name, const std::string& target, bool folder) {
        // Stays kFailed unless the download itself runs, so a failed or cancelled log-on or folder
        // change also comes back as kFailed.
        LProcessResult result = LProcessResult::kFailed;
        progress.Open(nullptr, [&](LProgressDialog& dialog) {
            LFileTransferProtocol ftp;
            ftp.SetCAFile(certificate.Certificate());
            // The && chain stops at the first step that is not done. With `folder` false the
            // directory step is skipped and the name is looked up where the log-on left the
            // client.
            if (ftp.ProcessFtpLogOnServer(dialog, server.HostText(), "alice", "s3cret pass") ==
                    LProcessResult::kDone &&
                (!folder ||
                 ftp.ProcessFtpSetCurrentDirectory(dialog, "incoming") == LProcessResult::kDone))
                result = ftp.ProcessFtpDownload(dialog, name, target);
            // The outcome travels through `result`, captured by reference; the return value is the
            // same whether or not the transfer worked.
            return true;
        });
        return result;
    }
    LFtpSendFile Send(const LTestServer& server, const std::string& path) {
        // The values go by position: server, user, password, remote directory, local file,
        // certificate authority.
        return {server.HostText(), "alice", "s3cret pass",
                "incoming",        path,    certificate.Certificate()};
    }

    // Declared first because root and certificate are initialised from it.
    test::LTempDir dir;
    std::string root = dir.File("root");
    test::LTestCertificate certificate{dir.Path()};
};

TEST_F(LFileTransferProtocolTest, UploadsANameWithEveryOddCharacterIntact) {
    auto server = Server();
    // The blank, #, brackets and % would be altered by URL-style escaping, so the name has to
    // reach the server literally.
    const std::string path = Local("my take #1 (50%).wav", 300000);
    LFtpSendFile send = Send(*server, path);
    LHeadlessProgress progress("Process SendFile");
    ASSERT_EQ(RunProcess(progress, send), LProcessResult::kDone)
        << testing::PrintToString(progress.Errors());
    const std::string arrived = root + "/incoming/my take #1 (50%).wav";
    // cmp returns 0 only when both files have the same bytes and the same length.
    EXPECT_EQ(test::RunProgram({"cmp", path, arrived}), 0);
    EXPECT_EQ(server->LogLines("LOGIN alice tls=1").size(), 1u);
    EXPECT_EQ(progress.Line(0), "Uploading...");
    EXPECT_EQ(progress.Line(1), "my take #1 (50%).wav");
    EXPECT_EQ(progress.Percent(), 100);
}

TEST_F(LFileTransferProtocolTest, RouteFailuresGiveTheirMessages) {
    auto server = Server();
    const std::string path = Local("take.wav", 1000);
    LFtpSendFile wrongPassword = Send(*server, path);
    wrongPassword.password = "guess";
    LFtpSendFile missingFolder = Send(*server, path);
    missingFolder.directory = "no/such/folder";
    LFtpSendFile noServer = Send(*server, path);
    noServer.server.clear();
    // Each entry spoils one field of a working send, and the pointers let the loop run the
    // originals without copying them.
    const std::pair<LFtpSendFile*, std::string> cases[] = {
        {&wrongPassword, "Unable to log onto server \"" + server->HostText() + "\""},
        {&missingFolder, "Unable to change to FTP directory \"no/such/folder\""},
        {&noServer, "The FTP server has not be set."},
    };
    for (const auto& [send, message] : cases) {
        LHeadlessProgress progress;
        EXPECT_EQ(RunProcess(progress, *send), LProcessResult::kFailed) << message;
        EXPECT_EQ(progress.Errors(), std::vector<std::string>{message});
    }
    // None of the three failures may leave even an empty file on the server.
    EXPECT_FALSE(std::filesystem::exists(root + "/incoming/take.wav"));
}

// A server without TLS never sees the password: the log-on fails before PASS.
TEST_F(LFileTransferProtocolTest, NoPasswordInTheClear) {
    auto server = Server(false, false);
    LFtpSendFile send = Send(*server, Local("take.wav", 100));
    LHeadlessProgress progress;
    EXPECT_EQ(RunProcess(progress, send), LProcessResult::kFailed);
    const std::string message = "Unable to log onto server \"" + server->HostText() + "\"";
    EXPECT_EQ(progress.Errors(), std::vector<std::string>{message});
    // The connection in the log shows that the server was reached, so the missing LOGIN means the
    // client stopped by itself.
    EXPECT_EQ(server->LogLines("CONNECT").size(), 1u);
    EXPECT_TRUE(server->LogLines("LOGIN").empty());
}

TEST_F(LFileTransferProtocolTest, LineBreaksAreRefusedBeforeConnecting) {
    auto server = Server();
    const std::string path = Local("take.wav", 10);
    const std::string named = Local("a\r\nDELE b.wav", 10);
    // The break sits in turn in the file name, the directory, the user and the server. The file
    // name matters because it is also the name used on the server.
    LFtpSendFile cases[] = {Send(*server, named), Send(*server, path), Send(*server, path),
                            Send(*server, path)};
    cases[1].directory = "incoming\r\nDELE x";
    cases[2].user = "alice\nPASS x";
    cases[3].server = server->HostText() + "\n";
    for (LFtpSendFile& send : cases) {
        LHeadlessProgress progress;
        EXPECT_EQ(RunProcess(progress, send), LProcessResult::kFailed);
        ASSERT_EQ(progress.Errors().size(), 1u);
        EXPECT_NE(progress.Errors()[0].find("contains a line break"), std::string::npos);
    }
    // The log is shared by all four runs, so one check after the loop shows that none of them
    // connected.
    EXPECT_TRUE(server->LogLines("CONNECT").empty());
}

TEST_F(LFileTransferProtocolTest, DownloadWithoutASizeCompletes) {
    auto server = Server(true);
    const std::string source = Local("component.bin", 200000);
    std::filesystem::copy_file(source, root + "/incoming/component.bin");
    const std::string target = dir.File("downloaded.bin");
    // The target already exists with other content, so the comparison below also shows that a
    // finished download replaces it completely.
    std::ofstream(target) << "an older file";
    LHeadlessProgress progress;
    const LProcessResult result = Download(progress, *server, "component.bin", target, true);
    ASSERT_EQ(result, LProcessResult::kDone);
    EXPECT_EQ(test::RunProgram({"cmp", source, target}), 0);
    // Counted against 1,048,576 bytes: 200,000 of them fill 0.1 + 0.9 x 0.19 of the bar.
    EXPECT_EQ(progress.Percent(), 27);
}

TEST_F(LFileTransferProtocolTest, CancelStopsAnUploadAndAFailedDownloadKeepsTheOldFile) {
    auto server = Server();
    // 8 MiB gives the transfer enough length for the cancel at 20 percent to fall in the middle of
    // it.
    const std::string path = Local("big.wav", 8 << 20);
    LFtpSendFile send = Send(*server, path);
    LHeadlessProgress progress;
    // Well into the transfer: the log-on and folder steps take fewer checks than this.
    progress.SetCancelWhen([](const LHeadlessProgress& p) { return p.Percent() >= 20; });
    EXPECT_EQ(RunProcess(progress, send), LProcessResult::kCancelled);
    EXPECT_TRUE(progress.Errors().empty());

    const std::string target = dir.File("kept.bin");
    std::ofstream(target) << "the good file";
    LHeadlessProgress downloading;
    // The name exists nowhere on the server, so this download fails after a successful log-on.
    const LProcessResult result = Download(downloading, *server, "not-there.bin", target, false);
    EXPECT_EQ(result, LProcessResult::kFailed);
    std::ifstream in(target);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "the good file");
    // Looks for leftover ".part-" files beside the target: a failed download must remove its
    // partial file as well as keep the old one.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos);
}

} // namespace
} // namespace sonetto
