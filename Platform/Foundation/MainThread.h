#pragma once
// A debug check for the entry points documented as main-thread-only: a call
// from another thread stops the program with a message naming the entry
// point, at the call rather than when the damage shows. Release builds leave
// it out.

namespace zk {

// Stops the program when called off the main thread.
void checkMainThread(const char* entryPoint);

} // namespace zk

#ifdef NDEBUG
#define ZK_CHECK_MAIN_THREAD(entryPoint) ((void)0)
#else
#define ZK_CHECK_MAIN_THREAD(entryPoint) ::zk::checkMainThread(entryPoint)
#endif
