#pragma once
// A calendar of the user's own calendar store: on Linux a folder of
// iCalendar files, $XDG_DATA_HOME/zarvik/Calendars (~/.local/share/zarvik/
// when unset), one "<identifier>.ics" per calendar. The calendar's name is
// the file's X-WR-CALNAME, else its identifier.
//
// Items are the file's events and to-dos, named by their UID; an item's
// version is a digest of its text, so a change made by another program
// shows as a new version. A save applies the queued changes to the file as
// a whole and replaces it atomically (a new file in the folder renamed over
// the old one), keeping the file's own time zones; an update whose version
// no longer matches the file fails as a conflict (412), as a server would.
// Delegate calls come on a later turn of the main loop, as they would from
// a server.
//
// Identifiers are file names and nothing else: one that is empty, starts
// with a dot or holds anything but letters, digits, "-", "_" and "." never
// names a calendar, so an identifier from a plan cannot reach outside the
// folder. Files larger than `maximumFileSize` are not read.
//
// Main thread only.

#include "Sync/CalDAV/VCDSynchingCalendar.h"

#include <filesystem>

namespace zk {

// Posted (no object) when `VCDLocalCalendar::noteCalendarsChanged` finds the
// list of calendars changed.
inline constexpr const char* VCDLocalCalendarsDidChangeNotification = "VCDLocalCalendarsDidChangeNotification";

class VCDLocalCalendar : public VCDSynchingCalendar {
public:
    static constexpr size_t maximumFileSize = 64u * 1024 * 1024;

    // The store's folder; tests and the application may point it elsewhere.
    static std::filesystem::path storeFolder();
    static void setStoreFolder(std::optional<std::filesystem::path> folder);
    // The store's calendars, by identifier.
    static std::vector<Ref<VCDLocalCalendar>> localCalendars();
    // Reads the folder again and posts the change notice when the list of
    // identifiers differs from the one seen last.
    static void noteCalendarsChanged();
    static bool isValidIdentifier(std::string_view identifier);
    // The calendar with the identifier, or null when the store has none.
    static Ref<VCDLocalCalendar> calendarWithIdentifier(const std::string& identifier);

    explicit VCDLocalCalendar(std::string identifier);

    const std::string& calendarIdentifier() const { return identifier_; }
    std::filesystem::path filePath() const;
    // The file is marked read-only.
    bool isImmutable() const;
    // Items may be added, changed and removed (neither the file nor its
    // folder is marked read-only).
    bool allowsContentModifications() const;

    bool isEqualToCalendar(const VCDSynchingCalendar& other) const override;
    void cancel() override;
    void saveChanges() override;
    void fetchExternalChanges() override;

private:
    struct Contents {
        std::string header;      // calendar properties (without BEGIN/END)
        std::string timezones;   // VTIMEZONE blocks
        std::vector<Item> items;
    };
    // Also takes the calendar's name from the file.
    std::optional<Contents> readContents(Error* error);
    bool writeContents(const Contents& contents, Error* error) const;
    void performSave();
    void performFetch();

    std::string identifier_;
    uint64_t generation_ = 0;
};

} // namespace zk
