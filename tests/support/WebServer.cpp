/*
 * Starts a lighttpd process for a test and talks to it through files in a temporary folder. A
 * constructor picks a port, writes the configuration and starts the server, in that order, as the
 * configuration contains the port and the server reads it on starting. Replies go to the recording
 * script in replies.json, and the recorded requests come back from requests.jsonl, one JSON object
 * a line. Folder, port and configuration outlast stop(), so start() can bring the same server up
 * again.
 */
#include "support/WebServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

extern char** environ;

namespace velkaro::test {
namespace {

constexpr const char* kLighttpd = "/usr/sbin/lighttpd";

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A port nobody listens on now; the kernel chose it.
int freePort() {
    // Binding to port 0 lets the kernel choose, and getsockname tells which port it was. The
    // socket is closed again so that lighttpd can bind the port. The result is 0 if either call
    // fails.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

// Only connects and closes; no HTTP request is sent over the connection.
bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(port);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

WebServer::WebServer() : port_(freePort()) {
    // The rewrite sends each address to the script with the original path behind it: "/a/b.txt"
    // becomes "/record_request.py/a/b.txt". RECORD_DIR names the folder that reply() and
    // requests() use.
    writeConfig(
        "url.rewrite-once = ( \"^/(.*)$\" => \"/record_request.py/$1\" )\n"
        "server.document-root = \"" +
            std::string(VELKARO_SOURCE_DIR) + "/tests/support\"\n",
        {{"RECORD_DIR", dir_.path().string()}});
    start();
}

WebServer::WebServer(const std::filesystem::path& cgiFolder,
                     const std::map<std::string, std::string>& environment)
    : port_(freePort()) {
    // The document root is a new, empty folder, so only the alias leads to any files.
    std::filesystem::create_directories(dir_ / "root");
    writeConfig("server.document-root = \"" + (dir_ / "root").string() +
                    "\"\n"
                    "alias.url = ( \"/cgi-bin/\" => \"" +
                    cgiFolder.string() + "/\" )\n",
                environment);
    start();
}

WebServer::~WebServer() {
    stop();
}

// `routing` is inserted as it stands and must end with a line break, because the next directive
// follows directly. Two variables A=1 and B=2 come out as ( "A" => "1", "B" => "2" ).
void WebServer::writeConfig(const std::string& routing,
                            const std::map<std::string, std::string>& env) {
    std::ostringstream conf;
    conf << "server.modules = ( \"mod_rewrite\", \"mod_alias\", \"mod_cgi\", \"mod_setenv\" )\n"
         << "server.bind = \"127.0.0.1\"\n"
         << "server.port = " << port_ << "\n"
         << "server.errorlog = \"" << (dir_ / "error.log").string() << "\"\n"
         << "cgi.assign = ( \".py\" => \"/usr/bin/python3\" )\n"
         << routing << "setenv.add-environment = (";
    const char* separator = " ";
    for (const auto& [name, value] : env) {
        conf << separator << '"' << name << "\" => \"" << value << '"';
        separator = ", ";
    }
    conf << " )\n";
    writeFile(dir_ / "lighttpd.conf", conf.str());
}

bool WebServer::start() {
    if (pid_ > 0) {
        return true;
    }
    const std::string conf = (dir_ / "lighttpd.conf").string();
    // -D keeps lighttpd in the foreground, so pid_ is the server itself and stop() can signal it
    // and wait for it.
    std::vector<std::string> args = {kLighttpd, "-D", "-f", conf};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, kLighttpd, nullptr, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
        return false;
    }
    // The process exists before it listens, so connections are tried until one succeeds: 500 tries
    // with 20 ms between them, about 10 s. After that the result is false but pid_ stays set, so
    // stop() still ends the process.
    for (int i = 0; i < 500; ++i) {
        if (accepts(port_)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Waiting for the process makes sure it is gone before start() uses the port again. Resetting pid_
// makes a second call, such as the destructor's, do nothing.
void WebServer::stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

std::string WebServer::hostPort() const {
    return "127.0.0.1:" + std::to_string(port_);
}

void WebServer::reply(const std::string& uri, const std::string& body, int status,
                      double delaySeconds) {
    const std::filesystem::path file = dir_ / "replies.json";
    nlohmann::json replies = nlohmann::json::object();
    // Earlier replies are read back and kept, so several calls for one address form a list in the
    // order of the calls. A new address starts as null, which push_back turns into an array.
    if (std::filesystem::exists(file)) {
        replies = nlohmann::json::parse(readFile(file));
    }
    replies[uri].push_back({{"status", status}, {"body", body}, {"delay", delaySeconds}});
    writeFile(file, replies.dump());
}

std::vector<RecordedRequest> WebServer::requests() const {
    std::vector<RecordedRequest> out;
    // Before the first request there is no file; the stream then fails to open and the list is
    // empty.
    std::ifstream in(dir_ / "requests.jsonl");
    std::string line;
    while (std::getline(in, line)) {
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded()) {
            continue;  // a line still being written
        }
        RecordedRequest r;
        r.method = j.value("method", "");
        r.uri = j.value("uri", "");
        r.body = j.value("body", "");
        for (const auto& [name, value] : j["headers"].items()) {
            r.headers[name] = value.get<std::string>();
        }
        out.push_back(std::move(r));
    }
    return out;
}

bool WebServer::waitForRequests(std::size_t count, std::chrono::milliseconds limit) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    // The whole file is read again in each round. The count is checked before the time, so
    // requests that are already there succeed even with a limit of zero.
    while (requests().size() < count) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace velkaro::test
