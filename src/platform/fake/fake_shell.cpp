// The fake shell itself: preparation, its loop and main-thread queue, and
// the page calls and messages a test sends in place of a page.
#include "fake_shell.h"
#include "../shell/page_message.h"

#include <algorithm>
#include <cstdio>

namespace shell {

// Records every respond() and delivers the first answer on the shell's main
// thread: at once when already there, else through the main-thread queue.
class FakeResponder : public Responder {
public:
    FakeResponder(std::shared_ptr<FakeShell::MainQueue> q, FakeCallPtr call)
        : q_(std::move(q)), call_(std::move(call)) {}

    void respond(CommandResult result) override {
        // Counted before the first-answer check, so a second respond() still shows: respond_calls
        // reaches 2 while deliveries stays at 1.
        call_->respond_calls.fetch_add(1);
        if (answered_.exchange(true)) return;   // the first answer wins
        auto call = call_;
        // The closure owns the record, the result and the queue, not the responder, so it can
        // still run after the responder is destroyed.
        auto deliver = [call, result = std::move(result), q = q_]() mutable {
            if (std::this_thread::get_id() != q->main_id) call->delivered_off_main = true;
            call->result = std::move(result);
            // Raised last because answered() reads it: a thread that sees it above 0 also sees the
            // result stored just before.
            call->deliveries.fetch_add(1);
        };
        if (std::this_thread::get_id() == q_->main_id) {
            deliver();
            return;
        }
        {
            std::lock_guard<std::mutex> g(q_->m);
            q_->items.push_back(std::move(deliver));
        }
        q_->cv.notify_all();
    }

private:
    std::shared_ptr<FakeShell::MainQueue> q_;
    FakeCallPtr call_;
    std::atomic<bool> answered_{false};
};

// The constructing thread becomes the main thread. The queue keeps its own copy of the id, so a
// responder can compare threads without reaching into the shell.
FakeShell::FakeShell() : q_(std::make_shared<MainQueue>()), main_id_(std::this_thread::get_id()) {
    q_->main_id = main_id_;
    Monitor m;
    m.name = "FAKE-1";
    m.rect = {0, 0, 1920, 1080};
    m.work_area = {0, 0, 1920, 1040};
    m.scale = 1.0;
    m.primary = true;
    monitors_.push_back(m);
}

// The queue may outlive the shell (responders hold it); the timers, which
// call into the shell, go with it.
FakeShell::~FakeShell() {
    // Declared before the guard, so the swapped-out timers are destroyed after the mutex is
    // released. A captured object whose destructor queues work would otherwise lock the same mutex
    // twice.
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> timers;
    std::lock_guard<std::mutex> g(q_->m);
    timers.swap(q_->timers);
}

// ---------------------------------------------------------------- preparation

void FakeShell::register_service(Service s) {
    std::lock_guard<std::mutex> g(lock_);
    services_.push_back(s);
}
void FakeShell::set_setup_hook(SetupHook hook) { setup_hook_ = std::move(hook); }
void FakeShell::set_window_event_handler(WindowEventHandler h) { window_handler_ = std::move(h); }
void FakeShell::set_command_handler(CommandHandler h) { command_handler_ = std::move(h); }
void FakeShell::set_hotkey_handler(HotkeyHandler h) { hotkey_handler_ = std::move(h); }

std::vector<Service> FakeShell::services() const {
    std::lock_guard<std::mutex> g(lock_);
    return services_;
}

std::optional<std::string> FakeShell::build(const AppConfig& config) {
    // A scripted failure returns before anything is stored, so built_ stays false and run()
    // refuses to start.
    if (build_error_) return build_error_;
    config_ = config;
    built_ = true;
    return std::nullopt;
}

int FakeShell::run() {
    if (!built_) {
        std::fputs("the shell runs before it was built\n", stderr);
        return 1;
    }
    // Windows come first, so the setup hook and on_run_ find them in place. An error here or in
    // the hook ends run() with 1, before the loop and without the ending hook.
    for (const auto& w : config_->windows) {
        if (auto err = create_window(w)) {
            std::fprintf(stderr, "%s\n", err->c_str());
            return 1;
        }
    }
    if (setup_hook_) {
        if (auto err = setup_hook_(*this)) {
            std::fprintf(stderr, "%s\n", err->c_str());
            return 1;
        }
    }
    if (on_run_) on_run_(*this);
    for (;;) {
        std::function<void()> fn;
        {
            std::unique_lock<std::mutex> g(q_->m);
            q_->cv.wait(g, [&] { return q_->stop || !q_->items.empty(); });
            // Stop goes before queued work: with two items waiting when exit() is called, neither
            // is run by this loop. An exit() made before the loop is seen on the first pass, since
            // wait() tests the condition before sleeping.
            if (q_->stop) break;
            fn = std::move(q_->items.front());
            q_->items.pop_front();
        }
        // Called with the mutex free, so the work may itself call run_on_main() or exit(), which
        // lock it.
        fn();
    }
    run_ending_hook();
    std::lock_guard<std::mutex> g(lock_);
    return exit_code_.value_or(0);
}

void FakeShell::exit(int code) {
    {
        std::lock_guard<std::mutex> g(lock_);
        // The first code is kept: exit(2) followed by restart() makes run() return 2, although
        // restarted_ is set.
        if (!exit_code_) exit_code_ = code;
    }
    {
        std::lock_guard<std::mutex> g(q_->m);
        // Set under the queue's mutex so that run() cannot miss it between testing its condition
        // and going to sleep.
        q_->stop = true;
    }
    q_->cv.notify_all();
}

void FakeShell::restart() {
    restarted_ = true;
    exit(0);
}

void FakeShell::run_on_main(std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> g(q_->m);
        q_->items.push_back(std::move(fn));
    }
    q_->cv.notify_all();
}

void FakeShell::run_on_main_after(std::chrono::milliseconds delay, std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> g(q_->m);
        // The multimap sorts by due time and keeps timers with equal times in the order they were
        // added.
        q_->timers.emplace(std::chrono::steady_clock::now() + delay, std::move(fn));
    }
    q_->cv.notify_all();
}

namespace {

// Moves the timers that are due to the end of the queue, earliest first. [q.m held]
template <class Queue>
void queue_due_timers(Queue& q) {
    const auto now = std::chrono::steady_clock::now();
    // The map's first entry is the earliest, so the loop can stop at the first one not yet due.
    // With timers at 40, 90 and 130 and now at 100, the first two move and the third stays.
    while (!q.timers.empty() && q.timers.begin()->first <= now) {
        q.items.push_back(std::move(q.timers.begin()->second));
        q.timers.erase(q.timers.begin());
    }
}

}  // namespace

std::size_t FakeShell::pump() {
    std::size_t n = 0;
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard<std::mutex> g(q_->m);
            // Looked at again before each item, so a timer that falls due while earlier work runs
            // is still taken by this pump().
            queue_due_timers(*q_);
            if (q_->items.empty()) return n;
            fn = std::move(q_->items.front());
            q_->items.pop_front();
        }
        fn();
        ++n;
    }
}

bool FakeShell::pump_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    using std::chrono::steady_clock;
    const auto deadline = steady_clock::now() + timeout;
    // What another thread changes without queuing anything (a worker that
    // ends, a count it lowers) is seen at the next look, a few ms later.
    constexpr auto LOOK = std::chrono::milliseconds(5);
    for (;;) {
        // Pumping comes before the deadline test, so queued work runs and pred() is asked even
        // with a timeout of 0. Both run without the queue's mutex, so pred() may call queued().
        pump();
        if (pred()) return true;
        std::unique_lock<std::mutex> g(q_->m);
        const auto now = steady_clock::now();
        // Leaving the loop releases the lock, which the last pump() below needs to take.
        if (now >= deadline) break;
        // Wakes for queued work, for the first timer when it falls due, or to look again.
        auto until = std::min(deadline, now + LOOK);
        // With 20 ms left and a timer due in 2 ms, the wait is at most 2 ms; without the timer it
        // is the 5 ms look.
        if (!q_->timers.empty()) until = std::min(until, q_->timers.begin()->first);
        q_->cv.wait_until(g, until, [&] { return !q_->items.empty(); });
    }
    pump();
    return pred();
}

std::size_t FakeShell::pump_turn() {
    std::deque<std::function<void()>> turn;
    {
        std::lock_guard<std::mutex> g(q_->m);
        queue_due_timers(*q_);
        // Taking the whole queue at once fixes the turn's content. With three items queued, the
        // first of which queues a fourth, three run, 3 is returned and the fourth stays queued.
        turn.swap(q_->items);
    }
    for (auto& fn : turn) fn();
    return turn.size();
}

bool FakeShell::wait_queued(std::size_t n, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> g(q_->m);
    // Counts queued items alone: a timer counts once a pump has moved it to the queue. Since
    // nothing runs here, a waiting main thread depends on other threads to queue the work.
    return q_->cv.wait_for(g, timeout, [&] { return q_->items.size() >= n; });
}

std::size_t FakeShell::queued() const {
    std::lock_guard<std::mutex> g(q_->m);
    return q_->items.size();
}

FakeCallPtr FakeShell::call(const std::string& window, const std::string& name, json args) {
    auto rec = std::make_shared<FakeCall>();
    rec->window = window;
    rec->name = name;
    CommandRequest req;
    req.window = window;
    req.name = name;
    req.args = std::move(args);
    // The caller and the responder share the record. An answer given on the main thread is in it
    // at once; one from another thread appears when the queue is next run.
    req.responder = std::make_shared<FakeResponder>(q_, rec);
    rec->handled = invoke_command(*this, command_handler_, std::move(req));
    return rec;
}

FakeCallPtr FakeShell::page_message(const std::string& window, std::optional<std::string> text, bool from_app_page) {
    auto rec = std::make_shared<FakeCall>();
    rec->window = window;
    PageMessage msg{window, from_app_page, std::move(text), std::make_shared<FakeResponder>(q_, rec)};
    PageRoutes routes;
    routes.commands = [this, rec](Shell& sh, CommandRequest&& req) {
        // Copied before the request is moved away on the next line. For a message that never
        // reaches this route, name stays empty and handled stays false.
        rec->name = req.name;
        rec->handled = command_handler_ && command_handler_(sh, std::move(req));
        return rec->handled;
    };
    routes.mark = [this](const std::string& what) {
        std::lock_guard<std::mutex> g(lock_);
        marks_.push_back(what);
    };
    // Stands in for the configuration when a message is sent before build(). Being static, it
    // outlives the call that receives a reference to it.
    static const AppConfig unbuilt;
    route_page_message(*this, config_ ? *config_ : unbuilt, routes, std::move(msg));
    return rec;
}

}  // namespace shell
