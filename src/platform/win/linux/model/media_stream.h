// Pieces shared by the Linux backend's two media backends (media.cpp's
// model, mpris.cpp's players): a cover stream whose bytes are loaded on
// demand, and an operation that ends when told.
#pragma once

#include "../../media.h"

#include <functional>
#include <mutex>

namespace win::on_linux {

// A cover stream: a declared size, a content type and a loader that gives
// the bytes when the data reader loads them.
class LoadedStream final : public MediaStream, public std::enable_shared_from_this<LoadedStream> {
public:
    using Loader = std::function<Fallible<std::vector<std::uint8_t>>()>;
    // wrap_load makes each load operation (immediate, or as the model completes them).
    using LoadWrapper = std::function<AsyncPtr<std::uint32_t>(std::function<Fallible<std::uint32_t>()>)>;

    LoadedStream(std::uint64_t size, std::string content_type, Loader load, LoadWrapper wrap_load)
        : size_(size), type_(std::move(content_type)), load_(std::move(load)), wrap_(std::move(wrap_load)) {}

    Fallible<std::uint64_t> size() override { return Fallible<std::uint64_t>::ok(size_); }
    Fallible<std::string> content_type() override { return Fallible<std::string>::ok(type_); }
    Fallible<std::shared_ptr<MediaInputStream>> input_stream_at(std::uint64_t) override {
        return Fallible<std::shared_ptr<MediaInputStream>>::ok(std::make_shared<MediaInputStream>());
    }
    Fallible<std::shared_ptr<MediaDataReader>> create_data_reader(std::shared_ptr<MediaInputStream> input) override;

private:
    friend class LoadedReader;
    std::uint64_t size_;
    std::string type_;
    Loader load_;
    LoadWrapper wrap_;
};

// An operation that is ended by complete(), from any thread.
template <class T>
class PendingOperation final : public AsyncOperation<T> {
public:
    AsyncStatus status() override {
        std::lock_guard lock(m_);
        if (!ended_) return AsyncStatus::Started;
        return result_.error ? AsyncStatus::Error : AsyncStatus::Completed;
    }
    void on_completed(std::function<void()> handler) override {
        {
            std::lock_guard lock(m_);
            if (!ended_) {
                handler_ = std::move(handler);
                return;
            }
        }
        handler();
    }
    Fallible<T> results() override {
        std::lock_guard lock(m_);
        return result_;
    }
    void complete(Fallible<T> result) {
        std::function<void()> handler;
        {
            std::lock_guard lock(m_);
            if (ended_) return;
            ended_ = true;
            result_ = std::move(result);
            handler = std::move(handler_);
        }
        if (handler) handler();
    }

private:
    std::mutex m_;
    bool ended_ = false;
    Fallible<T> result_;
    std::function<void()> handler_;
};

}  // namespace win::on_linux
