#pragma once
// A small HTTP server of a test's own on 127.0.0.1, on a port the system
// picks, so that downloads are tried against answers the test chooses (and
// never against the network): one thread, one connection at a time.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rates_testing {

struct Answer {
    std::string bytes; // the whole response as sent, headers and all
    bool hang = false; // say nothing and keep the connection open until the server stops
};

class LocalHttpServer {
public:
    using Answering = std::function<Answer(const std::string& request)>;
    explicit LocalHttpServer(Answering answering);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return port_; }
    std::string Url(const std::string& path) const;
    // The requests seen so far, each up to its blank line.
    std::vector<std::string> Requests();

    static std::string Response(int status, const std::string& reason, const std::string& body,
                                const std::vector<std::string>& headers = {});

private:
    void Serve();
    Answering answering_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    int port_ = 0;
    std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

} // namespace rates_testing
