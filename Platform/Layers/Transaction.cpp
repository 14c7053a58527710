#include "Platform/Layers/Transaction.h"

#include <memory>
#include <vector>

namespace zk {

namespace {

// Counts the animations started in one transaction; the completion runs
// when the transaction has committed and the count is back to zero.
struct CompletionGroup {
    std::function<void()> completion;
    int pending = 0;
    bool committed = false;
    void finishIfDone()
    {
        if (!committed || pending > 0 || !completion)
            return;
        auto callback = std::move(completion);
        completion = nullptr;
        callback();
    }
};

struct Frame {
    bool disableActions = true;
    double duration = 0;
    std::shared_ptr<CompletionGroup> group = std::make_shared<CompletionGroup>();
};

// Per thread: layer trees are changed on the main thread, but nothing stops
// a worker from building a detached tree of its own.
thread_local std::vector<Frame> stack;

Frame* current() { return stack.empty() ? nullptr : &stack.back(); }

} // namespace

void Transaction::begin()
{
    Frame frame;
    // Nested transactions start from their parent's settings.
    if (Frame* parent = current()) {
        frame.disableActions = parent->disableActions;
        frame.duration = parent->duration;
    }
    stack.push_back(std::move(frame));
}

void Transaction::commit()
{
    if (stack.empty())
        return;
    auto group = stack.back().group;
    stack.pop_back();
    group->committed = true;
    group->finishIfDone();
}

bool Transaction::disableActions()
{
    Frame* f = current();
    return f ? f->disableActions : true;
}

void Transaction::setDisableActions(bool disable)
{
    if (Frame* f = current())
        f->disableActions = disable;
}

double Transaction::animationDuration()
{
    Frame* f = current();
    return f && f->duration > 0 ? f->duration : 0.25;
}

void Transaction::setAnimationDuration(double seconds)
{
    if (Frame* f = current())
        f->duration = seconds;
}

void Transaction::setCompletionBlock(std::function<void()> completion)
{
    if (Frame* f = current())
        f->group->completion = std::move(completion);
}

std::function<void()> Transaction::retainCompletion()
{
    Frame* f = current();
    if (!f)
        return nullptr;
    auto group = f->group;
    ++group->pending;
    return [group] {
        --group->pending;
        group->finishIfDone();
    };
}

} // namespace zk
