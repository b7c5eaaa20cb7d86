#pragma once
// Launches the kinesalite test peer (tests/peers/kinesalite_peer.js) as a child process on
// 127.0.0.1 and stops it again.
//
// The child reads nothing from its standard input; the launcher keeps the write end of that pipe
// and closes it to stop the child, so the peer also goes away when the test process dies. Not
// copyable: it owns the child.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace TestNet
{

// What to create before the peer reports itself ready.
struct KinesalitePeerSettings
{
    std::vector<std::pair<std::string, int>> streams = {{"guardline-test", 2}};  // name, shard count
    double startTimeoutSeconds = 30.0;                                           // to wait for "READY"
    double maxLifetimeSeconds = 900.0;  // the peer exits by itself after this
};

// One running kinesalite.
class KinesalitePeer
{
public:
    KinesalitePeer() = default;
    ~KinesalitePeer();
    KinesalitePeer(const KinesalitePeer&) = delete;
    KinesalitePeer& operator=(const KinesalitePeer&) = delete;

    // Empty when the peer can run here; otherwise why not (no node on PATH, npm peers missing).
    static std::string UnavailableReason();

    // Starts the peer and waits until its streams are ACTIVE. False (with Error()) on failure.
    bool Start(const KinesalitePeerSettings& settings = {});

    // Closes the peer's input, waits briefly for it to exit, then kills it. Safe to call twice.
    void Stop();

    bool Running() const { return m_pid > 0; }
    std::uint16_t Port() const { return m_port; }

    // "http://127.0.0.1:PORT/".
    std::string Url() const;

    const std::string& Error() const { return m_error; }

private:
    pid_t m_pid = -1;
    int m_stdinFd = -1;
    int m_stdoutFd = -1;
    std::uint16_t m_port = 0;
    std::string m_error;
};

}  // namespace TestNet
