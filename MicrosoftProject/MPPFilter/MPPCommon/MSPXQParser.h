#pragma once
// Splits a path query of the MS Project XML form into its components, each a
// name with an optional predicate: "Tasks/Task[UID=12]" gives (Tasks, none)
// and (Task, "UID=12").

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

struct MSPXQComponent {
    std::string name;
    // The text between the brackets; none when the piece has no predicate.
    std::optional<std::string> predicate;

    friend bool operator==(const MSPXQComponent&, const MSPXQComponent&) = default;
};

class MSPXQParser {
public:
    // The one parser of the process, made on first use.
    static const MSPXQParser& sharedXQParser();

    // Appends the components of the path, in path order. The path is split
    // at "/" as file paths are: repeated separators count as one, and a
    // leading or trailing separator becomes a component "/" of its own. A
    // piece that is a name of ASCII letters and digits followed by one
    // bracketed predicate gives that name and predicate; a piece without
    // such a predicate is taken whole as the name; a piece with more than
    // one bracketed part (A[B]C[D]) gives no component.
    void parseXQuery(std::string_view xquery, std::vector<MSPXQComponent>& components) const;

    MSPXQParser(const MSPXQParser&) = delete;
    MSPXQParser& operator=(const MSPXQParser&) = delete;

private:
    MSPXQParser() = default;
};

} // namespace zk
