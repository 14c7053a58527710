#pragma once
// One attribute of tasks or resources as columns, filters, formulas,
// importers and scripts address it: an identifier ("Effort", "Start") joined
// to the key path of the item's property and to the formatter that turns the
// value into text and back in the item's scenario.
//
// The formatter depends on the scenario (its calendar, its project's
// currency and duration settings), so an attribute stores a maker that is
// asked for the formatter each time, with the scenario of the item at hand.
// Attributes are built once (the task attribute set lives for the process)
// and are read from the main thread.

#include "Platform/Foundation/Formatter.h"
#include "Platform/Foundation/Object.h"

#include <functional>
#include <string>
#include <string_view>

namespace zk {

class ZKProjectItem;
class ZKScenario;

class ZKProjectItemAttribute : public Object {
public:
    // Gives the formatter for values of the attribute in the scenario. The
    // scenario is null for an item outside any scenario; a maker may answer
    // null when it has nothing to offer (no project, no currency).
    using FormatterForScenario = std::function<Ref<Formatter>(ZKScenario*)>;

    // An attribute without formatter maker: its values go through the
    // shared identity formatter.
    ZKProjectItemAttribute(std::string identifier, std::string forKeyPath);
    static Ref<ZKProjectItemAttribute> attributeWithIdentifier(std::string identifier, std::string forKeyPath);
    // The attribute of a custom data key (a ZKUserDataProjectItemAttribute):
    // identifier and key path are both the key.
    static Ref<ZKProjectItemAttribute> userDataAttributeNamed(std::string key);

    const std::string& identifier() const { return identifier_; }
    const std::string& keyPath() const { return keyPath_; }
    // The identifier looked up in the string table "ZarvikModel" (the
    // identifier itself without a translation).
    virtual std::string localizedLabel() const;

    // The stored maker, or without one a maker that answers the shared
    // identity formatter for every scenario.
    FormatterForScenario formatterForScenario() const;
    void setFormatterForScenario(FormatterForScenario maker) { formatterForScenario_ = std::move(maker); }

    // The item's value at the key path, formatted for the item's scenario;
    // "" when the maker gives no formatter.
    std::string stringValueForProjectItem(const ZKProjectItem& item) const;
    // Parses the text with the formatter for the item's scenario and, when
    // it parses, sets the value through the item's setter for the key path
    // (which registers the setter's own undo) and answers true. A text the
    // formatter rejects, or no formatter, changes nothing and answers false.
    bool setStringValue(std::string_view string, ZKProjectItem& forProjectItem) const;

protected:
    ~ZKProjectItemAttribute() override;

    // The maker's formatter for the item's scenario, or the shared identity
    // formatter when no maker is stored; null when the maker gives none.
    Ref<Formatter> formatterForProjectItem(const ZKProjectItem& item) const;
    // The item's value of this attribute: valueForKeyPath of the key path.
    virtual Value valueForProjectItem(const ZKProjectItem& item) const;

private:
    std::string identifier_;
    std::string keyPath_;
    FormatterForScenario formatterForScenario_;
};

} // namespace zk
