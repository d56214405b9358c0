#pragma once
// Keeps the editor to one running instance per user. A second start hands its file to the running
// instance and ends: the first argument is sent as the open-file hand-over (1044), or the argument
// after "-batch" as the batch hand-over (1045), over a local socket in the user's runtime folder
// ($XDG_RUNTIME_DIR, else a private folder in /tmp). The running instance brings its window to the
// front for every start that reaches it, and acts on the message as for the window message of the
// same number.
//
// Starts are serialised by a lock file beside the socket, as the run mutex did: a starting instance
// waits, without a time limit, until the one before it has its main window set up
// (ReleaseStartLock), so a second start during start-up finds the first one's socket.
//
// Only peers of the same user are accepted: the folder is private to the user, the socket is made
// for the user only, and each connection's peer credentials are checked on both ends.
//
// Wire form of a hand-over: the message number and the path's byte length as 32-bit little-endian
// numbers, then the path in UTF-8. Paths are made absolute by the sender, since the running
// instance has another working folder. A message with another number, an empty path or a path
// longer than kMaxHandOverPathBytes is ignored.
//
// A hand-over is acted on only once its whole message has arrived, and never inside the socket's
// own notices: opening a file runs nested event loops (message boxes, progress windows), in which
// the peer may disconnect and its socket go away. Hand-overs are queued and handed on one at a time
// from the event loop; one that arrives while another is being handled (in a box of its open) waits
// until that one is done.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace sonetto {

inline constexpr uint32_t kHandOverOpenFile = 1044;  // 1024 + 20
inline constexpr uint32_t kHandOverBatchFile = 1045; // 1024 + 21, WM_SE_ADDBATCHFILE
inline constexpr size_t kMaxHandOverPathBytes = 4096;

class LSingleInstance {
public:
    enum class Role {
        kFirst,      // no instance runs: this one serves the socket from now on
        kHandedOver, // another instance runs and has the arguments: end this process
        kAlone,      // no socket could be made: run without hand-overs
    };

    // `name` names the socket and lock file ("sonetto" gives "sonetto.socket" and "sonetto.lock").
    explicit LSingleInstance(std::string name = "sonetto");
    ~LSingleInstance();
    LSingleInstance(const LSingleInstance&) = delete;
    LSingleInstance& operator=(const LSingleInstance&) = delete;

    // Takes the start lock (waiting for an instance that is still starting), then looks for the
    // running instance. When one answers, hands over `arguments` (the command line without the
    // program) and returns kHandedOver. Otherwise returns kFirst, keeping the start lock until
    // ReleaseStartLock. Needs no application object, so a second start ends before it opens a
    // display.
    Role Start(const std::vector<std::string>& arguments);

    // After kFirst, once the application object exists: answers later starts from now on. False
    // (with a trace) when the socket cannot be made; the program then runs without hand-overs.
    bool Serve();

    // Lets the next start go ahead; called once the main window is set up. Also done by the
    // destructor.
    void ReleaseStartLock();

    // A start reached this instance (bring the main window to the front).
    void SetActivateHandler(std::function<void()> handler) { m_onActivate = std::move(handler); }
    // A hand-over arrived: the message number and the path.
    void
    SetHandOverHandler(std::function<void(uint32_t message, const std::string& path)> handler) {
        m_onHandOver = std::move(handler);
    }

    // What a second start sends for its arguments: {message, absolute path}, or nothing (no
    // arguments, or "-batch" without a file).
    struct HandOver {
        uint32_t message;
        std::string path;
    };
    static std::vector<HandOver> HandOversFor(const std::vector<std::string>& arguments);
    static std::vector<uint8_t> Encode(const HandOver& handOver);

    // The private folder of the socket; empty when none can be had.
    static std::string RuntimeFolder();
    std::string SocketPath() const;

private:
    void Accept();
    void Read(QLocalSocket* socket);
    // Hands the queued hand-overs on, unless a delivery is already under way further up.
    void Deliver();

    std::string m_name;
    std::string m_folder;
    int m_lockFd = -1;
    std::unique_ptr<QLocalServer> m_server;
    std::function<void()> m_onActivate;
    std::function<void(uint32_t, const std::string&)> m_onHandOver;
    std::deque<HandOver> m_queue;
    bool m_delivering = false;
};

} // namespace sonetto
