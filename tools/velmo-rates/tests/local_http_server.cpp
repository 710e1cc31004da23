#include "local_http_server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rates_testing {

// When a step fails, port_ stays 0 and no thread runs.
LocalHttpServer::LocalHttpServer(Answering answering) : answering_(std::move(answering)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t size = sizeof addr;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &size) != 0 ||
        ::pipe2(stop_, O_CLOEXEC) != 0)
        return;
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

LocalHttpServer::~LocalHttpServer() {
    if (stop_[1] >= 0) {
        // Serve polls the pipe but does not read it, so this one byte ends whichever poll it is
        // in, now or next.
        char byte = 1;
        (void)!::write(stop_[1], &byte, 1);
    }
    // The thread uses the descriptors until it has ended, so the join comes before the closes.
    if (thread_.joinable())
        thread_.join();
    for (int fd : {listener_, stop_[0], stop_[1]})
        if (fd >= 0)
            ::close(fd);
}

std::string LocalHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> LocalHttpServer::Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::string LocalHttpServer::Response(int status, const std::string& reason,
                                      const std::string& body,
                                      const std::vector<std::string>& headers) {
    std::string r = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    for (const std::string& h : headers)
        r += h + "\r\n";
    bool sized = false;
    // A caller's own length wins: a test can promise 900 bytes and send 200.
    for (const std::string& h : headers)
        sized = sized || h.rfind("Content-Length:", 0) == 0;
    if (!sized)
        r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return r + "Connection: close\r\n\r\n" + body;
}

void LocalHttpServer::Serve() {
    for (;;) {
        pollfd p[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (p[1].revents != 0)
            return;
        int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        std::string request;
        char buffer[4096];
        bool stopped = false;
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd q[2] = {{client, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (::poll(q, 2, -1) < 0 || q[1].revents != 0) {
                stopped = true;
                break;
            }
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, std::size_t(n));
        }
        if (stopped) {
            ::close(client);
            return;
        }
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request.substr(0, request.find("\r\n\r\n")));
        }
        // Called with the mutex released, so the answering function may itself call Requests().
        Answer a = answering_(request);
        if (a.hang) {
            // Silent until the client gives up (or the server stops).
            for (;;) {
                pollfd q[2] = {{client, POLLIN, 0}, {stop_[0], POLLIN, 0}};
                if (::poll(q, 2, -1) < 0 && errno == EINTR)
                    continue;
                if (q[1].revents != 0) {
                    ::close(client);
                    return;
                }
                // Zero or less means the client has closed or failed, which ends the silence.
                if (::recv(client, buffer, sizeof buffer, 0) <= 0)
                    break;
            }
            ::close(client);
            continue;
        }
        for (std::size_t done = 0; done < a.bytes.size();) {
            // A client that hangs up midway gives an error here; without MSG_NOSIGNAL it would
            // raise SIGPIPE and end the test program.
            ssize_t n = ::send(client, a.bytes.data() + done, a.bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            done += std::size_t(n);
        }
        ::shutdown(client, SHUT_WR);
        // Let the client read to the end before the close.
        while (::recv(client, buffer, sizeof buffer, 0) > 0) {
        }
        ::close(client);
    }
}

} // namespace rates_testing
