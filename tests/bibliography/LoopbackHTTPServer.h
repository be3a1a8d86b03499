/*
 * Serves canned HTTP replies to the tests from one background thread. The constructor binds and
 * listens before it starts the thread, so a client can connect as soon as the object exists. The
 * thread takes one connection at a time, reads the request head, records the path, asks the
 * handler for a reply and sends it. The recorded paths are shared with the test under a mutex, and
 * an atomic flag tells the thread to end. The handler runs on the server's thread, so whatever it
 * captures must outlive the server.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bibliographytest {

// A small HTTP/1.0 server on a loopback address, for the tests of the online search: it answers each GET
// with what `reply` makes of the request's path and records the paths it was asked.
class LoopbackHTTPServer {
public:
    struct Reply {
        // The field order matters, since tests fill this as an aggregate: status, content type,
        // body, delay.
        int status = 200;
        std::string contentType = "text/xml; charset=utf-8";
        std::string body;
        // Held back before the first byte is sent, so the client sees a silent server and not a
        // slow body.
        double delaySeconds = 0;
    };
    using Handler = std::function<Reply(const std::string& path)>;

    // Listens on the address (any port when 0).
    LoopbackHTTPServer(const std::string& address, Handler handler, uint16_t port = 0) : m_handler(std::move(handler)) {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        // Lets a fixed port be bound again while old connections on it are still in TIME_WAIT.
        int yes = 1;
        ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(port);
        ::inet_pton(AF_INET, address.c_str(), &where.sin_addr);
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || ::listen(m_socket, 8) != 0) {
            ::close(m_socket);
            // On failure the socket is -1, the port stays 0 and no thread runs. Tests see this
            // through listening().
            m_socket = -1;
            return;
        }
        // With port 0 the kernel picks a free port, so the bound address is read back to learn
        // which one.
        socklen_t length = sizeof where;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&where), &length);
        m_port = ntohs(where.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~LoopbackHTTPServer() {
        // The order matters: raise the flag, join the thread, and only then close the socket that
        // the thread polls.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_socket >= 0)
            ::close(m_socket);
    }
    bool listening() const { return m_socket >= 0; }
    uint16_t port() const { return m_port; }
    // Returns a copy made under the lock, so the caller can read it while the server goes on
    // recording.
    std::vector<std::string> paths() {
        std::lock_guard lock(m_mutex);
        return m_paths;
    }

private:
    void serve() {
        while (!m_stop) {
            // The short wait of 50 ms lets the loop notice the stop flag even when nobody
            // connects.
            pollfd wait{m_socket, POLLIN, 0};
            if (::poll(&wait, 1, 50) <= 0)
                continue;
            int client = ::accept(m_socket, nullptr, nullptr);
            if (client < 0)
                continue;
            // Answering inline means a delayed reply also holds up the next client, which waits in
            // the listen backlog.
            answer(client);
            ::close(client);
        }
    }
    void answer(int client) {
        std::string request;
        char buffer[4096];
        // The head may arrive in several pieces, so reading goes on to the blank line. A client
        // that stays silent for 2 seconds or closes early gets no reply and its path is not
        // recorded.
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd wait{client, POLLIN, 0};
            if (::poll(&wait, 1, 2000) <= 0)
                return;
            ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                return;
            request.append(buffer, static_cast<size_t>(got));
        }
        // For "GET /Search?x HTTP/1.0" the first space is at 3, so the path starts at 4 and ends
        // before the next space.
        const size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        {
            // The path is recorded before the delay, so a request whose client gives up still
            // counts. The inner scope frees the mutex before the handler runs.
            std::lock_guard lock(m_mutex);
            m_paths.push_back(path);
        }
        const Reply reply = m_handler(path);
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(reply.delaySeconds);
        // Waiting in slices of 10 ms lets the destructor cut a long delay short.
        while (!m_stop && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::string text = "HTTP/1.0 " + std::to_string(reply.status) + " Reply\r\n";
        if (!reply.contentType.empty())
            text += "Content-Type: " + reply.contentType + "\r\n";
        text += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
        // A send may take only part of the text, so it loops. MSG_NOSIGNAL turns a connection the
        // client has closed into an error return instead of a SIGPIPE that would end the test
        // program.
        for (size_t sent = 0; sent < text.size();) {
            ssize_t wrote = ::send(client, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0)
                return;
            sent += static_cast<size_t>(wrote);
        }
    }

    Handler m_handler;
    int m_socket = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop = false;
    // Started in the constructor's body, when the members declared after it exist as well.
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_paths;
};

} // namespace bibliographytest
