#include "Ravlet/API/DocumentOpening.h"

#include "Ravlet/Runtime/Runtime.h"

namespace zk::Ravlet {

void completeDocumentOpening(AsyncInvocation& invocation, const std::function<void()>& cleanUp,
                             const Ref<zk::Object>& document, bool alreadyOpen, const zk::Error* error)
{
    if (cleanUp)
        cleanUp();
    invocation.complete(nullptr, [&]() -> std::optional<std::vector<NativeValue>> {
        if (document)
            return std::vector<NativeValue>{NativeValue(document), NativeValue(alreadyOpen)};
        if (!error)
            return std::nullopt;
        Ref<Runtime> runtime = invocation.runtime();
        ErrorResultValue scriptError = runtime->error(*error);
        return std::vector<NativeValue>{NativeValue(Ref<zk::Object>(scriptError.scriptValue())), NativeValue(false)};
    });
}

} // namespace zk::Ravlet
