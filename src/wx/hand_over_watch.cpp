#include "hand_over_watch.h"

namespace vellumark::wx {
namespace {

// Often enough that a second start shows its file at once to the eye, rare enough to cost
// nothing while the viewer sits idle.
constexpr int kPollMilliseconds = 50;

} // namespace

HandOverWatch::HandOverWatch(instance::ViewerInstance& instance, HandlerGuard& guard, HandOver handOver,
                             BringForward bringForward)
    : instance_(instance), guard_(guard) {
    instance_.SetHandOverHandler(std::move(handOver));
    instance_.SetBringForwardHandler(std::move(bringForward));
    if (instance_.ListeningFd() >= 0) {
        timer_.Bind(wxEVT_TIMER, &HandOverWatch::OnTimer, this);
        timer_.Start(kPollMilliseconds);
    }
}

HandOverWatch::~HandOverWatch() {
    timer_.Stop();
    instance_.SetHandOverHandler({});
    instance_.SetBringForwardHandler({});
}

void HandOverWatch::OnTimer(wxTimerEvent&) {
    if (guard_.InHandler()) {
        // Still take what arrives and tell the senders their files wait for the handler's end.
        try {
            instance_.PollOnce(false);
        } catch (const std::exception&) {
        }
        return;
    }
    guard_.Run([this] { instance_.PollOnce(true); });
}

} // namespace vellumark::wx
