#pragma once
// Transactions group layer changes. Implicit actions are off by default:
// a property change shows at once unless the innermost open transaction
// turned actions on, in which case the layer's delegate may answer an
// animation for the change. A transaction may set a duration for the
// animations it starts and a completion called once all of them have
// finished (at commit when none started). Per thread, nested; use
// TransactionScope to open and commit one.

#include <functional>

namespace zk {

class Transaction {
public:
    static void begin();
    static void commit();

    static bool disableActions();
    static void setDisableActions(bool disable);
    // Seconds; 0 means the default of 0.25 s.
    static double animationDuration();
    static void setAnimationDuration(double seconds);
    static void setCompletionBlock(std::function<void()> completion);

    // Internal to the layer library: counts an animation started inside the
    // current transaction and returns a callback that reports its end.
    static std::function<void()> retainCompletion();
};

class TransactionScope {
public:
    explicit TransactionScope(bool disableActions = true)
    {
        Transaction::begin();
        Transaction::setDisableActions(disableActions);
    }
    ~TransactionScope() { Transaction::commit(); }
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;
};

} // namespace zk
