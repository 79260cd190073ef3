#include "hand_over_watch.h"

namespace vellumark::wx {
namespace {

// Often enough that a second start shows its file at once to the eye, rare enough to cost
// nothing while the viewer sits idle.
constexpr int kPollMilliseconds = 50;

} // namespace

HandOverWatch::HandOverWatch(instance::ViewerInstance& instance, HandlerGuard& guard, HandOver handOver)
    : instance_(instance), guard_(guard), handOver_(std::move(handOver)) {
    instance_.SetHandOverHandler([this](const std::string& name) { waiting_.push_back(name); });
    if (instance_.ListeningFd() >= 0) {
        timer_.Bind(wxEVT_TIMER, &HandOverWatch::OnTimer, this);
        timer_.Start(kPollMilliseconds);
    }
}

HandOverWatch::~HandOverWatch() {
    timer_.Stop();
    instance_.SetHandOverHandler({});
}

void HandOverWatch::OnTimer(wxTimerEvent&) {
    if (guard_.InHandler()) {
        // Still answer the senders (they wait for it); the files are shown after the handler.
        try {
            instance_.PollOnce();
        } catch (const std::exception&) {
        }
        return;
    }
    guard_.Run([this] {
        instance_.PollOnce();
        while (!waiting_.empty()) {
            const std::string name = waiting_.front();
            waiting_.pop_front();
            handOver_(name);
        }
    });
}

} // namespace vellumark::wx
