#pragma once
// The saved network view: the templates of its node tables for ordinary
// tasks, milestones and groups (the network table style's text form), and
// whether it marks the critical path. Unlike the outline states it writes
// and reads its own "network-view" element.

#include "Platform/Foundation/VFObject.h"
#include "Platform/Foundation/XMLArchiving.h"

#include <optional>
#include <string>

namespace zk {

class ZKPersistentPertViewState : public VFObject, public XMLArchiving {
public:
    static constexpr const char* xmlElementNameString = "network-view";

    ZKPersistentPertViewState();
    ~ZKPersistentPertViewState() override;

    std::string xmlElementName() const override { return xmlElementNameString; }
    // Pushes and pops "network-view" itself.
    bool writeContentsXML(VFXMLDocument& document, ZKAttachmentArchiveContext* attachmentArchiveContext,
                          Error* error) override;
    // Opens and closes "network-view" itself, when it is the next element.
    bool readContentsXML(VFXMLCursor& cursor, ZKAttachmentArchiveContext* attachmentArchiveContext,
                         Error* error) override;

    bool showCriticalPath() const { return showCriticalPath_; }
    void setShowCriticalPath(bool show) { showCriticalPath_ = show; }
    const std::optional<std::string>& taskTableTemplate() const { return taskTableTemplate_; }
    void setTaskTableTemplate(std::optional<std::string> text) { taskTableTemplate_ = std::move(text); }
    const std::optional<std::string>& milestoneTableTemplate() const { return milestoneTableTemplate_; }
    void setMilestoneTableTemplate(std::optional<std::string> text) { milestoneTableTemplate_ = std::move(text); }
    const std::optional<std::string>& groupTableTemplate() const { return groupTableTemplate_; }
    void setGroupTableTemplate(std::optional<std::string> text) { groupTableTemplate_ = std::move(text); }

private:
    bool showCriticalPath_ = false;
    std::optional<std::string> taskTableTemplate_;
    std::optional<std::string> milestoneTableTemplate_;
    std::optional<std::string> groupTableTemplate_;
};

} // namespace zk
