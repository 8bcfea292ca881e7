/*
 * Runs an httplib TLS server on a thread of its own and turns incoming posts into TFormPost
 * records. A test registers handlers with OnPost, calls Start, sends its requests to BaseURL and
 * then reads Posts. The records are written on the server's threads and read on the test's, so
 * both sides go through fLock.
 */
#pragma once

// A loopback HTTPS server for form posts: every POST is recorded with its path, headers and
// either its multipart parts in the order they came over the wire or its url-encoded fields in
// order, and answered by the test's handler. The certificate comes from the test program's
// TLoopbackPki (trusted through the TLS defaults). Tests that use it link cpp-httplib.

#include "LoopbackPki.h"

#include <httplib.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A multipart post fills Parts and leaves Body and Fields empty; any other post fills Body and
// Fields, whatever its content type says.
struct TFormPost {
    struct TPart {
        std::string Name, Filename, ContentType, Content;
    };
    std::string Path, ContentType, Body;
    std::vector<TPart> Parts;                                // multipart posts
    std::vector<std::pair<std::string, std::string>> Fields; // url-encoded posts, in order
    // Gives the first value if a name occurs twice, and an empty string if it is missing; HasField
    // tells a missing field from an empty one.
    std::string Field(const std::string& aName) const {
        for (const auto& [name, value] : Fields)
            if (name == aName)
                return value;
        return {};
    }
    bool HasField(const std::string& aName) const {
        for (const auto& field : Fields)
            if (field.first == aName)
                return true;
        return false;
    }
};

class TLoopbackFormServer {
public:
    using THandler = std::function<void(const TFormPost&, httplib::Response&)>;
    explicit TLoopbackFormServer(const TLoopbackPki& aPki)
        : fServer(aPki.Cert.toStdString().c_str(), aPki.Key.toStdString().c_str()) {}
    // A thread still joinable at destruction would end the program, and the handlers use this
    // object.
    ~TLoopbackFormServer() { Stop(); }
    // May be called again: after the first join the thread is no longer joinable.
    void Stop() {
        fServer.stop();
        if (fThread.joinable())
            fThread.join();
    }
    // Answers every POST under aPattern; add before Start.
    void OnPost(const std::string& aPattern, THandler aHandler) {
        fServer.Post(aPattern, [this, aHandler](const httplib::Request& aReq, httplib::Response& aRes,
                                                const httplib::ContentReader& aReader) {
            TFormPost post;
            post.Path = aReq.path;
            post.ContentType = aReq.get_header_value("Content-Type");
            if (aReq.is_multipart_form_data()) {
                // The first callback opens a part, the second appends its content, which may come
                // in several pieces, to the part opened last.
                aReader(
                    [&post](const httplib::MultipartFormData& aFile) {
                        post.Parts.push_back({aFile.name, aFile.filename, aFile.content_type, {}});
                        return true;
                    },
                    [&post](const char* aData, size_t aLength) {
                        post.Parts.back().Content.append(aData, aLength);
                        return true;
                    });
            } else {
                aReader([&post](const char* aData, size_t aLength) {
                    post.Body.append(aData, aLength);
                    return true;
                });
                post.Fields = DecodeFields(post.Body);
            }
            {
                // Recorded before the handler answers, so a client that has its reply finds its
                // post in Posts. The lock is released first, so a slow handler does not hold up
                // readers.
                std::lock_guard guard(fLock);
                fPosts.push_back(post);
            }
            aHandler(post, aRes);
        });
    }
    void Start() {
        // Binding comes before the thread starts, so the port is known once Start returns.
        fPort = fServer.bind_to_any_port("127.0.0.1");
        fThread = std::thread([this] { fServer.listen_after_bind(); });
        // Waits for at most 5000 pauses of a millisecond, about five seconds.
        for (int i = 0; i < 5000 && !fServer.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    QString BaseURL() const { return QStringLiteral("https://127.0.0.1:%1").arg(fPort); }
    // Returns a copy, so a test can walk through it while more posts arrive.
    std::vector<TFormPost> Posts() const {
        std::lock_guard guard(fLock);
        return fPosts;
    }

    // Splits first and decodes after, so an encoded "&" or "=" stays inside its value:
    // "a=1&b=x%26y&c" gives a with "1", b with "x&y" and c with an empty value.
    static std::vector<std::pair<std::string, std::string>> DecodeFields(const std::string& aBody) {
        std::vector<std::pair<std::string, std::string>> fields;
        size_t start = 0;
        // The last pair puts start one past the size, which ends the loop. A trailing "&" still
        // yields one empty pair.
        while (start <= aBody.size() && !aBody.empty()) {
            size_t end = aBody.find('&', start);
            if (end == std::string::npos)
                end = aBody.size();
            const std::string pair = aBody.substr(start, end - start);
            const size_t eq = pair.find('=');
            fields.emplace_back(httplib::detail::decode_url(pair.substr(0, eq), true),
                                eq == std::string::npos
                                    ? std::string()
                                    : httplib::detail::decode_url(pair.substr(eq + 1), true));
            start = end + 1;
        }
        return fields;
    }

private:
    httplib::SSLServer fServer;
    std::thread fThread;
    int fPort = 0;
    mutable std::mutex fLock;
    std::vector<TFormPost> fPosts;
};
