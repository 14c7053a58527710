#pragma once
// The completion of the script Application class's openDocument: the
// platform's document opening reports the document (or none), whether it
// was already open, and an error (or none), and the script function given
// to openDocument is called with what came back.

#include "Ravlet/Runtime/Promise.h"

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"

#include <functional>

namespace zk::Ravlet {

// Runs `cleanUp` (which ends the file's security-scoped access when the
// operation began one), marks the invocation completed and, while its
// runtime is open, calls its function with (document, alreadyOpen) or
// (Error, false). When neither a document nor an error came back, no
// function is called and the invocation stays among the runtime's pending
// asynchronous invocations.
void completeDocumentOpening(AsyncInvocation& invocation, const std::function<void()>& cleanUp,
                             const Ref<zk::Object>& document, bool alreadyOpen, const zk::Error* error);

} // namespace zk::Ravlet
