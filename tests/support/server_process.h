#pragma once
// What the test servers share: a script run as a child process that prints its port on its first line
// and ends when its standard input closes, a scratch folder, and loopback ports.
#include <string>
#include <vector>

namespace nimbrel::test {

class ServerProcess {
public:
    ServerProcess() = default;
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess() { stop(); }

    // Starts args[0] with its arguments and waits for the port it announces. Throws a failure that names
    // `who` (and `hint`, where no port came) when the server cannot start.
    void start(std::vector<std::string> args, const std::string& who, const std::string& hint = "");
    // Closes the server's input and waits for it to end.
    void stop();
    int port() const { return port_; }

private:
    int pid_ = -1;
    int stdin_ = -1;  // closing it ends the server
    int port_ = 0;
};

// A new private folder under the temporary folder, named from the prefix; throws when it cannot be made.
std::string MakeScratchFolder(const std::string& prefix);
// A socket listening on 127.0.0.1 on a free port; throws when there is none.
int ListenLoopback(int backlog);
int PortOf(int socket);
// A port on 127.0.0.1 where nothing listens (it was free a moment ago).
int RefusedPort();

}  // namespace nimbrel::test
